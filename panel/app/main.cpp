// Gecitmatik: the panel program that runs beside the network and serial readers, decides every
// card they report and answers them. Several copies may run side by side, one per instance name.
#include "dialogs.h"
#include "panelargs.h"
#include "panelprogram.h"
#include "tekkopya.h"
#include "tpanelform.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanolira Access Control Panel"));
    QApplication::setQuitOnLastWindowClosed(false);
    const PanelArgs args = PanelArgs::parse(app.arguments().mid(1));

    TekKopya tekKopya(args.instanceKey());
    if (tekKopya.baskaKopyaVar())
        return 0;

    // Without a display the program runs as a service: no tray icon, no exit question, and
    // SIGTERM or SIGINT closes every reader in order.
    const QString platform = QGuiApplication::platformName();
    const bool service = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");

    PanelProgram program(args);
    InteractiveDialogs dialogs;
    Tpanelform form(program, dialogs, service);
    QObject::connect(&tekKopya, &TekKopya::oneGetirIstendi, &form, &Tpanelform::oneGetir);
    // exit, not quit: quit would first ask the window to close, which it refuses.
    QObject::connect(&program, &PanelProgram::bitti, &app, [] { QCoreApplication::exit(0); });
    if (service) {
        QObject::connect(&program, &PanelProgram::baglantiDurumu, [](bool connected, const QString &message) {
            std::fprintf(stderr, "Gecitmatik: %s\n",
                         connected ? "veritabanına bağlanıldı" : message.toLocal8Bit().constData());
        });
        QObject::connect(&program, &PanelProgram::kapanisBasladi, [](int toplam) {
            std::fprintf(stderr, "Gecitmatik: program kapatılıyor (%d okuyucu)\n", toplam);
        });
        QObject::connect(&program, &PanelProgram::bitti, [] { std::fprintf(stderr, "Gecitmatik: kapandı\n"); });
        QObject::connect(&program, &PanelProgram::kararHatasi, [](const QString &message) {
            std::fprintf(stderr, "Gecitmatik: veritabanı hatası: %s\n", message.toLocal8Bit().constData());
        });
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &program, [&program] {
            char b;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &b, 1);
            program.kapanisiBaslat();
        });
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    program.olustur();
    form.show();
    return app.exec();
}

// Gecitmatik: the panel program that runs beside the network and serial readers, decides every
// card they report and answers them. Several copies may run side by side, one per instance name.
#include "dialogs.h"
#include "panelargs.h"
#include "panelprogram.h"
#include "sonlandirma.h"
#include "tekkopya.h"
#include "tpanelform.h"

#include <QApplication>
#include <cstdio>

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

    SonlandirmaSinyali sinyal;
    QObject::connect(&sinyal, &SonlandirmaSinyali::geldi, &program, &PanelProgram::kapanisiBaslat);

    program.olustur();
    form.show();
    return app.exec();
}

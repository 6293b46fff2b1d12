// Gecitmatik: the panel program that runs beside the network and serial readers, decides every
// card they report and answers them. Several copies may run side by side, one per instance name.
#include "dialogs.h"
#include "logging.h"
#include "panelargs.h"
#include "panelprogram.h"
#include "sonlandirma.h"
#include "tekkopya.h"
#include "tpanelform.h"

#include <QApplication>
#include <cstdio>
#include <QSocketNotifier>
#include <csignal>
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
    // Every line on standard error carries the time, Qt's own too.
    setLogPattern();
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
    // The service logs its readers' links, its database connection and the writes the database
    // refused; QT_LOGGING_RULES still has the last word (and turns on more, for example
    // "yemekhane.readers.debug=true").
    if (service)
        QLoggingCategory::setFilterRules(
            QStringLiteral("yemekhane.panel.info=true\nyemekhane.database.info=true"));

    PanelProgram program(args);
    InteractiveDialogs dialogs;
    Tpanelform form(program, dialogs, service);
    QObject::connect(&tekKopya, &TekKopya::oneGetirIstendi, &form, &Tpanelform::oneGetir);
    // exit, not quit: quit would first ask the window to close, which it refuses.
    QObject::connect(&program, &PanelProgram::bitti, &app, [] { QCoreApplication::exit(0); });

    SonlandirmaSinyali sinyal;
    QObject::connect(&sinyal, &SonlandirmaSinyali::geldi, &program, &PanelProgram::kapanisiBaslat);

    program.olustur();
    form.show();
    return app.exec();
}

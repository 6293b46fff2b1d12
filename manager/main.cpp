// yemekhane: the management program of the meal access-control system.
#include "baslangic.h"
#include "dialogs.h"
#include "logging.h"
#include "phpmotoru.h"
#include "tanaform.h"
#include "tekkopya.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char **argv)
{
    setLogPattern();
    QApplication app(argc, argv);
    // A copy already running is brought forward, and this one ends before any window exists.
    TekKopya tekKopya(TekKopya::programAnahtari());
    if (tekKopya.baskaKopyaVar()) return 0;
    // The main window hides in the tray; the program ends only through its own exit.
    QApplication::setQuitOnLastWindowClosed(false);

    InteractiveDialogs dialogs;
    Baslangic baslangic(dialogs);
    try {
        baslangic.calistir();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Zanolira Dodorodir Sistemi"),
                              QString::fromUtf8(e.what()));
        return 1;
    }
    baslangic.tekKopyaBagla(tekKopya);
    QObject::connect(
        baslangic.anaform(), &Tanaform::programSonlandi, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    const int sonuc = app.exec();
    // The report scripts' engine ends before the windows: a script still running is stopped.
    PhpMotoru::motor().kapat();
    return sonuc;
}

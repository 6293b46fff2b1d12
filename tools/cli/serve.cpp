/*
 * Drives one site's serial reader line without a desktop. It reads --family and --ini, connects to
 * the site's database and opens its device table. It then builds a SerialDriver on the port named
 * by the comport setting and a SerialFamily for the chosen family; the family supplies the
 * protocol that interprets the line's bytes. The family's signals are routed to output: each
 * decision becomes a JSON line on standard output, while reports, database errors, and the line's
 * loss or return go through report() to standard error. The readers start once before the event
 * loop and again on every lineBack; a termination signal ends the loop, after which the reopen
 * timer stops and the port closes.
 */
#include "serve.h"

#include "datalar.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "output.h"
#include "serialdriver.h"
#include "serialfamily.h"
#include "serialline.h"
#include "sonlandirma.h"
#include "store/cihazlar.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstdio>

namespace
{

// One line on standard error with the time: what a person reading the service's log needs.
void report(const QString &text)
{
    // The newline is appended here, so each report is exactly one log line even when the text has
    // no line break of its own.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral(" serve: ") + text + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

int serve(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drives the serial reader line of a site (family 1 EGS, 2 MW) until SIGTERM or "
                       "SIGINT. Every decided pass "
                       "is printed as one JSON line; the line's state goes to standard error."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption familyOption(QStringLiteral("family"),
                                          QStringLiteral("Reader family: 1 EGS, 2 MW."), QStringLiteral("N"));
    const QCommandLineOption iniOption(QStringLiteral("ini"), QStringLiteral("The site's settings file."),
                                       QStringLiteral("PATH"));
    parser.addOption(familyOption);
    parser.addOption(iniOption);
    // The parser takes its first word as the program name, so "yemekhane-cli serve" fills that
    // slot and every word after "serve" is read as an option.
    if (!parser.parse(QStringList{QStringLiteral("yemekhane-cli serve")} + arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // A leftover word, such as the "x" in "serve x", is an error rather than being ignored.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unknown argument: ") + parser.positionalArguments().first());
    bool ok = false;
    // An absent --family gives empty text, and toInt fails on it, so leaving the option out gets
    // the same message as "--family 3".
    const int family = parser.value(familyOption).toInt(&ok);
    if (!ok || (family != 1 && family != 2)) return fail(QStringLiteral("--family is 1 (EGS) or 2 (MW)"));
    const QString iniPath = parser.value(iniOption);
    if (iniPath.isEmpty()) return fail(QStringLiteral("--ini PATH is required"));
    if (!QFileInfo::exists(iniPath)) return fail(QStringLiteral("settings file not found: ") + iniPath);

    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    // The family of the line, whatever the settings say: the decision and the hand-over follow it.
    datalar.ayarlar.cihazmodel = family;
    QString error;
    if (!datalar.baglan(&error)) return fail(QStringLiteral("cannot connect to the database: ") + error);
    try {
        // The device rows are read before the port is touched, so a failed query ends the program
        // first; their count also goes into the start report.
        datalar.cihaztable.setSql(store::cihazlar::selectText());
        datalar.cihaztable.open();
    } catch (const SqlError &e) {
        return fail(e.message());
    }
    // An empty path means the comport setting names no serial port.
    const QString path = comPortPath(datalar.ayarlar.comport);
    if (path.isEmpty())
        return fail(QStringLiteral("no serial port in setting comport: ") + datalar.ayarlar.comport);

    SerialDriver line(path, SerialFamily::hatAyarlari(family));
    std::unique_ptr<SerialFamily> readers = SerialFamily::olustur(family, datalar, line);
    // The driver keeps a pointer to the protocol reached through readers; both objects live until
    // serve returns.
    line.setProtocol(&readers->protocol());
    line.setWatchDsr(readers->dsrIzler());
    // With reopen on, the driver itself retries after losing the line, so the lineLost handler
    // below only reports.
    line.setReopen(true);

    QObject::connect(readers.get(), &SerialFamily::karar,
                     [](const Decision &k) { printJson(decisionJson(k, true)); });
    QObject::connect(readers.get(), &SerialFamily::rapor, &report);
    QObject::connect(readers.get(), &SerialFamily::veritabaniHatasi,
                     [](const QString &message) { report(QStringLiteral("database error: ") + message); });
    // Passing &line as the context ties this handler to the driver's lifetime. startReopening
    // begins the retries that later end in lineBack.
    QObject::connect(readers.get(), &SerialFamily::hatAcilamadi, &line, [&line](const QString &why) {
        report(QStringLiteral("cannot open %1 (%2); trying again every second").arg(line.path(), why));
        line.startReopening();
    });
    QObject::connect(&line, &SerialDriver::lineLost, [&line](const QString &why) {
        report(QStringLiteral("lost %1 (%2); trying again every second").arg(line.path(), why));
    });
    // Starting reads the device list (MW): a database error is reported, the line waits for the next start.
    auto start = [&readers] {
        try {
            readers->baslat();
        } catch (const SqlError &e) {
            report(QStringLiteral("database error: ") + e.message());
        }
    };
    QObject::connect(&line, &SerialDriver::lineBack, readers.get(), [&line, &start] {
        report(QStringLiteral("%1 is back; starting the readers").arg(line.path()));
        start();
    });
    SonlandirmaSinyali stop;
    QObject::connect(&stop, &SonlandirmaSinyali::geldi, [] { QCoreApplication::quit(); });

    report(QStringLiteral("family %1 on %2, %3 device rows")
               .arg(family)
               .arg(path)
               .arg(datalar.cihaztable.count()));
    // The line is opened through the family before the first start. Any later start comes only
    // from lineBack.
    readers->hattiAc();
    start();
    const int status = QCoreApplication::exec();
    // The timer is stopped before the port is closed, so no pending retry can reopen the port
    // after close().
    line.stopTimer();
    line.close();
    report(QStringLiteral("stopped"));
    return status;
}

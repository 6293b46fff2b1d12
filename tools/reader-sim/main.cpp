// reader-sim: simulated SDK readers for people and tests. See README.md ("Reader simulator").

#include "simcommon.h"
#include "simreader.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>

namespace
{

// Printed to standard error after a bad or missing argument and for --help or -h; its commands are
// the ones Simulator::command accepts.
const char usage[] =
    "usage: reader-sim [--reader DEVICE=HOST:PORT[,machine=M][,version=TEXT][,displaykind=0|1]]...\n"
    "                  [--serial DEVICE=PATH[,machine=M][,version=TEXT][,displaykind=0|1]]...\n"
    "Commands on standard input, one per line:\n"
    "  card DEVICE ENROLL          a card is read (a negative number is an unreadable card)\n"
    "  cardtext DEVICE TEXT        a card is read, reported as text\n"
    "  door DEVICE EVENTTYPE       the door sensor reports\n"
    "  log DEVICE USER STATE YYYY-MM-DD HH:MM   adds an offline log record\n"
    "  drop DEVICE                 cuts the link\n"
    "  cutafter DEVICE N           cuts the link instead of answering the N-th request from now on\n"
    "  noise DEVICE HEX...         sends raw bytes on the link\n"
    "  off DEVICE / on DEVICE      switches the reader off (no link, not listening) and on\n"
    "  hang DEVICE                 the reader locks up: takes connections, answers nothing (until on)\n"
    "  ping                        answers {\"event\":\"pong\"}\n"
    "  quit                        ends (so does the end of standard input)\n";

// Errors go out through printError as JSON lines on standard output, so a driver reads them in the
// same stream as the events.
void error(const QString &message)
{
    printError(message);
}

// Maps device numbers to readers and turns each command line into a call on one of them; the
// application object owns the readers, and the map only points at them.
class Simulator
{
public:
    QMap<int, SimReader *> readers;

    // Checks run in a fixed order: blank lines are ignored, quit and ping need no device, and an
    // unknown verb is reported before the device word is looked at. A known verb with the wrong
    // word count, or a word that is no number, falls through to the final bad command.
    void command(const QString &line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) return;
        const QStringList w = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString &verb = w[0];
        if (verb == QLatin1String("quit")) {
            QCoreApplication::quit();
            return;
        }
        if (verb == QLatin1String("ping")) {
            printEvent({{QStringLiteral("event"), QStringLiteral("pong")}});
            return;
        }
        static const QStringList verbs{"card", "cardtext", "door", "log",  "drop",
                                       "cutafter", "noise", "off", "on", "hang"};
        if (!verbs.contains(verb)) {
            error(QStringLiteral("bad command: %1").arg(trimmed));
            return;
        }
        bool ok = false;
        // A missing or non-numeric device word leaves ok false, and an unknown number gives a null
        // pointer from the map; both report the same error.
        const int device = w.value(1).toInt(&ok);
        SimReader *r = ok ? readers.value(device) : nullptr;
        if (!r) {
            error(QStringLiteral("no reader %1 in: %2").arg(w.value(1), trimmed));
            return;
        }
        // Parses word i into value; a word past the end reads as empty and fails.
        auto integer = [&](int i, int *value) {
            bool good = false;
            *value = w.value(i).toInt(&good);
            return good;
        };
        int a = 0, b = 0;
        // Word counts are exact: "card 4 12" calls card(12) on reader 4, while "card 4 12 x" is a
        // bad command.
        if (verb == QLatin1String("card") && w.size() == 3 && integer(2, &a)) {
            r->card(a);
        } else if (verb == QLatin1String("cardtext") && w.size() >= 3) {
            // The text is the rest of the line after the device number.
            r->cardText(trimmed.section(QRegularExpression(QStringLiteral("\\s+")), 2));
        } else if (verb == QLatin1String("door") && w.size() == 3 && integer(2, &a)) {
            r->door(a);
        } else if (verb == QLatin1String("log") && w.size() == 6 && integer(3, &b)) {
            const QDateTime when =
                QDateTime::fromString(w[4] + u' ' + w[5], QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!when.isValid()) {
                error(QStringLiteral("bad date or time in: %1").arg(trimmed));
                return;
            }
            r->addLog(w[2], b, when);
        } else if (verb == QLatin1String("drop") && w.size() == 2) {
            r->drop();
        } else if (verb == QLatin1String("cutafter") && w.size() == 3 && integer(2, &a) && a >= 0) {
            r->cutAfter(a);
        } else if (verb == QLatin1String("noise") && w.size() >= 3) {
            // The hex may be spread over several words, which are joined first; comparing lengths
            // refuses text that did not give exactly one byte per two characters.
            const QString hex = w.mid(2).join(QString());
            const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
            if (hex.size() % 2 != 0 || bytes.size() * 2 != hex.size()) {
                error(QStringLiteral("bad hex bytes in: %1").arg(trimmed));
                return;
            }
            r->noise(bytes);
        } else if (verb == QLatin1String("off") && w.size() == 2) {
            r->switchOff();
        } else if (verb == QLatin1String("hang") && w.size() == 2) {
            r->hang();
        } else if (verb == QLatin1String("on") && w.size() == 2) {
            QString why;
            // A failed switch-on is only reported; the reader stays off and the simulator keeps
            // running.
            if (!r->switchOn(&why)) error(why);
        } else {
            error(QStringLiteral("bad command: %1").arg(trimmed));
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Simulator sim;
    const QStringList args = app.arguments();
    // Options come in pairs; an option without a following value, or any other word, prints the
    // usage and ends with status 2.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("--reader") || a == QLatin1String("--serial")) && i + 1 < args.size()) {
            ReaderOptions o;
            QString why;
            if (!parseReaderOptions(args[++i], a == QLatin1String("--serial"), &o, &why)) {
                error(why);
                std::fputs(usage, stderr);
                return 2;
            }
            if (sim.readers.contains(o.device)) {
                error(QStringLiteral("reader %1 given twice").arg(o.device));
                return 2;
            }
            sim.readers.insert(o.device, new SimReader(o, &app));
        } else {
            if (a != QLatin1String("--help") && a != QLatin1String("-h"))
                error(QStringLiteral("bad argument: %1").arg(a));
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // Readers start only after every option is parsed; the first one that cannot listen or open
    // its device ends the program with status 2.
    for (SimReader *r : std::as_const(sim.readers)) {
        QString why;
        if (!r->start(&why)) {
            error(why);
            return 2;
        }
    }

    // Input is read only once every reader listens, and "ready" follows, so a driver that waits
    // for that line can connect at once.
    CommandInput input([&sim](const QString &line) { sim.command(line); });
    printEvent({{QStringLiteral("event"), QStringLiteral("ready")}});
    const int rc = app.exec();
    return rc;
}

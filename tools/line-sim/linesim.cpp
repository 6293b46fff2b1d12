/*
 * Provides the part shared by every line simulator. LineSim owns a SerialDriver and registers
 * itself as the driver's protocol, so the subclass's received() gets the line's bytes. run() opens
 * the line and feeds each standard-input line to line(), which handles noise, ping and quit itself
 * and passes every other command to the family's command(). send() and print() write each event as
 * one JSON line. parseLineSimArguments builds the shared command line and hands each --reader
 * value to the family's parser.
 */
#include "linesim.h"

#include "simcommon.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

LineSim::LineSim(const QString &path, const LineSettings &settings) : m_line(path, settings)
{
    // From here on, the driver delivers what it reads to this object's received().
    m_line.setProtocol(this);
}

int LineSim::run()
{
    // Status 2, as for command-line errors, when the port cannot be opened.
    if (!m_line.open()) {
        printError(QStringLiteral("cannot open %1: %2").arg(m_line.path(), m_line.errorString()));
        return 2;
    }
    print(QStringLiteral("listening"), {{QStringLiteral("path"), m_line.path()}});
    // input lives only as long as run(), so commands are read only while exec() runs. "ready" is
    // printed after input is set up, so a test that waits for it can start writing commands.
    CommandInput input([this](const QString &text) { line(text); });
    print(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

void LineSim::line(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // Any run of whitespace separates words, so "card  3   99" gives three words.
    const QStringList w = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
    if (w[0] == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (w[0] == QLatin1String("ping")) {
        print(QStringLiteral("pong"));
    } else if (w[0] == QLatin1String("noise") && w.size() >= 2) {
        // The words are joined first, so "noise 0A 0B" and "noise 0a0b" send the same two bytes.
        const QString hex = w.mid(1).join(QString());
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // The text must hold two hex digits for every byte fromHex produced; otherwise nothing is
        // sent.
        if (hex.size() % 2 != 0 || bytes.size() * 2 != hex.size())
            printError(QStringLiteral("bad hex bytes in: %1").arg(trimmed));
        else
            send(bytes, {{QStringLiteral("event"), QStringLiteral("noise")},
                         {QStringLiteral("bytes"), QString::fromLatin1(bytes.toHex(' ').toUpper())}});
    } else if (!command(w)) {
        printError(QStringLiteral("bad command: %1").arg(trimmed));
    }
}

void LineSim::send(const QByteArray &bytes, QJsonObject event)
{
    // "sent" records whether the line was open at that moment; the event is printed either way.
    event.insert(QStringLiteral("sent"), m_line.isOpen());
    printEvent(event);
    m_line.write(bytes);
}

void LineSim::print(const QString &event, QJsonObject fields)
{
    fields.insert(QStringLiteral("event"), event);
    printEvent(fields);
}

bool parseLineSimArguments(const QString &program, const QString &description, const QString &readerSyntax,
                           const std::function<bool(const QString &reader)> &addReader,
                           LineSimArguments *arguments, int *status,
                           const QList<std::pair<QString, QString>> &flags)
{
    // The name and version are set first, because --version prints them.
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(QStringLiteral(YEMEKHANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption line(QStringLiteral("line"),
                                  QStringLiteral("The serial line (a port, or a pseudo-terminal)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption reader(QStringLiteral("reader"),
                                    QStringLiteral("A reader on the line, ") + readerSyntax,
                                    QStringLiteral("READER"));
    parser.addOption(line);
    parser.addOption(reader);
    // Each family flag takes no value; it is either set or not.
    for (const auto &[name, what] : flags)
        parser.addOption(QCommandLineOption(name, what));
    *status = 0;
    // The arguments come from QCoreApplication, so the application object must exist before this
    // call. Help and version return false with status 0, while errors return false with status 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        *status = 2;
        return false;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return false;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return false;
    }
    if (!parser.isSet(line) || !parser.isSet(reader) || !parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("--line PATH and at least one --reader READER are needed"));
        *status = 2;
        return false;
    }
    arguments->line = parser.value(line);
    // Readers are handed to addReader in the order given; the first bad or repeated one stops
    // parsing.
    for (const QString &r : parser.values(reader)) {
        if (!addReader(r)) {
            printError(QStringLiteral("bad or repeated reader: %1").arg(r));
            *status = 2;
            return false;
        }
    }
    // Only the names of the flags actually set are kept.
    for (const auto &flag : flags)
        if (parser.isSet(flag.first)) arguments->flags << flag.first;
    return true;
}

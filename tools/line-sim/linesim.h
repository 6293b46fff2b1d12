#pragma once

#include "linechannel.h"
#include "serialdriver.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>

// One serial line with simulated readers of a family on it, for people and tests: opens the line
// (a real port or one end of a pseudo-terminal pair) with the family's settings, prints every
// frame it receives and every frame it sends as one JSON line, and takes commands from standard
// input. `noise HEX...`, `ping` and `quit` are understood for every family; the others go to the
// family's command().
class LineSim : public LineProtocol
{
public:
    LineSim(const QString &path, const LineSettings &settings);
    virtual ~LineSim() = default;

    // Opens the line, reads commands, prints {"event":"ready"} and runs until quit or the end of
    // input; the exit status.
    int run();

protected:
    // A command of the family's own (the words of the line); false when it is not one.
    virtual bool command(const QStringList &words) = 0;
    // Prints the event, then writes the bytes: whoever receives them finds the line printed.
    void send(const QByteArray &bytes, QJsonObject event);
    // Writes the bytes without a line (the frames a person does not want to see).
    void sendQuietly(const QByteArray &bytes) { m_line.write(bytes); }
    static void print(const QString &event, QJsonObject fields = {});

private:
    void line(const QString &text);

    SerialDriver m_line;
};

// The command line every line simulator (`program`) takes: --line PATH and one --reader READER per
// reader (the family says how a reader is written and `addReader` takes each one, false for a
// bad or repeated one), with --help and --version; `flags` are the family's options without a
// value (name and description each). False when the program ends at once with `*status` (help or
// version shown, or an error printed as JSON).
struct LineSimArguments {
    QString line;
    QStringList flags; // the flags given
};
bool parseLineSimArguments(const QString &program, const QString &description, const QString &readerSyntax,
                           const std::function<bool(const QString &reader)> &addReader,
                           LineSimArguments *arguments, int *status,
                           const QList<std::pair<QString, QString>> &flags = {});

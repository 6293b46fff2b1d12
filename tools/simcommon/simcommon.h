#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <functional>

// What the simulators share: their output (one JSON object per line on standard output, written
// at once) and their input (one command per line on standard input).

void printEvent(const QJsonObject &object);
// {"event":"error","message":...}
void printError(const QString &message);

// Hands every line of standard input to `onLine`; the end of input quits the application, as
// nobody is left to drive the simulated readers.
class CommandInput : public QObject
{
public:
    explicit CommandInput(std::function<void(const QString &line)> onLine, QObject *parent = nullptr);

private:
    void readInput();

    std::function<void(const QString &)> m_onLine;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

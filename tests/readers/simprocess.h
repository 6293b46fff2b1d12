#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The simulator's event `event` of reader `device`, to find or wait for.
inline QJsonObject ev(int device, const char *event)
{
    return {{"device", device}, {"event", event}};
}

// The reader simulator as a child process: commands go to its standard input, its JSON lines are
// collected as they come (while the test's event loop runs).
class SimProcess : public QObject
{
public:
    // The SDK reader simulator with these arguments.
    explicit SimProcess(const QStringList &arguments);
    // Another simulator program (a serial line simulator) that prints the same kind of lines.
    SimProcess(const QString &program, const QStringList &arguments);
    ~SimProcess() override;

    // Starts it and waits for {"event":"ready"}; false with the reason in error().
    bool start();
    QString error() const { return m_error; }
    // The TCP port a network reader listens on.
    int port(int device) const;

    void send(const QString &command);
    // All lines so far.
    const QList<QJsonObject> &events() const { return m_events; }
    int count() const { return int(m_events.size()); }
    // Index of the first event from `from` on that has every field of `match`; -1 when none.
    int find(const QJsonObject &match, int from = 0) const;
    // Waits (running the event loop) for such an event; its index, or -1 after the time-out.
    int waitFor(const QJsonObject &match, int from = 0, int timeoutMs = 10000);
    // Round trip through the simulator: every effect of what happened before is in events() after it.
    bool sync();
    // The events of one device from `from` on, as compact text, for failure messages.
    QString dump(int from = 0) const;

private:
    void readLines();

    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    QString m_error;
};

// A pair of connected pseudo-terminals made by socat, reachable under two names in a folder.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    // Makes the pair with the link names `a` and `b` in folder(); false with the reason.
    bool start(const QString &a = QStringLiteral("a"), const QString &b = QStringLiteral("b"));
    // Ends socat: both pseudo-terminals disappear (as a pulled adapter does); start() makes a new
    // pair under the same names.
    void stop();
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    QString m_error;
};

/*
 * Drives two helper processes for the reader tests. SimProcess runs the reader simulator, collects
 * its standard output as one JSON object per line into an event list, and lets a test send
 * commands, look events up or wait for them. Events are added only while Qt processes events,
 * which waitFor does through QTest::qWaitFor. PtyPair runs socat to link two pseudo-terminals
 * under given names, and stop removes the links it left behind.
 */
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

// Delegates to the two-argument constructor with the simulator path fixed when the tests are
// built.
SimProcess::SimProcess(const QStringList &arguments) : SimProcess(QStringLiteral(READER_SIM_PATH), arguments)
{
}

SimProcess::SimProcess(const QString &program, const QStringList &arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // The simulator's standard error goes straight to the test's, so only standard output is
    // parsed as events.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Reads whenever output arrives, which happens only while an event loop or qWaitFor is
    // running.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readLines(); });
}

SimProcess::~SimProcess()
{
    // Asks the simulator to quit and closes its input, then kills it if it has not finished after
    // 5 s, waiting at most 10 s in all.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SimProcess::start()
{
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.program() + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    if (waitFor({{"event", "ready"}}) < 0) {
        m_error = m_process.program() + QStringLiteral(" not ready: ") + dump();
        return false;
    }
    return true;
}

// A line without its newline stays in m_buffer until the rest arrives. A line that is not a JSON
// object is still appended, as an empty object.
void SimProcess::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        m_events.append(QJsonDocument::fromJson(line).object());
    }
}

int SimProcess::port(int device) const
{
    const int i = find({{"device", device}, {"event", "listening"}});
    return i < 0 ? -1 : m_events[i].value(QStringLiteral("port")).toInt();
}

void SimProcess::send(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
}

// Returns the first event from index `from` whose values equal every pair in `match`. A key the
// event lacks gives an undefined value and never matches, and an empty match accepts the first
// event.
int SimProcess::find(const QJsonObject &match, int from) const
{
    for (int i = from; i < m_events.size(); ++i) {
        bool all = true;
        for (auto it = match.begin(); it != match.end() && all; ++it)
            all = m_events[i].value(it.key()) == it.value();
        if (all) return i;
    }
    return -1;
}

// Stops early if the simulator has exited. It searches once more because an exit without the event
// must give -1.
int SimProcess::waitFor(const QJsonObject &match, int from, int timeoutMs)
{
    const bool seen = QTest::qWaitFor(
        [&] { return find(match, from) >= 0 || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    return seen ? find(match, from) : -1;
}

bool SimProcess::sync()
{
    // Counting from the events present before the ping keeps an earlier pong from answering this
    // one.
    const int from = count();
    send(QStringLiteral("ping"));
    return waitFor({{"event", "pong"}}, from) >= 0;
}

QString SimProcess::dump(int from) const
{
    QStringList lines;
    for (int i = from; i < m_events.size(); ++i)
        lines << QString::fromUtf8(QJsonDocument(m_events[i]).toJson(QJsonDocument::Compact));
    return lines.join(u'\n');
}

PtyPair::PtyPair()
{
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

PtyPair::~PtyPair()
{
    stop();
}

// Ends socat, first gently and then by kill, and removes every entry left in the folder so the
// pseudo-terminal links do not outlive the pair.
void PtyPair::stop()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(5000)) {
            m_socat.kill();
            m_socat.waitForFinished(5000);
        }
    }
    for (const QString &name :
         m_dir.isValid()
             ? QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
             : QStringList())
        QFile::remove(m_dir.filePath(name));
}

bool PtyPair::start(const QString &a, const QString &b)
{
    m_socat.setProgram(QStringLiteral("socat"));
    // Each socat address makes a raw pseudo-terminal without echo and links it at path(a) or
    // path(b); socat copies bytes between the two.
    m_socat.setArguments(
        {QStringLiteral("pty,raw,echo=0,link=") + path(a), QStringLiteral("pty,raw,echo=0,link=") + path(b)});
    // Replaces the channel mode set in the constructor.
    m_socat.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_socat.start();
    if (!m_socat.waitForStarted(10000)) {
        m_error = QStringLiteral("socat did not start (scripts/setup installs it): ") + m_socat.errorString();
        return false;
    }
    // socat creates the links some time after it starts, so the pair counts as ready only once
    // both paths exist, or fails after 10 s.
    const bool made =
        QTest::qWaitFor([&] { return QFileInfo::exists(path(a)) && QFileInfo::exists(path(b)); }, 10000);
    if (!made) m_error = QStringLiteral("socat made no pseudo-terminals");
    return made;
}

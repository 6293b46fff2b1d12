/*
 * Runs the SDK reader component: each operation takes the component's recursive mutex through a
 * Session, hands a job to a LinkWorker on the component's own thread and waits on the job's
 * PendingCall until the worker completes it or a deadline passes. The worker runs one queued job
 * at a time: a connect opens the socket or port and greets the reader, a call sends one request
 * and matches its reply, a close says goodbye. A time-out, or input that is not a fitting frame,
 * closes the link and fails the current job. Reader events become the component's signals.
 */
#include "tczkem.h"

#include "fonksiyonlar.h"
#include "logging.h"
#include "serialline.h"
#include "wireprotocol.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <deque>
#include <optional>

namespace zkem
{

enum class LinkJob : int { Connect, Call, Close };

// A caller waiting for its job; shared so that a caller that gave up leaves nothing dangling.
struct PendingCall {
    QMutex mutex;
    QWaitCondition cond;
    // Set under the mutex together with answer and reply; the waiter loops on it, so a spurious
    // wake-up only sends it back to waiting.
    bool finished = false;
    bool answer = false;
    wire::Frame reply;
};

// One queued request: target is read only by Connect, timeoutMs is fixed when the job is queued,
// and call is the same PendingCall the caller waits on, so it outlives a caller that gave up.
struct Job {
    LinkJob kind;
    wire::Frame request;
    LinkTarget target;
    int timeoutMs;
    std::shared_ptr<PendingCall> call;
};

// Sent as the first field of every hello, ahead of the baud rate (0 over TCP).
constexpr std::int32_t ProtocolRevision = 1;

// The link of one component, living on the component's own thread: opens and closes the TCP
// socket or serial port, sends one request at a time, matches replies, turns events into the
// component's signals and closes the link on a time-out or on anything that is not a frame.
class LinkWorker : public QObject
{
public:
    // Both timers are children of the worker, so they move to the link thread with it; the call
    // timer bounds a connect or call, the frame timer a frame begun but not finished.
    explicit LinkWorker(TCZKEM *owner) : m_owner(owner), m_callTimer(this), m_frameTimer(this)
    {
        m_callTimer.setSingleShot(true);
        m_frameTimer.setSingleShot(true);
        connect(&m_callTimer, &QTimer::timeout, this,
                [this] { closeLink("çağrının süresi içinde yanıt gelmedi"); });
        // A frame left incomplete is a peer gone wrong; waiting longer would only hide it.
        connect(&m_frameTimer, &QTimer::timeout, this, [this] { closeLink("çerçeve yarım kaldı"); });
    }

    // Runs on the link thread, queued there by TCZKEM::run; the job starts at once only if no
    // other job is current.
    void submit(Job job)
    {
        m_queue.push_back(std::move(job));
        startNext();
    }

    // Component going away: fail what waits and close the link without goodbye.
    void shutdown()
    {
        // Queued jobs never reached the line, so each caller is woken with no; the current job is
        // failed by closeLink.
        while (!m_queue.empty()) {
            complete(m_queue.front().call, false, nullptr);
            m_queue.pop_front();
        }
        closeLink("bileşen kapanıyor");
        m_callTimer.stop();
        m_frameTimer.stop();
    }

private:
    // The loop goes on only when a job ended at once (no link, a failed send, a bad target), so
    // the next one gets its turn in the same pass; otherwise the job stays current until a reply,
    // a time-out or closeLink finishes it.
    void startNext()
    {
        while (!m_current && !m_queue.empty()) {
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
            switch (m_current->kind) {
            case LinkJob::Connect:
                startConnect();
                break;
            case LinkJob::Call:
                if (!m_connected || !send(m_current->request))
                    finish(false, nullptr);
                else
                    m_callTimer.start(m_current->timeoutMs);
                break;
            case LinkJob::Close:
                // Goodbye goes out only on a live link and is flushed before closeLink drops the
                // device; a Close job always answers yes.
                if (m_connected) {
                    wire::Frame bye;
                    bye.code = wire::OpBye;
                    send(bye);
                    flush();
                }
                closeLink("program kapattı");
                finish(true, nullptr);
                break;
            }
        }
    }

    void startConnect()
    {
        // Drops any earlier link without logging and without failing the connect job that is now
        // current; if that link was up, linkClosed is still emitted.
        closeLink(nullptr, false);
        const LinkTarget &t = m_current->target;
        // This timer covers the whole connect (opening, the TCP handshake and the greeting reply);
        // when it fires, closeLink fails the job.
        m_callTimer.start(m_current->timeoutMs);
        if (t.serial) {
            const QString path = comPortPath(t.address);
            // A serial target needs a resolvable port, a positive speed and an address from 1 to
            // 255, since the address goes on the wire as one byte; otherwise the connect answers
            // no without touching a port.
            if (path.isEmpty() || t.port <= 0 || t.machine < 1 || t.machine > 255) {
                finish(false, nullptr);
                return;
            }
            auto *port = new QSerialPort(path, this);
            port->setBaudRate(t.port);
            port->setDataBits(QSerialPort::Data8);
            port->setParity(QSerialPort::NoParity);
            port->setStopBits(QSerialPort::OneStop);
            port->setFlowControl(QSerialPort::NoFlowControl);
            if (!port->open(QIODevice::ReadWrite)) {
                delete port;
                finish(false, nullptr);
                return;
            }
            m_dev = port;
            m_serial = true;
            m_address = std::uint8_t(t.machine);
            connect(port, &QSerialPort::readyRead, this, [this] { onReadyRead(); });
            connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
                // TimeoutError is not taken as a fault; any other error closes the link.
                if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
                    closeLink("seri port hatası");
            });
            // A serial port has no handshake step, so the hello goes out at once and carries the
            // speed.
            sendHello(t.port);
        } else {
            auto *socket = new QTcpSocket(this);
            m_dev = socket;
            m_serial = false;
            // A TCP link has one reader, so frames are addressed to 1, and onFrame checks the
            // address of incoming frames only on serial lines.
            m_address = 1;
            // The hello waits for the TCP handshake; a disconnect or socket error closes the link
            // and, during a connect, fails it.
            connect(socket, &QTcpSocket::connected, this, [this] { sendHello(0); });
            connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
            connect(socket, &QTcpSocket::disconnected, this, [this] { closeLink("okuyucu kapattı"); });
            connect(socket, &QTcpSocket::errorOccurred, this, [this] { closeLink("soket hatası"); });
            socket->connectToHost(t.address, quint16(t.port));
        }
    }

    void sendHello(int baud)
    {
        wire::Frame hello;
        hello.code = wire::OpHello;
        hello.fields = {ProtocolRevision, std::int32_t(baud)};
        if (!send(hello)) closeLink("selam gönderilemedi");
    }

    bool send(const wire::Frame &request)
    {
        if (!m_dev) return false;
        wire::Frame f = request;
        f.kind = wire::Kind::Request;
        f.address = m_address;
        // Each frame gets the next sequence number from 1 to 255 and then back to 1, never 0; the
        // first frame sent is 1. Replies are matched against the last number sent.
        m_sequence = std::uint8_t(m_sequence == 255 ? 1 : m_sequence + 1);
        f.sequence = m_sequence;
        const std::vector<std::uint8_t> bytes = wire::encodeFrame(f);
        // An empty encoding and a short write both count as a failed send.
        if (bytes.empty()) return false;
        return m_dev->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) ==
               qint64(bytes.size());
    }

    void flush()
    {
        if (auto *socket = qobject_cast<QTcpSocket *>(m_dev))
            socket->flush();
        else if (auto *port = qobject_cast<QSerialPort *>(m_dev))
            port->flush();
    }

    void onReadyRead()
    {
        if (!m_dev) return;
        const QByteArray data = m_dev->readAll();
        // The decoder may now hold several frames or part of one; each complete frame is handled
        // in turn.
        m_decoder.push(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
        wire::Frame f;
        for (;;) {
            const auto r = m_decoder.next(&f);
            if (r == wire::FrameDecoder::Result::NeedMore) break;
            if (r == wire::FrameDecoder::Result::Bad) {
                // Not one of our readers, or a broken line: start afresh with the next connect.
                closeLink("protokole uymayan veri");
                return;
            }
            onFrame(f);
            // onFrame may have closed the link, which also reset the decoder, so nothing more is
            // taken from it.
            if (!m_dev) return;
        }
        // The frame timer starts at the first partial frame and later bytes do not restart it, so
        // a frame that trickles in must still be complete within frameMs of its start; it stops
        // once the buffer ends on a frame boundary.
        if (!m_decoder.hasPartial())
            m_frameTimer.stop();
        else if (!m_frameTimer.isActive())
            m_frameTimer.start(m_owner->m_frameMs.load());
    }

    void onFrame(const wire::Frame &f)
    {
        if (m_serial && f.address != m_address) return; // another reader on the same line
        switch (f.kind) {
        case wire::Kind::Reply:
            // A reply must belong to the job in progress: not a Close, carrying the sequence
            // number last sent and the request's code (hello for a connect), with a valid reply
            // layout. Any mismatch closes the link, which also fails the current job.
            if (!m_current || m_current->kind == LinkJob::Close || f.sequence != m_sequence ||
                f.code != (m_current->kind == LinkJob::Connect ? std::uint8_t(wire::OpHello)
                                                               : m_current->request.code) ||
                !wire::hasReplyLayout(f)) {
                closeLink("sırası olmayan yanıt");
                return;
            }
            m_callTimer.stop();
            if (m_current->kind == LinkJob::Connect) {
                // The greeting must answer yes and carry exactly three fields; field 1 is the
                // reader's version text, which connectTo keeps.
                if (f.integer(0) != 1 || f.fields.size() != 3) {
                    closeLink("okuyucu selamı reddetti");
                    return;
                }
                setConnected(true);
                qCInfo(lcReaders).noquote()
                    << name() << "bağlandı, okuyucu sürümü" << QString::fromUtf8(f.text(1));
            }
            // Field 0 of each reply is its yes or no (1 is yes, anything else no); the waiter gets
            // the reply frame either way.
            finish(f.integer(0) == 1, &f);
            return;
        case wire::Kind::Event:
            if (!wire::hasLayout(f, wire::eventLayout(f.code))) {
                closeLink("bozuk olay");
                return;
            }
            // Events with a valid layout that arrive while no link is up, as during a connect, are
            // dropped.
            if (m_connected) emitEvent(f);
            return;
        case wire::Kind::Request:
            closeLink("okuyucudan istek geldi"); // readers never ask
            return;
        }
    }

    void emitEvent(const wire::Frame &f)
    {
        switch (f.code) {
        case wire::EventCard:
            emit m_owner->OnAttTransaction(f.integer(0), f.integer(1), f.integer(2), f.integer(3),
                                           f.integer(4), f.integer(5), f.integer(6), f.integer(7),
                                           f.integer(8), f.integer(9));
            break;
        case wire::EventTextCard:
            emit m_owner->OnAttTransactionEx(QString::fromUtf8(f.text(0)), f.integer(1), f.integer(2),
                                             f.integer(3), f.integer(4), f.integer(5), f.integer(6),
                                             f.integer(7), f.integer(8), f.integer(9), f.integer(10));
            break;
        case wire::EventDoor:
            emit m_owner->OnDoor(f.integer(0));
            break;
        default:
            break;
        }
    }

    QString name() const { return QStringLiteral("Cihaz%1").arg(m_owner->tag()); }

    // The worker's own flag gates calls and events on the link thread; the atomic copy lets
    // callers on other threads fail fast and read isConnected.
    void setConnected(bool up)
    {
        m_connected = up;
        m_owner->m_connected.store(up);
    }

    // Closes the link; a job waiting on it (a call, or a connect under way) fails unless told not to.
    // `reason` goes to the log when a link or a connect under way ends.
    void closeLink(const char *reason, bool failCurrent = true)
    {
        // Read before the state is cleared, to choose the log wording and to emit linkClosed only
        // for a link that had been up.
        const bool wasUp = m_connected;
        if (reason && (m_dev || wasUp))
            qCInfo(lcReaders).noquote()
                << name() << (wasUp ? "bağlantısı kapandı:" : "bağlanamadı:") << reason;
        // The device is detached and its signals cut before it closes, so signals raised by the
        // close do not re-enter closeLink; deleteLater lets a handler of that device still on the
        // stack return first.
        if (m_dev) {
            QIODevice *dev = m_dev;
            m_dev = nullptr;
            QObject::disconnect(dev, nullptr, this, nullptr);
            dev->close();
            dev->deleteLater();
        }
        m_decoder.reset();
        m_frameTimer.stop();
        setConnected(false);
        // A Close job is left to finish itself with yes.
        if (failCurrent && m_current && m_current->kind != LinkJob::Close) finish(false, nullptr);
        if (wasUp) emit m_owner->linkClosed();
    }

    static void complete(const std::shared_ptr<PendingCall> &call, bool answer, const wire::Frame *reply)
    {
        // Filled under the call's own mutex, which the waiting thread holds between its checks of
        // finished, so the wake-up cannot fall between a check and the wait.
        QMutexLocker lock(&call->mutex);
        call->finished = true;
        call->answer = answer;
        if (reply) call->reply = *reply;
        call->cond.wakeAll();
    }

    void finish(bool answer, const wire::Frame *reply)
    {
        // A second end of the same job finds no current job and does nothing.
        if (!m_current) return;
        m_callTimer.stop();
        const std::shared_ptr<PendingCall> call = m_current->call;
        // Cleared before the waiter wakes, so nothing that runs after the wake-up sees the ended
        // job as current.
        m_current.reset();
        complete(call, answer, reply);
        // Later, so that a job is never started from inside the handler that ended the last.
        QMetaObject::invokeMethod(
            this, [this] { startNext(); }, Qt::QueuedConnection);
    }

    TCZKEM *m_owner;
    QTimer m_callTimer;
    QTimer m_frameTimer;
    // The open socket or port; null while no link exists, which the read and send paths test.
    QIODevice *m_dev = nullptr;
    bool m_serial = false;
    bool m_connected = false;
    // Put on outgoing frames, and required of incoming frames on serial lines; 1 on TCP.
    std::uint8_t m_address = 1;
    std::uint8_t m_sequence = 0;
    wire::FrameDecoder m_decoder;
    std::deque<Job> m_queue;
    std::optional<Job> m_current;
};

} // namespace zkem

using zkem::LinkJob;

// The worker has no parent, so it can be moved to the link thread; the destructor deletes it after
// that thread has ended.
TCZKEM::TCZKEM(QObject *parent) : QObject(parent), m_thread(new QThread), m_link(new zkem::LinkWorker(this))
{
    m_thread->setObjectName(QStringLiteral("zkem-link"));
    m_link->moveToThread(m_thread);
    m_thread->start();
}

TCZKEM::~TCZKEM()
{
    // Shutdown and quit run on the link thread after any submissions already queued there, so
    // those jobs are failed too rather than left waiting.
    QMetaObject::invokeMethod(
        m_link,
        [link = m_link] {
            link->shutdown();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The worker blocks on nothing, so this is quick. It refers to this component to its last
    // step, though: one that has not stopped in time is named on the log and still waited for.
    constexpr int StopWarnMs = 5000;
    if (!m_thread->wait(QDeadlineTimer(StopWarnMs))) {
        qCWarning(lcReaders).noquote()
            << QStringLiteral(
                   "Cihaz%1: bileşenin iş parçacığı %2 ms içinde durmadı, beklenmeye devam ediliyor")
                   .arg(tag())
                   .arg(StopWarnMs);
        m_thread->wait();
    }
    // Deleted only after the thread has stopped, so no handler of the worker is still running.
    delete m_link;
    delete m_thread;
}

// Each of the four items shifts the total by 256: "6.2" gives 6, then 1538, then 393728, then
// 100794368. Items above 255 spill into the next one.
qint64 TCZKEM::versionNumber(const QString &text)
{
    qint64 n = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int item = parcaal(text, QStringLiteral("."), i).toInt(&ok);
        n = n * 256 + (ok ? item : 0);
    }
    return n;
}

// Atomics, because the link thread reads frameMs and callers on any thread read the others; a
// change applies to jobs queued after it.
void TCZKEM::setTimeouts(const Timeouts &t)
{
    m_connectMs.store(t.connectMs);
    m_callMs.store(t.callMs);
    m_frameMs.store(t.frameMs);
}

TCZKEM::Timeouts TCZKEM::timeouts() const
{
    return Timeouts{m_connectMs.load(), m_callMs.load(), m_frameMs.load()};
}

// With the default time-outs this is 3000 + 4 × 2000 = 11000 ms.
int TCZKEM::lockWaitMs() const
{
    // Long enough for a connect, or for a reply of a few calls, held by another thread.
    return m_connectMs.load() + 4 * m_callMs.load();
}

// A thread that already holds a Session gets the recursive mutex again at once, so an operation
// called inside a Session takes its own Session without blocking; another thread waits at most
// lockWaitMs.
TCZKEM::Session::Session(TCZKEM *zkem) : m_zkem(zkem), m_locked(zkem->m_mutex.tryLock(zkem->lockWaitMs())) {}

TCZKEM::Session::~Session()
{
    // Only a Session that got the mutex releases it.
    if (m_locked) m_zkem->m_mutex.unlock();
}

// The job carries the shared PendingCall, so a caller that stops waiting still leaves the worker a
// live object to complete. The wait is the job's time-out plus 1000 ms, which is 3000 ms for a
// call with the default settings.
bool TCZKEM::run(LinkJob kind, const wire::Frame &request, wire::Frame *reply, const LinkTarget &target)
{
    auto pending = std::make_shared<zkem::PendingCall>();
    const int timeout = kind == LinkJob::Connect ? m_connectMs.load() : m_callMs.load();
    zkem::Job job{kind, request, target, timeout, pending};
    QMetaObject::invokeMethod(
        m_link, [link = m_link, job]() mutable { link->submit(std::move(job)); }, Qt::QueuedConnection);
    // The link ends every job by its own timer; the margin only guards against a stuck link thread.
    QDeadlineTimer deadline(timeout + 1000);
    QMutexLocker lock(&pending->mutex);
    while (!pending->finished)
        if (!pending->cond.wait(&pending->mutex, deadline)) {
            qCWarning(lcReaders).noquote()
                << QStringLiteral("Cihaz%1: bileşenin iş parçacığı işi %2 ms içinde bitirmedi")
                       .arg(tag())
                       .arg(timeout + 1000);
            return false;
        }
    if (reply) *reply = pending->reply;
    return pending->answer;
}

// m_connected is tested first, so a call without a link answers no without a trip to the link
// thread; a failed call leaves *reply untouched.
bool TCZKEM::call(const wire::Frame &request, wire::Frame *reply)
{
    Session session(this);
    if (!session || !m_connected.load()) return false;
    wire::Frame r;
    if (!run(LinkJob::Call, request, &r)) return false;
    if (reply) *reply = std::move(r);
    return true;
}

// Each argument becomes one 32-bit integer field, in order.
bool TCZKEM::simpleCall(std::uint8_t op, std::initializer_list<int> args, wire::Frame *reply)
{
    wire::Frame f;
    f.code = op;
    for (int a : args)
        f.fields.emplace_back(std::int32_t(a));
    return call(f, reply);
}

// The greeting's version text is stored under the Session's mutex and is what sdkVersion reports
// from then on, also after the link closes.
bool TCZKEM::connectTo(const LinkTarget &target)
{
    Session session(this);
    if (!session) return false;
    wire::Frame reply;
    if (!run(LinkJob::Connect, wire::Frame(), &reply, target)) return false;
    m_version = QString::fromUtf8(reply.text(1));
    return true;
}

bool TCZKEM::sdkVersion(QString *text)
{
    Session session(this);
    if (!session) return false;
    *text = m_version;
    return true;
}

// A port of 0 or above 65535 answers no before the mutex is taken; a TCP target always gets
// machine number 1.
bool TCZKEM::connectNet(const QString &address, int port)
{
    if (port <= 0 || port > 65535) return false;
    return connectTo(LinkTarget{false, address, port, 1});
}

// The port text, speed and machine number are checked on the link thread when the connect starts.
bool TCZKEM::connectSerial(const QString &comPort, int machineNumber, int baudRate)
{
    return connectTo(LinkTarget{true, comPort, baudRate, machineNumber});
}

bool TCZKEM::connectSerial(int comPort, int machineNumber, int baudRate)
{
    return connectSerial(QString::number(comPort), machineNumber, baudRate);
}

// The Close job runs even without a link, so it also drops a device left from an unfinished
// connect; its answer is not passed on.
void TCZKEM::disconnectReader()
{
    Session session(this);
    if (session) run(LinkJob::Close, wire::Frame(), nullptr);
}

bool TCZKEM::registerEvents(int machineNumber, int mask)
{
    return simpleCall(wire::OpRegisterEvents, {machineNumber, mask});
}

// Yes needs both a successful call and a reply field 0 of 1; the value then comes from field 1.
bool TCZKEM::deviceInfo(int machineNumber, int code, int *value)
{
    wire::Frame reply;
    if (!simpleCall(wire::OpDeviceInfo, {machineNumber, code}, &reply) || reply.integer(0) != 1) return false;
    *value = reply.integer(1);
    return true;
}

bool TCZKEM::checkAlive(int value)
{
    return simpleCall(wire::OpAlive, {value});
}

bool TCZKEM::releaseDoor(int machineNumber, int seconds)
{
    return simpleCall(wire::OpDoorRelease, {machineNumber, seconds});
}

bool TCZKEM::playVoice(int index)
{
    return simpleCall(wire::OpVoice, {index});
}

bool TCZKEM::clearDisplay()
{
    return simpleCall(wire::OpDisplayClear, {});
}

bool TCZKEM::writeDisplayLine(int row, int column, const QString &text)
{
    wire::Frame f;
    f.code = wire::OpDisplayLine;
    f.fields = {std::int32_t(row), std::int32_t(column), text.toStdString()};
    return call(f);
}

bool TCZKEM::displayKind(int value)
{
    return simpleCall(wire::OpDisplayKind, {value});
}

bool TCZKEM::displayMode(int value)
{
    return simpleCall(wire::OpDisplayMode, {value});
}

bool TCZKEM::shutDown(int machineNumber)
{
    return simpleCall(wire::OpShutDown, {machineNumber});
}

bool TCZKEM::readLog(int machineNumber)
{
    return simpleCall(wire::OpLogRead, {machineNumber});
}

bool TCZKEM::logCount(int machineNumber, int code, int *count)
{
    wire::Frame reply;
    if (!simpleCall(wire::OpLogCount, {machineNumber, code}, &reply) || reply.integer(0) != 1) return false;
    *count = reply.integer(1);
    return true;
}

// Field 0 is the yes already tested, so the ten values come from fields 1 to 10.
bool TCZKEM::fetchRecord(int machineNumber, std::array<int, 10> *values)
{
    wire::Frame reply;
    if (!simpleCall(wire::OpRecordFetch, {machineNumber}, &reply) || reply.integer(0) != 1) return false;
    for (std::size_t i = 0; i < values->size(); ++i)
        (*values)[i] = reply.integer(i + 1);
    return true;
}

// Field 1 holds the user text, and the nine values follow from field 2 onward.
bool TCZKEM::fetchRecordText(int machineNumber, QString *user, std::array<int, 9> *values)
{
    wire::Frame reply;
    if (!simpleCall(wire::OpRecordFetchText, {machineNumber}, &reply) || reply.integer(0) != 1) return false;
    *user = QString::fromUtf8(reply.text(1));
    for (std::size_t i = 0; i < values->size(); ++i)
        (*values)[i] = reply.integer(i + 2);
    return true;
}

bool TCZKEM::closeLog(int machineNumber)
{
    return simpleCall(wire::OpLogClose, {machineNumber});
}

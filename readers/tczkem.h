#pragma once

#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class QThread;
namespace wire
{
struct Frame;
}
// The component's own link machinery (tczkem.cpp).
namespace zkem
{
class LinkWorker;
enum class LinkJob : int;
} // namespace zkem

// Where a component's link goes.
struct LinkTarget {
    bool serial = false;
    QString address; // host, or serial port (number or device path)
    int port = 0;    // TCP port, or the serial speed
    int machine = 1;
};

// The SDK reader component: one per reader, driving it over TCP (network readers) or a serial line
// (serial readers) with the wire protocol of PROTOCOL.md.
//
// Every operation may be called from any thread and blocks its caller for a bounded time at most:
// a reader that does not answer within the call time-out answers "no", and its link is then closed
// (a silent peer is taken for a dead one). Calls are kept apart by the component's one mutex; a
// Session holds it across several calls so that, for example, the four lines of one reply are not
// mixed with those of another. Without a link every operation answers "no" at once.
//
// The link itself lives on a thread of the component's own, which also reads the reader's events
// and emits the signals below from there: receivers on other threads get them queued.
class TCZKEM : public QObject
{
    Q_OBJECT
public:
    struct Timeouts {
        int connectMs = 3000; // opening the link and the reader's greeting
        int callMs = 2000;    // one operation, request to reply
        int frameMs = 1000;   // a frame begun by the reader must be complete within this
    };

    explicit TCZKEM(QObject *parent = nullptr);
    ~TCZKEM() override;

    // The programs' device number (set once, before the link is opened).
    int tag() const { return m_tag.load(); }
    void setTag(int tag) { m_tag.store(tag); }
    void setTimeouts(const Timeouts &t);
    Timeouts timeouts() const;

    // Version of this component, reported until a reader has told its own.
    static QString ownVersion() { return QStringLiteral("6.2.0.0"); }
    // A version text "a.b.c.d" as the number a*16777216 + b*65536 + c*256 + d; missing or
    // non-numeric items count 0 ("6.2" is 6.2.0.0).
    static qint64 versionNumber(const QString &text);
    // From this version number on, readers report cards with the text card event.
    static constexpr qint64 TextCardVersion = 100663296; // 6.0.0.0

    // Holds the component's mutex for several calls in a row. Test with operator bool: false when
    // the mutex could not be had within the time another caller may hold it.
    class Session
    {
    public:
        explicit Session(TCZKEM *zkem);
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;
        explicit operator bool() const { return m_locked; }

    private:
        TCZKEM *m_zkem;
        bool m_locked;
    };

    // --- operations; each answers yes (true) or no (false) ---

    // The SDK version text "a.b.c.d": the one the reader gave in its greeting on the last link,
    // ownVersion() before any.
    bool sdkVersion(QString *text);
    bool connectNet(const QString &address, int port);
    // comPort: a COM port number or a device path (comPortPath); baud rate 0 is no speed: no.
    bool connectSerial(const QString &comPort, int machineNumber, int baudRate);
    bool connectSerial(int comPort, int machineNumber, int baudRate);
    // Says goodbye to the reader when a link is up and closes it.
    void disconnectReader();
    bool isConnected() const { return m_connected.load(); }
    bool registerEvents(int machineNumber, int mask);
    // Code 13 network link, 14 serial link: the value is 1 while the reader keeps the link. The
    // value is left alone when the call fails.
    bool deviceInfo(int machineNumber, int code, int *value);
    bool checkAlive(int value);
    bool releaseDoor(int machineNumber, int seconds);
    bool playVoice(int index);
    bool clearDisplay();
    bool writeDisplayLine(int row, int column, const QString &text);
    // Yes when the reader's display takes no text lines.
    bool displayKind(int value);
    bool displayMode(int value);
    bool shutDown(int machineNumber);
    // The reader's stored log: open it, count it (code 6), fetch its records one by one until the
    // fetch answers no, close it.
    bool readLog(int machineNumber);
    bool logCount(int machineNumber, int code, int *count);
    // Out values: not used, user number, not used, not used, state, year, month, day, hour, minute.
    bool fetchRecord(int machineNumber, std::array<int, 10> *values);
    // Out values: not used, state, year, month, day, hour, minute, not used, not used.
    bool fetchRecordText(int machineNumber, QString *user, std::array<int, 9> *values);
    bool closeLog(int machineNumber);

signals:
    // A card was read; a negative number is a card the reader could not read.
    void OnAttTransaction(int EnrollNumber, int IsInValid, int AttState, int VerifyMethod, int Year,
                          int Month, int Day, int Hour, int Minute, int Second);
    // The same with the enrolment number as text. Every card event of the reader, whether it sent
    // the number or the text, raises both signals.
    void OnAttTransactionEx(const QString &EnrollNumber, int IsInValid, int AttState, int VerifyMethod,
                            int Year, int Month, int Day, int Hour, int Minute, int Second, int WorkCode);
    // Door sensor.
    void OnDoor(int EventType);
    // The link went down (by the reader, a fault, a time-out or bad input from the peer).
    void linkClosed();

private:
    friend class zkem::LinkWorker;
    // Runs one job on the link thread and waits for its end (bounded by the job's time-out).
    bool run(zkem::LinkJob kind, const wire::Frame &request, wire::Frame *reply,
             const LinkTarget &target = LinkTarget());
    bool call(const wire::Frame &request, wire::Frame *reply = nullptr);
    bool simpleCall(std::uint8_t op, std::initializer_list<int> args, wire::Frame *reply = nullptr);
    bool connectTo(const LinkTarget &target);
    int lockWaitMs() const;

    QRecursiveMutex m_mutex;
    QThread *m_thread;
    zkem::LinkWorker *m_link;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_tag{0};
    std::atomic<int> m_connectMs{3000}, m_callMs{2000}, m_frameMs{1000};
    QString m_version = ownVersion(); // guarded by m_mutex
};

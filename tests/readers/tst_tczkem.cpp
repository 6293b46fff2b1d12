/*
 * Checks the reader component TCZKEM against a simulator process, a pseudo-terminal pair and
 * hand-made TCP peers, asserting both what each call returns and which effects reach the reader.
 * The simulator keeps a numbered list of events: tests note `sim.count()` before acting, then
 * search from that index with `waitFor` or `find`, and call `sync()` first so every event already
 * printed is in the list. Signals from the component are collected by `Events` and read with QTRY_
 * macros, since they arrive through the event loop. Blocking calls whose peer lives on the test's
 * thread run through `runBeside` so that peer can still answer.
 */
#include "serialline.h"
#include "simprocess.h"
#include "tczkem.h"
#include "wireprotocol.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <functional>

namespace
{

// Renders raw bytes as hex text, the form the simulator's `noise` command takes for the bytes it
// injects.
QString hex(const std::vector<std::uint8_t> &b)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex());
}

// Builds a frame for the encoder; the sequence defaults to 0 for frames that need none.
wire::Frame frame(wire::Kind kind, std::uint8_t code, std::vector<wire::Field> fields, std::uint8_t seq = 0)
{
    wire::Frame f;
    f.kind = kind;
    f.code = code;
    f.sequence = seq;
    f.fields = std::move(fields);
    return f;
}

// Runs `work` on a thread of its own while this thread's event loop goes on (for peers that live
// on the test's thread).
bool runBeside(const std::function<void()> &work)
{
    // The event loop is spun by qWaitFor for up to 20 s; the result says whether the work finished
    // in that time, while wait() still blocks until it ends so the delete never hits a running
    // thread.
    QThread *t = QThread::create(work);
    t->start();
    const bool ended = QTest::qWaitFor([t] { return t->isFinished(); }, 20000);
    t->wait();
    delete t;
    return ended;
}

// The component's signals, collected on the test's thread.
struct Events : QObject {
    QList<int> cards;
    QStringList textCards;
    QList<int> doors;
    int linkClosed = 0;
    // With this object as the connections' context, signals emitted on another thread reach the
    // lists through this object's thread, so tests read them with QTRY_ rather than at once.
    explicit Events(TCZKEM *z)
    {
        connect(z, &TCZKEM::OnAttTransaction, this, [this](int n) { cards << n; });
        connect(z, &TCZKEM::OnAttTransactionEx, this, [this](const QString &t) { textCards << t; });
        connect(z, &TCZKEM::OnDoor, this, [this](int t) { doors << t; });
        connect(z, &TCZKEM::linkClosed, this, [this] { ++linkClosed; });
    }
};

// Wraps the expected four display rows for comparison with the simulator's `lines` field.
QJsonArray lines(const QStringList &l)
{
    return QJsonArray::fromStringList(l);
}

} // namespace

class TestTczkem : public QObject
{
    Q_OBJECT
private slots:
    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("5.9.9.9") << "5.9.9.9" << qint64(84478217);
        QTest::newRow("6.0.0.0") << "6.0.0.0" << qint64(100663296);
        QTest::newRow("two items") << "6.2" << qint64(100794368);
        QTest::newRow("not numbers") << "a.1.x.2" << qint64(65538);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void versionNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(TCZKEM::versionNumber(text), number);
    }

    void serialSettings()
    {
        // An empty folder variable acts as if it were unset: COM numbers map to /dev/ttyS(n-1).
        qputenv("YEMEKHANE_SERIAL_DIR", "");
        QCOMPARE(comPortPath("1"), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(comPortPath("4"), QStringLiteral("/dev/ttyS3"));
        QCOMPARE(comPortPath("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0"));
        // COM 0 and names in the COM form give no path; a full device path passes through
        // unchanged.
        QCOMPARE(comPortPath("0"), QString());
        QCOMPARE(comPortPath("COM1"), QString());
        qputenv("YEMEKHANE_SERIAL_DIR", "/tmp/lines");
        QCOMPARE(comPortPath("3"), QStringLiteral("/tmp/lines/ttyS2"));
        qunsetenv("YEMEKHANE_SERIAL_DIR");
        // Codes 1 to 5 name the speeds; 0, 6, 7 and any negative code give 0.
        const QList<int> speeds{0, 9600, 19200, 38400, 57600, 115200, 0, 0};
        for (int code = 0; code < speeds.size(); ++code)
            QCOMPARE(baudRateOfCode(code), speeds[code]);
        QCOMPARE(baudRateOfCode(-1), 0);
    }

    void operationsReachTheReader()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0,version=5.1.2.3"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z;
        QString version;
        QVERIFY(!z.isConnected());
        QVERIFY(z.sdkVersion(&version));
        // Without a link, sdkVersion reports the component's own version; once connected it
        // reports the reader's.
        QCOMPARE(version, TCZKEM::ownVersion());
        QVERIFY(!z.releaseDoor(1, 5)); // no link: no at once

        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(z.isConnected());
        QVERIFY(z.sdkVersion(&version));
        QCOMPARE(version, QStringLiteral("5.1.2.3"));
        // waitFor returns the event's index or -1, so `from` is 0 exactly when the connect was not
        // seen.
        int from = sim.waitFor({{"device", 1}, {"event", "connected"}}) + 1;
        QVERIFY(from > 0);
        QVERIFY(z.registerEvents(1, 3));
        QVERIFY(z.releaseDoor(1, 30));
        QVERIFY(z.playVoice(2));
        QVERIFY(z.clearDisplay());
        QVERIFY(z.writeDisplayLine(1, 0, "İzin"));
        // Writing at column 6 keeps the row's earlier text and pads the gap with spaces: "İzin" is
        // 4 characters, so 2 spaces come before "şu". Rows run from 0 to 3, which is why row 4 is
        // refused.
        QVERIFY(z.writeDisplayLine(1, 6, "şu"));
        QVERIFY(!z.writeDisplayLine(4, 0, "no such row"));
        QVERIFY(!z.displayKind(1));
        QVERIFY(z.displayMode(1));
        QVERIFY(z.checkAlive(1));
        int value = 0;
        // A failing query leaves the output value as it was.
        QVERIFY(z.deviceInfo(1, 13, &value));
        QCOMPARE(value, 1);
        value = 0;
        QVERIFY(!z.deviceInfo(1, 99, &value));
        QCOMPARE(value, 0);
        QVERIFY(sim.sync());
        // Each effect once, in the order of the calls.
        int i = from;
        for (const QJsonObject &e :
             {QJsonObject{{"event", "registered"}, {"mask", 3}},
              QJsonObject{{"event", "door"}, {"seconds", 30}}, QJsonObject{{"event", "voice"}, {"index", 2}},
              QJsonObject{{"event", "clear"}},
              QJsonObject{{"event", "display"}, {"lines", lines({"", "İzin", "", ""})}},
              QJsonObject{{"event", "display"}, {"lines", lines({"", "İzin  şu", "", ""})}},
              QJsonObject{{"event", "displaymode"}, {"value", 1}}, QJsonObject{{"event", "pong"}}}) {
            // find(e, i) equal to i means the expected event comes right at i with nothing
            // between; the count check after the loop rules out trailing extras. So displayKind,
            // deviceInfo and the refused row write leave no event on the reader.
            QCOMPARE(sim.find(e, i), i);
            ++i;
        }
        QCOMPARE(i, sim.count());

        from = sim.count();
        // The disconnect must reach the simulator, and calls afterwards fail without a link.
        z.disconnectReader();
        QVERIFY(!z.isConnected());
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}, from) >= 0);
        QVERIFY(!z.playVoice(1));
        // Shut down closes the link from the reader's side.
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        // The recorder is attached only now, so linkClosed counts just the close caused by
        // shutDown.
        Events ev(&z);
        from = sim.count();
        QVERIFY(z.shutDown(1));
        QVERIFY(sim.waitFor({{"event", "shutdown"}}, from) >= 0);
        // The close comes from the reader, so the component notices it asynchronously.
        QTRY_VERIFY(!z.isConnected());
        QTRY_COMPARE(ev.linkClosed, 1);
    }

    // Readers before 6.0.0.0 report cards with the card event, later ones with the text card event;
    // nothing is reported before the program registers for it.
    void cardEventsFollowTheReaderVersion()
    {
        SimProcess sim(
            {"--reader", "1=127.0.0.1:0,version=5.9.9.9", "--reader", "2=127.0.0.1:0,version=6.0.0.0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM old, cur;
        Events eo(&old), ec(&cur);
        QVERIFY(old.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(cur.connectNet("127.0.0.1", sim.port(2)));
        // Before registering, the simulator still logs the card but marks it not sent.
        sim.send("card 1 7");
        QVERIFY(sim.waitFor({{"event", "card"}, {"device", 1}, {"sent", false}}) >= 0);
        QVERIFY(old.registerEvents(1, wire::MaskCard));
        QVERIFY(cur.registerEvents(1, wire::MaskCard | wire::MaskDoor));
        sim.send("card 1 123");
        // Negative card numbers pass through unchanged.
        sim.send("card 1 -5");
        sim.send("card 2 4567");
        // Text cards keep their spaces and letters verbatim.
        sim.send("cardtext 2 00AB 12");
        sim.send("door 1 1");
        sim.send("door 2 3");
        QTRY_COMPARE(eo.cards, (QList<int>{123, -5}));
        QTRY_COMPARE(ec.textCards, (QStringList{"4567", "00AB 12"}));
        QTRY_COMPARE(ec.doors, QList<int>{3});
        QVERIFY(sim.sync());
        QVERIFY(eo.textCards.isEmpty());
        QVERIFY(ec.cards.isEmpty());
        QVERIFY(eo.doors.isEmpty()); // device 1 did not ask for door events
        // The door on device 1 was logged by the simulator as a sensor event that was not sent.
        QVERIFY(sim.find({{"event", "sensor"}, {"device", 1}, {"sent", false}}) >= 0);
    }

    void offlineLog()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Records are queued on the reader before any link exists; the count event confirms both
        // are stored.
        sim.send("log 1 12 0 2024-03-07 12:05");
        sim.send("log 1 345 1 2024-03-08 07:30");
        QVERIFY(sim.waitFor({{"event", "log"}, {"count", 2}}) >= 0);
        TCZKEM z;
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        int count = -1;
        QVERIFY(z.readLog(1));
        QVERIFY(z.logCount(1, 6, &count));
        QCOMPARE(count, 2);
        std::array<int, 10> v{};
        // The user number sits at index 1, and year, month, day, hour and minute at indexes 5 to
        // 9.
        QVERIFY(z.fetchRecord(1, &v));
        QCOMPARE(v, (std::array<int, 10>{0, 12, 0, 0, 0, 2024, 3, 7, 12, 5}));
        QString user;
        std::array<int, 9> t{};
        QVERIFY(z.fetchRecordText(1, &user, &t));
        QCOMPARE(user, QStringLiteral("345"));
        // The text form gives the user separately; the state (1) is at index 1 and the date and
        // time at indexes 2 to 6.
        QCOMPARE(t, (std::array<int, 9>{0, 1, 2024, 3, 8, 7, 30, 0, 0}));
        // A third fetch fails because the log holds only two records.
        QVERIFY(!z.fetchRecord(1, &v));
        QVERIFY(z.closeLog(1));
        QVERIFY(z.isConnected()); // the end of the log is an answer, not a fault

        // The closing call clears what was fetched, and only that.
        sim.send("log 1 7 0 2024-03-09 12:00");
        sim.send("log 1 8 0 2024-03-09 12:01");
        QVERIFY(sim.sync());
        QVERIFY(z.readLog(1));
        QVERIFY(z.logCount(1, 6, &count));
        QCOMPARE(count, 2);
        QVERIFY(z.fetchRecord(1, &v));
        QCOMPARE(v[1], 7);
        // Only the one fetched record is cleared, so the next read counts 1 and starts at user 8.
        QVERIFY(z.closeLog(1));
        QVERIFY(z.readLog(1));
        QVERIFY(z.logCount(1, 6, &count));
        QCOMPARE(count, 1);
        QVERIFY(z.fetchRecord(1, &v));
        QCOMPARE(v[1], 8);
    }

    void badInputClosesTheLink_data()
    {
        QTest::addColumn<QString>("bytes");
        auto event = [](std::vector<wire::Field> fields) {
            return frame(wire::Kind::Event, wire::EventDoor, std::move(fields));
        };
        std::vector<std::uint8_t> badCrc = wire::encodeFrame(event({1}));
        badCrc.back() ^= 0xFF;
        // Noise is skipped (noiseBeforeACardIsSkipped); a stream of it is not.
        QTest::newRow("sustained garbage") << QString("00").repeated(int(2 * wire::MaxFrame) + 1);
        QTest::newRow("half a frame") << "a50103";
        QTest::newRow("reply nobody asked for")
            << hex(wire::encodeFrame(frame(wire::Kind::Reply, wire::OpVoice, {1}, 200)));
        // A door event whose field is a string where the tolerated case carries a number.
        QTest::newRow("event with the wrong fields") << hex(wire::encodeFrame(event({std::string("1")})));
        // The reader sending a request, a direction the component does not take.
        QTest::newRow("request from the reader")
            << hex(wire::encodeFrame(frame(wire::Kind::Request, wire::OpVoice, {1}, 1)));
    }
    void badInputClosesTheLink()
    {
        QFETCH(QString, bytes);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z, other;
        // `other` is the control: it must keep working while z's link is closed.
        Events ev(&z), eo(&other);
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(other.connectNet("127.0.0.1", sim.port(2)));
        QVERIFY(other.registerEvents(1, wire::MaskCard));
        const int from = sim.count();
        // The simulator writes these raw bytes into device 1's link.
        sim.send("noise 1 " + bytes);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}, from) >= 0);
        QTRY_COMPARE(ev.linkClosed, 1);
        QVERIFY(!z.isConnected());
        QVERIFY(!z.playVoice(1));
        // A fresh link works, and the other reader never noticed.
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(z.playVoice(1));
        sim.send("card 2 99");
        // The default simulated reader reports cards as text, and the unharmed link still delivers
        // them.
        QTRY_COMPARE(eo.textCards, QStringList{"99"});
        QVERIFY(other.isConnected());
        QCOMPARE(eo.linkClosed, 0);
        QCOMPARE(sim.find({{"device", 2}, {"event", "disconnected"}}), -1);
    }

    // Line noise before a card: the link stays up and the card behind the noise is read.
    void noiseBeforeACardIsSkipped_data()
    {
        QTest::addColumn<QString>("bytes");
        std::vector<std::uint8_t> badCrc =
            wire::encodeFrame(frame(wire::Kind::Event, wire::EventDoor, {std::int32_t(1)}));
        badCrc.back() ^= 0xFF;
        QTest::newRow("garbage") << "00112233445566778899";
        QTest::newRow("bad check sum") << hex(badCrc);
        // A start byte followed by an invalid kind.
        QTest::newRow("start byte with a bad kind") << "a5ff0011";
        // Exactly MaxFrame bytes of noise are tolerated; one past twice that closes the link.
        QTest::newRow("a frame's worth of garbage") << QString("5a").repeated(int(wire::MaxFrame));
    }
    void noiseBeforeACardIsSkipped()
    {
        QFETCH(QString, bytes);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z;
        Events ev(&z);
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(z.registerEvents(1, wire::MaskCard));
        sim.send("noise 1 " + bytes);
        // The card behind the noise must still be decoded.
        sim.send("card 1 42");
        QTRY_COMPARE(ev.textCards, QStringList{"42"});
        QVERIFY(z.isConnected());
        QCOMPARE(ev.linkClosed, 0);
        QVERIFY(z.playVoice(1));
    }

    // A card text too long for one frame is reported as not sent; the longest that fits goes.
    void overlongCardTextIsNotSent()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z;
        Events ev(&z);
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(z.registerEvents(1, wire::MaskCard));
        // 900 characters fit in one frame and 1000 do not; the simulator marks the long one as not
        // sent.
        const QString fits = QString("7").repeated(900);
        const QString tooLong = QString("8").repeated(1000);
        int from = sim.count();
        sim.send("cardtext 1 " + tooLong);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "cardtext"}, {"sent", false}}, from) >= 0);
        from = sim.count();
        sim.send("cardtext 1 " + fits);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "cardtext"}, {"sent", true}}, from) >= 0);
        // Exactly one text arrives, so nothing of the overlong card reaches the program, not even
        // in part.
        QTRY_COMPARE(ev.textCards, QStringList{fits});
        QVERIFY(z.isConnected());
    }

    // A peer that accepts but never answers, and one that greets and then falls silent: every call
    // comes back with no, and the link is closed.
    void silentPeerNeverHangsTheCaller()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Switches the fake peer between silent and answering the greeting only.
        bool greet = false;
        QList<QTcpSocket *> peers;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = server.nextPendingConnection();
            peers << s;
            // Each socket gets its own decoder, deleted when the socket is.
            auto *decoder = new wire::FrameDecoder;
            connect(s, &QObject::destroyed, [decoder] { delete decoder; });
            connect(s, &QTcpSocket::readyRead, s, [&greet, s, decoder] {
                const QByteArray d = s->readAll();
                decoder->push(reinterpret_cast<const std::uint8_t *>(d.constData()), std::size_t(d.size()));
                wire::Frame f;
                // Drains every complete frame buffered so far; only the greeting gets a reply when
                // `greet` is set, and every other request goes unanswered.
                while (decoder->next(&f) == wire::FrameDecoder::Result::Frame)
                    if (greet && f.code == wire::OpHello) {
                        const auto b = wire::encodeFrame(
                            frame(wire::Kind::Reply, wire::OpHello, {1, std::string("6.2"), 1}, f.sequence));
                        s->write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
                    }
            });
        });
        TCZKEM z;
        // Short time-outs keep each unanswered call at a fraction of a second.
        z.setTimeouts({300, 300, 300});
        Events ev(&z);
        bool ok = true;
        // The server lives on this thread, so a blocking connect here would starve its event loop.
        QVERIFY(runBeside([&] { ok = z.connectNet("127.0.0.1", server.serverPort()); }));
        QVERIFY(!ok);
        QVERIFY(!z.isConnected());

        greet = true;
        QVERIFY(runBeside([&] { ok = z.connectNet("127.0.0.1", server.serverPort()); }));
        QVERIFY(ok);
        int value = 0;
        // Past the greeting, the first unanswered request fails, leaves the value untouched and
        // closes the link.
        QVERIFY(runBeside([&] { ok = z.deviceInfo(1, 13, &value); }));
        QVERIFY(!ok);
        QCOMPARE(value, 0);
        QVERIFY(!z.isConnected());
        QTRY_COMPARE(ev.linkClosed, 1);
        // The peer's own socket ends up closed, so the component closed its side.
        QTRY_COMPARE(peers.last()->state(), QAbstractSocket::UnconnectedState);
        qDeleteAll(peers);
    }

    // A simulated reader takes one link at a time: a second program is turned away and the
    // simulator says so; once the first has gone, the second gets in. A hung reader takes the
    // link and answers nothing, so the connect runs into its time-out.
    void simulatorTakesOneLinkAtATime()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM first, second;
        QVERIFY(first.connectNet("127.0.0.1", sim.port(1)));
        // A second link to the same reader is refused while the first is open, and the first stays
        // usable.
        QVERIFY(!second.connectNet("127.0.0.1", sim.port(1)));
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "refused"}}) >= 0);
        QVERIFY(first.checkAlive(1));
        first.disconnectReader();
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}) >= 0);
        const int from = sim.count();
        QVERIFY(second.connectNet("127.0.0.1", sim.port(1)));
        second.disconnectReader();
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}, from) >= 0);

        // A hung reader accepts the link but answers nothing, so the greeting runs into the
        // time-out.
        sim.send("hang 1");
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "hung"}}) >= 0);
        first.setTimeouts({300, 300, 300});
        QVERIFY(!first.connectNet("127.0.0.1", sim.port(1)));
        sim.send("on 1");
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "on"}}) >= 0);
        QVERIFY(first.connectNet("127.0.0.1", sim.port(1)));
    }

    // Calls from several threads never overlap, and a session keeps a whole sequence together.
    void callsFromManyThreadsStayApart()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z;
        QVERIFY(z.connectNet("127.0.0.1", sim.port(1)));
        const int from = sim.count();
        QAtomicInt failures;
        QList<QThread *> threads;
        // Three threads each play 20 voices: 60 voice events in all.
        for (int t = 0; t < 3; ++t)
            threads << QThread::create([&, t] {
                for (int n = 0; n < 20; ++n)
                    if (!z.playVoice(t)) failures.fetchAndAddRelaxed(1);
            });
        for (int t = 0; t < 2; ++t)
            threads << QThread::create([&, t] {
                for (int n = 0; n < 10; ++n) {
                    // The session is held for the whole iteration, keeping one clear and its four
                    // writes together; it converts to false when it could not be taken.
                    TCZKEM::Session session(&z);
                    const QString tag = QStringLiteral("T%1-%2").arg(t).arg(n);
                    bool ok = session && z.clearDisplay();
                    for (int row = 0; row < 4; ++row)
                        ok = z.writeDisplayLine(row, 0, tag) && ok;
                    if (!ok) failures.fetchAndAddRelaxed(1);
                }
            });
        for (QThread *t : threads)
            t->start();
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(threads.begin(), threads.end(), [](QThread *t) { return t->isFinished(); }), 30000);
        qDeleteAll(threads);
        QCOMPARE(failures.loadRelaxed(), 0);
        QVERIFY(sim.sync());
        int voices = 0, clears = 0;
        const QList<QJsonObject> &e = sim.events();
        // Each clear must be followed directly by four display events carrying one tag on rows 0
        // to 3; any voice or other session's write in between breaks the match.
        for (int i = from; i < e.size(); ++i) {
            const QString what = e[i].value("event").toString();
            if (what == "voice") ++voices;
            if (what != "clear") continue;
            ++clears;
            // On failure the simulator's events from this index are printed.
            QVERIFY2(i + 4 < e.size(), qPrintable(sim.dump(i)));
            const QString tag = e[i + 1].value("lines").toArray().at(0).toString();
            for (int row = 0; row < 4; ++row) {
                QCOMPARE(e[i + 1 + row].value("event").toString(), QStringLiteral("display"));
                QCOMPARE(e[i + 1 + row].value("lines").toArray().at(row).toString(), tag);
            }
        }
        QCOMPARE(voices, 60);
        // Two threads, 10 sessions each.
        QCOMPARE(clears, 20);
    }

    void serialLine()
    {
        // A pseudo-terminal pair: the component opens one end and the simulator the other.
        PtyPair pty;
        QVERIFY2(pty.start("ttyS2", "sim"), qPrintable(pty.error()));
        // The simulated reader answers only to machine number 3 on its line.
        SimProcess sim({"--serial", "1=" + pty.path("sim") + ",machine=3,version=6.0.0.0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TCZKEM z;
        z.setTimeouts({500, 500, 500});
        QVERIFY(z.connectSerial(pty.path("ttyS2"), 3, 38400));
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "connected"}, {"baud", 38400}}) >= 0);
        QVERIFY(z.releaseDoor(1, 5)); // the machine number of the call is not the reader's address
        QVERIFY(sim.waitFor({{"event", "door"}, {"seconds", 5}}) >= 0);
        Events ev(&z);
        // Calls on the serial link name the machine number, here 3.
        QVERIFY(z.registerEvents(3, wire::MaskCard));
        sim.send("card 1 42");
        QTRY_COMPARE(ev.textCards, QStringList{"42"});
        int value = 0;
        QVERIFY(z.deviceInfo(3, 14, &value));
        QCOMPARE(value, 1);

        // Another machine number on the line: nobody answers.
        QVERIFY(!z.connectSerial(pty.path("ttyS2"), 4, 38400));
        // No speed, no link.
        QVERIFY(!z.connectSerial(pty.path("ttyS2"), 3, 0));
        // A COM port number names the line in the serial folder.
        qputenv("YEMEKHANE_SERIAL_DIR", pty.folder().toLocal8Bit());
        // COM port 3 maps to ttyS2 in the folder named by the variable, the end the simulator
        // holds.
        QVERIFY(z.connectSerial(3, 3, 9600));
        qunsetenv("YEMEKHANE_SERIAL_DIR");
        QVERIFY(sim.waitFor({{"event", "connected"}, {"baud", 9600}}) >= 0);
        const int from = sim.count();
        z.disconnectReader();
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}, from) >= 0);
    }
};

// Runs the tests under a core application, giving the event loop the QTRY_ checks need without a
// GUI.
QTEST_GUILESS_MAIN(TestTczkem)
#include "tst_tczkem.moc"

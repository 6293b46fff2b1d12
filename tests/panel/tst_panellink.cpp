/*
 * Tests PanelLink, which runs connection threads for the served devices, reports each link's state
 * to the window and the database, passes card reads up and sends decided passes back to the
 * readers. A Fixture builds a test database, settings, a Tdatalar on a FixedClock and a PanelLink,
 * and collects every signal the link emits into lists. The threads pause between checks on the
 * fixed clock, so nextCycle() moves the clock and wakes them to let one more check run. Readers
 * are played by SimProcess over TCP or a pseudo-terminal, or by MuteReader, which answers only the
 * greeting and event registration. Rows and settings must be written before start(), because
 * start() reloads the ini file.
 */
#include "baglantikanal.h"
#include "clock.h"
#include "datalar.h"
#include "inifile.h"
#include "panellink.h"
#include "simprocess.h"
#include "testdb.h"
#include "wireprotocol.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace
{

using State = QPair<int, int>;
using Card = QPair<int, QString>;

// Collects the messages of the panel's log category (info and up) while it lives; they are not
// printed. Messages come from the connection threads too.
class PanelLog
{
public:
    // Turns on info for the panel category and installs the handler, keeping the previous one.
    // s_lines points at this object's list so the static handler can reach it.
    PanelLog()
    {
        s_lines = &m_lines;
        QLoggingCategory::setFilterRules(QStringLiteral("yemekhane.panel.info=true"));
        s_previous = qInstallMessageHandler(handler);
    }
    // Restores the previous handler and clears the filter rules. It then clears s_lines under the
    // mutex, so a message from a connection thread still running can no longer reach this object's
    // list.
    ~PanelLog()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    // Returns a copy taken under the mutex, since connection threads may append at the same time.
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }

private:
    // Panel-category messages are stored while a PanelLog is alive, and every other message goes
    // to the previous handler. The lock is released before forwarding, so the previous handler
    // runs outside it.
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&s_mutex);
            if (s_lines && qstrcmp(context.category, "yemekhane.panel") == 0) {
                s_lines->append(message);
                return;
            }
        }
        s_previous(type, context, message);
    }
    QStringList m_lines;
    // Guards s_lines and the list it points to. These members are static because the installed
    // handler is a plain function with no object.
    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// A panel over a fresh database: device rows, settings, the data module and the reader side of the
// window, with everything it reports collected.
class Fixture
{
public:
    TestDatabase t;
    // The connection threads pause on it: a test moves it on instead of waiting ten seconds.
    FixedClock clock;
    // The ini file is opened at once so settings can be written before start(); the data module
    // and the link are created only in start().
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<PanelLink> link;
    // States, cards, closed devices, replies and database errors reported by the link, kept in the
    // order they arrived.
    QList<State> states;
    QList<Card> cards;
    QList<int> closed;
    QList<int> replies;
    QStringList errors;

    Fixture() : ini(std::make_unique<IniFile>(t.iniPath())) {}
    // The link is destroyed before the data module it was given. The remaining members then go in
    // reverse order, so the test database is dropped last.
    ~Fixture()
    {
        link.reset();
        datalar.reset();
    }

    void network(int cihazno, int aktif, int port)
    {
        t.exec("insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, portno, baudrate, "
               "ipadres, "
               "ipport, durum) values (?, ?, ?, 1, 1, 1, 1, '127.0.0.1', ?, 0)",
               {QStringLiteral("Cihaz%1").arg(cihazno), cihazno, aktif, port});
    }
    // Serial row (baglantitipi 2): portno is the COM number, and baudrate is a code that the
    // channel turns into a speed, as serialReader checks.
    void serial(int cihazno, int makineno, int portno, int baudrate)
    {
        t.exec("insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, portno, baudrate, "
               "durum) "
               "values (?, ?, 1, 2, ?, ?, ?, 0)",
               {QStringLiteral("Cihaz%1").arg(cihazno), cihazno, makineno, portno, baudrate});
    }
    void setting(const QString &section, const QString &key, const QString &value)
    {
        ini->writeString(section, key, value);
    }

    // Creates the data module and the panel side and starts the connection threads, with the
    // program's own pause of about ten seconds between checks (on the fixed clock).
    bool start(int pauseCount = 10)
    {
        // Reloads the file so that values written through setting() are seen by the new data
        // module.
        ini->reload();
        datalar = std::make_unique<Tdatalar>(Program::Panel, ini.get(), &clock);
        // Returns false, before any link exists, when the data module cannot connect to the
        // database.
        if (!datalar->baglantikur()) return false;
        link = std::make_unique<PanelLink>(datalar.get());
        QObject *c = link.get();
        // Every connection uses the link as its context, so the connections end when the link is
        // destroyed; the lambdas append to this fixture's lists.
        QObject::connect(link.get(), &PanelLink::durumDegisti, c,
                         [this](int n, int d) { states << State(n, d); });
        QObject::connect(link.get(), &PanelLink::kartOkundu, c,
                         [this](int n, const QString &k) { cards << Card(n, k); });
        QObject::connect(link.get(), &PanelLink::cihazKapandi, c, [this](int n) { closed << n; });
        QObject::connect(link.get(), &PanelLink::yanitGonderildi, c, [this](int n) { replies << n; });
        QObject::connect(link.get(), &PanelLink::veritabaniHatasi, c,
                         [this](const QString &e) { errors << e; });
        link->setPauseCount(pauseCount);
        link->CihazlaraBaglan();
        return true;
    }

    // Ends the pause of the device's thread (after its current cycle) and waits for the next cycle
    // to be done.
    bool nextCycle(int cihazno)
    {
        // First waits until the channel has finished at least one check. It then records the
        // count, moves the clock ten seconds so the pause is over, wakes the channels and waits
        // for the count to rise. It returns false if either wait times out.
        TBaglantiKanal *k = kanal(cihazno);
        if (!QTest::qWaitFor([k] { return k->cycleCount() > 0; })) return false;
        const int done = k->cycleCount();
        clock.advance(10'000);
        link->wakeChannels();
        return QTest::qWaitFor([k, done] { return k->cycleCount() > done; });
    }

    // Returns the channel of the link entry for a device number, or nullptr when the link has no
    // entry for that device.
    TBaglantiKanal *kanal(int cihazno) const
    {
        for (const PanelLink::Entry &e : link->entries())
            if (e.cihazno == cihazno) return e.kanal;
        return nullptr;
    }
    int durum(int cihazno) const
    {
        return t.scalar("select durum from cihazlar where cihazno=?", {cihazno}).toInt();
    }
    // Keeps one device's reports in their order, since several devices report into the same list.
    QList<State> statesOf(int cihazno) const
    {
        QList<State> l;
        for (const State &s : states)
            if (s.first == cihazno) l << s;
        return l;
    }
};

// A network reader that greets (when told to) and takes the event registration, but answers no
// other request: a component calling it waits for its whole time-out.
class MuteReader : public QObject
{
public:
    // Listens on a system-chosen local port, and each connection gets its own FrameDecoder shared
    // by its read handler. Every decoded request code is recorded. A reply with the same sequence
    // and code is written only for the greeting (when greets is true) and for event registration;
    // `continue` skips the write for every other request.
    explicit MuteReader(bool greets) : m_greets(greets)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            auto decoder = std::make_shared<wire::FrameDecoder>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, decoder] {
                const QByteArray d = s->readAll();
                decoder->push(reinterpret_cast<const std::uint8_t *>(d.constData()), std::size_t(d.size()));
                wire::Frame f;
                while (decoder->next(&f) == wire::FrameDecoder::Result::Frame) {
                    requests << f.code;
                    wire::Frame reply;
                    reply.kind = wire::Kind::Reply;
                    reply.sequence = f.sequence;
                    reply.code = f.code;
                    if (f.code == wire::OpHello && m_greets)
                        reply.fields = {1, std::string("6.2.0.0"), 1};
                    else if (f.code == wire::OpRegisterEvents)
                        reply.fields = {1};
                    else
                        continue;
                    const auto b = wire::encodeFrame(reply);
                    s->write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
                }
            });
        });
    }
    int port() const { return m_server.serverPort(); }
    QList<int> requests; // operation codes received

private:
    QTcpServer m_server;
    bool m_greets;
};
} // namespace

class TestPanelLink : public QObject
{
    Q_OBJECT
private slots:
    // The reader's version decides which card event is bound; both give the same card text.
    void versionSelectsTheCardEvent_data()
    {
        // The columns are: the version text the simulated reader reports, the number the channel
        // is expected to hold for it, whether the text card event is bound, the simulator command,
        // and the card text the link emits.
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("textEvent");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("card");
        QTest::newRow("5.9.9.9") << "5.9.9.9" << qint64(84478217) << false << "card 1 123"
                                 << "00123";
        QTest::newRow("5.9.9.9 unreadable") << "5.9.9.9" << qint64(84478217) << false << "card 1 -5"
                                            << "?????";
        // More than five digits: only the last five are kept.
        QTest::newRow("6.0.0.0 keeps last 5") << "6.0.0.0" << qint64(100663296) << true << "card 1 1234567"
                                              << "34567";
        QTest::newRow("6.2 unreadable") << "6.2" << qint64(100794368) << true << "card 1 -1"
                                        << "?????";
        QTest::newRow("6.2 not a number") << "6.2" << qint64(100794368) << true << "cardtext 1 12x"
                                          << "?????";
        QTest::newRow("6.2 sign") << "6.2" << qint64(100794368) << true << "cardtext 1 +42"
                                  << "?????";
        QTest::newRow("6.2 blank inside") << "6.2" << qint64(100794368) << true << "cardtext 1 4 2"
                                          << "?????";
        // Digit strings too long for any integer are still taken as text, so the last five digits
        // are kept; the same holds beyond 32 bits.
        QTest::newRow("6.2 many digits")
            << "6.2" << qint64(100794368) << true << "cardtext 1 123456789012345678901234"
            << "01234";
        QTest::newRow("6.2 beyond 32 bits") << "6.2" << qint64(100794368) << true << "cardtext 1 9876543210"
                                            << "43210";
    }
    void versionSelectsTheCardEvent()
    {
        QFETCH(QString, version);
        QFETCH(qint64, number);
        QFETCH(bool, textEvent);
        QFETCH(QString, command);
        QFETCH(QString, card);
        SimProcess sim({"--reader", "1=127.0.0.1:0,version=" + version});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        START(f);
        // The test waits for the reader to log event registration with mask 1 before reading the
        // channel's version fields.
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}, {"mask", 1}}) >= 0);
        TBaglantiKanal *k = f.kanal(1);
        QCOMPARE(k->sdkVersionText(), version);
        QCOMPARE(k->sdkVersionNumber(), number);
        QCOMPARE(k->textEventBound(), textEvent);
        sim.send(command);
        // The card arrives through the connection thread, so the list is polled.
        QTRY_COMPARE(f.cards, QList<Card>{Card(1, card)});
    }

    // A card text is a number only when every character is a digit; the reader's text is never
    // cut at a NUL or a blank into another holder's number.
    void cardTextWithOtherCharactersIsUnreadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("card");
        // A NUL inside or at the end must not shorten the text to the digits before it.
        QTest::newRow("NUL inside") << QString("42") + QChar(0) + "99"
                                    << "?????";
        QTest::newRow("NUL at the end") << QString("42") + QChar(0) << "?????";
        QTest::newRow("leading blank") << " 42"
                                       << "?????";
        QTest::newRow("empty") << ""
                               << "?????";
        // Four digits are padded to five, so `0042` becomes `00042`.
        QTest::newRow("digits") << "0042"
                                << "00042";
    }
    void cardTextWithOtherCharactersIsUnreadable()
    {
        QFETCH(QString, text);
        QFETCH(QString, card);
        // There is no database, ini file or reader here. AttTransactionEx is called directly, and
        // kartOkundu must have fired by the time it returns.
        Tdatalar datalar(Program::Panel, nullptr);
        PanelLink link(&datalar);
        QStringList got;
        connect(&link, &PanelLink::kartOkundu, this, [&got](int, const QString &k) { got << k; });
        link.AttTransactionEx(1, text);
        QCOMPARE(got, QStringList{card});
    }

    // Every change of the link is reported to the window once and logged once; a link lost and
    // made again within one check is logged but not reported; a state the database refuses is
    // logged.
    void reportsConnectLossAndReconnect()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PanelLog log;
        Fixture f;
        f.network(1, 1, sim.port(1));
        START(f);
        // The first connection is reported once as state 1, stored both in the database row and in
        // the data module's row, and logged with the device's name, address and port.
        QTRY_COMPARE(f.states, QList<State>{State(1, 1)});
        QCOMPARE(f.durum(1), 1);
        QCOMPARE(f.datalar->cihaztable.value("durum").toInt(), 1);
        const QString cihaz = QStringLiteral("Cihaz1 (127.0.0.1:%1) ").arg(sim.port(1));
        QStringList logged{cihaz + "bağlandı"};
        QCOMPARE(log.lines(), logged);

        // Lost and reconnected within one check: nothing to report.
        int from = sim.count();
        // `drop 1` cuts the link from the simulator's side. The next check finds it lost and
        // connects again, so the window sees no change while two lines are logged.
        sim.send("drop 1");
        QVERIFY(sim.waitFor(ev(1, "disconnected"), from) >= 0);
        QVERIFY(f.nextCycle(1));
        QVERIFY(sim.waitFor(ev(1, "connected"), from) >= 0);
        QCOMPARE(f.states.size(), 1);
        logged << cihaz + "bağlantısı koptu" << cihaz + "yeniden bağlandı";
        QCOMPARE(log.lines(), logged);

        // A row being edited is not refreshed under the user's hands; the database still changes.
        Dataset &grid = f.datalar->cihaztable;
        // The row is put into edit with an unsaved name, and `off 1` then makes the reader
        // unreachable.
        grid.edit();
        grid.setValue("cihazadi", "Yeni ad");
        sim.send("off 1");
        QVERIFY(sim.sync());
        QVERIFY(f.nextCycle(1));
        // State 2 is reported and written to the database, but the row being edited keeps its Edit
        // state and its typed value.
        QCOMPARE(f.states, (QList<State>{State(1, 1), State(1, 2)}));
        QCOMPARE(f.durum(1), 2);
        QCOMPARE(grid.state(), Dataset::State::Edit);
        QCOMPARE(grid.value("cihazadi").toString(), QStringLiteral("Yeni ad"));
        grid.cancel();
        // Tried again at every check, logged once.
        QVERIFY(f.nextCycle(1));
        logged << cihaz + "bağlantısı koptu" << cihaz + "bağlanamadı";
        QCOMPARE(log.lines(), logged);

        // `on 1` makes the reader reachable again. The next check reconnects, reports 1 and logs
        // `yeniden bağlandı`, and the data module's row catches up asynchronously.
        sim.send("on 1");
        QVERIFY(sim.sync());
        QVERIFY(f.nextCycle(1));
        QCOMPARE(f.states, (QList<State>{State(1, 1), State(1, 2), State(1, 1)}));
        QCOMPARE(f.durum(1), 1);
        QTRY_COMPARE(f.datalar->cihaztable.value("durum").toInt(), 1);
        QVERIFY(f.errors.isEmpty());
        logged << cihaz + "yeniden bağlandı";
        QCOMPARE(log.lines(), logged);

        // With `cihazlar` dropped the state write fails. veritabaniHatasi fires once, the window
        // gets no new state (the list stays at 3), and the third new log line names the state 2
        // and the table.
        f.t.exec("drop table cihazlar");
        sim.send("off 1");
        QVERIFY(sim.sync());
        QVERIFY(f.nextCycle(1));
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(f.states.size(), 3);
        const QStringList last = log.lines().mid(logged.size());
        QCOMPARE(last.size(), 3);
        QVERIFY2(last[2].startsWith("Cihaz1 durumu (2) veritabanına yazılamadı: ") &&
                     last[2].contains("cihazlar"),
                 qPrintable(last[2]));
    }

    void inactiveRowIsReportedOnceAsNotConnected()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        // Row 1 is inactive. Over two checks it is reported once as 2, written as 2 and never
        // connected, while row 2 connects normally.
        f.network(1, 0, sim.port(1));
        f.network(2, 1, sim.port(2));
        START(f);
        QVERIFY(f.nextCycle(1));
        QVERIFY(f.nextCycle(1));
        QTRY_COMPARE(f.statesOf(2), QList<State>{State(2, 1)});
        QCOMPARE(f.statesOf(1), QList<State>{State(1, 2)});
        QCOMPARE(f.durum(1), 2);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find(ev(1, "connected")), -1);
        QVERIFY(!f.kanal(1)->isConnected());
    }

    // Stopping is seen in the middle of the ten-second pause (which never ends here: the clock
    // stands still); the link is shut down or disconnected as the setting says; no state is
    // reported after the stop.
    void stopsInOrder_data()
    {
        QTest::addColumn<bool>("shutDown");
        QTest::newRow("disconnect") << false;
        QTest::newRow("CihazlariKapat: shut down") << true;
    }
    void stopsInOrder()
    {
        QFETCH(bool, shutDown);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.network(2, 0, sim.port(2));
        // `CihazlariKapat` decides whether stopping also sends the reader a shutdown; it is
        // disconnected either way.
        f.setting("Ayarlar", "CihazlariKapat", shutDown ? "1" : "0");
        START(f);
        // There are two initial reports: device 1 connected and device 2 inactive. allFinished()
        // is true here, false right after CihazlariKapa(), and true again once the stop has run
        // through both threads.
        QTRY_COMPARE(f.states.size(), 2);
        QCOMPARE(f.statesOf(1), QList<State>{State(1, 1)});
        QVERIFY(f.link->allFinished());

        const int from = sim.count();
        f.link->CihazlariKapa();
        QVERIFY(!f.link->allFinished());
        QTRY_VERIFY(f.link->allFinished());
        // cihazKapandi fires for both devices, although only device 1 had a link; the inactive
        // device 2 gets no traffic at all.
        QCOMPARE(f.closed.size(), 2);
        QVERIFY(sim.waitFor(ev(1, "disconnected"), from) >= 0);
        QCOMPARE(sim.find(ev(1, "shutdown"), from) >= 0, shutDown);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"device", 2}}, from), -1);
        QCOMPARE(f.states.size(), 2);
        QCOMPARE(f.durum(1), 1); // keeps its last value
        QTRY_VERIFY(f.kanal(1)->isFinished());
        // releaseLinks() empties the entries, after which reader() finds no component by name.
        f.link->releaseLinks();
        QVERIFY(f.link->entries().isEmpty());
        QVERIFY(!f.link->reader("Cihaz1"));
    }

    // Reading the device list anew: the old threads end without waiting for them, their links are
    // closed once they have ended, and new threads connect again.
    void refreshReplacesTheLinks()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        START(f);
        QTRY_COMPARE(f.states.size(), 1);
        // A weak pointer shows when the old component is freed. releaseLinks() returns at once
        // with empty entries, and the component expires only after its thread has ended and
        // disconnected.
        const std::weak_ptr<TCZKEM> old = f.link->reader("Cihaz1");
        int from = sim.count();
        f.link->releaseLinks();
        QVERIFY(f.link->entries().isEmpty());
        QVERIFY(sim.waitFor(ev(1, "disconnected"), from) >= 0);
        QTRY_VERIFY(old.expired());
        from = sim.count();
        f.link->CihazlaraBaglan();
        QVERIFY(sim.waitFor(ev(1, "connected"), from) >= 0);
        // The new thread reports state 1 again, so the window sees two identical reports.
        QTRY_COMPARE(f.states, (QList<State>{State(1, 1), State(1, 1)}));
        QVERIFY(f.link->reader("Cihaz1"));
    }

    // Garbage or half a frame from one reader: its link is closed and made again by its thread
    // within the same check; the other reader goes on undisturbed.
    void badInputReconnects_data()
    {
        QTest::addColumn<QString>("bytes");
        // `00` is repeated 2 * wire::MaxFrame + 1 times; the second row sends a partial frame.
        // Either one must make the channel drop that reader's link.
        QTest::newRow("sustained garbage") << QString("00").repeated(int(2 * wire::MaxFrame) + 1);
        QTest::newRow("half a frame") << "a5010200";
    }
    void badInputReconnects()
    {
        QFETCH(QString, bytes);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.network(2, 1, sim.port(2));
        START(f);
        QVERIFY(sim.waitFor(ev(1, "registered")) >= 0);
        QVERIFY(sim.waitFor(ev(2, "registered")) >= 0);
        int from = sim.count();
        sim.send("noise 1 " + bytes);
        // `from` moves to the disconnect, so the re-registration found next must come after it.
        from = sim.waitFor(ev(1, "disconnected"), from);
        QVERIFY(from >= 0);
        QVERIFY(f.nextCycle(1));
        QVERIFY(sim.waitFor(ev(1, "registered"), from) >= 0);
        sim.send("card 1 11");
        sim.send("card 2 22");
        // Both readers then deliver cards, and reader 2 was never disconnected.
        QTRY_COMPARE(f.cards.size(), 2);
        QVERIFY(f.cards.contains(Card(1, "00011")));
        QVERIFY(f.cards.contains(Card(2, "00022")));
        QCOMPARE(sim.find(ev(2, "disconnected")), -1);
        // No change was ever reported: the link was made again in the check that found it lost.
        QCOMPARE(f.states.size(), 2);
        QVERIFY(f.states.contains(State(1, 1)));
        QVERIFY(f.states.contains(State(2, 1)));
    }

    void serialReader_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("durum");
        // Baud code 3 gives 38400. Code 7 gives 0, with which no link is made and the row ends at
        // state 2.
        QTest::newRow("code 3: 38400") << 3 << 1;
        QTest::newRow("code 7 passes 0: no link") << 7 << 2;
    }
    void serialReader()
    {
        QFETCH(int, baudCode);
        QFETCH(int, durum);
        // A pseudo-terminal pair: the panel opens the end named ttyS1 for the row's COM2, and the
        // simulator opens the other end as machine 5. YEMEKHANE_SERIAL_DIR points the panel at the
        // pair's folder and is unset when the case ends.
        PtyPair pty;
        QVERIFY2(pty.start("ttyS1", "sim"), qPrintable(pty.error()));
        SimProcess sim({"--serial", "4=" + pty.path("sim") + ",machine=5"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        qputenv("YEMEKHANE_SERIAL_DIR", pty.folder().toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("YEMEKHANE_SERIAL_DIR"); });
        Fixture f;
        f.serial(4, 5, 2, baudCode); // COM2
        START(f);
        QTRY_COMPARE(f.states, QList<State>{State(4, durum)});
        // The channel exposes the speed it chose; with 0 the simulator never logs a connection.
        QCOMPARE(f.kanal(4)->baudRate(), baudCode == 3 ? 38400 : 0);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"device", 4}, {"event", "connected"}, {"baud", 38400}}) >= 0, durum == 1);
        if (durum == 1) {
            QVERIFY(sim.waitFor({{"device", 4}, {"event", "registered"}, {"mask", 1}}) >= 0);
            sim.send("card 4 77");
            QTRY_COMPARE(f.cards, QList<Card>{Card(4, "00077")});
        } else {
            QCOMPARE(sim.find(ev(4, "connected")), -1);
        }
    }

    // The reply of a decided pass: door, voice and the four display lines.
    void replyShowsTheDecision_data()
    {
        QTest::addColumn<int>("device"); // 1 takes text, 2 does not
        QTest::addColumn<bool>("kontoryaz");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("kalan");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("door"); // -1: no door release
        QTest::addColumn<int>("voice");
        QTest::addColumn<QStringList>("lines"); // empty: display untouched
        const QString ok = "  İzin verildi  ";
        const QString no = " İzin verilmedi  ";
        // The name line is padded on the left with (16 - length) / 2 blanks. For example, `Ali
        // Veli` (8 characters) gets 4, a 5-character name gets 5 (11 / 2 rounded down), and an
        // empty name gets 8. The card line always starts with 5 blanks.
        QTest::newRow("allowed, credit left")
            << 1 << true << 1 << 5 << "12345"
            << "Ali Veli" << 7 << 3 << QStringList{ok, "     12345", "    Ali Veli", "Kalan Kontor=5"};
        QTest::newRow("4-character name after 6 blanks")
            << 1 << true << 1 << 5 << "12345"
            << "Ayşe" << 7 << 3 << QStringList{ok, "     12345", "      Ayşe", "Kalan Kontor=5"};
        QTest::newRow("5-character name after 5 blanks")
            << 1 << true << 1 << 5 << "12345"
            << "Ahmet" << 7 << 3 << QStringList{ok, "     12345", "     Ahmet", "Kalan Kontor=5"};
        QTest::newRow("14-character name after 1 blank")
            << 1 << true << 1 << 5 << "12345"
            << "Zeynep Karakuş" << 7 << 3
            << QStringList{ok, "     12345", " Zeynep Karakuş", "Kalan Kontor=5"};
        QTest::newRow("16-character name unchanged")
            << 1 << true << 1 << 5 << "12345"
            << "Zeynep Karakuşlu" << 7 << 3
            << QStringList{ok, "     12345", "Zeynep Karakuşlu", "Kalan Kontor=5"};
        QTest::newRow("empty name after 8 blanks")
            << 1 << true << 1 << 5 << "12345"
            << "" << 7 << 3 << QStringList{ok, "     12345", "        ", "Kalan Kontor=5"};
        // Names longer than 20 characters are cut to 20 and cards longer than 10 to 10; a
        // 16-character name is shown unpadded.
        QTest::newRow("name cut to 20, card to 10")
            << 1 << true << 1 << 5 << "123456789012"
            << "Abdurrahman Karakuşoğlu" << 7 << 3
            << QStringList{ok, "     1234567890", "Abdurrahman Karakuşo", "Kalan Kontor=5"};
        QTest::newRow("kalan 0") << 1 << true << 1 << 0 << "12345"
                                 << "Ali Veli" << 7 << 3
                                 << QStringList{ok, "     12345", "    Ali Veli", "Kalan Kontor=0"};
        QTest::newRow("kalan -11: rights pass")
            << 1 << true << 1 << -11 << "12345"
            << "Ali Veli" << 7 << 3 << QStringList{ok, "     12345", "    Ali Veli", ""};
        // With kontoryaz off, an allowed pass still clears the display and writes four empty
        // lines. A refusal shows its lines whatever the setting, with no door release and voice 4.
        QTest::newRow("kontoryaz off: four empty lines")
            << 1 << false << 1 << 5 << "12345"
            << "Ali Veli" << 7 << 3 << QStringList{"", "", "", ""};
        QTest::newRow("refused, whatever kontoryaz")
            << 1 << false << 2 << -1111 << "12345"
            << "Ali Veli" << -1 << 4 << QStringList{no, "     12345", "    Ali Veli", ""};
        // Device 2's reader is started with displaykind=1: it gets the door and voice but no
        // display writes.
        QTest::newRow("display takes no text") << 2 << true << 1 << 5 << "12345"
                                               << "Ali Veli" << 7 << 3 << QStringList{};
    }
    void replyShowsTheDecision()
    {
        QFETCH(int, device);
        QFETCH(bool, kontoryaz);
        QFETCH(int, verdict);
        QFETCH(int, kalan);
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(int, door);
        QFETCH(int, voice);
        QFETCH(QStringList, lines);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0,displaykind=1"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        // Only the row's own device is configured. tetiksuresi, izinlisesi and izinsizsesi give
        // the door seconds (7) and the voice indexes (3 allowed, 4 refused) that the rows expect.
        f.network(device, 1, sim.port(device));
        f.setting("ayarlar", "tetiksuresi", "7");
        f.setting("ayarlar", "izinlisesi", "3");
        f.setting("ayarlar", "izinsizsesi", "4");
        f.setting("ayarlar", "kontoryaz", kontoryaz ? "1" : "0");
        START(f);
        QVERIFY(sim.waitFor(ev(device, "registered")) >= 0);
        const int from = sim.count();
        f.link->Cihazagonder(device, verdict, kalan, card, name);
        QTRY_COMPARE(f.replies, QList<int>{device});
        QVERIFY(sim.sync());

        // The device's events after `from` must be exactly these: the door (when released), the
        // voice, then a clear and four display events. Each display event shows one more line
        // filled than the one before.
        QList<QJsonObject> got;
        for (int i = from; i < sim.count(); ++i)
            if (sim.events()[i].value("device").toInt() == device) got << sim.events()[i];
        QList<QJsonObject> want;
        if (door >= 0) want << QJsonObject{{"device", device}, {"event", "door"}, {"seconds", door}};
        want << QJsonObject{{"device", device}, {"event", "voice"}, {"index", voice}};
        if (!lines.isEmpty()) {
            want << ev(device, "clear");
            QStringList shown{"", "", "", ""};
            for (int row = 0; row < 4; ++row) {
                shown[row] = lines[row];
                want << QJsonObject{
                    {"device", device}, {"event", "display"}, {"lines", QJsonArray::fromStringList(shown)}};
            }
        }
        QVERIFY2(got == want, qPrintable(sim.dump(from)));

        // A device without a reader component in this window gets nothing.
        const int before = sim.count();
        // Device 9 has no reader in this link. yanitGonderildi still reports it, but the reader
        // traffic does not change.
        f.link->Cihazagonder(9, 1, 5, card, name);
        QTRY_COMPARE(f.replies, (QList<int>{device, 9}));
        QVERIFY(sim.sync());
        QCOMPARE(sim.count(), before + 1); // the pong only
    }

    // A thread that has not ended within the limit holds the window up no longer: it is named on
    // the log and left to end on its own, and then goes with the component it used.
    void threadsThatDoNotStopAreNamedAndLeftToEnd_data()
    {
        QTest::addColumn<bool>("greets");
        QTest::addColumn<QString>("logged");
        // Without a greeting the connection thread stays in its connect. With one, the reply
        // thread stays in the door-release call, which the mute reader never answers.
        QTest::newRow("connection thread in a connect")
            << false << "Cihaz1 \\(127\\.0\\.0\\.1:\\d+\\): bağlantı";
        QTest::newRow("reply thread in a call") << true << "Cihaz1: yanıt";
    }
    void threadsThatDoNotStopAreNamedAndLeftToEnd()
    {
        QFETCH(bool, greets);
        QFETCH(QString, logged);
        MuteReader reader(greets);
        Fixture f;
        f.network(1, 1, reader.port());
        // start() is not used here, so the reader time-outs and the 100 ms stop limit are set on
        // the link before CihazlaraBaglan().
        REQUIRE_DB(f.t);
        f.ini->reload();
        f.datalar = std::make_unique<Tdatalar>(Program::Panel, f.ini.get(), &f.clock);
        QVERIFY(f.datalar->baglantikur());
        f.link = std::make_unique<PanelLink>(f.datalar.get());
        // Reader time-outs of 2000, 2000 and 1000 ms end the stuck call well within the 10-second
        // wait below.
        f.link->setReaderTimeouts({2000, 2000, 1000});
        f.link->setStopLimit(100);
        f.link->CihazlaraBaglan();
        if (greets) {
            QTRY_COMPARE(f.kanal(1)->cycleCount(), 1);
            QVERIFY(f.kanal(1)->isConnected());
            f.link->Cihazagonder(1, 1, 5, "00042", "Ali Veli");
            QTRY_VERIFY(reader.requests.contains(wire::OpDoorRelease));
        } else {
            QTRY_VERIFY(reader.requests.contains(wire::OpHello));
        }
        const std::weak_ptr<TCZKEM> component = f.link->reader("Cihaz1");
        // Destroying the link waits 100 ms, logs a warning naming the stuck thread, and returns
        // while the component is still alive.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^" + logged + " iş parçacığı 100 ms içinde durmadı; "));
        f.link.reset();
        QVERIFY(!component.expired());
        // The call's time-out ends it; its thread object and the component are then released.
        QTRY_VERIFY_WITH_TIMEOUT(component.expired(), 10000);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication only, since these cases show no widgets.
QTEST_GUILESS_MAIN(TestPanelLink)
#include "tst_panellink.moc"

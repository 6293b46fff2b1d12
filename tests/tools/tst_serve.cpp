/*
 * Drives the tool's serve command as a long-running child process against serial-line simulators
 * joined to it through a pseudo-terminal pair, checking frames on the simulator side, rows in the
 * database and the service's output. Service collects stdout, one JSON object per decided pass,
 * and stderr, the readable reports, as they arrive; tests poll both with QTest::qWaitFor so events
 * keep flowing. SimProcess keeps the frames it sees as indexed events. waitFor and find search
 * from a given index, so a test notes count() before sending a card and matches only the frames
 * that follow.
 */
#include "inifile.h"
#include "simprocess.h"
#include "testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace
{

// `yemekhane-cli serve` as a child process: its JSON lines and its report lines collected as they come.
class Service
{
public:
    // The constructor only configures the process, and nothing runs until start(). Output is
    // appended from the ready-read signals, which are delivered only while events are processed,
    // for example inside qWaitFor.
    Service(int family, const QString &ini)
    {
        m_process.setProgram(QStringLiteral(YEMEKHANE_CLI));
        m_process.setArguments({"serve", "--family", QString::number(family), "--ini", ini});
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_out += m_process.readAllStandardOutput(); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_err += m_process.readAllStandardError(); });
    }
    // A service still running when a test ends early is killed here, so a failed check leaves no
    // child process behind.
    ~Service()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        m_process.start();
        // Returns true once the process has started within 10 s; it does not wait for the line to
        // be opened.
        return m_process.waitForStarted(10000);
    }
    // Parses everything received so far; a partly received last line yields an empty object.
    QList<QJsonObject> passes() const
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : m_out.split('\n'))
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }
    QString reports() const { return QString::fromLocal8Bit(m_err); }
    bool waitForReport(const QString &text, int timeoutMs = 10000)
    {
        // Polls the collected stderr and processes events in between, so new output keeps
        // arriving.
        return QTest::qWaitFor([&] { return reports().contains(text); }, timeoutMs);
    }
    // SIGTERM, then the exit status (-1 when it did not end).
    int terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // Stderr left over after the exit is read here, so a final report such as stopped is
        // included.
        if (!m_process.waitForFinished(10000)) return -1;
        m_err += m_process.readAllStandardError();
        // A crash or a kill gives -1 instead of an exit code.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_out, m_err;
};

// A card holder with credits and a meal period around the clock, so that any moment decides
// "allowed".
void seed(const TestDatabase &t)
{
    t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Gün', '00:00:00', '23:59:59')");
    // The card number has ten digits with leading zeros; the EGS test sends 256 and expects this
    // row to match.
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
           "(11, '0000000256', 'Ali', 'Kaya', 1, 5)");
}

} // namespace

class TestServe : public QObject
{
    Q_OBJECT
private slots:
    // Each row must end with exit code 1 and exactly this error text. The first row gives no
    // family and a missing settings file yet expects the family error, so the family is checked
    // before the settings path. Family 0 is refused here even though decide accepts it.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("no family") << QStringList{"serve", "--ini", "/nonexistent"}
                                   << "--family is 1 (EGS) or 2 (MW)";
        QTest::newRow("SDK family") << QStringList{"serve", "--family", "0", "--ini", "x"}
                                    << "--family is 1 (EGS) or 2 (MW)";
        QTest::newRow("no settings") << QStringList{"serve", "--family", "1"} << "--ini PATH is required";
        QTest::newRow("missing settings") << QStringList{"serve", "--family", "1", "--ini", "/nonexistent"}
                                          << "settings file not found: /nonexistent";
        QTest::newRow("unknown option")
            << QStringList{"serve", "--family", "1", "--port", "3"} << "Unknown option 'port'.";
    }
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QProcess p;
        // Nothing is written to stdin, because every case fails before serving starts.
        p.start(QStringLiteral(YEMEKHANE_CLI), arguments);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("error").toString(),
                 error);
    }

    // The EGS line simulator on one end of a pty pair, the service on the other: the readers are
    // started, a card is decided, recorded and answered. Then the line disappears and comes back,
    // and the service starts the readers again.
    void egsLineEndToEnd()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        // The verdict frame below must carry device 1 and address 5, which ties this row's cihazno
        // to its cihazadres.
        t.exec("insert into cihazlar (cihazno, cihazadi, cihazadres) values (1, 'Cihaz1', 5)");
        PtyPair pair;
        QVERIFY2(pair.start(), qPrintable(pair.error()));
        // The service opens end a of the pair as its serial port, and the simulator takes end b.
        IniFile(t.iniPath()).writeString("ayarlar", "comport", pair.path("a"));
        auto sim = std::make_unique<SimProcess>(QStringLiteral(EGS_SIM),
                                                QStringList{"--line", pair.path("b"), "--reader", "5=1"});
        QVERIFY2(sim->start(), qPrintable(sim->error()));

        Service service(1, t.iniPath());
        QVERIFY(service.start());
        // A run frame with count 1 must appear before any card is sent.
        QVERIFY2(sim->waitFor({{"event", "frame"}, {"kind", "run"}, {"count", 1}}) >= 0,
                 qPrintable(sim->dump() + service.reports()));

        // The event index is taken before the card is sent, so waitFor only considers the frames
        // after it.
        const int from = sim->count();
        sim->send("card 5 256");
        const int answer = sim->waitFor({{"event", "frame"}, {"kind", "verdict"}}, from);
        QVERIFY2(answer >= 0, qPrintable(sim->dump(from) + service.reports()));
        QCOMPARE(sim->events()[answer].value("device").toInt(), 1);
        QCOMPARE(sim->events()[answer].value("verdict").toInt(), 1);
        QCOMPARE(sim->events()[answer].value("address").toInt(), 5);
        // The movement row must already exist when the verdict frame is seen, with the card padded
        // to ten digits and gecisdurum 1.
        QSqlQuery q = t.exec("select kartno, isim, cihaz, gecisdurum from hareketler");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0000000256"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Ali Kaya"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
        // One credit is spent, so 5 becomes 4.
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari").toInt(), 4);
        // The pass line on stdout may arrive after the frame, which is why the test waits for it.
        QVERIFY(QTest::qWaitFor([&] { return service.passes().size() == 1; }, 5000));
        QCOMPARE(service.passes().first().value("card").toString(), QStringLiteral("0000000256"));
        QCOMPARE(service.passes().first().value("verdict").toInt(), 1);

        // The line goes away (the pair and the simulator with it) and comes back under its name.
        sim.reset();
        // Stopping the pair takes the line away while the service has it open, and the service
        // must report lost.
        pair.stop();
        QVERIFY2(service.waitForReport("lost"), qPrintable(service.reports()));
        // The pair restarts under the same path name, which is the name the service has in its
        // settings.
        QVERIFY(pair.start());
        sim = std::make_unique<SimProcess>(QStringLiteral(EGS_SIM),
                                           QStringList{"--line", pair.path("b"), "--reader", "5=1"});
        QVERIFY2(sim->start(), qPrintable(sim->error()));
        // The new simulator's events start at index 0. The 15 s wait gives the service time to
        // reopen the line and send the run frame again.
        QVERIFY2(sim->waitFor({{"event", "frame"}, {"kind", "run"}, {"count", 1}}, 0, 15000) >= 0,
                 qPrintable(sim->dump() + service.reports()));
        QVERIFY(service.reports().contains("is back"));
        const int again = sim->count();
        // Card 257 has no row, so the answer is verdict 2, and the refused pass is still recorded
        // as the second movement.
        sim->send("card 5 257");
        QVERIFY2(sim->waitFor({{"event", "frame"}, {"kind", "verdict"}, {"verdict", 2}}, again) >= 0,
                 qPrintable(sim->dump(again) + service.reports()));
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 2);

        // SIGTERM must end the service with exit code 0 and a stopped report.
        QCOMPARE(service.terminate(), 0);
        QVERIFY(service.reports().contains("stopped"));
    }

    // The MW line simulator and the service: polling goes round the active rows (an absent
    // reader among them), a card sent in upper-case digits is decided and answered.
    void mwLineEndToEnd()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec(
            "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Gün', '00:00:00', '23:59:59')");
        t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
               "(11, '0000000255', 'Ali', 'Kaya', 1, 5)");
        // Readers 7 and 8 are active and 9 is not. The simulator only has reader 7, so 8 is polled
        // and never answers.
        t.exec("insert into cihazlar (cihazno, cihazadi, aktif) values (7, 'A', 1), (8, 'Yok', 1), (9, "
               "'Kapalı', 0)");
        PtyPair pair;
        QVERIFY2(pair.start(), qPrintable(pair.error()));
        IniFile(t.iniPath()).writeString("ayarlar", "comport", pair.path("a"));
        SimProcess sim(QStringLiteral(MW_SIM), {"--line", pair.path("b"), "--reader", "7"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));

        Service service(2, t.iniPath());
        QVERIFY(service.start());
        // Polling must reach 008 and then come back to 007 after it, going round past the silent
        // reader; 009, being inactive, must never be polled.
        const int first = sim.waitFor({{"event", "frame"}, {"kind", "poll"}, {"address", "008"}});
        QVERIFY2(first >= 0, qPrintable(sim.dump() + service.reports()));
        QVERIFY(sim.waitFor({{"event", "frame"}, {"kind", "poll"}, {"address", "007"}}, first + 1) >= 0);
        QCOMPARE(sim.find({{"kind", "poll"}, {"address", "009"}}), -1);

        const int from = sim.count();
        // Card 255 is sent as upper-case hexadecimal. The reply echoes 000000FF, while the
        // movement stores the decimal 0000000255.
        sim.send("card 7 255 upper");
        const int reply = sim.waitFor({{"event", "frame"}, {"kind", "reply"}}, from);
        QVERIFY2(reply >= 0, qPrintable(sim.dump(from) + service.reports()));
        QCOMPARE(sim.events()[reply].value("address").toString(), QStringLiteral("007"));
        QCOMPARE(sim.events()[reply].value("card").toString(), QStringLiteral("000000FF"));
        QCOMPARE(sim.events()[reply].value("verdict").toString(), QStringLiteral("Y"));
        // A single concatenated value checks the card, device 7 and gecisdurum 1 at once.
        QCOMPARE(t.scalar("select concat(kartno, '@', cihaz, '/', gecisdurum) from hareketler").toString(),
                 QStringLiteral("0000000255@7/1"));
        QCOMPARE(service.terminate(), 0);
    }

    // A port that is not there at the start is waited for.
    void egsPortMissingAtStart()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // The pair is not started yet, so the comport path written below does not exist when the
        // service starts.
        PtyPair pair;
        IniFile(t.iniPath()).writeString("ayarlar", "comport", pair.path("a"));
        Service service(1, t.iniPath());
        QVERIFY(service.start());
        // The service reports that it cannot open the port and keeps running instead of exiting.
        QVERIFY2(service.waitForReport("cannot open"), qPrintable(service.reports()));
        QVERIFY(pair.start());
        SimProcess sim(QStringLiteral(EGS_SIM), {"--line", pair.path("b"), "--reader", "5"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Once the line exists, a run frame with count 0 must follow within 15 s; this database
        // has no cihazlar rows.
        QVERIFY2(sim.waitFor({{"event", "frame"}, {"kind", "run"}, {"count", 0}}, 0, 15000) >= 0,
                 qPrintable(sim.dump() + service.reports()));
        QCOMPARE(service.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServe)
#include "tst_serve.moc"

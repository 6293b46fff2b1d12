// Two panel programs on one database, each serving its own reader, deciding cards of the same
// credit holder at the same moment: the holder never loses more credits than he has, and every
// presentation is recorded once.
#include "inifile.h"
#include "simprocess.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace
{

// Gecitmatik as a service (no display) serving the given device, for as long as the object lives.
class PanelProcess
{
public:
    PanelProcess(const TestDatabase &t, const QString &instance, int device)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("YEMEKHANE_HOME"), t.home());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(
            QStringLiteral(GECITMATIK_EXE),
            {QStringLiteral("-platform"), QStringLiteral("offscreen"), instance, QString::number(device)});
    }
    ~PanelProcess()
    {
        m_process.terminate(); // closes its reader in order
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

} // namespace

class TestTwoPanels : public QObject
{
    Q_OBJECT
private slots:
    void oneCreditIsTakenOnceByTwoPanels()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (int device : {1, 2})
            t.exec("insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, ipadres, ipport, "
                   "durum) "
                   "values (?, ?, 1, 1, 1, '127.0.0.1', ?, 0)",
                   {QStringLiteral("Kapı %1").arg(device), device, sim.port(device)});
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gün', '00:00', "
               "'23:59:59', 1)");
        t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) "
               "values (1, '00042', 'Ayşe', 'Yılmaz', 1, 0)");
        // Every presentation is decided: no repeat suppression.
        IniFile(t.iniPath()).writeString("ayarlar", "okumaaraligi", "0");

        // Instance names are unique per test process: the test runs on both engines side by side.
        const QString prefix = QStringLiteral("yaris%1").arg(QCoreApplication::applicationPid());
        PanelProcess first(t, prefix + "A", 1);
        PanelProcess second(t, prefix + "B", 2);
        for (int device : {1, 2})
            QVERIFY2(sim.waitFor({{"device", device}, {"event", "registered"}}, 0, 30000) >= 0,
                     qPrintable(sim.dump()));

        auto countFrom = [&](int from, const QJsonObject &match) {
            int n = 0;
            for (int i = from; (i = sim.find(match, i)) >= 0; ++i)
                ++n;
            return n;
        };
        // Each round: one credit left, the card at both readers at once.
        const int rounds = 50;
        for (int round = 0; round < rounds; ++round) {
            t.exec("update personel_kartlari set kalankontor=1 where id=1");
            const int from = sim.count();
            sim.send("card 1 42\ncard 2 42");
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return countFrom(from, {{"event", "voice"}}) == 2;
                         },
                         15000),
                     qPrintable(sim.dump(from)));
            QVERIFY(sim.sync());
            QCOMPARE(countFrom(from, {{"event", "door"}}), 1);
            QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=1").toInt(), 0);
        }
        QVERIFY(first.running());
        QVERIFY(second.running());

        // Every presentation recorded once: one pass and one refusal for lack of credit per round.
        QCOMPARE(
            t.scalar("select count(*) from personel_giriscikis where personel_id=1 and giris_izin=1").toInt(),
            rounds);
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 2 * rounds);
        QCOMPARE(t.scalar("select count(*) from hareketler where gecisdurum=1 and durummesaj=1").toInt(),
                 rounds);
        QCOMPARE(t.scalar("select count(*) from hareketler where gecisdurum=2 and durummesaj=3").toInt(),
                 rounds);
        qInfo("%s: the pass at reader 1 won %d rounds, at reader 2 %d", qPrintable(TestDatabase::engine()),
              t.scalar("select count(*) from personel_giriscikis where cihaz=1").toInt(),
              t.scalar("select count(*) from personel_giriscikis where cihaz=2").toInt());
    }
};

QTEST_GUILESS_MAIN(TestTwoPanels)
#include "tst_twopanels.moc"

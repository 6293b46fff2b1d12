/*
 * Runs the tool's transfer command against a seeded database and a reader simulator process, then
 * checks the single JSON summary it prints, its exit status and the pass rows left behind. The
 * simulator listens on ports it picks itself and holds the log records sent to it. The cihazlar
 * rows point at those ports, so the simulator must be started before the rows are inserted. cli()
 * waits with QTest::qWaitFor rather than blocking.
 */
#include "inifile.h"
#include "simprocess.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{

// exitCode stays -1 on timeout; json is empty when stdout is not one JSON object.
struct Run {
    int exitCode = -1;
    QJsonObject json;
};

// Runs the command while the test's event loop goes on (the simulator's output is read meanwhile).
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(YEMEKHANE_CLI), args);
    Run r;
    // If the process has not ended after 60 s, the Run keeps exitCode -1 and an empty object.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000)) return r;
    r.exitCode = p.exitCode();
    // All of stdout is parsed as one document, so the summary must be the tool's only output.
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return r;
}

} // namespace

class TestCliTransfer : public QObject
{
    Q_OBJECT
private slots:
    // The summary a scheduler reads: what was fetched, written, rejected by reason and skipped as
    // already present; the same records fetched again are all skipped.
    void summary()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Period 2 spans 12:00 to 13:00 and the card's right covers the whole year, so the time of
        // day decides whether a record is accepted.
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (2, 'Öğle', '12:00:00', "
               "'13:00:00', 1)");
        t.exec("insert into personel_kartlari (id, kartno, giristarihi) values (1, '00012', '2024-01-01')");
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(1, '2024-01-01', '2024-12-31', 2, 1)");
        // Port 0 lets the simulator choose free ports; sim.port() reads them back for the rows,
        // with reader 4 active and reader 5 inactive.
        SimProcess sim({"--reader", "4=127.0.0.1:0", "--reader", "5=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        t.exec("insert into cihazlar (cihazadi, cihazno, baglantitipi, ipadres, ipport, aktif) values "
               "('A', 4, 1, '127.0.0.1', ?, 1), ('B', 5, 1, '127.0.0.1', ?, 0)",
               {sim.port(4), sim.port(5)});
        // Card 12 at 12:05 falls in the period and is written; at 16:00 it is outside every period
        // (hata 4); card 77 has no row (hata 1).
        const QStringList records{"log 4 12 0 2024-03-07 12:05", "log 4 12 0 2024-03-07 16:00",
                                  "log 4 77 0 2024-03-07 12:06"};
        for (const QString &r : records)
            sim.send(r);
        // Reader 5's 12:40 record stays unread in the first run because reader 5 is inactive.
        sim.send("log 5 12 0 2024-03-07 12:40");
        QVERIFY(sim.sync());

        // Reader 5 is not active.
        Run r = cli({"transfer", "--ini", t.iniPath()});
        QCOMPARE(r.exitCode, 0);
        // Three records are fetched, all from reader 4: one written and two rejected, one for each
        // reason.
        QCOMPARE(r.json["fetched"].toInt(), 3);
        QCOMPARE(r.json["loaded"].toInt(), 3);
        QCOMPARE(r.json["written"].toInt(), 1);
        QCOMPARE(r.json["rejected"].toObject()["total"].toInt(), 2);
        const QJsonArray reasons = r.json["rejected"].toObject()["by_reason"].toArray();
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons[0].toObject(),
                 (QJsonObject{{"hata", 1}, {"reason", "Tanımsız Kart"}, {"count", 1}}));
        QCOMPARE(reasons[1].toObject(),
                 (QJsonObject{
                     {"hata", 4}, {"reason", "Giriş saati herhangi bir öğüne denk gelmiyor"}, {"count", 1}}));
        QCOMPARE(r.json["skipped"].toObject()["total"].toInt(), 0);
        QCOMPARE(r.json["left"].toInt(), 2);
        const QJsonArray devices = r.json["devices"].toArray();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].toObject()["device"].toInt(), 4);
        // Reader 4 must report both a complete read and a cleared log.
        QVERIFY(devices[0].toObject()["complete"].toBool() && devices[0].toObject()["cleared"].toBool());
        for (const char *step : {"fetch", "merge", "load", "evaluation"})
            QVERIFY(r.json["timing_ms"].toObject()[QLatin1String(step)].isDouble());
        QVERIFY(QFile::exists(t.home() + "/yedekler"));

        // The same records again, and only reader 5 named: a scheduler's second run.
        for (const QString &rec : records)
            sim.send(rec);
        QVERIFY(sim.sync());
        // Naming reader 5 makes the tool fetch it despite aktif 0. Four records come back: the
        // three repeats from reader 4 and reader 5's 12:40 record.
        r = cli({"transfer", "--ini", t.iniPath(), "--device", "4", "--device", "5"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json["fetched"].toInt(), 4);
        QCOMPARE(r.json["written"].toInt(), 1); // reader 5's record
        // The three repeats are skipped rather than rejected again, with one counted under passes
        // and two under buffer.
        QCOMPARE(r.json["skipped"].toObject()["total"].toInt(), 3);
        QCOMPARE(r.json["skipped"].toObject()["passes"].toInt(), 1);
        QCOMPARE(r.json["skipped"].toObject()["buffer"].toInt(), 2);
        // Two pass rows remain: the first run's 12:05 pass and reader 5's 12:40 pass.
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis").toInt(), 2);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // Device 9 has no row, because this test inserts none; "x" fails toInt in the option
        // parser before any connection is opened.
        QTest::newRow("unknown device") << QStringList{"--device", "9"} << "no device 9 in cihazlar";
        QTest::newRow("device not a number")
            << QStringList{"--device", "x"} << "--device takes a device number";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        TestDatabase t;
        REQUIRE_DB(t);
        const Run r = cli(QStringList{"transfer", "--ini", t.iniPath()} + args);
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.json["error"].toString(), error);
    }

    // A reader that cannot be reached: the others' summary, and a status a scheduler notices.
    void unreachableReader()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // The row points at port 1 on the loopback address, where the fetch cannot connect.
        t.exec("insert into cihazlar (cihazadi, cihazno, baglantitipi, ipadres, ipport, aktif) values "
               "('A', 4, 1, '127.0.0.1', 1, 1)");
        const Run r = cli({"transfer", "--ini", t.iniPath()});
        // The exit is 2, not 1: the summary is still printed, and only the device result shows the
        // fetch was not complete.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.json["devices"].toArray()[0].toObject()["connected"].toBool(), false);
        QCOMPARE(r.json["fetched"].toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "tst_cli_transfer.moc"

/*
 * Runs the tool's decide command as a child process against a freshly seeded TestDatabase, then
 * checks its JSON lines, its exit status and the rows it leaves behind. cli() pipes card lines in
 * and parses each output line back into an object. The tests compare the dry run of the first test
 * with the real run that follows, so the dry run must come first: it relies on the movement tables
 * being empty and on card 11's credit being untouched.
 */
#include "inifile.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{

// exitCode stays -1 when the process did not finish in time, and lines then stays empty.
struct Run {
    int exitCode = -1;
    QList<QJsonObject> lines;
};

// Feeds input on standard input and closes it, so the tool's read loop sees end of input and
// exits; without closeWriteChannel the child would wait for more lines until the timeout.
Run cli(const QStringList &args, const QString &input)
{
    QProcess p;
    p.start(QStringLiteral(YEMEKHANE_CLI), args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    Run r;
    // After 60 s the returned Run keeps exitCode -1 and no lines, so the callers' comparisons fail
    // instead of hanging.
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    // The empty piece after the final newline is skipped; a line that is not a JSON object still
    // becomes an (empty) object, so indexes stay aligned with the tool's output lines.
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) r.lines << QJsonDocument::fromJson(line).object();
    return r;
}

void seed(const TestDatabase &t)
{
    // Period 3 runs from 12:00 to 12:30, so every timestamp the tests send (12:10 to 12:20) falls
    // inside it.
    t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Öğle', '12:00:00', '12:30:00')");
    // Card 11 holds a single credit, which the first real pass uses up (kalankontor 1 to 0); card
    // 12 holds none and relies on the rights row below.
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
           "(11, '00011', 'Ali', 'Kaya', 1, 1), (12, '00012', 'Ayşe', 'Ak', 0, 0)");
    t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
           "(12, '2024-03-01', '2024-03-31', 3, 1)");
}

} // namespace

class TestCliDecide : public QObject
{
    Q_OBJECT
private slots:
    // The dry run explains exactly what the real run then records, and writes nothing.
    void dryRunExplainsWhatTheRealRunRecords()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        // Card 11, the same card 3 s later (a repeat), card 12, an unknown card on device 2, and
        // card 11 again 3 min later, when the real run has already spent its only credit.
        const QString input = "00011 1 2024-03-07 12:10:00\n"
                              "00011 1 2024-03-07 12:10:03\n"
                              "00012 1 2024-03-07 12:10:05\n"
                              "99999 2 2024-03-07 12:12:00\n"
                              "00011 1 2024-03-07 12:13:00\n";
        // The dry run comes first, while nothing is recorded: all five lines must come back, and
        // the movement, pass and credit values must be unchanged.
        const Run dry = cli({"decide", "--ini", t.iniPath(), "--dry-run"}, input);
        QCOMPARE(dry.exitCode, 0);
        QCOMPARE(dry.lines.size(), 5);
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 0);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis").toInt(), 0);
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=11").toInt(), 1);

        const Run real = cli({"decide", "--ini", t.iniPath()}, input);
        QCOMPARE(real.exitCode, 0);
        QCOMPARE(real.lines.size(), 5);
        // The repeat 3 s after card 11's pass is suppressed in both modes, and its line carries
        // nothing but that flag.
        const QJsonObject suppressed{{"suppressed", true}};
        QCOMPARE(real.lines[1], suppressed);
        QCOMPARE(dry.lines[1], suppressed);
        const QList<QJsonObject> expected = {
            {{"verdict", 1},
             {"reason", 1},
             {"period", 3},
             {"kalan", 0},
             {"card", "00011"},
             {"name", "Ali Kaya"}},
            {},
            {{"verdict", 1},
             {"reason", 1},
             {"period", 3},
             {"kalan", -11},
             {"card", "00012"},
             {"name", "Ayşe Ak"}},
            {{"verdict", 2},
             {"reason", 5},
             {"period", -1},
             {"kalan", -77},
             {"card", "99999"},
             {"name", "Tanımsız Personel"}},
            {{"verdict", 2},
             {"reason", 3},
             {"period", 3},
             {"kalan", -1111},
             {"card", "00011"},
             {"name", "Ali Kaya"}},
        };
        // The suppressed index 1 is skipped. Each real line must hold every expected key with its
        // value (extra keys such as checks are allowed) and say recorded true, while the matching
        // dry line says recorded false.
        for (int i : {0, 2, 3, 4}) {
            const QJsonObject r = real.lines[i];
            for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
                QCOMPARE(r.value(it.key()), it.value());
            QCOMPARE(r.value("recorded"), QJsonValue(true));
            QCOMPARE(dry.lines[i].value("recorded"), QJsonValue(false));
        }
        // Each dry decision is the real one as long as no earlier pass of the run changes it; the
        // last card's credit was taken by the real run only.
        for (int i : {0, 2, 3}) {
            // Once the recorded flag is set to true, the whole dry object must equal the real one,
            // checks included.
            QJsonObject d = dry.lines[i];
            d["recorded"] = true;
            QCOMPARE(d, real.lines[i]);
        }
        // The dry run never spent the credit, so its last card-11 line reports kalan 0, like the
        // first pass, instead of the refused real outcome.
        QCOMPARE(dry.lines[4].value("kalan").toInt(), 0);
        // The rule path of the refused credit pass ends at the credit check.
        const QJsonArray checks = real.lines[4].value("checks").toArray();
        // The last entry of the checks array must be the failed credit check.
        QCOMPARE(checks.last().toObject().value("check").toString(), QString("credit"));
        QCOMPARE(checks.last().toObject().value("passed").toBool(), false);
        QCOMPARE(real.lines[4].value("reason_text").toString(), QString("Yeterli Kontörü yok"));

        // There are four movements, one per unsuppressed line including the refused ones, and two
        // pass rows, matching the two lines with verdict 1.
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 4);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis").toInt(), 2);
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=11").toInt(), 0);
        // A second run leaves the movement list and the schema as they are.
        cli({"decide", "--ini", t.iniPath()}, "00012 1 2024-03-07 12:20:00\n");
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 5);
        // No version table appears, because decide connects without the schema upgrade.
        QVERIFY(!t.scalar("show tables like 'version'").isValid());
    }

    // Each row gives extra options and how many of two card-12 reports, 1 s apart, get a verdict.
    // Family 0 from the settings and the panel program suppress the second report; family 1 under
    // the management program decides both.
    void programAndFamilyOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("decided"); // of two reports of one card 1 s apart
        QTest::newRow("management program, settings family 0") << QStringList{} << 1;
        QTest::newRow("management program, EGS family") << QStringList{"--family", "1"} << 2;
        QTest::newRow("panel program") << QStringList{"--program", "panel", "--family", "1"} << 1;
    }
    void programAndFamilyOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(int, decided);
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        // A dry run, so every data row starts from the same seeded tables.
        const Run r = cli(QStringList{"decide", "--ini", t.iniPath(), "--dry-run"} + options,
                          "00012 1 2024-03-07 12:10:00\n00012 1 2024-03-07 12:10:01\n");
        QCOMPARE(r.exitCode, 0);
        int n = 0;
        // Suppressed lines carry no verdict key, so n counts only decided reports.
        for (const QJsonObject &o : r.lines)
            n += o.contains("verdict") ? 1 : 0;
        QCOMPARE(n, decided);
    }

    // A bad line or an unreachable server is one error object; the run goes on and ends non-zero.
    void errorsAreReportedAsJson()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        // The first three lines are bad in three ways: a single field, a device that is not a
        // number, and month 13. The fourth is a valid card-12 line that must still be decided
        // after them.
        const Run r = cli({"decide", "--ini", t.iniPath()}, "00011\n00011 x\n00011 1 2024-13-07 12:00:00\n"
                                                            "00012 1 2024-03-07 12:10:00\n");
        // One bad line is enough to make the whole run end non-zero, even though a later line
        // succeeds.
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.lines.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(r.lines[i].contains("error"));
        QCOMPARE(r.lines[3].value("verdict").toInt(), 1);

        IniFile ini(t.iniPath());
        // Port 1 on the loopback address makes the connection fail, which decide reports as one
        // error object before it reads any input.
        ini.writeString("login", "server", "127.0.0.1");
        ini.writeString("login", "port", "1");
        const Run away = cli({"decide", "--ini", t.iniPath()}, "00012 1\n");
        QVERIFY(away.exitCode != 0);
        QCOMPARE(away.lines.size(), 1);
        QVERIFY(away.lines[0].value("error").toString().contains("connect"));
    }
};

QTEST_GUILESS_MAIN(TestCliDecide)
#include "tst_cli_decide.moc"

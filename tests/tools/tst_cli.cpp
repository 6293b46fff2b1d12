/*
 * Runs the command-line tool as a child process against fresh test databases. Each non-empty line
 * the tool prints on stdout is read as a JSON object. Each test prepares tables or settings
 * through TestDatabase, passes the settings file with --ini, then checks the exit code, the
 * reported fields and the database state afterwards. Tests that need other settings rewrite that
 * file before the tool runs.
 */
#include "datalar.h"
#include "denetim.h"
#include "inifile.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{

struct Run {
    // Stays -1 unless the process reports an exit code.
    int exitCode = -1;
    QList<QJsonObject> lines;
};

Run cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(YEMEKHANE_CLI), args);
    p.write(input);
    // Closing stdin lets the tool see the end of its input. The wait gives it up to a minute.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    Run r;
    r.exitCode = p.exitCode();
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) r.lines << QJsonDocument::fromJson(line).object();
    return r;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void upgradeReportsStepsAndVersionAndKeepsTheMovementList()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // A row in the movement table before the upgrade shows that the upgrade keeps existing
        // data.
        t.exec("insert into hareketler (kartno, tarih) values ('1', '2024-01-01')");
        Run r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["version"].toString(), QStringLiteral("4.3.0.21"));
        QCOMPARE(r.lines[0]["steps"].toArray(), (QJsonArray{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 1);
        QCOMPARE(t.scalar("select count(*) from users").toInt(), 1);
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
        // A second upgrade on the already upgraded database must apply no steps.
        r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.lines[0]["steps"].toArray(), QJsonArray());
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
    }

    // A new site: the database and the base tables with the engine of the settings; a second run
    // creates nothing; the upgrade then finds every table it alters.
    void createMakesANewSitesTablesWithTheEngineOfTheSettings()
    {
        // The empty database only provides a server connection and a settings file. The tool is
        // pointed at a sibling database that does not exist yet.
        TestDatabase server(TestDatabase::Empty);
        REQUIRE_DB(server);
        const QString name = server.name() + "_yeni";
        IniFile(server.iniPath()).writeString("login", "database", name);
        Run r = cli({"create", "--ini", server.iniPath()});
        // This happens before the checks so that database() in the queries below refers to the new
        // database.
        server.exec("USE `" + name + "`"); // the test's connection looks at the new database
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines[0]["database"].toString(), name);
        QCOMPARE(r.lines[0]["engine"].toString(), TestDatabase::engine());
        QVERIFY(r.lines[0]["created"].toArray().contains("personel_kartlari"));
        QCOMPARE(server
                     .scalar("select default_collation_name from information_schema.SCHEMATA where "
                             "schema_name=database()")
                     .toString(),
                 QStringLiteral("utf8mb4_turkish_ci"));
        // No table in the new database may use an engine other than the one chosen for the tests.
        QCOMPARE(server
                     .scalar("select count(*) from information_schema.TABLES where TABLE_SCHEMA=database() "
                             "and ENGINE<>?",
                             {TestDatabase::engine()})
                     .toInt(),
                 0);
        // The server must hold exactly as many tables as the tool reported as created.
        const int tables = int(r.lines[0]["created"].toArray().size());
        QCOMPARE(server.scalar("select count(*) from information_schema.TABLES where TABLE_SCHEMA=database()")
                     .toInt(),
                 tables);
        r = cli({"create", "--ini", server.iniPath()});
        QCOMPARE(r.lines[0]["created"].toArray(), QJsonArray());
        r = cli({"upgrade", "--ini", server.iniPath()});
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
        // The fixture drops only the database under its own name, so the sibling is dropped by
        // hand.
        server.exec("DROP DATABASE `" + name + "`");
    }

    void upgradeListsTheStatementsTheServerRefusedAndGoesOn()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // With this table gone, the upgrade statements that alter it fail. The tool must still
        // finish, exit 0 and list each failed statement with its step.
        t.exec("drop table cihazlar");
        const Run r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines[0]["version"].toString(), QStringLiteral("4.3.0.21"));
        const QJsonArray failed = r.lines[0]["failed"].toArray();
        QCOMPARE(failed.size(), 3); // two columns of step 1, one index of step 6
        for (const QJsonValue &f : failed) {
            QVERIFY(f["statement"].toString().startsWith("alter table `cihazlar`"));
            QVERIFY2(f["error"].toString().contains("cihazlar"), qPrintable(f["error"].toString()));
        }
        QCOMPARE(failed[0]["step"].toInt(), 1);
        QCOMPARE(failed[2]["step"].toInt(), 6);
    }

    // The change trail as JSON lines, oldest first, for a card and from a day on.
    void auditPrintsTheTrail()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, adi, ucret1) values (1, '100', 'Ali', 2), "
               "(2, '200', 'Veli', 2)");
        {
            IniFile ini(t.iniPath());
            // A fixed clock makes the time stamps in the trail predictable.
            FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 30))};
            Tdatalar d(Program::Manager, &ini, &clock);
            QVERIFY(d.baglantikur());
            d.denetim()->setKullanici("ayşe");
            // Ids 1, 2, 1 each raise ucret1 by one. Card 100 goes from 2 to 3 to 4, so its second
            // trail line shows old 3 and new 4.
            for (int id : {1, 2, 1}) {
                QVERIFY(d.PersonelTable.locate("id", id));
                d.PersonelTable.setValue("ucret1", d.PersonelTable.value("ucret1").toDouble() + 1);
                d.PersonelTable.post();
            }
            // The cursor is still on id 1, so the rename made on the next day belongs to card 100.
            clock.set(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
            d.PersonelTable.setValue("adi", "Ali Rıza");
            d.PersonelTable.post();
        }
        // Card 100 has two updates of ucret1 and one rename, giving three lines, oldest first.
        Run r = cli({"audit", "--ini", t.iniPath(), "--card", "100"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0]["user"].toString(), QStringLiteral("ayşe"));
        QCOMPARE(r.lines[0]["table"].toString(), QStringLiteral("personel_kartlari"));
        QCOMPARE(r.lines[0]["kind"].toString(), QStringLiteral("update"));
        QCOMPARE(r.lines[0]["row"].toInt(), 1);
        QCOMPARE(r.lines[0]["time"].toString(), QStringLiteral("2024-03-05T09:30:00"));
        QCOMPARE(r.lines[1]["values"].toObject()["ucret1"].toObject(), (QJsonObject{{"old", 3}, {"new", 4}}));
        QCOMPARE(r.lines[2]["values"].toObject()["adi"].toObject()["new"].toString(), QStringLiteral("Ali Rıza"));
        // From 6 March on, only the rename is left.
        r = cli({"audit", "--ini", t.iniPath(), "--since", "2024-03-06"});
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["card"].toString(), QStringLiteral("100"));
        // A date not in the 2024-03-06 form must make the tool fail.
        QVERIFY(cli({"audit", "--ini", t.iniPath(), "--since", "5 March"}).exitCode != 0);
    }

    // The PDKS synchronisation of the management program, from the command line.
    void pdksCopiesNewCardsOnce()
    {
        // A separate database is loaded with the source schema and its demo rows, and the test's
        // own database gets the program's demo data.
        TestDatabase pd(TestDatabase::Empty);
        REQUIRE_DB(pd);
        pd.runFile(TestDatabase::sourcePath("sql/pdks.sql"));
        pd.runFile(TestDatabase::sourcePath("sql/pdks_demo.sql"));
        TestDatabase t;
        REQUIRE_DB(t);
        t.runFile(TestDatabase::sourcePath("sql/demo.sql"));
        IniFile ini(t.iniPath());
        const ConnectionSettings c = pd.settings();
        // The settings file's personelesitle section is pointed at the source database.
        for (const auto &[key, value] : {std::pair<QString, QString>{"server", c.host},
                                         {"port", QString::number(c.port)},
                                         {"socket", c.socket},
                                         {"user", c.user},
                                         {"password", c.password},
                                         {"database", c.database}})
            ini.writeString("personelesitle", key, value);
        // Without a stored or given column it refuses.
        Run r = cli({"pdks", "--ini", t.iniPath()});
        QVERIFY(r.exitCode != 0);
        QVERIFY(r.lines[0]["error"].toString().contains("--source"));
        // Storing the column choice lets the next run go ahead without --source.
        ini.writeString("personelesitle", "kartno", "0");
        r = cli({"pdks", "--ini", t.iniPath()});
        QVERIFY2(r.exitCode == 0, QJsonDocument(r.lines.value(0)).toJson().constData());
        // The demo's two known staff stay, five newcomers come, the one without a card number does not.
        QCOMPARE(r.lines[0]["read"].toInt(), 8);
        QCOMPARE(r.lines[0]["added"].toInt(), 5);
        QCOMPARE(r.lines[0]["present"].toInt(), 2);
        QCOMPARE(r.lines[0]["empty_skipped"].toInt(), 1);
        QCOMPARE(r.lines[0]["entry_date_today"].toInt(), 1);
        // Matching on sicilno adds all eight rows; running it again adds none.
        r = cli({"pdks", "--ini", t.iniPath(), "--source", "sicilno"});
        QCOMPARE(r.lines[0]["added"].toInt(), 8);
        r = cli({"pdks", "--ini", t.iniPath(), "--source", "sicilno"});
        QCOMPARE(r.lines[0]["added"].toInt(), 0);
        // Each synchronisation left one summary row in the change trail, as the command line's user.
        QCOMPARE(t.scalar("select count(*) from degisiklikler where islem = 'bulk' and program = 'yemekhane-cli' "
                          "and kullanici like 'cli:%'")
                     .toInt(),
                 3);
    }

    void errorsAreJsonWithNonZeroExit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("unreachable");
        // INI is a placeholder, replaced with the real settings path once the test database
        // exists.
        QTest::newRow("no command") << QStringList{} << false;
        QTest::newRow("unknown command") << QStringList{"frobnicate", "--ini", "INI"} << false;
        QTest::newRow("missing settings file")
            << QStringList{"upgrade", "--ini", "/nonexistent/x.ini"} << false;
        QTest::newRow("unreachable server") << QStringList{"upgrade", "--ini", "INI"} << true;
        QTest::newRow("create, unreachable server") << QStringList{"create", "--ini", "INI"} << true;
    }
    void errorsAreJsonWithNonZeroExit()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, unreachable);
        TestDatabase t;
        REQUIRE_DB(t);
        if (unreachable) {
            IniFile ini(t.iniPath());
            // Port 1 on the local host is used as the address the server cannot be reached at.
            ini.writeString("login", "server", "127.0.0.1");
            ini.writeString("login", "port", "1");
        }
        args.replaceInStrings("INI", t.iniPath());
        const Run r = cli(args);
        QVERIFY(r.exitCode != 0);
        // Each failure must print exactly one JSON line with a non-empty error.
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(!r.lines[0]["error"].toString().isEmpty());
    }
};

// A QCoreApplication is created without any GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

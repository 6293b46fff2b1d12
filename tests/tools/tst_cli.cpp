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
    int exitCode = -1;
    QList<QJsonObject> lines;
};

Run cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(YEMEKHANE_CLI), args);
    p.write(input);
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
        t.exec("insert into hareketler (kartno, tarih) values ('1', '2024-01-01')");
        Run r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["version"].toString(), QStringLiteral("4.3.0.19"));
        QCOMPARE(r.lines[0]["steps"].toArray(), (QJsonArray{1, 2, 3, 4, 5, 6}));
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 1);
        QCOMPARE(t.scalar("select count(*) from users").toInt(), 1);
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
        r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.lines[0]["steps"].toArray(), QJsonArray());
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
    }

    // A new site: the database and the base tables with the engine of the settings; a second run
    // creates nothing; the upgrade then finds every table it alters.
    void createMakesANewSitesTablesWithTheEngineOfTheSettings()
    {
        TestDatabase server(TestDatabase::Empty);
        REQUIRE_DB(server);
        const QString name = server.name() + "_yeni";
        IniFile(server.iniPath()).writeString("login", "database", name);
        Run r = cli({"create", "--ini", server.iniPath()});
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
        QCOMPARE(server
                     .scalar("select count(*) from information_schema.TABLES where TABLE_SCHEMA=database() "
                             "and ENGINE<>?",
                             {TestDatabase::engine()})
                     .toInt(),
                 0);
        const int tables = int(r.lines[0]["created"].toArray().size());
        QCOMPARE(server.scalar("select count(*) from information_schema.TABLES where TABLE_SCHEMA=database()")
                     .toInt(),
                 tables);
        r = cli({"create", "--ini", server.iniPath()});
        QCOMPARE(r.lines[0]["created"].toArray(), QJsonArray());
        r = cli({"upgrade", "--ini", server.iniPath()});
        QCOMPARE(r.lines[0]["failed"].toArray(), QJsonArray());
        server.exec("DROP DATABASE `" + name + "`");
    }

    void upgradeListsTheStatementsTheServerRefusedAndGoesOn()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("drop table cihazlar");
        const Run r = cli({"upgrade", "--ini", t.iniPath()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines[0]["version"].toString(), QStringLiteral("4.3.0.19"));
        const QJsonArray failed = r.lines[0]["failed"].toArray();
        QCOMPARE(failed.size(), 3); // two columns of step 1, one index of step 6
        for (const QJsonValue &f : failed) {
            QVERIFY(f["statement"].toString().startsWith("alter table `cihazlar`"));
            QVERIFY2(f["error"].toString().contains("cihazlar"), qPrintable(f["error"].toString()));
        }
        QCOMPARE(failed[0]["step"].toInt(), 1);
        QCOMPARE(failed[2]["step"].toInt(), 6);
    }

    void errorsAreJsonWithNonZeroExit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("unreachable");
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
            ini.writeString("login", "server", "127.0.0.1");
            ini.writeString("login", "port", "1");
        }
        args.replaceInStrings("INI", t.iniPath());
        const Run r = cli(args);
        QVERIFY(r.exitCode != 0);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(!r.lines[0]["error"].toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

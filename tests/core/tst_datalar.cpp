/*
 * Tests Tdatalar against a live database provided by TestDatabase. The tests cover which schema
 * upgrade steps run for each stored version, the table engine setting, statement reuse, which
 * datasets each program opens, archiving of a deleted holder, credit balance rules, device row
 * rules, demo data and settings. makeLegacy and storeVersion rebuild an older site's schema before
 * a Module connects, and Module pairs the test's ini file with a Tdatalar. Most tests connect with
 * baglantikur and then check the database directly through TestDatabase queries.
 */
#include "datalar.h"
#include "inifile.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Turns the base schema back into that of a site whose upgrade would start at `firstStep`: the
// columns and tables of that step and the later ones are missing.
void makeLegacy(const TestDatabase &t, int firstStep)
{
    // For example, firstStep 3 drops SensorDurum, programyetkisi, the silinen tables, the
    // sifre/jetonozeti/personel_tarih changes, degisiklikler and fiyat_denetimi, but leaves
    // cihazlar and users whole. A value of 9 drops nothing.
    QStringList drops;
    if (firstStep <= 1)
        drops << "alter table cihazlar drop aktif"
              << "alter table cihazlar drop denemesayisi"
              << "drop table hareket_tampon, users";
    if (firstStep <= 2) drops << "alter table personel_kartlari drop AzamiHak";
    if (firstStep <= 3) drops << "alter table personel_giriscikis drop SensorDurum";
    // Step 1 already drops the whole users table, so the column is dropped on its own only for
    // steps 2 to 4.
    if (firstStep == 4 || firstStep == 2 || firstStep == 3) drops << "alter table users drop programyetkisi";
    if (firstStep <= 5)
        drops << "drop table silinen_personel_kartlari, silinen_personel_giriscikis, silinen_yemek_haklari, "
                 "silinen_yemek_kontur, silinen_kapiyetkileri";
    // Starts at 2 because the users statements need the users table, which firstStep 1 drops.
    if (firstStep >= 2 && firstStep <= 6)
        drops << "alter table users modify sifre varchar(20) default NULL"
              << "alter table users drop jetonozeti"
              << "alter table personel_giriscikis drop index personel_tarih";
    if (firstStep <= 7) drops << "drop table degisiklikler";
    if (firstStep <= 8) drops << "alter table personel_giriscikis drop index fiyat_denetimi";
    for (const QString &s : drops)
        t.exec(s);
}

void storeVersion(const TestDatabase &t, const QString &v)
{
    // Creates the table when it is missing, so rows that give a version or an empty string always
    // find one.
    t.exec(withTableEngine(
        "CREATE TABLE IF NOT EXISTS `version` (`id` int(11) unsigned NOT NULL auto_increment, `v1` "
        "tinyint(4) "
        "default '0', `v2` tinyint(4) default '0', `v3` tinyint(4) default '0', `v4` tinyint(4) default '0', "
        "PRIMARY KEY (`id`)) ENGINE=MyISAM",
        TestDatabase::engine()));
    // Truncating first makes an empty v stand for an existing but empty table.
    t.exec("truncate version");
    if (!v.isEmpty()) {
        const QStringList p = v.split('.');
        t.exec("insert into version values (1, ?, ?, ?, ?)", {p[0], p[1], p[2], p[3]});
    }
}

QStringList columnsOf(const TestDatabase &t, const QString &table)
{
    QStringList names;
    // Returns names in the table's column order, which lets the archive twins be compared as
    // lists.
    QSqlQuery q = t.exec("show columns from `" + table + "`");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

struct Module {
    IniFile ini;
    Tdatalar datalar;
    // ini is declared before datalar, so it is built before the Tdatalar that is given its
    // address.
    explicit Module(const TestDatabase &t, Program p = Program::Manager) : ini(t.iniPath()), datalar(p, &ini)
    {
    }
};

} // namespace

class TestDatalar : public QObject
{
    Q_OBJECT
private slots:
    void upgradeRunsTheStepsOfTheStoredVersion_data()
    {
        // The "-" marker skips storeVersion altogether, so no version table exists.
        QTest::addColumn<QString>("stored"); // "-" no version table, "" empty table
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("after");
        const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("no version table") << "-" << all << "4.3.0.21";
        QTest::newRow("empty version table") << "" << all << "4.3.0.21";
        QTest::newRow("4.1.9.9") << "4.1.9.9" << all << "4.3.0.21";
        QTest::newRow("4.2.0.1") << "4.2.0.1" << QList<int>{2, 3, 4, 5, 6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.2.0.8") << "4.2.0.8" << QList<int>{2, 3, 4, 5, 6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.2.0.9") << "4.2.0.9" << QList<int>{3, 4, 5, 6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.3.0.14") << "4.3.0.14" << QList<int>{4, 5, 6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.3.0.15") << "4.3.0.15" << QList<int>{5, 6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.3.0.18") << "4.3.0.18" << QList<int>{6, 7, 8} << "4.3.0.21";
        QTest::newRow("4.3.0.19") << "4.3.0.19" << QList<int>{7, 8} << "4.3.0.21";
        QTest::newRow("4.3.0.20") << "4.3.0.20" << QList<int>{8} << "4.3.0.21";
        QTest::newRow("4.3.0.21") << "4.3.0.21" << QList<int>{} << "4.3.0.21";
        // A version newer than the last step is left as it is, not lowered to 4.3.0.21.
        QTest::newRow("5.0.0.0") << "5.0.0.0" << QList<int>{} << "5.0.0.0";
    }
    void upgradeRunsTheStepsOfTheStoredVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, steps);
        QFETCH(QString, after);
        TestDatabase t;
        REQUIRE_DB(t);
        // The schema is cut back to exactly what the first expected step adds, so every step
        // really alters something.
        makeLegacy(t, steps.isEmpty() ? 9 : steps.first());
        if (stored != "-")
            storeVersion(t, stored);
        {
            // Scoped so that this connection is gone before the second one below.
            Module m(t);
            QVERIFY(m.datalar.baglantikur());
            QCOMPARE(m.datalar.stepsRun(), steps);
            QCOMPARE(m.datalar.storedVersion(), after);
        }
        if (!steps.isEmpty()) {
            // Everything the upgrade adds is there, in the columns' order of the archive twins.
            QCOMPARE(columnsOf(t, "personel_kartlari"), columnsOf(t, "silinen_personel_kartlari"));
            QCOMPARE(columnsOf(t, "personel_giriscikis"), columnsOf(t, "silinen_personel_giriscikis"));
            QCOMPARE(columnsOf(t, "yemek_haklari"), columnsOf(t, "silinen_yemek_haklari"));
            QCOMPARE(columnsOf(t, "yemek_kontur"), columnsOf(t, "silinen_yemek_kontur"));
            QCOMPARE(columnsOf(t, "kapiyetkileri"), columnsOf(t, "silinen_kapiyetkileri"));
            QVERIFY(columnsOf(t, "cihazlar").contains("aktif"));
            QVERIFY(columnsOf(t, "cihazlar").contains("denemesayisi"));
            QVERIFY(columnsOf(t, "users").contains("programyetkisi"));
            QVERIFY(columnsOf(t, "hareket_tampon").contains("hata"));
            QVERIFY(columnsOf(t, "users").contains("jetonozeti"));
            // The pass history is read by holder and day through an index.
            QCOMPARE(t.scalar("select count(*) from information_schema.STATISTICS where TABLE_SCHEMA=database() "
                              "and TABLE_NAME='personel_giriscikis' and INDEX_NAME='personel_tarih'")
                         .toInt(),
                     3);
            // Likewise, this index spans four columns.
            QCOMPARE(t.scalar("select count(*) from information_schema.STATISTICS where TABLE_SCHEMA=database() "
                              "and TABLE_NAME='personel_giriscikis' and INDEX_NAME='fiyat_denetimi'")
                         .toInt(),
                     4);
            QCOMPARE(t.scalar("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                              "TABLE_SCHEMA=database() and TABLE_NAME='users' and COLUMN_NAME='sifre'")
                         .toInt(),
                     255);
            // The tables the steps created have the engine of the settings, as the base tables do.
            QCOMPARE(t.scalar("select group_concat(TABLE_NAME) from information_schema.TABLES where "
                              "TABLE_SCHEMA=database() and ENGINE<>?",
                              {TestDatabase::engine()})
                         .toString(),
                     QString());
        }
        // A second connection changes nothing.
        Module again(t);
        // Running the upgrade check again on the finished schema must choose no steps and keep the
        // version.
        QVERIFY(again.datalar.baglantikur());
        QCOMPARE(again.datalar.stepsRun(), QList<int>{});
        QCOMPARE(again.datalar.storedVersion(), after);
    }

    // `[login] engine`: MyISAM unless the site chose InnoDB; any other value opens no connection
    // (refused before the server is asked).
    void engineSetting_data()
    {
        QTest::addColumn<QString>("written"); // "-": no key
        QTest::addColumn<QString>("engine");
        // clang-format off
        QTest::newRow("no key") << "-" << "MyISAM";
        QTest::newRow("MyISAM") << "MyISAM" << "MyISAM";
        QTest::newRow("innodb, any case, blanks") << " innodb " << "InnoDB";
        QTest::newRow("Aria") << "Aria" << "";
        QTest::newRow("MEMORY") << "MEMORY" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("clause text") << "InnoDB; drop table x" << "";
        // clang-format on
    }
    void engineSetting()
    {
        QFETCH(QString, written);
        QFETCH(QString, engine);
        QTemporaryDir dir;
        // A temporary ini with only a server set, so fromIni reads nothing else from the test
        // database.
        IniFile ini(dir.filePath("dodorodir.ini"));
        ini.writeString("login", "server", "127.0.0.1");
        if (written != "-") ini.writeString("login", "engine", written);
        const ConnectionSettings s = ConnectionSettings::fromIni(ini, Program::Manager);
        QCOMPARE(s.engine(), engine);
        // Transactions go with InnoDB only; a refused engine has neither.
        QCOMPARE(s.transactions(), engine == "InnoDB");
        // Only refused values go on to check the connection error.
        if (!engine.isEmpty()) return;
        Tdatalar datalar(Program::Manager, &ini);
        QString error;
        QVERIFY(!datalar.baglan(&error));
        // The error quotes the trimmed value, so the empty row expects "engine= is not ...".
        QCOMPARE(error, "[login] engine=" + written.trimmed() +
                            " is not a table engine of this system (MyISAM or InnoDB)");
    }

    void upgradeStepsRunAgainAlterNothingAndFailNothing()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Starting from the oldest schema makes the first connection run every step.
        makeLegacy(t, 1);
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QCOMPARE(m.datalar.upgradeFailures().size(), 0);
        // Every step again over the finished schema (as the menu's step one does for the first).
        for (int step = 1; step <= SchemaUpgrade::lastStep; ++step)
            m.datalar.VeritabaniUpdate(step);
        // Failures are printed before the count is compared, so a failing run shows each step,
        // statement and error.
        for (const UpgradeFailure &f : m.datalar.upgradeFailures())
            qWarning("step %d: %s: %s", f.step, qPrintable(f.statement), qPrintable(f.error));
        QCOMPARE(m.datalar.upgradeFailures().size(), 0);
        // The steps rerun in order, so the last one leaves the final version even though step one
        // alone sets it back.
        QCOMPARE(m.datalar.storedVersion(), QStringLiteral("4.3.0.21"));
    }

    void statementsAreKeptByTheirText()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Module m(t, Program::Panel);
        QVERIFY(m.datalar.baglan());
        // One buffer is reused for both texts, so a cache keyed by the pointer would hand back the
        // first statement for "select 2".
        char text[32] = "select 1";
        Statement &one = m.datalar.hazirla(text);
        qstrcpy(text, "select 2");
        Statement &two = m.datalar.hazirla(text);
        two.exec();
        QVERIFY(two.next());
        QCOMPARE(two.integer(0), 2);
        const char other[] = "select 1";
        // A separate array with equal text finds the first statement, so statements are matched by
        // content.
        QCOMPARE(&m.datalar.hazirla(other), &one);
    }

    void stepOneFromTheMenuSetsTheVersionBackHarmlessly()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // aktif is set to 0 here so the test can check that rerunning step one does not reset it.
        t.exec("insert into cihazlar (cihazadi, cihazno, aktif) values ('Kapı', 1, 0)");
        {
            Module m(t);
            QVERIFY(m.datalar.baglantikur());
            m.datalar.VeritabaniUpdate(1);
            // Step one stores the version it brings the schema to, so the next connection runs
            // steps 2 to 8 again.
            QCOMPARE(m.datalar.storedVersion(), QStringLiteral("4.2.0.1"));
        }
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QCOMPARE(m.datalar.stepsRun(), (QList<int>{2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(m.datalar.storedVersion(), QStringLiteral("4.3.0.21"));
        QCOMPARE(t.scalar("select aktif from cihazlar").toInt(), 0);
    }

    void managerConnectionPreparesEverythingAndPanelOnlyItsPart()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into hareketler (kartno, tarih) values ('1', '2024-01-01')");
        {
            Module panel(t, Program::Panel);
            QVERIFY(panel.datalar.baglantikur());
            // The hareketler row inserted above is still listed, whereas the manager's connection
            // below empties the table.
            QCOMPARE(panel.datalar.harekettable.count(), 1); // the panel never empties the list
            QVERIFY(!panel.datalar.PersonelTable.isOpen());
            QCOMPARE(panel.datalar.stepsRun(), QList<int>{});
        }
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 0);
        // First user from the connection's login.
        QCOMPARE(t.scalar("select count(*) from users").toInt(), 1);
        QCOMPARE(t.scalar("select kullanici from users").toString(), t.settings().user);
        QCOMPARE(t.scalar("select programyetkisi from users").toInt(), 1);
        // Each dataset the manager opens is checked by name, so a failure says which one stayed
        // closed.
        for (Dataset *d : {&m.datalar.PersonelTable, &m.datalar.GirisCikisTable, &m.datalar.konturtable,
                           &m.datalar.kapiyetkitable, &m.datalar.cihaztable, &m.datalar.harekettable,
                           &m.datalar.SilinenPersonelTable, &m.datalar.oguntable})
            QVERIFY2(d->isOpen(), qPrintable(d->name()));
    }

    void passesOfTheSameMinuteListInTheOrderTheyWereMade()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // A freed row's place is taken by the next insert, so the stored order differs from
        // the order the passes were written in.
        for (int i = 0; i < 3; ++i)
            t.exec("insert into hareketler (kartno, tarih, saat) values ('1', '2024-01-01', '12:00')");
        // Ids 1 to 3 exist; after this deletion the next insert gets id 4 and may be stored in id
        // 1's freed place.
        t.exec("delete from hareketler where id = 1");
        t.exec("insert into hareketler (kartno, tarih, saat) values ('2', '2024-01-01', '12:00')");
        Module panel(t, Program::Panel);
        QVERIFY(panel.datalar.baglantikur());
        Dataset &list = panel.datalar.harekettable;
        QList<int> ids;
        for (int row = 0; row < list.count(); ++row)
            ids << list.value(row, "id").toInt();
        // The list follows the id order 2, 3, 4, whatever the stored order is.
        QCOMPARE(ids, (QList<int>{2, 3, 4}));
    }

    void unreachableServerReturnsFalse()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        ini.writeString("login", "server", "127.0.0.1");
        // A connection refused at this port must make baglantikur return false and leave the
        // datasets closed.
        ini.writeString("login", "port", "1"); // nothing listens there
        Tdatalar datalar(Program::Manager, &ini);
        QVERIFY(!datalar.baglantikur());
        QVERIFY(!datalar.PersonelTable.isOpen());
    }

    void wrongPasswordReturnsFalse()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        ini.writeString("login", "password", "not-the-password");
        Tdatalar datalar(Program::Panel, &ini);
        QVERIFY(!datalar.baglantikur());
    }

    void archivingMovesEveryRowOfTheHolder()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec(
            "insert into personel_kartlari (id, kartno, adi) values (1, '100', 'Ali'), (2, '200', 'Veli')");
        // Both holders get the same rows in every table: two passes and one row each of rights,
        // credit and door rights.
        for (int h : {1, 2}) {
            t.exec("insert into personel_giriscikis (personel_id, tarih, giris_izin) values (?, "
                   "'2024-01-01', 1), "
                   "(?, '2024-01-02', 1)",
                   {h, h});
            t.exec(
                "insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values (?, "
                "'2024-01-01', '2024-12-31', 1, 1)",
                {h});
            t.exec("insert into yemek_kontur (personel_id, tarih, miktar) values (?, '2024-01-01', 10)", {h});
            t.exec("insert into kapiyetkileri (personel_id, cihazno, yetki) values (?, 1, 1)", {h});
        }
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QVERIFY(m.datalar.PersonelTable.locate("kartno", "100"));
        // A window's check that stops the deletion runs before the archive rule writes anything.
        {
            QObject window;
            // The handler is tied to window, so it goes away when window is destroyed at the end
            // of this block.
            m.datalar.PersonelTable.beforeDelete.add(&window, [](Dataset &) { throw SqlError("hayır", ""); });
            QVERIFY_THROWS_EXCEPTION(SqlError, m.datalar.PersonelTable.deleteCurrent());
            QCOMPARE(t.scalar("select count(*) from silinen_personel_kartlari").toInt(), 0);
            // Neither the archive copy nor the removal from child tables has happened when the
            // check throws.
            QCOMPARE(t.scalar("select count(*) from personel_giriscikis where personel_id=1").toInt(), 2);
        }
        // The check went with its window.
        m.datalar.PersonelTable.deleteCurrent();
        const QStringList tables{"personel_giriscikis", "yemek_haklari", "yemek_kontur", "kapiyetkileri"};
        for (const QString &table : tables) {
            QCOMPARE(t.scalar("select count(*) from " + table + " where personel_id=1").toInt(), 0);
            QVERIFY(t.scalar("select count(*) from silinen_" + table + " where personel_id=1").toInt() > 0);
            // Holder 2 started with the same rows as holder 1, so its counts equal what was
            // archived for holder 1.
            QCOMPARE(t.scalar("select count(*) from " + table + " where personel_id=2").toInt(),
                     t.scalar("select count(*) from silinen_" + table + " where personel_id=1").toInt());
        }
        QCOMPARE(t.scalar("select adi from silinen_personel_kartlari where id=1").toString(),
                 QStringLiteral("Ali"));
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 1);

        // A second holder whose card number is already archived: refused, nothing deleted.
        t.exec("update personel_kartlari set kartno='100' where id=2");
        m.datalar.PersonelTable.refresh();
        QVERIFY(m.datalar.PersonelTable.locate("id", 2));
        QVERIFY_THROWS_EXCEPTION(SqlError, m.datalar.PersonelTable.deleteCurrent());
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 1);
        // Every child row of holder 2 is still there after the refused deletion.
        for (const QString &table : tables)
            QVERIFY(t.scalar("select count(*) from " + table + " where personel_id=2").toInt() > 0);
    }

    void creditRecountAfterAGrantIsSaved_data()
    {
        QTest::addColumn<bool>("sensor");
        QTest::addColumn<int>("expected");
        // The stale balance of 99 is replaced: the only grant, 10, minus holder 1's three passes
        // with giris_izin 1 gives 7; the giris_izin 2 pass is not counted.
        QTest::newRow("every allowed pass") << false << 7;
        // With SensorKontrol only the two passes with SensorDurum 1 count, so 10 - 2 = 8.
        QTest::newRow("SensorKontrol: confirmed passes only") << true << 8;
    }
    void creditRecountAfterAGrantIsSaved()
    {
        QFETCH(bool, sensor);
        QFETCH(int, expected);
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile(t.iniPath()).writeString("Ayarlar", "SensorKontrol", sensor ? "1" : "0");
        t.exec("insert into personel_kartlari (id, kartno, yemek_tip, kalankontor) values (1, '1', 1, 99), "
               "(2, '2', 1, 0)");
        t.exec("insert into personel_giriscikis (personel_id, tarih, giris_izin, SensorDurum) values "
               "(1,'2023-05-01',1,1),(1,'2024-01-01',1,1),(1,'2024-01-02',1,0),(1,'2024-01-02',2,1),(2,'2024-"
               "01-01',1,1)");
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QVERIFY(m.datalar.PersonelTable.locate("id", 1));
        // A window listening to the same event runs beside the rule and sees its result.
        QObject window;
        QVariant seenByWindow;
        QObject::connect(&m.datalar.konturtable, &Dataset::afterPost, &window,
                         [&] { seenByWindow = m.datalar.PersonelTable.value("kalankontor"); });
        m.datalar.konturtable.append();
        m.datalar.konturtable.setValue("tarih", QDate(2024, 2, 1));
        m.datalar.konturtable.setValue("miktar", 10);
        m.datalar.konturtable.post();
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=1").toInt(), expected);
        QCOMPARE(m.datalar.PersonelTable.value("kalankontor").toInt(), expected);
        QCOMPARE(seenByWindow.toInt(), expected);
        // Holder 2 has a pass but no new grant, and its balance is left unchanged.
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=2").toInt(), 0);
    }

    void deletingAGrantSubtractsItWithoutRecount()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, yemek_tip, kalankontor) values (1, '1', 1, 2)");
        t.exec("insert into yemek_kontur (personel_id, tarih, miktar) values (1, '2023-12-01', 4), "
               "(1, '2024-01-01', 5)");
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QCOMPARE(m.datalar.konturtable.count(), 2);
        // The grant chosen is the one deleted, although the rule re-reads the holder's grants.
        QVERIFY(m.datalar.konturtable.locate("miktar", 5));
        m.datalar.konturtable.deleteCurrent();
        // The deleted grant is subtracted from the stored balance, 2 - 5 = -3; a recount would
        // have given 4.
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari").toInt(), -3);
        QCOMPARE(t.scalar("select group_concat(miktar) from yemek_kontur").toString(), QStringLiteral("4"));
        QCOMPARE(m.datalar.konturtable.count(), 1);
        QCOMPARE(m.datalar.konturtable.value("miktar").toInt(), 4);
    }

    void newDeviceRowRequestsTheMwReloadOnceOnItsFirstSave()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile(t.iniPath()).writeString("ayarlar", "cihazmodel", "2");
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QSignalSpy reload(&m.datalar, &Tdatalar::mwGuncelleIstendi);
        QSignalSpy stopPoll(&m.datalar, &Tdatalar::mwPollDurdurIstendi);
        Dataset &c = m.datalar.cihaztable;
        c.append();
        // Appending a row sets the flag to 1 before anything is saved.
        QCOMPARE(m.datalar.cihazflag(), 1);
        // The pass records keep device numbers in one byte: 200 would be stored as 127.
        for (int refused : {200, 128, 0}) {
            c.setValue("cihazno", refused);
            QVERIFY_THROWS_EXCEPTION(SqlError, c.post());
            // A refused save keeps the row in insert mode, so the same row can be corrected and
            // saved again.
            QCOMPARE(c.state(), Dataset::State::Insert);
        }
        QCOMPARE(t.scalar("select count(*) from cihazlar").toInt(), 0);
        c.setValue("cihazno", 4);
        c.post();
        // The first save of the new row sets the flag to 3 and asks for one reload.
        QCOMPARE(m.datalar.cihazflag(), 3);
        QCOMPARE(reload.count(), 1);
        c.setValue("cihazadi", "Yeni");
        c.post();
        // Saving again edits the saved row: the flag clears and no further reload is asked for.
        QCOMPARE(m.datalar.cihazflag(), 0);
        QCOMPARE(reload.count(), 1);
        c.append();
        c.cancel();
        // A cancelled append leaves the flag at 0.
        QCOMPARE(m.datalar.cihazflag(), 0);
        c.deleteCurrent();
        QCOMPARE(stopPoll.count(), 1);
        // Deleting a device asks for polling to stop and for a second reload.
        QCOMPARE(reload.count(), 2);
    }

    void demoSiteLoadsAndIsConsistent()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.runFile(TestDatabase::sourcePath("sql/demo.sql"));
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        QCOMPARE(m.datalar.PersonelTable.count(), 200);
        QCOMPARE(m.datalar.oguntable.count(), 4);
        QCOMPARE(m.datalar.cihaztable.count(), 3);
        // Credit holders' balances equal their grants (nobody has eaten yet).
        QCOMPARE(t.scalar("select count(*) from personel_kartlari p where yemek_tip=1 and kalankontor <> "
                          "(select sum(miktar) from yemek_kontur k where k.personel_id=p.id)")
                     .toInt(),
                 0);
        QVERIFY(t.scalar("select count(*) from personel_kartlari where yemek_tip=1").toInt() > 50);
        // Every rights holder may eat at any time of day: the periods cover the day.
        QCOMPARE(t.scalar("select count(*) from yemek_ogun where basla <= '12:00:00' and bitis >= '12:00:00'")
                     .toInt(),
                 1);
    }

    void settingsReadAtCreationAndConnection()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        ini.writeString("AYARLAR", "okumaaraligi", "300");
        ini.writeString("ayarlar", "sirket", "Çok uzun bir şirket başlığı metni");
        Module m(t);
        // A value of 300 written under "AYARLAR" is read back as 44 when the object is created,
        // before any connection.
        QCOMPARE(m.datalar.ayarlar.okumaaraligi, 44);
        QCOMPARE(m.datalar.sonkart, QString());
        QCOMPARE(m.datalar.sonzaman, QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
        QVERIFY(m.datalar.baglantikur());
        // The company title is read at connection and cut to its first 20 characters, including
        // the trailing space.
        QCOMPARE(m.datalar.ayarlar.sirket, QStringLiteral("Çok uzun bir şirket "));
    }
};

QTEST_GUILESS_MAIN(TestDatalar)
#include "tst_datalar.moc"

#include "datalar.h"
#include "inifile.h"
#include "kullanicilar.h"
#include "testdb.h"

#include <QTest>

namespace
{

QString storedPassword(const TestDatabase &t, const QString &user)
{
    // Sorting by id makes the read predictable when two rows share a name, as in loginDecision,
    // which seeds two rows named 'ali'.
    return t.scalar("select sifre from users where kullanici=? order by id", {user}).toString();
}

} // namespace

class TestKullanicilar : public QObject
{
    Q_OBJECT
private slots:
    void passwordCheck_data()
    {
        QTest::addColumn<QString>("stored"); // "#x" stands for the hash of x
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("hash, same password") << "#Gizli1"
                                             << "Gizli1" << true;
        QTest::newRow("hash, letter case differs") << "#Gizli1"
                                                   << "gizli1" << false;
        QTest::newRow("hash, empty typed") << "#Gizli1"
                                           << "" << false;
        QTest::newRow("hash, Turkish letters") << "#Şifre İğ"
                                               << "Şifre İğ" << true;
        // The stored text has İ (dotted capital) and the typed text has a plain I; these are
        // different characters, so the check must fail.
        QTest::newRow("hash, Turkish dotless i") << "#Şifre İğ"
                                                 << "Şifre Iğ" << false;
        QTest::newRow("plain, exact") << "eski"
                                      << "eski" << true;
        QTest::newRow("plain, letter case differs") << "eski"
                                                    << "Eski" << false;
        // A plain stored value that begins like a hash is still compared as plain text and accepts
        // the same typed string.
        QTest::newRow("plain that looks like a hash prefix") << "$argon2id$x"
                                                             << "$argon2id$x" << true;
    }
    void passwordCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        // Only rows marked with '#' are hashed here; the rest go to sifreDogrula exactly as
        // written, which is how the plain-password rows are exercised.
        if (stored.startsWith('#')) {
            stored = sifreOzeti(stored.mid(1));
            QVERIFY(sifreOzetiMi(stored));
            // The hash must not contain the typed password as plain text. An empty typed value is
            // exempt because every string contains the empty string.
            QVERIFY(!stored.contains(typed) || typed.isEmpty());
        }
        QCOMPARE(sifreDogrula(stored, typed), ok);
    }

    void hashesAreSalted()
    {
        // Hashing the same password twice gives two different strings, yet both verify. This is
        // why a step that hashed again would change the stored value.
        const QString a = sifreOzeti("aynı"), b = sifreOzeti("aynı");
        QVERIFY(a != b);
        QVERIFY(sifreDogrula(a, "aynı") && sifreDogrula(b, "aynı"));
        // Two tokens in a row must differ, and each one is 64 characters long.
        QVERIFY(yeniJeton() != yeniJeton());
        QCOMPARE(yeniJeton().size(), 64);
    }

    void upgradeHashesPlainPasswordsOnce()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // A site at 4.3.0.18: narrow password column, plain passwords, no token column.
        t.exec("alter table users modify sifre varchar(20) default NULL");
        t.exec("alter table users drop jetonozeti");
        t.exec("insert into users (kullanici, sifre) values ('ali', 'Gizli1'), ('veli', NULL), ('boş', '')");
        t.exec(withTableEngine(
            "CREATE TABLE `version` (`id` int(11) unsigned NOT NULL auto_increment, `v1` "
            "tinyint(4), `v2` tinyint(4), `v3` tinyint(4), `v4` tinyint(4), PRIMARY KEY (`id`)) "
            "ENGINE=MyISAM",
            TestDatabase::engine()));
        t.exec("insert into version values (1, 4, 3, 0, 18)");
        QString hashed;
        {
            IniFile ini(t.iniPath());
            Tdatalar d(Program::Manager, &ini);
            QVERIFY(d.baglantikur());
            QCOMPARE(d.stepsRun(), (QList<int>{6, 7, 8}));
            QCOMPARE(d.storedVersion(), QStringLiteral("4.3.0.21"));
            hashed = storedPassword(t, "ali");
            QVERIFY(sifreOzetiMi(hashed));
            QVERIFY(sifreDogrula(hashed, "Gizli1"));
            // A NULL password stays NULL instead of becoming the hash of an empty value.
            QVERIFY(t.scalar("select sifre from users where kullanici='veli'").isNull());
            // The empty password still accepts only the empty input after the upgrade.
            QVERIFY(sifreDogrula(storedPassword(t, "boş"), ""));
            QVERIFY(!sifreDogrula(storedPassword(t, "boş"), "x"));
        }
        // The step again (from the menu) leaves the hashes alone.
        IniFile ini(t.iniPath());
        Tdatalar d(Program::Manager, &ini);
        QVERIFY(d.baglan());
        // Step 6 run again must recognise values that are already hashes. Hashing them again would
        // give a new salted string, so the equality with hashed would fail.
        d.VeritabaniUpdate(6);
        QCOMPARE(storedPassword(t, "ali"), hashed);
    }

    void firstUserIsStoredHashed()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        Tdatalar d(Program::Manager, &ini);
        QVERIFY(d.baglantikur());
        const QString stored = storedPassword(t, t.settings().user);
        QVERIFY(sifreOzetiMi(stored));
        QVERIFY(sifreDogrula(stored, t.settings().password));
    }

    void loginDecision_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rights");
        const int ok = int(GirisSonucu::Kabul), wrong = int(GirisSonucu::ParolaHatali),
                  none = int(GirisSonucu::KullaniciYok);
        QTest::newRow("right password") << "ali"
                                        << "Gizli1" << ok << 1;
        // The name is matched regardless of letter case, but the password check that follows is
        // not.
        QTest::newRow("name in other case") << "ALİ"
                                            << "Gizli1" << ok << 1;
        QTest::newRow("password in other case") << "ali"
                                                << "GİZLİ1" << wrong << 0;
        // Row 4 is also 'ali', with the password Baska. It is rejected because row 1, the lowest
        // id, decides.
        QTest::newRow("second row with the same name does not decide") << "ali"
                                                                       << "Baska" << wrong << 0;
        QTest::newRow("unknown name") << "mehmet"
                                      << "Gizli1" << none << 0;
        QTest::newRow("name with a double quote") << "a\"b"
                                                  << "x" << none << 0;
        // Both quote-bearing names find no user, so the name is never read as part of the query.
        QTest::newRow("name that would rewrite the lookup") << "\" or \"1\"=\"1"
                                                            << "Gizli1" << none << 0;
        QTest::newRow("plain password of an older version") << "veli"
                                                            << "eski" << ok << 0;
    }
    void loginDecision()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(int, rights);
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec(
            "insert into users (id, kullanici, sifre, programyetkisi) values (1, 'ali', ?, 1), (2, 'veli', "
            "'eski', 0), (3, 'a\"b', ?, 1), (4, 'ali', ?, 0)",
            {sifreOzeti("Gizli1"), sifreOzeti("x"), sifreOzeti("Baska")});
        const GirisKarari k = kullaniciDogrula(t.db(), name, password);
        QCOMPARE(int(k.sonuc), result);
        // Rights are only meaningful for an accepted login; rows with other results carry 0 and go
        // unchecked.
        if (k.sonuc == GirisSonucu::Kabul) QCOMPARE(k.programyetkisi, rights);
        // A plain password that was accepted is now a hash of the same password.
        if (name == "veli") {
            // The accepted plain password has been replaced by a hash, and the same password still
            // logs in against it.
            QVERIFY(sifreOzetiMi(storedPassword(t, "veli")));
            QCOMPARE(kullaniciDogrula(t.db(), "veli", "eski").sonuc, GirisSonucu::Kabul);
        }
    }

    void tokenStandsForThePasswordUntilReplacedOrCleared()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into users (kullanici, sifre, programyetkisi) values ('ali', ?, 0)",
               {sifreOzeti("Gizli1")});
        IniFile ini(t.iniPath());
        Tdatalar d(Program::Manager, &ini);
        QVERIFY(d.baglantikur());
        const QVariant id = t.scalar("select id from users where kullanici='ali'");
        auto check = [&](const QString &token) { return jetonDogrula(t.db(), "ali", token); };

        // With no token issued yet, even an empty token gives ParolaHatali for an existing user,
        // not KullaniciYok.
        QCOMPARE(int(check(QString()).sonuc), int(GirisSonucu::ParolaHatali)); // none given yet
        const QString first = jetonVer(t.db(), id);
        // The jetonozeti column never holds the token itself, only a value derived from it.
        QVERIFY(!t.scalar("select jetonozeti from users where id=?", {id}).toString().contains(first));
        const GirisKarari k = check(first);
        QCOMPARE(int(k.sonuc), int(GirisSonucu::Kabul));
        QCOMPARE(k.programyetkisi, 0);
        QCOMPARE(int(check(yeniJeton()).sonuc), int(GirisSonucu::ParolaHatali));
        QCOMPARE(int(jetonDogrula(t.db(), "mehmet", first).sonuc), int(GirisSonucu::KullaniciYok));

        const QString second = jetonVer(t.db(), id);
        // Issuing a second token makes the first one fail.
        QCOMPARE(int(check(first).sonuc), int(GirisSonucu::ParolaHatali));
        QCOMPARE(int(check(second).sonuc), int(GirisSonucu::Kabul));
        jetonSil(t.db(), id);
        QCOMPARE(int(check(second).sonuc), int(GirisSonucu::ParolaHatali));

        // A new password written through the users dataset ends the token too, also when the
        // dataset's row was read before the token was given.
        const QString third = jetonVer(t.db(), id);
        QVERIFY(d.usertable.locate("id", id));
        // The post must clear the token that was issued after d.usertable loaded its rows, so that
        // third fails and only Yeni2 logs in.
        yeniSifreYaz(d.usertable, "Yeni2");
        d.usertable.post();
        QCOMPARE(int(check(third).sonuc), int(GirisSonucu::ParolaHatali));
        QCOMPARE(int(kullaniciDogrula(t.db(), "ali", "Yeni2").sonuc), int(GirisSonucu::Kabul));
        QCOMPARE(int(kullaniciDogrula(t.db(), "ali", "Gizli1").sonuc), int(GirisSonucu::ParolaHatali));
    }
};

QTEST_GUILESS_MAIN(TestKullanicilar)
#include "tst_kullanicilar.moc"

/*
 * Tests the change trail that Tdatalar writes to degisiklikler through its datasets. Module builds
 * a data module on the test database with a fixed clock, so each written row can be checked
 * against a known time. The trail helper reads back one user's rows in the order they were
 * written, and change builds the expected old/new pairs. The tests check which saves write a row,
 * the values recorded for inserts, updates and deletes, that secret and picture columns are only
 * marked as changed, that a failed trail write is reported, that rows survive a repeated upgrade
 * step, and that the Panel program gets no trail object.
 */
#include "datalar.h"
#include "denetim.h"
#include "inifile.h"
#include "testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QTest>

namespace
{

// ini and clock are declared before datalar, so C++ constructs them first and datalar gets
// pointers to objects that already exist.
struct Module {
    IniFile ini;
    // The fixed time lets trail detect any row that was not stamped with this clock.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 30))};
    Tdatalar datalar;
    explicit Module(const TestDatabase &t, Program p = Program::Manager)
        : ini(t.iniPath()), datalar(p, &ini, &clock)
    {
    }
};

// The fields follow the columns selected in trail, with degerler parsed from JSON.
struct Row {
    QString kullanici, program, tablo, kartno, islem;
    QVariant kayitId;
    QJsonObject degerler;
};

// The rows written for a user (the first user, made at the first connection, has none).
QList<Row> trail(const TestDatabase &t, const QString &user)
{
    QList<Row> rows;
    QSqlQuery q = t.exec("select kullanici, program, tablo, kartno, islem, kayit_id, degerler, zaman "
                         "from degisiklikler where kullanici = ? order by id",
                         {user});
    // Rows come in id order, which is the order they were written, so tests can index them by
    // position.
    while (q.next()) {
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5), QJsonDocument::fromJson(q.value(6).toByteArray()).object()});
        // A wrong zaman is flagged by adding "?time" to islem, so any islem comparison also
        // catches a timestamp that does not match the fixed clock.
        if (q.value(7).toDateTime() != QDateTime(QDate(2024, 3, 5), QTime(9, 30))) rows.last().islem += "?time";
    }
    return rows;
}

QJsonObject change(const QJsonValue &oldValue, const QJsonValue &newValue)
{
    QJsonObject c;
    // An undefined side is left out, so change(Undefined, x) matches an insert and change(x,
    // Undefined) matches a delete.
    if (!oldValue.isUndefined()) c.insert("old", oldValue);
    if (!newValue.isUndefined()) c.insert("new", newValue);
    return c;
}

} // namespace

class TestDenetim : public QObject
{
    Q_OBJECT
private slots:
    void changesThroughTheDatasetsAreWrittenWithUserAndValues()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, adi, yemek_tip, ucret2, personelresmi) values "
               "(1, '100', 'Ali', 1, 4.5, 'JPEGDATA'), (2, '200', 'Veli', 0, 3, NULL)");
        t.exec("insert into yemek_haklari (id, personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(7, 2, '2024-03-01', '2024-03-31', 2, 1)");
        Module m(t);
        // The connection must be made before the trail object is used through denetim().
        QVERIFY(m.datalar.baglantikur());
        m.datalar.denetim()->setKullanici("ayşe");
        Tdatalar &d = m.datalar;

        // A credit grant.
        QVERIFY(d.PersonelTable.locate("id", 1));
        d.konturtable.append();
        d.konturtable.setValue("tarih", QDate(2024, 3, 5));
        d.konturtable.setValue("miktar", 50);
        d.konturtable.post();
        // The grant's server id is kept to compare with the kayit_id written for it.
        const QVariant grant = d.konturtable.value("id");
        // A person's price change, and a save without a change (no row).
        d.PersonelTable.setValue("ucret2", 6.25);
        d.PersonelTable.post();
        d.PersonelTable.edit();
        // An edit and post with no changed value must write no row.
        d.PersonelTable.post();
        // A rights change, and a cancelled one (no row).
        QVERIFY(d.PersonelTable.locate("id", 2));
        QVERIFY(d.yemekplantable.locate("id", 7));
        d.yemekplantable.setValue("miktar", 2);
        d.yemekplantable.post();
        d.yemekplantable.setValue("miktar", 9);
        // The cancelled change never reaches the table, so it writes no row either.
        d.yemekplantable.cancel();
        // A deletion, archived by the data module's rule.
        QVERIFY(d.PersonelTable.locate("id", 1));
        d.PersonelTable.deleteCurrent();
        QCOMPARE(t.scalar("select count(*) from silinen_personel_kartlari where id = 1").toInt(), 1);

        const QList<Row> rows = trail(t, "ayşe");
        // The five rows are the card recount, the grant, the price change, the rights change and
        // the deletion.
        QCOMPARE(rows.size(), 5);
        for (const Row &r : rows) {
            QCOMPARE(r.kullanici, QStringLiteral("ayşe"));
            QCOMPARE(r.program, QStringLiteral("yemekhane"));
        }
        // The credit recount the grant sets off is the data module's save of the card: written
        // too, before the grant's own row.
        QCOMPARE(rows[0].tablo, QStringLiteral("personel_kartlari"));
        // With the module's fixed program, every row is expected to show program "yemekhane". The
        // recount of kalankontor from 0 to 50 is written before the grant row that set it off.
        QCOMPARE(rows[0].degerler, (QJsonObject{{"kalankontor", change(0, 50)}}));
        QCOMPARE(rows[1].tablo, QStringLiteral("yemek_kontur"));
        QCOMPARE(rows[1].islem, QStringLiteral("insert"));
        QCOMPARE(rows[1].kartno, QStringLiteral("100"));
        QCOMPARE(rows[1].kayitId, grant);
        QCOMPARE(rows[1].degerler["miktar"].toObject(), change(QJsonValue::Undefined, 50));
        QCOMPARE(rows[1].degerler["tarih"].toObject(), change(QJsonValue::Undefined, "2024-03-05"));

        QCOMPARE(rows[2].tablo, QStringLiteral("personel_kartlari"));
        QCOMPARE(rows[2].islem, QStringLiteral("update"));
        QCOMPARE(rows[2].kayitId.toInt(), 1);
        QCOMPARE(rows[2].degerler, (QJsonObject{{"ucret2", change(4.5, 6.25)}}));

        QCOMPARE(rows[3].tablo, QStringLiteral("yemek_haklari"));
        // The rights row carries kartno "200" of card id 2, which is the master row it was changed
        // under.
        QCOMPARE(rows[3].kartno, QStringLiteral("200"));
        QCOMPARE(rows[3].degerler, (QJsonObject{{"miktar", change(1, 2)}}));

        QCOMPARE(rows[4].tablo, QStringLiteral("personel_kartlari"));
        QCOMPARE(rows[4].islem, QStringLiteral("delete"));
        QCOMPARE(rows[4].kartno, QStringLiteral("100"));
        // A delete records the old values with no new side.
        QCOMPARE(rows[4].degerler["adi"].toObject(), change("Ali", QJsonValue::Undefined));
        // The picture's bytes must appear in no trail row, including the deletion, which records
        // the card's old values.
        QCOMPARE(t.scalar("select count(*) from degisiklikler where degerler like '%JPEG%'").toInt(), 0);
    }

    // Secrets and pictures are marked as changed, never copied; unchanged columns and the id are
    // left out.
    void secretsAreMarkedNotCopied()
    {
        QSqlRecord before, after;
        // Every field is a QString field. Values set below that are not strings still count as
        // changes in farklar.
        for (const char *name : {"id", "adi", "sifre", "jetonozeti", "personelresmi"}) {
            before.append(QSqlField(name, QMetaType(QMetaType::QString)));
            after.append(QSqlField(name, QMetaType(QMetaType::QString)));
        }
        before.setValue("id", 5);
        after.setValue("id", 5);
        before.setValue("adi", "Ali");
        after.setValue("adi", "Ali");
        before.setValue("sifre", "eski-özet");
        after.setValue("sifre", "yeni-özet");
        before.setValue("jetonozeti", "abc");
        // jetonozeti goes from "abc" to null and personelresmi from null to bytes, so both are
        // changes.
        after.setValue("personelresmi", QByteArray("JPEG"));
        const QJsonObject changed{{"changed", true}};
        // id and the unchanged adi are left out. The three secret or picture columns are only
        // marked {"changed": true}.
        QCOMPARE(Denetim::farklar(before, after),
                 (QJsonObject{{"sifre", changed}, {"jetonozeti", changed}, {"personelresmi", changed}}));
        // An empty before record acts like an insert: adi shows only "new". jetonozeti, null on
        // both sides, is left out.
        QCOMPARE(Denetim::farklar(QSqlRecord(), after),
                 (QJsonObject{{"adi", QJsonObject{{"new", "Ali"}}}, {"sifre", changed}, {"personelresmi", changed}}));
    }

    void aPasswordChangeLeavesNoPassword()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        m.datalar.denetim()->setKullanici("root");
        Dataset &users = m.datalar.usertable;
        users.append();
        users.setValue("kullanici", "mehmet");
        users.setValue("sifre", "ilk-parola-özeti");
        users.setValue("yetki", 1);
        users.post();
        users.setValue("sifre", "ikinci-parola-özeti");
        users.post();
        const QList<Row> rows = trail(t, "root");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].degerler["kullanici"].toObject(), change(QJsonValue::Undefined, "mehmet"));
        for (const Row &r : rows) {
            QCOMPARE(r.tablo, QStringLiteral("users"));
            // Both the insert and the password change mark sifre as changed without its value.
            QCOMPARE(r.degerler["sifre"].toObject(), (QJsonObject{{"changed", true}}));
        }
        // Neither password text may appear anywhere in the trail.
        QCOMPARE(t.scalar("select count(*) from degisiklikler where degerler like '%parola%'").toInt(), 0);
    }

    void aTrailThatCannotBeWrittenIsReported()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into kodlar_sirket (id, aciklama) values (1, 'Merkez')");
        Module m(t);
        QVERIFY(m.datalar.baglantikur());
        // The trail table is dropped after connecting, so the next trail write fails.
        t.exec("drop table degisiklikler");
        QVERIFY(m.datalar.sirkettable.locate("id", 1));
        m.datalar.sirkettable.setValue("aciklama", "Şube");
        // The failed trail write reaches the caller as an SqlError.
        QVERIFY_THROWS_EXCEPTION(SqlError, m.datalar.sirkettable.post());
        // The change itself stays made.
        QCOMPARE(t.scalar("select aciklama from kodlar_sirket where id = 1").toString(), QStringLiteral("Şube"));
    }

    void theTrailSurvivesUpgradesAndThePanelWritesNone()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into kodlar_bolum (id, aciklama) values (1, 'Üretim')");
        {
            Module m(t);
            QVERIFY(m.datalar.baglantikur());
            m.datalar.denetim()->setKullanici("root");
            // toplu writes one row with islem "bulk" and the given values.
            m.datalar.denetim()->toplu("yemek_haklari", {{"persons", 3}});
        }
        // Running step 7 in two separate modules checks that repeating the step neither fails nor
        // changes the trail.
        for (int run = 0; run < 2; ++run) {
            Module m(t);
            QVERIFY(m.datalar.baglantikur());
            m.datalar.VeritabaniUpdate(7); // the step again, as from the menu
            QVERIFY(m.datalar.upgradeFailures().isEmpty());
        }
        const QList<Row> rows = trail(t, "root");
        // Exactly the one bulk row is left, so the upgrade step has neither removed nor duplicated
        // trail rows.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].islem, QStringLiteral("bulk"));
        QCOMPARE(rows[0].degerler, (QJsonObject{{"persons", 3}}));

        Module panel(t, Program::Panel);
        QVERIFY(panel.datalar.baglantikur());
        // A Panel module connects but has no trail object, so it writes no rows.
        QVERIFY(!panel.datalar.denetim());
    }
};

QTEST_GUILESS_MAIN(TestDenetim)
#include "tst_denetim.moc"

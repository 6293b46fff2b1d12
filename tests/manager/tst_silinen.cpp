#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelkartlari.h"
#include "screenshot.h"
#include "silinenpersonel.h"
#include "testdb.h"
#include "tpersonelform.h"
#include "tsilinenpersonelform.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

namespace
{

using Nav = DatasetNavigator;
namespace arsiv = store::silinen_personel;

const QStringList tablolar{"personel_kartlari", "personel_giriscikis", "kapiyetkileri", "yemek_haklari",
                           "yemek_kontur"};

// The management program's data module with the personnel and archive logic over it.
struct Site {
    explicit Site(const TestDatabase &t) : ini(t.iniPath()), clock(QDateTime(QDate(2025, 6, 2), QTime(12, 0)))
    {
    }
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        if (!datalar->baglantikur()) return false;
        pencere = std::make_unique<QWidget>();
        personel = new PersonelKartlari(*datalar, dialogs, pencere.get());
        silinen = new SilinenPersoneller(*datalar, dialogs, pencere.get());
        personel->FormShow();
        return true;
    }
    // Deletes a holder as the personnel window does, answering its question.
    void sil(const QString &kartno)
    {
        QVERIFY(datalar->PersonelTable.locate("kartno", kartno));
        dialogs.answers = {true};
        personel->sil();
    }
    Dataset &arsivListesi() { return datalar->SilinenPersonelTable; }

    IniFile ini;
    FixedClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<QWidget> pencere;
    PersonelKartlari *personel = nullptr;
    SilinenPersoneller *silinen = nullptr;
};

// Two holders with a row of every kind; holder 7 also a picture and remaining credit.
void addHolders(const TestDatabase &t)
{
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, giristarihi, kalankontor, yemek_tip, "
           "personelresmi) values (7, '123', 'Ali', 'Yılmaz', '2020-01-01', 8, 1, ?), "
           "(9, '456', 'Veli', 'Kaya', '2021-02-03', 0, 0, null)",
           {QByteArray("\xff\xd8\xff\xe0 a picture \x00\x01", 16)});
    for (int h : {7, 9}) {
        t.exec("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, cihaz, "
               "mesaj) values (?, '2025-05-01', '12:01:00', 1, 2, 1, 1), (?, '2025-05-02', '12:07:00', 1, 2, "
               "1, 1)",
               {h, h});
        t.exec("insert into kapiyetkileri (personel_id, cihazno, yetki) values (?, 1, 1), (?, 2, 0)", {h, h});
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values (?, "
               "'2025-01-01', '2025-12-31', 2, 1)",
               {h});
        t.exec("insert into yemek_kontur (personel_id, tarih, miktar) values (?, '2025-01-01', 10)", {h});
    }
}

// Every row of holder `id` in the live tables (prefix "") or the archive ("silinen_"), each row
// as the text of all its values, in id order.
QStringList rowsOf(const TestDatabase &t, const QString &prefix, int id)
{
    QStringList rows;
    for (const QString &tablo : tablolar) {
        QSqlQuery q = t.exec("select * from " + prefix + tablo + " where " +
                                 (tablo == "personel_kartlari" ? "id" : "personel_id") + " = ? order by id",
                             {id});
        while (q.next()) {
            QStringList values{tablo};
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            rows << values.join(u'|');
        }
    }
    return rows;
}

} // namespace

class TestSilinen : public QObject
{
    Q_OBJECT
private slots:
    void restoreBringsBackEveryRowWithTheSameIds()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        const QStringList once = rowsOf(t, "", 7);
        QCOMPARE(once.size(), 7); // card, two passes, two permissions, a right, a credit
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        QCOMPARE(rowsOf(t, "", 7), QStringList{});
        QVERIFY(s.arsivListesi().locate("kartno", "123"));

        // Restore: no question, every row back as it was (id, card, remaining credit, picture).
        QVERIFY(s.silinen->gerial());
        QCOMPARE(rowsOf(t, "", 7), once);
        QCOMPARE(rowsOf(t, "silinen_", 7), QStringList{});
        QVERIFY(s.arsivListesi().isEmpty());
        // The personnel window lists him at once, with his rows.
        QCOMPARE(s.datalar->PersonelTable.value("id").toInt(), 7);
        QCOMPARE(s.datalar->konturtable.count(), 1);
        QCOMPARE(s.datalar->kapiyetkitable.count(), 2);
        QCOMPARE(s.personel->resim(),
                 t.scalar("select personelresmi from personel_kartlari where id = 7").toByteArray());
        QVERIFY(s.dialogs.texts().size() == 1); // the deletion's question only
        // The other holder was never touched.
        QCOMPARE(rowsOf(t, "", 9).size(), 7);

        // An empty list: nothing happens, nothing is asked.
        QVERIFY(!s.silinen->gerial());
        QVERIFY(!s.silinen->temizle());
        QCOMPARE(s.dialogs.texts().size(), 1);
    }

    void anArchivedCardNumberBlocksUntilRestoredOrPurged()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        // A new card 123 cannot be deleted while the archive holds a 123 ...
        t.exec("update personel_kartlari set kartno = '123' where id = 9");
        s.datalar->PersonelTable.refresh();
        s.sil("123");
        QCOMPARE(s.dialogs.texts().last(),
                 QStringLiteral(
                     "Bu kart numarasıyla silinmiş bir personel arşivde zaten var; personel silinemedi."));
        QCOMPARE(rowsOf(t, "", 9).size(), 7);
        // ... and the archived 123 cannot come back while the live one has his number: nothing moves.
        const QStringList archived = rowsOf(t, "silinen_", 7);
        QVERIFY(s.arsivListesi().locate("id", 7));
        QVERIFY(!s.silinen->gerial());
        QCOMPARE(s.dialogs.shown.last().icon, Dialogs::Icon::Critical);
        QVERIFY(s.dialogs.texts().last().contains("Duplicate entry"));
        QCOMPARE(rowsOf(t, "silinen_", 7), archived);
        QCOMPARE(rowsOf(t, "", 7), QStringList{});

        // Once the archived one is purged, the live 123 can be deleted.
        QVERIFY(s.arsivListesi().locate("id", 7));
        s.dialogs.answers = {true};
        QVERIFY(s.silinen->temizle());
        s.sil("123");
        QCOMPARE(rowsOf(t, "", 9), QStringList{});
        QCOMPARE(rowsOf(t, "silinen_", 9).size(), 7);
    }

    void purgeAsksThenRemovesEverything()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        s.sil("456");
        const QStringList other = rowsOf(t, "silinen_", 9);
        QVERIFY(s.arsivListesi().locate("id", 7));
        const QStringList archived = rowsOf(t, "silinen_", 7);

        // No: nothing changes; the navigator's own delete never runs.
        s.dialogs.answers = {false};
        QVERIFY(s.silinen->navigatorDugmesi(Nav::Delete));
        const ScriptedDialogs::Shown soru = s.dialogs.shown.last();
        QVERIFY(soru.question);
        QCOMPARE(soru.caption, QStringLiteral("UYARI"));
        QCOMPARE(soru.icon, Dialogs::Icon::Warning);
        QCOMPARE(soru.text,
                 QStringLiteral("Bu personelin bilgilerini tamamen silmek üzeresiniz...\nBu işlem sonucu "
                                "seçili personel'e ait tüm kayıtlar geri alınamayacak şekilde "
                                "silinecektir.  \n\nPersonelin kaydını silmek istediğinize emin "
                                "misiniz?"));
        QCOMPARE(rowsOf(t, "silinen_", 7), archived);
        QCOMPARE(s.arsivListesi().count(), 2);

        // Yes: gone from all five archive tables; the other archived holder stays.
        s.dialogs.answers = {true};
        QVERIFY(s.silinen->navigatorDugmesi(Nav::Delete));
        QCOMPARE(rowsOf(t, "silinen_", 7), QStringList{});
        QCOMPARE(rowsOf(t, "silinen_", 9), other);
        QCOMPARE(s.arsivListesi().count(), 1);
        // Other buttons do their ordinary action.
        QVERIFY(!s.silinen->navigatorDugmesi(Nav::Refresh));
    }

    // A failure between any two statements of a restore leaves every row live or archived, and
    // restoring again finishes the work.
    void aFailedRestoreLosesNothing_data()
    {
        QTest::addColumn<int>("adim");
        for (int adim = arsiv::KartKopyala; adim <= arsiv::AdimSayisi; ++adim)
            QTest::addRow("before step %d", adim) << adim;
    }
    void aFailedRestoreLosesNothing()
    {
        QFETCH(int, adim);
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        const QStringList once = rowsOf(t, "", 7);
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        QVERIFY(s.arsivListesi().locate("id", 7));
        s.silinen->setAdimKancasi([adim](int n) {
            if (n == adim) throw SqlError("Lost connection to server during query", "", 2013);
        });
        QVERIFY(!s.silinen->gerial());
        QCOMPARE(s.dialogs.texts().last(), QStringLiteral("Lost connection to server during query"));
        // Every row is somewhere, unchanged.
        QSet<QString> somewhere;
        for (const QString &row : rowsOf(t, "", 7) + rowsOf(t, "silinen_", 7))
            somewhere.insert(row);
        for (const QString &row : once)
            QVERIFY2(somewhere.contains(row), qPrintable(row));
        // The holder is still listed in the archive (the card goes last) ...
        QVERIFY(s.arsivListesi().locate("id", 7));
        // ... where purging him would lose rows that are only there: refused while he is live.
        if (adim > arsiv::KartKopyala) {
            s.dialogs.answers = {true};
            QVERIFY(!s.silinen->temizle());
            QVERIFY(s.dialogs.texts().last().contains("Personeli Geri Al"));
            QVERIFY(s.arsivListesi().locate("id", 7));
        }
        // Restoring again finishes.
        s.silinen->setAdimKancasi({});
        QVERIFY(s.silinen->gerial());
        QCOMPARE(rowsOf(t, "", 7), once);
        QCOMPARE(rowsOf(t, "silinen_", 7), QStringList{});
    }

    void aFailedPurgeCanBeRunAgain()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        QVERIFY(s.arsivListesi().locate("id", 7));
        s.silinen->setAdimKancasi([](int n) {
            if (n == 3) throw SqlError("Lost connection to server during query", "", 2013);
        });
        s.dialogs.answers = {true};
        QVERIFY(!s.silinen->temizle());
        // The card is the last to go: he is still listed, and purging again finishes.
        QVERIFY(s.arsivListesi().locate("id", 7));
        s.silinen->setAdimKancasi({});
        s.dialogs.answers = {true};
        QVERIFY(s.silinen->temizle());
        QCOMPARE(rowsOf(t, "silinen_", 7), QStringList{});
        QCOMPARE(rowsOf(t, "", 7), QStringList{});
    }

    void windowsOpenAndForward()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addHolders(t);
        t.exec(
            "update personel_kartlari set sirket_kod = 2, departman_kod = 3, bolum_kod = 4, unvani = 'Şef' "
            "where id = 7");
        Site s(t);
        QVERIFY(s.connect());
        s.sil("123");
        s.sil("456");
        Tpersonelform personelform(*s.datalar, s.dialogs);
        QVERIFY(personelform.SilinenButon->isEnabled());
        QVERIFY(personelform.esitlebuton->isEnabled());
        // "Silinen Personeller" opens the archive window for one showing.
        int gosterilen = 0;
        const auto bak = [&](TSilinenPersonelForm *form) {
            form->show();
            QAbstractItemModel *m = form->tvPersonel->model();
            QCOMPARE(form->windowTitle(), QStringLiteral("Silinen Personeller"));
            QStringList basliklar;
            for (int c = 0; c < m->columnCount(); ++c)
                basliklar << m->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(basliklar,
                     (QStringList{"Kart No", "Adı", "Soyadı", "Şirket", "Departman", "Bölüm", "Ünvanı"}));
            QCOMPARE(m->rowCount(), 2);
            QStringList satir;
            for (int c = 0; c < m->columnCount(); ++c)
                satir << m->index(0, c).data().toString();
            QCOMPARE(satir, (QStringList{"123", "Ali", "Yılmaz", "2", "3", "4", "Şef"}));
            QVERIFY(form->tvPersonel->verticalHeader()->isVisible());
            QVERIFY(form->gecis_nav->button(Nav::Delete)->isVisible());
            QVERIFY(!form->gecis_nav->button(Nav::Insert)->isVisible());
            QVERIFY(screenshot(form, "silinenpersonelform"));
            // The button restores the selected holder.
            form->tvPersonel->selectRow(1);
            form->gerialbuton->click();
            QCOMPARE(m->rowCount(), 1);
            QCOMPARE(t.scalar("select count(*) from personel_kartlari where id = 9").toInt(), 1);
            // The navigator's Delete asks and purges.
            s.dialogs.answers = {true};
            form->gecis_nav->button(Nav::Delete)->click();
            QCOMPARE(m->rowCount(), 0);
            QVERIFY(!form->gecis_nav->button(Nav::Delete)->isEnabled());
        };
        s.dialogs.onExec = [&](QDialog *d) {
            if (auto *form = qobject_cast<TSilinenPersonelForm *>(d)) {
                ++gosterilen;
                bak(form);
            }
            return int(QDialog::Accepted);
        };
        personelform.SilinenButon->click();
        QCOMPARE(gosterilen, 1);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(t.scalar("select count(*) from silinen_personel_kartlari").toInt(), 0);
    }
};

QTEST_MAIN(TestSilinen)
#include "tst_silinen.moc"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "pdksbaglantisi.h"
#include "screenshot.h"
#include "testdb.h"
#include "thesapform.h"
#include "tpdksayarform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{

const QDate gun(2025, 6, 2);

// The attendance database: our own schema with a few cards.
void fillAttendance(const TestDatabase &pd)
{
    pd.runFile(TestDatabase::sourcePath("sql/pdks.sql"));
    pd.exec("insert into personel_kartlari (kartno, sicilno, adi, soyadi, unvani, sirket_kod, departman_kod, "
            "bolum_kod, giristarihi, cikistarihi, personelresmi) values "
            "('1001', 'S1', 'Ali', 'Yılmaz', 'Usta', '2', '3', '4', '2020-01-01', '2024-12-31', 'JPEGDATA'), "
            "('1002', 'S2', 'Ayşe', 'Kaya', 'Şef', '', '1', null, '2021-05-05', null, null), "
            "('1003', 'S3', 'Can', 'Demir', 'Aşçı', '1', '1', '1', null, null, null), "
            "('', '', 'Boş', 'Kart', '', '1', '1', '1', '2022-01-01', null, null)");
}

// A site whose settings point the link at the attendance database.
struct Site {
    Site(const TestDatabase &t, const TestDatabase &pd) : ini(t.iniPath()), clock(QDateTime(gun, QTime(9, 0)))
    {
        const ConnectionSettings c = pd.settings();
        ini.writeString("personelesitle", "server", c.host);
        ini.writeString("personelesitle", "port", QString::number(c.port));
        ini.writeString("personelesitle", "socket", c.socket);
        ini.writeString("personelesitle", "user", c.user);
        ini.writeString("personelesitle", "password", c.password);
        ini.writeString("personelesitle", "database", c.database);
    }
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        if (!datalar->baglantikur()) return false;
        pdks = std::make_unique<PdksBaglantisi>(*datalar, ini, dialogs);
        return true;
    }
    // Runs the synchronisation (answering Yes) to its end; false when it did not start.
    bool esitle()
    {
        QSignalSpy bitti(pdks.get(), &PdksBaglantisi::esitlemeBitti);
        dialogs.answers = {true};
        if (!pdks->personelesitle()) return false;
        return bitti.wait(20000);
    }
    QString stored(const QString &key) { return IniFile(ini.path()).readString("personelesitle", key, "-"); }

    IniFile ini;
    FixedClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<PdksBaglantisi> pdks;
};

QStringList cards(const TestDatabase &t)
{
    QStringList list;
    QSqlQuery q = t.exec("select kartno from personel_kartlari order by kartno");
    while (q.next())
        list << q.value(0).toString();
    return list;
}

} // namespace

class TestPdks : public QObject
{
    Q_OBJECT
private slots:
    void syncAddsNewCardsOnceForEachSourceColumn_data()
    {
        QTest::addColumn<int>("kaynak");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("Kart No") << 0 << QStringList{"1002", "1003"}; // 1001 is there already
        QTest::newRow("Sicil No") << 1 << QStringList{"S1", "S2", "S3"};
        QTest::newRow("Ünvanı") << 2 << QStringList{"Aşçı", "Usta", "Şef"};
    }
    void syncAddsNewCardsOnceForEachSourceColumn()
    {
        QFETCH(int, kaynak);
        QFETCH(QStringList, added);
        TestDatabase pd(TestDatabase::Empty);
        REQUIRE_DB(pd);
        fillAttendance(pd);
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, adi, giristarihi, kalankontor) values (1, '1001', "
               "'Eski', '2019-01-01', 4)");
        Site s(t, pd);
        QVERIFY(s.connect());
        Thesapform hesapform;
        pdksIlerlemesiniBagla(*s.pdks, &hesapform);
        QSignalSpy ilerleme(s.pdks.get(), &PdksBaglantisi::esitlemeIlerledi);
        s.pdks->setKaynak(kaynak);

        QVERIFY(s.esitle());
        QStringList expected = added + QStringList{"1001"};
        expected.sort();
        QStringList got = cards(t);
        got.sort();
        QCOMPARE(got, expected);
        // The question, then a message that tells what was skipped or dated.
        QCOMPARE(s.dialogs.shown[0].text, QStringLiteral("Zanolira PDKS programındaki personelleri programa "
                                                         "aktarmak istediğinizden emin misiniz? "));
        QCOMPARE(s.dialogs.shown[0].caption, QString());
        const PdksSonucu &r = s.pdks->sonSonuc();
        QCOMPARE(r.okunan, 4);
        QCOMPARE(r.eklenen, added.size());
        QCOMPARE(r.bosAtlanan, 1);
        QCOMPARE(r.girisBugun, 1); // Can Demir has no entry date
        // One summary row in the change trail for the copy.
        QCOMPARE(t.scalar("select count(*) from degisiklikler where tablo = 'personel_kartlari'").toInt(), 1);
        QVERIFY(t.scalar("select degerler from degisiklikler where islem = 'bulk'")
                    .toString()
                    .contains(QStringLiteral("\"added\":%1").arg(added.size())));
        QCOMPARE(s.dialogs.shown.size(), 2);
        QVERIFY(s.dialogs.shown[1].text.contains("boş olan 1 kayıt aktarılmadı"));
        QVERIFY(s.dialogs.shown[1].text.contains("02.06.2025"));
        // The progress window showed the caption and reached every row.
        QCOMPARE(hesapform.windowTitle(), QStringLiteral("Personeller PDKS ile eşitleniyor..."));
        QCOMPARE(hesapform.ProgressBar1->maximum(), 4);
        QCOMPARE(ilerleme.last().at(0).toInt(), 4);
        QVERIFY(!hesapform.isVisible());
        // The personnel list shows the new cards.
        QCOMPARE(s.datalar->PersonelTable.count(), expected.size());

        // The existing card is untouched; the copied values are the attendance row's.
        QCOMPARE(t.scalar("select concat(adi, '/', kalankontor) from personel_kartlari where kartno = '1001'")
                     .toString(),
                 QStringLiteral("Eski/4"));
        const QString ali = kaynak == 1 ? "S1" : "Usta"; // Ali's new card
        if (kaynak != 0) {
            QSqlQuery q =
                t.exec("select adi, soyadi, sirket_kod, departman_kod, bolum_kod, giristarihi, "
                       "cikistarihi, personelresmi, kalankontor, unvani, yemek_tip from personel_kartlari "
                       "where kartno = ?",
                       {ali});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Ali"));
            QCOMPARE(q.value(2).toInt(), 2);
            QCOMPARE(q.value(3).toInt(), 3);
            QCOMPARE(q.value(4).toInt(), 4);
            QCOMPARE(q.value(5).toDate(), QDate(2020, 1, 1));
            QCOMPARE(q.value(6).toDate(), QDate(2024, 12, 31));
            QCOMPARE(q.value(7).toByteArray(), QByteArray("JPEGDATA"));
            QCOMPARE(q.value(8).toInt(), 0);
            // The title is never copied: with "Ünvanı" chosen it is the card number only.
            QVERIFY(q.value(9).isNull());
            QCOMPARE(q.value(10).toInt(), 0); // a default
        }
        // Ayşe: no company code gives 0, no exit date stays empty, no picture stays empty.
        QSqlQuery q =
            t.exec("select sirket_kod, bolum_kod, cikistarihi, personelresmi from personel_kartlari "
                   "where adi = 'Ayşe'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 0);
        QVERIFY(q.value(2).isNull());
        QVERIFY(q.value(3).isNull());
        QCOMPARE(t.scalar("select giristarihi from personel_kartlari where adi = 'Can'").toDate(), gun);

        // The second run adds nothing.
        s.dialogs.shown.clear();
        QVERIFY(s.esitle());
        QCOMPARE(cards(t).size(), expected.size());
        QCOMPARE(s.pdks->sonSonuc().eklenen, 0);
    }

    void syncStopsWithItsMessages()
    {
        TestDatabase pd(TestDatabase::Empty);
        REQUIRE_DB(pd);
        fillAttendance(pd);
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t, pd);
        QVERIFY(s.connect());
        // No: nothing.
        s.dialogs.answers = {false};
        QVERIFY(!s.pdks->personelesitle());
        QCOMPARE(s.dialogs.shown.size(), 1);
        // No column chosen: its message, nothing read or written.
        s.pdks->setKaynak(-1);
        QVERIFY(!s.esitle());
        QCOMPARE(s.dialogs.texts().last(),
                 QStringLiteral("Personel No nereden aktarılacağı seçilmemiş. PDKS'den "
                                "aktarım ayarlarını kontrol ediniz."));
        QCOMPARE(s.dialogs.shown.last().caption, QStringLiteral("UYARI"));
        // No connection: its message first; with a column chosen the run stops there.
        s.ini.writeString("personelesitle", "password", "yanlış");
        s.dialogs.shown.clear();
        QVERIFY(!s.esitle());
        const QString baglantiYok =
            "PDKS veritabanıyla bağlantı kurulamadı. PDKS Bağlantı Ayarlarını kontrol ediniz.";
        QCOMPARE(s.dialogs.texts().mid(1),
                 (QStringList{baglantiYok, "Personel No nereden aktarılacağı seçilmemiş. "
                                           "PDKS'den aktarım ayarlarını kontrol ediniz."}));
        s.pdks->setKaynak(0);
        s.dialogs.shown.clear();
        QVERIFY(!s.esitle());
        QCOMPARE(s.dialogs.texts().mid(1), QStringList{baglantiYok});
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 0);

        // A card number another card has in another letter case: the server refuses it, the
        // run stops with the error and the cards before it stay.
        s.ini.writeString("personelesitle", "password", pd.settings().password);
        pd.exec("update personel_kartlari set sicilno = 'a1' where sicilno = 'S2'");
        t.exec("insert into personel_kartlari (kartno, giristarihi) values ('A1', '2020-01-01')");
        s.pdks->setKaynak(1);
        s.dialogs.shown.clear();
        QVERIFY(s.esitle());
        QVERIFY(s.dialogs.texts().last().contains("Duplicate entry"));
        QCOMPARE(cards(t), (QStringList{"A1", "S1"}));
    }

    // What showing the settings window does to the choice, and what the synchronisation makes of it.
    void storedChoiceIsAppliedWhenShown_data()
    {
        QTest::addColumn<QString>("stored"); // empty: none
        QTest::addColumn<int>("before");     // the choice before the window is shown
        QTest::addColumn<int>("after");
        QTest::newRow("0: Kart No") << "0" << 0 << 0;
        QTest::newRow("none stored: as designed") << "" << 1 << 1;
        QTest::newRow("299 changes nothing") << "299" << 1 << 1;
        QTest::newRow("-1: none chosen") << "-1" << -1 << -1;
        QTest::newRow("no whole number: none chosen") << "iki" << -1 << -1;
    }
    void storedChoiceIsAppliedWhenShown()
    {
        QFETCH(QString, stored);
        QFETCH(int, before);
        QFETCH(int, after);
        TestDatabase pd(TestDatabase::Empty);
        REQUIRE_DB(pd);
        fillAttendance(pd);
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t, pd);
        if (!stored.isEmpty()) s.ini.writeString("personelesitle", "kartno", stored);
        QVERIFY(s.connect());
        QCOMPARE(s.pdks->kaynak(), before);
        s.pdks->setKaynak(2);
        Tpdksayarform form(*s.pdks);
        form.show();
        QCOMPARE(s.pdks->kaynak(), stored == "299" || stored.isEmpty() ? 2 : after);
        QVERIFY(!form.kartno_combo->isEnabled());
        QCOMPARE(form.kartno_combo->currentIndex(), s.pdks->kaynak());
        form.close();
        if (after == -1) {
            QVERIFY(!s.esitle());
            QCOMPARE(s.dialogs.texts().last(), QStringLiteral("Personel No nereden aktarılacağı seçilmemiş. "
                                                              "PDKS'den aktarım ayarlarını kontrol ediniz."));
        } else {
            QVERIFY(s.esitle());
            QCOMPARE(t.scalar("select count(*) from personel_kartlari where kartno = ?",
                              {after == 0 ? "1001" : "Usta"})
                         .toInt(),
                     1);
        }
    }

    void settingsWindowSavesByItsRules()
    {
        TestDatabase pd(TestDatabase::Empty);
        REQUIRE_DB(pd);
        fillAttendance(pd);
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t, pd);
        s.ini.writeString("personelesitle", "kartno", "1");
        QVERIFY(s.connect());
        Tpdksayarform form(*s.pdks);
        QCOMPARE(form.windowTitle(), QStringLiteral("PDKS Bağlantı Ayarları"));
        const QString server = s.stored("server");

        // Shown: the fields from the file, the list disabled.
        form.show();
        QCOMPARE(form.sunucuedit->text(), server);
        QCOMPARE(form.veritabaniedit->text(), pd.name());
        QCOMPARE(form.parolaedit->text(), pd.settings().password);
        QCOMPARE(form.kartno_combo->currentText(), QStringLiteral("Sicil No"));
        // Edited, closed without a successful "Bağlan": nothing saved.
        form.veritabaniedit->setText("baska");
        form.BitBtn1->click(); // fails: no such database
        QVERIFY(!form.kartno_combo->isEnabled());
        form.BitBtn3->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(s.stored("database"), pd.name());

        // "Ayarları Kaydet" unconnected: the four fields, not the choice.
        form.show();
        form.kartno_combo->setCurrentIndex(2);
        form.kullaniciedit->setText("okuyucu");
        form.BitBtn2->click();
        QCOMPARE(s.stored("user"), QStringLiteral("okuyucu"));
        QCOMPARE(s.stored("kartno"), QStringLiteral("1"));
        form.kullaniciedit->setText(pd.settings().user);

        // Connected: the list opens and the choice is saved, by the button or by closing.
        form.BitBtn1->click();
        QVERIFY(form.kartno_combo->isEnabled());
        QVERIFY(s.pdks->bagli());
        QVERIFY(screenshot(&form, "pdksayarform"));
        form.kartno_combo->setCurrentIndex(0);
        form.BitBtn2->click();
        QCOMPARE(s.stored("kartno"), QStringLiteral("0"));
        // A typed text that is no entry: none chosen, saved as -1 when the window closes.
        form.kartno_combo->setEditText("Personel No");
        QCOMPARE(s.pdks->kaynak(), -1);
        form.close();
        QCOMPARE(s.stored("kartno"), QStringLiteral("-1"));
        QCOMPARE(s.stored("user"), pd.settings().user);
        QVERIFY(!s.pdks->bagli());
        // The password is kept as the main connection's: in the settings file, readable by its owner only.
        QCOMPARE(QFile(s.ini.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
    }
};

QTEST_MAIN(TestPdks)
#include "tst_pdks.moc"

/*
 * Tests for the management program's personnel cards, run against a real test database through the
 * Site fixture. Site builds the data module with a fixed clock and scripted dialogs, then creates
 * the PersonelKartlari logic under a hidden parent widget. Each test fills tables with SQL and
 * connects, which must succeed before `s.p` or `kartlar()` is used. It then drives the logic
 * directly or through the Tpersonelform window, and checks database rows, dataset state, signals
 * counted by QSignalSpy, and the texts of the dialogs shown. The helpers turn the list filter,
 * door permission rows and generated pictures into plain values that the tests can compare.
 */
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dateedit.h"
#include "dialogs.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "personelkartlari.h"
#include "resim.h"
#include "testdb.h"
#include "tpersonelform.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{

using Nav = DatasetNavigator;
using Alan = PersonelKartlari::Alan;

// The fixed "now" of every Site. It shows up later as the pass row's date "02.06.2025" and time
// "12:15", as the date of a credit grant, and as the month a typed entry date falls into.
const QDateTime lunch(QDate(2025, 6, 2), QTime(12, 15, 30));

// The management program's data module on a test database and the personnel logic over it,
// its boxes answered by script.
struct Site {
    // Only the settings path and the clock are set here; no database work happens until connect().
    explicit Site(const TestDatabase &t) : ini(t.iniPath()), clock(lunch) {}
    // The order matters: the data module must connect before the logic that reads it is built. The
    // readiness callback reads `hazir` when it is called, not when it is set, so a test can change
    // `hazir` before connecting.
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        if (!datalar->baglantikur()) return false;
        pencere = std::make_unique<QWidget>();
        // The logic gets `pencere` as its parent and is never deleted through `p` itself.
        p = new PersonelKartlari(*datalar, dialogs, pencere.get());
        p->setHazir([this] { return hazir; });
        // As each showing of the window does.
        p->FormShow();
        return true;
    }
    Dataset &kartlar() { return datalar->PersonelTable; }
    bool locate(const QString &kartno) { return kartlar().locate("kartno", kartno); }

    IniFile ini;
    FixedClock clock;
    ScriptedDialogs dialogs;
    // Answered by the readiness callback. doorPermissionsAreToppedUp sets it to false to check
    // that no rows are added before the main window is ready.
    bool hazir = true;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<QWidget> pencere; // goes before the data module
    // Stays null until connect() gets past baglantikur().
    PersonelKartlari *p = nullptr;
};

void addPersons(const TestDatabase &t)
{
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, giristarihi) values "
           "(1, '1001', 'Ali', 'Yılmaz', '2020-01-01'), (2, '1002', 'İsmail', 'Işık', '2020-01-01'), "
           "(3, '2001', 'ılgaz', 'Irmak', '2020-01-01'), (4, '2002', 'Zeynep', 'Ilıcak', '2020-01-01')");
}

// Walks every dataset row and keeps the ones listede() accepts, so the result follows the
// dataset's order. With the search "10", rows 1001 and 1002 pass and 2001 and 2002 do not.
QStringList listed(Site &s)
{
    QStringList cards;
    for (int row = 0; row < s.kartlar().count(); ++row)
        if (s.p->listede(row)) cards << s.kartlar().value(row, "kartno").toString();
    return cards;
}

// Encodes each permission row as a signed device number: yetki 1 keeps the number positive, any
// other value makes it negative. For example, rows (1, 1) and (2, 0) give {1, -2}. Rows are
// ordered by device so that lists compare exactly.
QList<int> permissionRows(const TestDatabase &t, int person)
{
    QList<int> devices;
    QSqlQuery q =
        t.exec("select cihazno, yetki from kapiyetkileri where personel_id = ? order by cihazno", {person});
    while (q.next())
        devices << q.value(0).toInt() * (q.value(1).toInt() == 1 ? 1 : -1);
    return devices;
}

// Saves the image into an in-memory buffer; a quality of -1 leaves the format's default. If the
// save fails, the returned bytes stay empty.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format, quality);
    return bytes;
}

// A photo-like picture whose JPEG stays large: noise over a gradient.
QImage photo(int width, int height)
{
    // The seed 7 makes the pixels, and so the encoded sizes, the same on every run. Red is a
    // horizontal gradient plus up to 59 of noise, wrapped at 256, and blue is pure noise, which
    // keeps JPEG from shrinking the picture much.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / width + random.bounded(60)) % 256, (y * 255 / height) % 256,
                                random.bounded(256)));
    return image;
}

} // namespace

class TestPersonel : public QObject
{
    Q_OBJECT
private slots:
    // Card 1002 is current before each search. The expected lists follow Turkish case folding,
    // where i pairs with İ and ı pairs with I. So "i" finds only card 1002, while "ı" finds the
    // three cards whose names hold ı or I.
    void searchListsByCardNumberAndNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cards");
        const QStringList all{"1001", "1002", "2001", "2002"};
        QTest::newRow("empty lists everyone") << "" << all;
        QTest::newRow("card number") << "10" << QStringList{"1001", "1002"};
        QTest::newRow("first name, any case") << "aL" << QStringList{"1001"};
        QTest::newRow("surname") << "yıl" << QStringList{"1001"};
        QTest::newRow("Turkish i is İ") << "i" << QStringList{"1002"};
        QTest::newRow("Turkish İ is i") << "İS" << QStringList{"1002"};
        QTest::newRow("Turkish ı is I") << "ı" << QStringList{"1002", "2001", "2002"};
        QTest::newRow("Turkish I is ı") << "IL" << QStringList{"2001", "2002"};
        QTest::newRow("nobody") << "x" << QStringList{};
    }
    // A single ara() call must emit listeDegisti exactly once and show no box. When nothing is
    // listed, the current card is not checked.
    void searchListsByCardNumberAndNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cards);
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        Site s(t);
        QVERIFY(s.connect());
        QVERIFY(s.locate("1002"));
        QSignalSpy changed(s.p, &PersonelKartlari::listeDegisti);
        s.p->ara(text);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(listed(s), cards);
        // The person shown stays while listed; otherwise the first one listed takes his place.
        const QString current = s.kartlar().value("kartno").toString();
        if (cards.contains("1002"))
            QCOMPARE(current, QStringLiteral("1002"));
        else if (!cards.isEmpty())
            QCOMPARE(current, cards.first());
        QVERIFY(s.dialogs.shown.isEmpty());
    }

    // Checks that the filter is applied again after saving, not only when the search text changes.
    void searchFollowsSavedChanges()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        Site s(t);
        QVERIFY(s.connect());
        s.p->ara("Zey");
        QCOMPARE(listed(s), QStringList{"2002"});
        // A new card is listed while it is typed, and after saving only if it matches.
        QVERIFY(!s.p->navigatorDugmesi(Nav::Insert));
        s.kartlar().append();
        QVERIFY(s.p->listede(s.kartlar().currentRow()));
        s.kartlar().setValue("kartno", "3001");
        s.kartlar().setValue("adi", "Zeyno");
        s.kartlar().setValue("giristarihi", QDate(2024, 1, 1));
        // Posting through the navigator saves the card; "Zeyno" contains "Zey", so card 3001 stays
        // listed.
        QVERIFY(s.p->navigatorDugmesi(Nav::Post));
        QCOMPARE(listed(s), (QStringList{"2002", "3001"}));
        s.kartlar().setValue("adi", "Veli");
        // Renamed to "Veli", the saved card no longer matches "Zey" and drops out of the list.
        QVERIFY(s.p->kaydet());
        QCOMPARE(listed(s), QStringList{"2002"});
    }

    // The focus column holds an Alan value cast to int so QTest can store it. The blank row uses
    // three spaces, so whitespace alone counts as an empty card number. When both fields are
    // missing, only the card number message is shown.
    void cardChecksBeforeSaving_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QDate>("entry");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<int>("focus");       // Alan, -1 none
        const QDate d(2024, 3, 1);
        QTest::newRow("blank card number")
            << "   " << d << "Kart numarası boş bırakılamaz" << int(Alan::KartNo);
        QTest::newRow("no entry date")
            << "5001" << QDate() << "İşe giriş tarihi boş bırakılamaz" << int(Alan::GirisTarihi);
        QTest::newRow("both missing: the card number first")
            << "" << QDate() << "Kart numarası boş bırakılamaz" << int(Alan::KartNo);
        QTest::newRow("card number of another card")
            << "1001" << d
            << "Bu kart numarası (1001) başka bir personelde kayıtlı. Lütfen başka bir kart numarası "
               "giriniz."
            << int(Alan::KartNo);
        QTest::newRow("no exit date is fine") << "5001" << d << "" << -1;
    }
    // A refused save gives exactly one warning box captioned UYARI and one odakIstendi signal
    // naming the field. Nothing is written, and the typed values stay in Insert state. A
    // successful save adds a fifth row whose exit date stays NULL.
    void cardChecksBeforeSaving()
    {
        QFETCH(QString, card);
        QFETCH(QDate, entry);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        Site s(t);
        QVERIFY(s.connect());
        QSignalSpy focused(s.p, &PersonelKartlari::odakIstendi);
        s.kartlar().append();
        s.kartlar().setValue("kartno", card);
        s.kartlar().setValue("adi", "Deniz");
        if (entry.isValid()) s.kartlar().setValue("giristarihi", entry);
        QVERIFY(s.p->navigatorDugmesi(Nav::Post));
        if (message.isEmpty()) {
            QVERIFY(s.dialogs.shown.isEmpty());
            QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 5);
            QVERIFY(t.scalar("select cikistarihi from personel_kartlari where kartno = '5001'").isNull());
            return;
        }
        QCOMPARE(s.dialogs.texts(), QStringList{message});
        QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI"));
        QCOMPARE(s.dialogs.shown[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(focused.count(), 1);
        QCOMPARE(focused[0][0].value<Alan>(), Alan(focus));
        // Nothing written; the card stays in edit with what was typed.
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 4);
        QCOMPARE(s.kartlar().state(), Dataset::State::Insert);
        QCOMPARE(s.kartlar().value("adi").toString(), QStringLiteral("Deniz"));
        // Moving to another person saves too, so it is refused the same way.
        QVERIFY_THROWS_EXCEPTION(SqlError, s.kartlar().first());
        QCOMPARE(s.kartlar().state(), Dataset::State::Insert);
        // Closing the window is refused too.
        QVERIFY(!s.p->kapanabilir());
    }

    // An already stored card with an empty number and a zero date still saves a name change with
    // no warning, unlike a new card in cardChecksBeforeSaving.
    void storedCardsWithOddValuesStillSave()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, adi, giristarihi) values (1, '', 'Eski', "
               "'0000-00-00')");
        Site s(t);
        QVERIFY(s.connect());
        s.kartlar().setValue("adi", "Yeni");
        QVERIFY(s.p->kaydet());
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(t.scalar("select adi from personel_kartlari").toString(), QStringLiteral("Yeni"));
    }

    // Card 1002 owns one credit row and one door row. Answering No shows one question and leaves
    // all four cards. Answering Yes moves the card to the deleted table, copies its credit row
    // into silinen_yemek_kontur and removes its door rows.
    void deleteAsksThenArchives()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        t.exec("insert into yemek_kontur (personel_id, tarih, miktar) values (2, '2025-01-01', 10)");
        t.exec("insert into kapiyetkileri (personel_id, cihazno, yetki) values (2, 1, 1)");
        Site s(t);
        QVERIFY(s.connect());
        QVERIFY(s.locate("1002"));
        s.dialogs.answers = {false};
        // The press returns true even when the answer is No and nothing is deleted.
        QVERIFY(s.p->navigatorDugmesi(Nav::Delete));
        QCOMPARE(s.dialogs.shown.size(), 1);
        QCOMPARE(s.dialogs.shown[0].text,
                 QStringLiteral("Bu personeli silmek istediğinizden emin misiniz? "));
        QCOMPARE(s.dialogs.shown[0].caption, QString());
        QCOMPARE(s.dialogs.shown[0].icon, Dialogs::Icon::Warning);
        QVERIFY(s.dialogs.shown[0].question);
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 4);

        s.dialogs.answers = {true};
        QVERIFY(s.p->navigatorDugmesi(Nav::Delete));
        QCOMPARE(s.dialogs.shown.size(), 2);
        QCOMPARE(s.kartlar().count(), 3);
        QVERIFY(!s.locate("1002"));
        QVERIFY(s.datalar->SilinenPersonelTable.locate("kartno", "1002"));
        QCOMPARE(t.scalar("select count(*) from silinen_yemek_kontur where personel_id = 2").toInt(), 1);
        QCOMPARE(t.scalar("select count(*) from kapiyetkileri").toInt(), 0);

        // The archive keeps one card per number: a second 1002 cannot go there, and stays.
        t.exec("update personel_kartlari set kartno = '1002' where id = 4");
        // The number is changed behind the dataset's back, so it has to be reloaded before
        // locate() can find the second 1002.
        s.kartlar().refresh();
        QVERIFY(s.locate("1002"));
        s.dialogs.answers = {true};
        s.p->sil();
        QCOMPARE(s.dialogs.shown.last().text,
                 QStringLiteral(
                     "Bu kart numarasıyla silinmiş bir personel arşivde zaten var; personel silinemedi."));
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 3);
    }

    // kapiyetki 1 means every door. In the first row, devices 1 to 5 with rows for 1, 2 and 3
    // leave 4 and 5 to be added as denied, giving {1, -2, 3, -4, -5}. In the second row, rows {1,
    // 2, 9} for three devices add nothing, even though device 3 has no row of its own.
    void doorPermissionsAreToppedUp_data()
    {
        QTest::addColumn<int>("devices");     // devices 1..n
        QTest::addColumn<QList<int>>("rows"); // the person's permission rows (negative: denied)
        QTest::addColumn<int>("kapiyetki");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("gridShown");
        QTest::newRow("3 rows of 5 devices: two new, denied")
            << 5 << QList<int>{1, -2, 3} << 0 << true << QList<int>{1, -2, 3, -4, -5} << true;
        QTest::newRow("rows of a removed device count")
            << 3 << QList<int>{1, 2, 9} << 0 << true << QList<int>{1, 2, 9} << true;
        QTest::newRow("every door: grid hidden, nothing added")
            << 5 << QList<int>{1} << 1 << true << QList<int>{1} << false;
        QTest::newRow("not before the main window is ready")
            << 5 << QList<int>{} << 0 << false << QList<int>{} << true;
    }
    // Person id 3 is card 2001. Positive entries are bound as yetki true and negative ones as
    // false. Locating the card triggers the top-up, and moving away and back must leave the rows
    // unchanged.
    void doorPermissionsAreToppedUp()
    {
        QFETCH(int, devices);
        QFETCH(QList<int>, rows);
        QFETCH(int, kapiyetki);
        QFETCH(bool, ready);
        QFETCH(QList<int>, after);
        QFETCH(bool, gridShown);
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        t.exec("update personel_kartlari set kapiyetki = ? where id = 3", {kapiyetki});
        for (int d = 1; d <= devices; ++d)
            t.exec("insert into cihazlar (cihazno, cihazadi) values (?, ?)",
                   {d, QStringLiteral("Kapı %1").arg(d)});
        for (int r : rows)
            t.exec("insert into kapiyetkileri (personel_id, cihazno, yetki) values (3, ?, ?)",
                   {std::abs(r), r > 0});
        Site s(t);
        s.hazir = ready;
        QVERIFY(s.connect());
        QVERIFY(s.locate("2001"));
        QCOMPARE(permissionRows(t, 3), after);
        QCOMPARE(s.datalar->kapiyetkitable.count(), after.size());
        QCOMPARE(s.p->yetkiGridiGorunur(), gridShown);
        QVERIFY(s.dialogs.shown.isEmpty());
        // Viewed again, nothing more is added.
        QVERIFY(s.locate("1001"));
        QVERIFY(s.locate("2001"));
        QCOMPARE(permissionRows(t, 3), after);
    }

    void untickingAllDoorsStoresAtOnceAndTopsUp()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        t.exec("insert into cihazlar (cihazno, cihazadi) values (1, 'A'), (2, 'B')");
        Site s(t);
        QVERIFY(s.connect());
        QVERIFY(s.locate("1001"));
        QVERIFY(!s.p->yetkiGridiGorunur());
        // The value is set by hand before the click handler runs, the way the bound checkbox sets
        // it.
        s.kartlar().setValue("kapiyetki", 0); // what the box's binding does on the click
        // The handler posts at once, which leaves Browse state. It shows the grid and adds denied
        // rows for both devices, giving {-1, -2}.
        s.p->tumyetkiboxClick();
        QCOMPARE(s.kartlar().state(), Dataset::State::Browse);
        QCOMPARE(t.scalar("select kapiyetki from personel_kartlari where id = 1").toInt(), 0);
        QVERIFY(s.p->yetkiGridiGorunur());
        QCOMPARE(permissionRows(t, 1), (QList<int>{-1, -2}));
    }

    // Person 1 already has three passes that were let through. A grant of 10 added later leaves 10
    // - 3 = 7 in kalankontor, both in the database and in the open dataset row.
    void creditBoxStoresAtOnceAndGrantsRecount()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        for (int i = 0; i < 3; ++i)
            t.exec("insert into personel_giriscikis (personel_id, tarih, giris_izin) values (1, "
                   "'2025-05-01', 1)");
        Site s(t);
        QVERIFY(s.connect());
        QVERIFY(s.locate("1001"));
        QSignalSpy views(s.p, &PersonelKartlari::gorunumDegisti);
        QVERIFY(!s.p->kontorGorunumu());
        s.kartlar().setValue("yemek_tip", 1);
        // Stores yemek_tip at once and switches to the credit view, emitting gorunumDegisti at
        // least once.
        s.p->kontor_boxClick();
        QCOMPARE(t.scalar("select yemek_tip from personel_kartlari where id = 1").toInt(), 1);
        QVERIFY(s.p->kontorGorunumu());
        QVERIFY(views.count() >= 1);

        // A grant of 10 with 3 passes behind: 7 left.
        QVERIFY(!s.p->detayDugmesi(Nav::Insert));
        Dataset &kontor = s.datalar->konturtable;
        kontor.append();
        kontor.setValue("tarih", lunch.date());
        kontor.setValue("miktar", 10);
        kontor.post();
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id = 1").toInt(), 7);
        QCOMPARE(s.kartlar().value("kalankontor").toInt(), 7);
        QCOMPARE(t.scalar("select personel_id from yemek_kontur").toInt(), 1);

        s.kartlar().setValue("yemek_tip", 0);
        s.p->kontor_boxClick();
        QVERIFY(!s.p->kontorGorunumu());
        QVERIFY(s.dialogs.shown.isEmpty());
    }

    // With no card at all, or with a new card that cannot be saved yet, the detail Insert is
    // refused (true). Once the card is valid, the press saves it first, so the meal-right row can
    // take the new card's id as personel_id.
    void detailRowOfANewCardSavesTheCardFirst()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        QVERIFY(s.connect());
        // No person: no detail row.
        QVERIFY(s.p->detayDugmesi(Nav::Insert));
        s.kartlar().append();
        // A card that cannot be saved yet keeps its detail lists closed to new rows.
        QVERIFY(s.p->detayDugmesi(Nav::Insert));
        QCOMPARE(s.dialogs.texts(), QStringList{"Kart numarası boş bırakılamaz"});
        s.kartlar().setValue("kartno", "7");
        s.kartlar().setValue("giristarihi", QDate(2025, 1, 1));
        QVERIFY(!s.p->detayDugmesi(Nav::Insert));
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 1);
        Dataset &haklar = s.datalar->yemekplantable;
        haklar.append();
        haklar.setValue("miktar", 1);
        haklar.post();
        QCOMPARE(t.scalar("select personel_id from yemek_haklari"),
                 t.scalar("select id from personel_kartlari"));
    }

    // Four settings are written before connecting; SensorKontrol goes under the "Ayarlar" section,
    // spelled with a capital A. The labels come back prefixed with four spaces. The department and
    // title labels keep their built-in texts because no setting gives them. The expected fee label
    // is shorter than the stored text.
    void showingSetsTheViews()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        s.ini.writeString("ayarlar", "sirket", "Firma");
        s.ini.writeString("ayarlar", "ucret", "Yemek Ücreti Birinci Kademe");
        s.ini.writeString("ayarlar", "girisemudahale", "1");
        s.ini.writeString("Ayarlar", "SensorKontrol", "1");
        QVERIFY(s.connect());
        QSignalSpy tabs(s.p, &PersonelKartlari::sekmeIstendi);
        // No person at all: the meal-rights view.
        s.p->FormShow();
        QVERIFY(!s.p->kontorGorunumu());
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs[0][0].value<PersonelKartlari::Sekme>(), PersonelKartlari::Sekme::PersonelBilgileri);
        const PersonelKartlari::Etiketler e = s.p->etiketler();
        QCOMPARE(e.sirket, QStringLiteral("    Firma"));
        QCOMPARE(e.departman, QStringLiteral("    Departman"));
        QCOMPARE(e.unvan, QStringLiteral("    Ünvanı"));
        QCOMPARE(e.ucret, QStringLiteral("    Yemek Ücreti Birinci"));
        QVERIFY(s.p->sensorSutunu());
        QVERIFY(s.p->girisemudahale());
        // A credit holder shows the credit view.
        t.exec("insert into personel_kartlari (kartno, yemek_tip) values ('1', 1)");
        s.p->FormShow();
        QVERIFY(s.p->kontorGorunumu());
    }

    // Text, an empty file and a JPEG cut to its first 400 bytes are all refused with the same
    // message. A small 120x130 JPEG must be stored byte for byte. A 4000x3000 photo must be
    // scaled, and a PNG must be stored as JPEG.
    void pictureIsCheckedScaledAndStored_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<bool>("storedAsItIs");
        QTest::newRow("not a picture") << QByteArray("Bu bir resim değil")
                                       << "Seçilen dosya okunabilir bir resim "
                                          "değil. Lütfen bir JPEG resim dosyası seçiniz."
                                       << false;
        QTest::newRow("empty file") << QByteArray()
                                    << "Seçilen dosya okunabilir bir resim değil. Lütfen bir JPEG resim "
                                       "dosyası seçiniz."
                                    << false;
        QTest::newRow("a broken JPEG")
            << encoded(photo(200, 200), "jpeg").left(400)
            << "Seçilen dosya okunabilir bir resim değil. Lütfen bir JPEG resim dosyası "
               "seçiniz."
            << false;
        QTest::newRow("small JPEG kept") << encoded(photo(120, 130), "jpeg", 80) << "" << true;
        QTest::newRow("phone photo scaled") << encoded(photo(4000, 3000), "jpeg", 95) << "" << false;
        QTest::newRow("PNG made a JPEG") << encoded(photo(300, 200), "png") << "" << false;
    }
    // Every file is named resim.jpg whatever it holds, so the extension alone cannot pass a file.
    // The scripted fileNames answers the file chooser.
    void pictureIsCheckedScaledAndStored()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(bool, storedAsItIs);
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        Site s(t);
        QVERIFY(s.connect());
        QVERIFY(s.locate("1001"));
        QTemporaryDir dir;
        const QString path = dir.filePath("resim.jpg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        const QImage original = QImage::fromData(file);
        QSignalSpy shown(s.p, &PersonelKartlari::resimDegisti);
        s.dialogs.fileNames = {path};
        s.p->resimYukle();
        const QByteArray stored =
            t.scalar("select personelresmi from personel_kartlari where id = 1").toByteArray();
        if (!message.isEmpty()) {
            QCOMPARE(s.dialogs.texts(), QStringList{message});
            QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI"));
            QVERIFY(stored.isEmpty());
            QCOMPARE(shown.count(), 0);
            return;
        }
        QVERIFY(s.dialogs.shown.isEmpty());
        // A stored picture must fit in 65535 bytes, have its longest side at most 480 and keep the
        // original shape within 0.02. A 4000x3000 photo has a ratio of 1.333, which 480x360 keeps
        // exactly.
        QVERIFY(stored.size() <= 65535);
        QCOMPARE(s.p->resim(), stored);
        QCOMPARE(shown.count(), 1);
        if (storedAsItIs) QCOMPARE(stored, file);
        const QImage image = resimGorseli(stored);
        QVERIFY(!image.isNull());
        QVERIFY(std::max(image.width(), image.height()) <= 480);
        QVERIFY(std::abs(double(image.width()) / image.height() -
                         double(original.width()) / original.height()) < 0.02);
        QBuffer buffer;
        buffer.setData(stored);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader::imageFormat(&buffer), QByteArray("jpeg"));
        // Another person has no picture; back on this one it is read again.
        QVERIFY(s.locate("1002"));
        QVERIFY(s.p->resim().isEmpty());
        QVERIFY(s.locate("1001"));
        QCOMPARE(s.p->resim(), stored);
    }

    // Loading a picture onto an unsaved card saves the card first, so the picture lands on card
    // 9's row. After the Yes answer, resmiKaldir sets the column back to NULL and empties resim().
    void pictureOfANewCardSavesTheCardFirst()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        QVERIFY(s.connect());
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QVERIFY(photo(100, 100).save(path, "jpeg"));
        s.kartlar().append();
        s.kartlar().setValue("kartno", "9");
        s.kartlar().setValue("giristarihi", QDate(2025, 1, 1));
        s.dialogs.fileNames = {path};
        s.p->resimYukle();
        QVERIFY(s.dialogs.shown.isEmpty());
        QVERIFY(!t.scalar("select personelresmi from personel_kartlari where kartno = '9'")
                     .toByteArray()
                     .isEmpty());
        // Taken away again after the question.
        s.dialogs.answers = {true};
        s.p->resmiKaldir();
        QVERIFY(t.scalar("select personelresmi from personel_kartlari").isNull());
        QVERIFY(s.p->resim().isEmpty());
    }

    // Goes through the real window and its bindings rather than calling the logic directly.
    void windowOpensBindsAndCloses()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addPersons(t);
        t.exec("insert into cihazlar (cihazno, cihazadi) values (1, 'Yemekhane Girişi')");
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Öğle Yemeği', "
               "'11:00', '14:00', 2)");
        t.exec("insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu Gıda')");
        t.exec("update personel_kartlari set sirket_kod = 1, yemek_tip = 1, kalankontor = 5 where id = 2");
        t.exec("update personel_kartlari set kapiyetki = 0 where id = 1");
        Site s(t);
        QVERIFY(s.connect());
        Tpersonelform form(*s.datalar, s.dialogs);
        // The form has its own PersonelKartlari, so the readiness callback set by Site does not
        // reach it.
        form.personel()->setHazir([] { return true; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Personel İşlemleri"));
        QCOMPARE(form.sayfalar->currentIndex(), 0);
        QCOMPARE(form.personelgrid->model()->rowCount(), 4);
        QCOMPARE(form.kartnoedit->text(), QStringLiteral("1001"));
        QCOMPARE(form.resimkutusu->text(), QStringLiteral("Resim yok!"));
        QVERIFY(!form.SilinenButon->isEnabled());
        QVERIFY(!form.esitlebuton->isEnabled());
        QVERIFY(form.giris_nav->isHidden());
        // Column 6 is hidden because this site sets no SensorKontrol.
        QVERIFY(form.girisgrid->isColumnHidden(6)); // "Kapı açıldı mı" without the sensor check
        // The first person may pass only granted doors: his row for the one device is there.
        QVERIFY(!form.kapiyetkigrid->isHidden());
        QCOMPARE(form.kapiyetkigrid->model()->rowCount(), 1);
        QCOMPARE(form.kapiyetkigrid->model()->index(0, 0).data().toString(),
                 QStringLiteral("Yemekhane Girişi"));

        // Typing a search narrows the list.
        form.aratext->insert(QStringLiteral("ı"));
        QCOMPARE(form.personelgrid->model()->rowCount(), 3);
        QCOMPARE(form.kartnoedit->text(), QStringLiteral("1002"));
        QCOMPARE(form.sirketcombo->currentText(), QStringLiteral("Anadolu Gıda"));
        QVERIFY(form.kontor_box->isChecked());
        QCOMPARE(form.yemeklabel->text(), QStringLiteral("   Verilen Kontörler"));
        QCOMPARE(form.kalankontoredit->text(), QStringLiteral("5"));
        form.aratext->clear();
        QCOMPARE(form.personelgrid->model()->rowCount(), 4);

        // The credit box stores at once and switches the view.
        form.sayfalar->setCurrentIndex(2);
        // The click unticks the box for card 1002; yemek_tip 0 is written at once and the
        // meal-rights grid replaces the credit grid.
        form.kontor_box->click();
        QCOMPARE(t.scalar("select yemek_tip from personel_kartlari where id = 2").toInt(), 0);
        QCOMPARE(form.yemeklabel->text(), QStringLiteral("   Verilen Yemek Hakları"));
        QVERIFY(form.yemekgrid->isVisibleTo(&form));
        QVERIFY(!form.kontorgrid->isVisibleTo(&form));

        // A "Yetki" tick is stored at once.
        QVERIFY(s.locate("1001"));
        QAbstractItemModel *yetki = form.kapiyetkigrid->model();
        // Ticking the Yetki cell writes yetki 1 straight to kapiyetkileri, with no post.
        QVERIFY(yetki->setData(yetki->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(t.scalar("select yetki from kapiyetkileri where personel_id = 1").toInt(), 1);
        QCOMPARE(yetki->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // A pass decided while the window is open shows in the pass list at once.
        t.exec("update personel_kartlari set kapiyetki = 1 where id = 1");
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(1, '2025-06-01', '2025-06-30', 1, 1)");
        QCOMPARE(form.girisgrid->model()->rowCount(), 0);
        // At 12:15 on device 1, inside the 11:00 to 14:00 meal and with a right covering June,
        // card 1001 is let in. The pass list picks up the new row without reopening the window.
        const Decision d = kartkontrol(*s.datalar, "1001", 1);
        QVERIFY(d.allowed());
        QCOMPARE(form.girisgrid->model()->rowCount(), 1);
        QAbstractItemModel *gecis = form.girisgrid->model();
        QCOMPARE(gecis->index(0, 0).data().toString(), QStringLiteral("02.06.2025"));
        QCOMPARE(gecis->index(0, 1).data().toString(), QStringLiteral("12:15"));
        QCOMPARE(gecis->index(0, 2).data().toString(), QStringLiteral("İzin verildi "));
        QCOMPARE(gecis->index(0, 3).data().toString(), QStringLiteral("Öğle Yemeği"));
        QCOMPARE(gecis->index(0, 4).data().toString(), QStringLiteral("Yemekhane Girişi"));
        QCOMPARE(gecis->index(0, 5).data().toString(), QStringLiteral("Geçiş izni verildi"));

        // The navigator's insert brings the first tab and the card number forward.
        form.navigator->button(Nav::Insert)->click();
        QCOMPARE(form.sayfalar->currentIndex(), 0);
        QCOMPARE(form.kartnoedit->text(), QString());
        QTest::keyClicks(form.kartnoedit, "3003");
        form.giristarihiedit->setFocus();
        // Typing only "1" into the date field gives a date in the clock's month, June here.
        QTest::keyClick(form.giristarihiedit, Qt::Key_1);
        QCOMPARE(s.kartlar().value("giristarihi").toDate().month(), lunch.date().month());
        form.navigator->button(Nav::Post)->click();
        QCOMPARE(t.scalar("select count(*) from personel_kartlari where kartno = '3003'").toInt(), 1);
        QVERIFY(s.dialogs.shown.isEmpty());
        form.close();
        QVERIFY(!form.isVisible());
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestPersonel)
#include "tst_personel.moc"

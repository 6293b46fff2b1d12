/*
 * Tests the report logic and its window against a small fixture of meal periods, persons and
 * passes that siteKur writes into a test database. Each test builds a Site, which opens the data
 * layer with a fixed clock and an ini file and shows the report logic with scripted dialogs. The
 * test then sets the selection, period filter, report number and date range, and calls cikar to
 * build the report and wait for it. Results are checked against counts over the fixture arrays, a
 * single reference statement from the store, the ini file, and exports read back by outside
 * readers. fiyat derives from the same arrays the price each pass should be stamped with.
 */
#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelsecim.h"
#include "rapor.h"
#include "raporlar.h"
#include "screenshot.h"
#include "store/raporlar.h"
#include "testdb.h"
#include "traporform.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>

namespace
{

using Anahtar = Raporlar::Anahtar;
using S = RaporSutunu;

// Meal periods and the price each one uses: none and 7 both mean `ucret1`.
struct OgunTanimi {
    int id;
    const char *ad;
    // Written into yemek_ogun.ucret; a null QVariant writes a null price.
    QVariant ucret;
    // The one-based slot of KisiTanimi::ucret that fiyat reads for this period, kept in step with
    // ucret. For example, period 4 reads ucret[4], the person's fifth price.
    int fiyatNo;
};
// Ids run 1 to 4. The name tables in toplamlar are indexed by id, so they keep an empty entry at
// 0.
const OgunTanimi ogunler[] = {
    {1, "Kahvaltı", QVariant(), 1}, {2, "Öğle", 2, 2}, {3, "Akşam", 7, 1}, {4, "Gece", 5, 5}};

struct KisiTanimi {
    int id;
    const char *kartno, *adi;
    // ucret[0..4] go into ucret1..ucret5 in order. The third and fourth are zero and no period
    // points at them.
    double ucret[5];
};
// Card numbers sort as texts: "050" < "100" < "200" < "300".
const KisiTanimi kisiler[] = {
    {1, "100", "Ali", {10, 20, 0, 0, 50}},
    {2, "200", "Ayşe", {11, 22, 0, 0, 55}},
    {3, "300", "Veli", {12, 24, 0, 0, 60}}, // no passes at all
    {4, "050", "Can", {13, 26, 0, 0, 65}},
};

struct GecisTanimi {
    int kisi;
    const char *tarih, *saat;
    // kisi is a KisiTanimi id, tarih and saat are ISO texts, ogun is a period id, cihaz is device
    // 1 or 2, and izin is 0 for a refused pass.
    int ogun, cihaz, izin;
};
// toplamlar reads the pass table back ordered by id and walks this array in step with it, so the
// rows must be inserted in array order.
const GecisTanimi gecisler[] = {
    {1, "2026-03-02", "08:00:00", 1, 1, 1}, {1, "2026-03-02", "12:00:00", 2, 2, 1},
    {1, "2026-03-03", "12:05:00", 2, 2, 1}, {1, "2026-03-03", "19:00:00", 3, 1, 1},
    {1, "2026-03-04", "23:00:00", 4, 1, 1}, {2, "2026-03-02", "12:10:00", 2, 2, 1},
    {2, "2026-03-05", "08:10:00", 1, 1, 1}, {2, "2026-03-05", "12:00:00", 2, 2, 0}, // refused
    {2, "2026-04-01", "12:00:00", 2, 2, 1},                                         // after the range
    {4, "2026-03-03", "08:00:00", 1, 1, 1}, {4, "2026-03-03", "08:30:00", 1, 1, 1},
    {4, "2026-02-28", "12:00:00", 2, 1, 1}, // before the range
};
// All of March, the range most tests use; the passes of 2026-02-28 and 2026-04-01 fall outside it.
const QDate ilk(2026, 3, 1), son(2026, 3, 31);

// The expected stamped price of a pass is the person's price in the slot its period names. Person
// 1 at period 4 gives ucret[4] = 50; person 2 at period 2 gives 22. It returns -1 for an unknown
// id, which no fixture pass has.
double fiyat(const GecisTanimi &g)
{
    for (const KisiTanimi &k : kisiler)
        for (const OgunTanimi &o : ogunler)
            if (k.id == g.kisi && o.id == g.ogun) return k.ucret[o.fiyatNo - 1];
    return -1;
}

// Writes one company, two devices, the periods, the persons and the passes.
void siteKur(const TestDatabase &t)
{
    t.exec("insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu')");
    t.exec("insert into cihazlar (cihazadi, cihazno) values ('Giriş', 1), ('Salon', 2)");
    for (const OgunTanimi &o : ogunler)
        t.exec("insert into yemek_ogun (id, ogun_adi, ucret) values (?, ?, ?)",
               {o.id, QString::fromUtf8(o.ad), o.ucret});
    for (const KisiTanimi &k : kisiler)
        t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, ucret1, ucret2, ucret3, "
               "ucret4, "
               "ucret5) values (?, ?, ?, 'Soy', 1, ?, ?, ?, ?, ?)",
               {k.id, k.kartno, QString::fromUtf8(k.adi), k.ucret[0], k.ucret[1], k.ucret[2], k.ucret[3],
                k.ucret[4]});
    // Every pass starts with ucret 0, so any price found afterwards was stamped by a report build.
    for (const GecisTanimi &g : gecisler)
        t.exec("insert into personel_giriscikis (personel_id, tarih, giris_saat, ogun_id, cihaz, giris_izin, "
               "ucret) "
               "values (?, ?, ?, ?, ?, ?, 0)",
               {g.kisi, g.tarih, g.saat, g.ogun, g.cihaz, g.izin});
}

// Wires the report logic to a test database, using the ini path from TestDatabase, a clock fixed
// on 2026-04-02 09:00, and dialogs that record what would be shown. The pointers are declared
// last, so raporlar and then datalar are destroyed before the ini, clock and dialogs they were
// handed.
struct Site {
    explicit Site(const TestDatabase &t) : ini(t.iniPath()), clock(QDateTime(QDate(2026, 4, 2), QTime(9, 0)))
    {
    }
    // Returns false when the connection fails and leaves raporlar null, which is why tests QVERIFY
    // it first. FormShow runs before any test step, as it would when the form opens.
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        if (!datalar->baglantikur()) return false;
        raporlar = std::make_unique<Raporlar>(*datalar, dialogs);
        raporlar->FormShow();
        return true;
    }
    // "Rapor Çıkar" and the report's end: true when it was built.
    bool cikar() { return raporlar->raporcikarButonClick() && raporlar->bekle(); }
    // Checks the meal periods with these ids.
    void isaretle(const QList<int> &ids)
    {
        // Walks the periods the logic loaded and sets each check from the id list, so an empty
        // list unchecks them all.
        for (int i = 0; i < raporlar->ogunler().size(); ++i)
            raporlar->setOgunIsaretli(i, ids.contains(int(raporlar->ogunler()[i].id)));
    }
    IniFile ini;
    FixedClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<Raporlar> raporlar;
};

// The headers of the visible columns, in the order gorunenSutunlar gives.
QStringList gorunenBasliklar(const RaporSonucu &r)
{
    QStringList b;
    for (int s : r.gorunenSutunlar())
        b << r.sutunlar()[s].baslik;
    return b;
}

// The cells of a report as the readers give them back: dates as yyyy-mm-dd, times as hh:mm,
// numbers as numbers, empty cells empty. The header first, the footer last.
QList<QStringList> beklenenHucreler(const RaporSonucu &r)
{
    // The header row comes first; the footer is appended after the data rows.
    QList<QStringList> satirlar{gorunenBasliklar(r)};
    for (int i = 0; i < r.satirSayisi(); ++i) {
        QStringList satir;
        for (int c : r.gorunenSutunlar()) {
            const QVariant v = r.deger(i, c);
            // Dates, times and numbers become the same texts that okunanHucreler makes from the
            // readers, so the two lists compare directly.
            if (v.typeId() == QMetaType::QDate)
                satir << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QTime)
                satir << v.toTime().toString("HH:mm");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                satir << QString::number(v.toDouble());
            else
                satir << v.toString();
        }
        satirlar << satir;
    }
    QStringList alt;
    for (int c : r.gorunenSutunlar())
        alt << (c == int(S::Miktar) ? QString::number(r.miktarToplami()) : r.altToplam(c));
    // A footer row is expected only while Miktar is visible; with Miktar hidden, every altToplam
    // is empty, as altToplamlar checks.
    if (r.sutunlar()[int(S::Miktar)].gorunur) satirlar << alt;
    return satirlar;
}

// JSON numbers become their shortest text, so 10.0 prints as "10", matching QString::number in
// beklenenHucreler. Null and undefined become empty.
QString hucre(const QJsonValue &v)
{
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isNull() || v.isUndefined()) return {};
    return v.toString();
}

// Waits up to two minutes, then parses standard output as JSON. A program that fails or prints no
// JSON gives a null document, so lookups on it find nothing.
QJsonDocument calistir(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// A workbook read by xlrd (.xls) or openpyxl (.xlsx), as cell texts.
QList<QStringList> okunanHucreler(const QString &yol)
{
    QList<QStringList> satirlar;
    if (yol.endsWith(".xls")) {
        // Only the first sheet is read. Each cell is an object with a type t and a value v; for a
        // date, v is an array read as year, month, day, hour and minute.
        const QJsonObject sayfa = calistir("/usr/bin/python3", {XLS_DUMP, yol})["sheets"][0].toObject();
        for (const QJsonValue &satir : sayfa["rows"].toArray()) {
            QStringList s;
            for (const QJsonValue &h : satir.toArray()) {
                const QJsonObject o = h.toObject();
                const QJsonArray d = o["v"].toArray();
                // A year of 0 marks a time without a date, which becomes hh:mm; other dates become
                // yyyy-mm-dd.
                if (o["t"] == "date" && d[0].toInt() == 0)
                    s << QTime(d[3].toInt(), d[4].toInt()).toString("HH:mm");
                else if (o["t"] == "date")
                    s << QDate(d[0].toInt(), d[1].toInt(), d[2].toInt()).toString(Qt::ISODate);
                else
                    s << hucre(o["v"]);
            }
            satirlar << s;
        }
    } else {
        // The xlsx dump is a single list of rows of plain values; dates and times arrive as ISO
        // texts and are cut to the forms beklenenHucreler uses.
        for (const QJsonValue &satir : calistir("/usr/bin/python3", {XLSX_DUMP, yol})["rows"].toArray()) {
            QStringList s;
            for (const QJsonValue &h : satir.toArray()) {
                QString t = hucre(h);
                // A time alone may come back on the day before the first.
                if (t.startsWith("1899-12-30T"))
                    t = t.mid(11, 5);
                else if (h.isString() && QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT").match(t).hasMatch())
                    t = t.left(10);
                else if (h.isString() && QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(t).hasMatch())
                    t = t.left(5);
                s << t;
            }
            satirlar << s;
        }
    }
    return satirlar;
}

} // namespace

// Every slot except baslikTurkceGunAdlari builds its own TestDatabase and fills it as it needs.
class TestRaporlar : public QObject
{
    Q_OBJECT
private slots:
    void toplamlar_data();
    void toplamlar();
    void gecissizKisiVeOgunFiltresi();
    void ucretDegisimiEskiGecisleri();
    void altToplamlar();
    void denetimler();
    void anahtarlarAyarlaraYazilir();
    void baslikTurkceGunAdlari();
    void uzunOgunFiltresi();
    void uzunKisiListesi();
    void ilerlemeVeDurdurma();
    void komutSatiri_data();
    void komutSatiri();
    void excelAktar();
    void pencere();
};

// Eighteen rows: each of the six reports with no filter, with periods 1 and 3 for persons 1 and 2,
// and with periods 2 and 4 for persons 3 and 4. gecisSutunlari lists the visible columns each
// report adds after the person columns; report 6 adds none.
void TestRaporlar::toplamlar_data()
{
    QTest::addColumn<int>("rapor");
    QTest::addColumn<QList<int>>("ogunFiltre");
    QTest::addColumn<QList<int>>("secim");
    QTest::addColumn<QString>("gecisSutunlari");
    const QString gorunumler[] = {"Miktar",      "Tarih,Miktar",          "Tarih,Öğün,Miktar",
                                  "Öğün,Miktar", "Tarih,Saat,Cihaz,Öğün", ""};
    const QList<int> hepsi{1, 2, 3, 4};
    for (int r = 1; r <= 6; ++r) {
        QTest::addRow("rapor%d tümü", r) << r << QList<int>() << hepsi << gorunumler[r - 1];
        QTest::addRow("rapor%d öğün 1,3 kişi 1,2", r)
            << r << QList<int>{1, 3} << QList<int>{1, 2} << gorunumler[r - 1];
        QTest::addRow("rapor%d öğün 2,4 kişi 3,4", r)
            << r << QList<int>{2, 4} << QList<int>{3, 4} << gorunumler[r - 1];
    }
}

// Every report's rows and totals against a count over the fixture itself; the stored prices of
// the passes against the prices their meal periods name.
void TestRaporlar::toplamlar()
{
    QFETCH(int, rapor);
    QFETCH(QList<int>, ogunFiltre);
    QFETCH(QList<int>, secim);
    QFETCH(QString, gecisSutunlari);
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    s.isaretle(ogunFiltre);
    // The selection goes in as the list text PersonelSecim builds from the ids.
    QList<qint64> ids(secim.cbegin(), secim.cend());
    s.raporlar->setSecimlistesi(PersonelSecim::listeMetni(ids));
    s.raporlar->setSecilenRapor(rapor);
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    // A successful build shows no dialog.
    QVERIFY(s.dialogs.shown.isEmpty());
    const RaporSonucu &r = s.raporlar->sonuc();

    // The independent count.
    QSet<QString> kisiGun, kisiGunOgun, kisiOgun;
    qint64 adet = 0;
    double tutar = 0;
    // The count follows the report rules: refused passes, dates outside the range and unselected
    // persons are dropped, and an empty filter keeps every period. With no filter and all persons
    // this gives 9 passes totalling 110 + 33 + 26 = 169.
    for (const GecisTanimi &g : gecisler) {
        const QDate d = QDate::fromString(g.tarih, Qt::ISODate);
        if (!g.izin || d < ilk || d > son || !secim.contains(g.kisi)) continue;
        if (!ogunFiltre.isEmpty() && !ogunFiltre.contains(g.ogun)) continue;
        ++adet;
        tutar += fiyat(g);
        kisiGun << QString("%1 %2").arg(g.kisi).arg(g.tarih);
        kisiGunOgun << QString("%1 %2 %3").arg(g.kisi).arg(g.tarih).arg(g.ogun);
        kisiOgun << QString("%1 %2").arg(g.kisi).arg(g.ogun);
    }
    // Expected rows per report: 1 one per selected person, those without passes included; 2 one
    // per person and day; 3 one per person, day and period; 4 one per person and period; 5 one per
    // pass; 6 one per person. Unfiltered, report 2 gives six rows: three days for person 1, two
    // for person 2 and one for person 4.
    const qsizetype satirlar[] = {secim.size(),    kisiGun.size(),  kisiGunOgun.size(),
                                  kisiOgun.size(), qsizetype(adet), secim.size()};
    QCOMPARE(r.satirSayisi(), int(satirlar[rapor - 1]));
    // The quantity total is compared only for reports 1 to 4, and the price total only for reports
    // 1 to 5.
    if (rapor <= 4) QCOMPARE(r.miktarToplami(), adet);
    if (rapor <= 5) QCOMPARE(r.ucretToplami(), tutar);

    // Every cell against the report as one statement joining passes, persons and meal periods.
    // Reports 1 and 2 show the price of whichever pass of a group that statement meets first:
    // their price column is left out.
    const QList<qint64> ogunIds(ogunFiltre.cbegin(), ogunFiltre.cend());
    // Report 6 binds no dates; the others bind the range as two values.
    QSqlQuery ref = t.exec(store::raporlar::tekSorgu(rapor, ids, ogunIds),
                           rapor == 6 ? QVariantList() : QVariantList{ilk, son});
    const QSqlRecord alanlar = ref.record();
    // A column the reference statement lacks reads as null, so a report cell with no source column
    // is compared with null or an empty text.
    auto alan = [&](const char *ad) {
        const int i = alanlar.indexOf(ad);
        return i < 0 ? QVariant() : ref.value(i);
    };
    // A null code gives an empty name. The lists are indexed by id, with an empty entry at 0.
    auto ad = [](const QVariant &kod, const QStringList &adlar) {
        return kod.isNull() ? QString() : adlar.value(kod.toInt());
    };
    const QStringList ogunAdlari{"", "Kahvaltı", "Öğle", "Akşam", "Gece"}, cihazAdlari{"", "Giriş", "Salon"};
    for (int i = 0; i < r.satirSayisi(); ++i) {
        QVERIFY(ref.next());
        QCOMPARE(r.deger(i, int(S::Id)).toLongLong(), alan("id").toLongLong());
        QCOMPARE(r.metin(i, int(S::Tarih)), alan("tarih").toDate().toString("dd.MM.yyyy"));
        QCOMPARE(r.metin(i, int(S::Saat)), alan("giris_saat").toTime().toString("HH:mm"));
        QCOMPARE(r.metin(i, int(S::Ogun)), ad(alan("ogun_id"), ogunAdlari));
        QCOMPARE(r.metin(i, int(S::Cihaz)), ad(alan("cihaz"), cihazAdlari));
        QCOMPARE(r.deger(i, int(S::Miktar)),
                 alan("miktar").isNull() ? QVariant() : QVariant(alan("miktar").toLongLong()));
        // Prices are compared as English-locale text with two decimals, so 50 becomes "50.00".
        QCOMPARE(r.metin(i, int(S::ToplamUcret)),
                 alan("toplamucret").isNull()
                     ? QString()
                     : QLocale(QLocale::English).toString(alan("toplamucret").toDouble(), 'f', 2));
        if (rapor > 2)
            QCOMPARE(r.metin(i, int(S::Ucret)),
                     alan("ucret1").isNull()
                         ? QString()
                         : QLocale(QLocale::English).toString(alan("ucret1").toDouble(), 'f', 2));
    }
    // The reference statement must have no rows beyond the report's.
    QVERIFY(!ref.next());

    // Rows by card number as text.
    QStringList kartlar;
    // Runs of the same card number are collapsed before the order is checked, so a person with
    // several rows counts once.
    for (int i = 0; i < r.satirSayisi(); ++i)
        if (kartlar.isEmpty() || kartlar.last() != r.metin(i, int(S::Kartno)))
            kartlar << r.metin(i, int(S::Kartno));
    QStringList sirali = kartlar;
    std::sort(sirali.begin(), sirali.end());
    QCOMPARE(kartlar, sirali);

    // Columns: card, names, the company (on by default), the report's own, nothing priced by default.
    QStringList beklenen{"Kart No", "Adı", "Soyadı", "Şirket", "Departman", "Bölüm"};
    // Report 6 adds no columns, and this check skips the split of its empty text, which would
    // otherwise add one empty header.
    if (!gecisSutunlari.isEmpty()) beklenen += gecisSutunlari.split(',');
    QCOMPARE(gorunenBasliklar(r), beklenen);

    // The stamping touched the passes of the range and the chosen meal periods of every person,
    // and nothing else.
    QSqlQuery q = t.exec("select personel_id, tarih, giris_saat, ucret from personel_giriscikis order by id");
    // Stamping ignores refusal and the person selection. The refused pass of person 2 on
    // 2026-03-05 is therefore expected at 22 whenever period 2 is included.
    for (const GecisTanimi &g : gecisler) {
        QVERIFY(q.next());
        const QDate d = QDate::fromString(g.tarih, Qt::ISODate);
        const bool damgali = d >= ilk && d <= son && (ogunFiltre.isEmpty() || ogunFiltre.contains(g.ogun));
        QCOMPARE(q.value(3).toDouble(), damgali ? fiyat(g) : 0.0);
    }
}

void TestRaporlar::gecissizKisiVeOgunFiltresi()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    // Person 2 has no passes of meal period 4, person 3 none at all: both listed with 0.
    s.isaretle({4});
    // The filter text quotes each checked id.
    QCOMPARE(s.raporlar->ogunFiltresi(), QStringLiteral("\"4\""));
    // The persons are given out of card order, yet the rows come back as 100, 200, 300.
    s.raporlar->setSecimlistesi(R"(("2","3","1"))");
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    const RaporSonucu &r = s.raporlar->sonuc();
    QCOMPARE(r.satirSayisi(), 3);
    QStringList satirlar;
    for (int i = 0; i < 3; ++i)
        satirlar << r.metin(i, int(S::Kartno)) + '=' + r.metin(i, int(S::Miktar)) + '/' +
                        r.metin(i, int(S::ToplamUcret)) +
                        (r.deger(i, int(S::ToplamUcret)).isNull() ? "null" : "");
    // Only person 1 has a period 4 pass, priced 50 from the fifth slot. The others show quantity 0
    // and a null total, whose text is empty.
    QCOMPARE(satirlar, QStringList({"100=1/50.00", "200=0/null", "300=0/null"}));
}

void TestRaporlar::ucretDegisimiEskiGecisleri()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    s.raporlar->setSecimlistesi(R"(("1"))");
    s.raporlar->setSecilenRapor(5);
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    // The first build stamped the passes; after person 1's second price changes, the second build
    // restamps the stored prices from it.
    t.exec("update personel_kartlari set ucret2 = 30.5 where id = 1");
    QVERIFY(s.cikar());
    // Person 1's passes in id order are periods 1, 2, 2, 3 and 4, priced from slots 1, 2, 2, 1 and
    // 5.
    QCOMPARE(t.scalar("select group_concat(ucret order by id) from personel_giriscikis where personel_id = 1")
                 .toString(),
             QStringLiteral("10.00000,30.50000,30.50000,10.00000,50.00000"));
    // The detailed report's price column and total follow the new price.
    QCOMPARE(s.raporlar->sonuc().ucretToplami(), 10 + 30.5 + 30.5 + 10 + 50);
    // A range of three months is stamped whole, month after month: every pass of it, refused
    // ones too.
    s.raporlar->tarihinden = QDate(2026, 2, 1);
    // The April pass belongs to person 2, who is outside the one-person selection, and it still
    // gets that person's second price, 22.
    s.raporlar->tarihine = QDate(2026, 4, 30);
    QVERIFY(s.cikar());
    QCOMPARE(t.scalar("select count(*) from personel_giriscikis where ucret = 0").toInt(), 0);
    QCOMPARE(t.scalar("select ucret from personel_giriscikis where tarih = '2026-04-01'").toDouble(), 22.0);
}

void TestRaporlar::altToplamlar()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    // The three person columns shown by default are switched off and the price is switched on,
    // leaving the headers checked below.
    for (Anahtar a : {Anahtar::Sirket, Anahtar::Departman, Anahtar::Bolum})
        s.raporlar->setAnahtar(a, false);
    s.raporlar->setAnahtar(Anahtar::Ucret, true);
    s.raporlar->setSecimlistesi(R"(("1","3"))");
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    const RaporSonucu &r = s.raporlar->sonuc();
    QCOMPARE(gorunenBasliklar(r), QStringList({"Kart No", "Adı", "Soyadı", "Ücret", "Miktar"}));
    // Here the label lands on Ucret, the visible column before Miktar; in pencere it lands on
    // Ogun.
    QCOMPARE(r.altToplam(int(S::Ucret)), QStringLiteral("Toplam:"));
    // Report 1 for persons 1 and 3: five passes for person 1 and none for person 3.
    QCOMPARE(r.altToplam(int(S::Miktar)), QStringLiteral("5 Adet"));
    QCOMPARE(r.altToplam(int(S::Soyadi)), QString());
    // The footer row of an export: the label and the number.
    auto kaynak = r.kaynak();
    QVariantList satir, son;
    int n = 0;
    // The source gives two person rows and then the footer, which holds the label and the total as
    // a number rather than the "Adet" text.
    while (kaynak->next(satir)) {
        ++n;
        son = satir;
    }
    QCOMPARE(n, 3);
    QCOMPARE(son, QVariantList({QVariant(), QVariant(), QVariant(), "Toplam:", qint64(5)}));

    // No passes: the number is left out.
    s.raporlar->setSecimlistesi(R"(("3"))");
    QVERIFY(s.cikar());
    // With zero passes, the label keeps its suffix but has no number before it.
    QCOMPARE(s.raporlar->sonuc().altToplam(int(S::Miktar)), QStringLiteral(" Adet"));
    // "Miktar" hidden (detailed report): no label anywhere.
    s.raporlar->setSecilenRapor(5);
    QVERIFY(s.cikar());
    // Report 5 hides Miktar, so every column's footer is empty.
    for (int c = 0; c < raporSutunSayisi; ++c)
        QCOMPARE(s.raporlar->sonuc().altToplam(c), QString());
}

void TestRaporlar::denetimler()
{
    TestDatabase t;
    REQUIRE_DB(t);
    Site s(t);
    QVERIFY(s.connect());
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    // No selection.
    QVERIFY(!s.raporlar->raporcikarButonClick());
    // The refusal shows one warning and returns false without building anything.
    QCOMPARE(s.dialogs.texts(), QStringList{"Personel Seçimi Yapılmamış..."});
    QCOMPARE(s.dialogs.shown.last().caption, QStringLiteral("UYARI"));
    // "Tüm Personel" on an empty site: the empty form, no rows, in every report.
    s.raporlar->setTumPersonel(true);
    for (int r = 1; r <= 6; ++r) {
        s.raporlar->setSecilenRapor(r);
        QVERIFY(s.cikar());
        QCOMPARE(s.raporlar->sonuc().satirSayisi(), 0);
    }
    // With no persons on the site, "Tüm Personel" fills the selection with the list text of one
    // empty entry.
    QCOMPARE(s.raporlar->secimlistesi(), QStringLiteral("(\"\")"));
    // Unchecked again, the list stays until the window closes.
    siteKur(t);
    QVERIFY(s.cikar());
    s.raporlar->setTumPersonel(false);
    // Every card, in the order the server returns them (which depends on the engine).
    QList<qint64> ids = PersonelSecim::kimlikler(s.raporlar->secimlistesi()).value_or(QList<qint64>());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<qint64>({1, 2, 3, 4}));
    QVERIFY(s.cikar());
    QCOMPARE(s.raporlar->sonuc().satirSayisi(), 4);
    // Closing the form empties the selection text.
    s.raporlar->FormClose();
    QCOMPARE(s.raporlar->secimlistesi(), QString());
    // A confirmed empty selection passes the check and gives no rows.
    s.raporlar->setSecimAcici([] { return std::optional<QString>(QStringLiteral("(\"\")")); });
    s.raporlar->personelsecButonClick();
    s.raporlar->setSecilenRapor(1);
    QVERIFY(s.cikar());
    QCOMPARE(s.raporlar->sonuc().satirSayisi(), 0);
    // A cancelled dialog keeps the selection.
    s.raporlar->setSecimlistesi(R"(("2"))");
    // An empty optional leaves secimlistesi as it was.
    s.raporlar->setSecimAcici([] { return std::optional<QString>(); });
    s.raporlar->personelsecButonClick();
    QCOMPARE(s.raporlar->secimlistesi(), QStringLiteral(R"(("2"))"));
    // Dates: a missing one is said, an end before the start is not.
    s.dialogs.shown.clear();
    s.raporlar->tarihine = QDate();
    QVERIFY(!s.raporlar->raporcikarButonClick());
    QCOMPARE(s.dialogs.texts(), QStringList{"Tarih Seçimi Yapılmamış..."});
    // An end one day before the start is refused, yet it shows no second dialog.
    s.raporlar->tarihine = ilk.addDays(-1);
    QVERIFY(!s.raporlar->raporcikarButonClick());
    QCOMPARE(s.dialogs.shown.size(), 1);
    // "Personel Listesi" needs no dates.
    s.raporlar->tarihinden = s.raporlar->tarihine = QDate();
    s.raporlar->setSecilenRapor(6);
    QVERIFY(s.cikar());
    QCOMPARE(s.raporlar->sonuc().satirSayisi(), 1);
    QCOMPARE(s.raporlar->sonuc().baslik(), QStringLiteral("Personel Listesi"));
    QCOMPARE(s.dialogs.shown.size(), 1);
}

void TestRaporlar::anahtarlarAyarlaraYazilir()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    // Unvan is off before any change.
    QVERIFY(!s.raporlar->anahtar(Anahtar::Unvan));
    s.raporlar->setSecimlistesi(R"(("1"))");
    s.raporlar->setSecilenRapor(6);
    QVERIFY(s.cikar());
    // The switches act on the report already built, without another cikar.
    s.raporlar->setAnahtar(Anahtar::Unvan, true);
    s.raporlar->setAnahtar(Anahtar::Sirket, false);
    // At once: in the shown report and in the file.
    QVERIFY(s.raporlar->sonuc().sutunlar()[int(S::Unvan)].gorunur);
    QVERIFY(!s.raporlar->sonuc().sutunlar()[int(S::Sirket)].gorunur);
    IniFile okunan(t.iniPath());
    // Each switch is stored as "1" or "0" in section ayarlar, and Ayarlar::readReportKeys reads it
    // back as an integer.
    QCOMPARE(okunan.readString("ayarlar", "unvangoster", ""), QStringLiteral("1"));
    QCOMPARE(okunan.readString("ayarlar", "sirketgoster", ""), QStringLiteral("0"));
    Ayarlar a;
    a.readReportKeys(okunan);
    QCOMPARE(a.unvangoster, 1);
    QCOMPARE(a.sirketgoster, 0);
}

void TestRaporlar::baslikTurkceGunAdlari()
{
    // The default locale is set to English and restored right after, which shows the title and day
    // names stay Turkish whatever the default is.
    const QLocale onceki;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Report 5's title: both dates with their day names, then the report's name.
    const QString b = RaporMotoru::baslik(5, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QLocale::setDefault(onceki);
    QCOMPARE(b, QStringLiteral(
                    "01.03.2026 Pazar ile 31.03.2026 Salı tarihleri arasındaki Ayrıntılı Giriş Raporu"));
    QStringList gunler;
    // 2026-03-02 is a Monday, so seven days from it cover the week in order.
    for (int i = 0; i < 7; ++i)
        gunler << RaporMotoru::gunAdi(QDate(2026, 3, 2).addDays(i));
    QCOMPARE(gunler,
             QStringList({"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"}));
}

// A meal filter far longer than 250 characters is used whole.
void TestRaporlar::uzunOgunFiltresi()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    // Pass records hold a meal period id in one byte.
    for (int id = 40; id < 120; ++id)
        t.exec("insert into yemek_ogun (id, ogun_adi, ucret) values (?, 'Ara', 2)", {id});
    // One extra March pass for person 1 at period 119, the highest id inserted.
    t.exec(
        "insert into personel_giriscikis (personel_id, tarih, giris_saat, ogun_id, cihaz, giris_izin, ucret) "
        "values (1, '2026-03-10', '10:00:00', 119, 1, 1, 0)");
    Site s(t);
    QVERIFY(s.connect());
    // Period 2 and the eighty periods 40 to 119 are checked.
    QList<int> ids{2};
    for (int id = 40; id < 120; ++id)
        ids << id;
    s.isaretle(ids);
    QVERIFY(s.raporlar->ogunFiltresi().size() > 250);
    s.raporlar->setSecimlistesi(R"(("1"))");
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    // The quantity is 3: person 1's two period 2 passes and the new one at 119, so the last ids of
    // the filter were not cut off.
    QCOMPARE(s.raporlar->sonuc().miktarToplami(), qint64(3));
    // The pass at period 119 is stamped with person 1's second price, 20.
    QCOMPARE(t.scalar("select ucret from personel_giriscikis where ogun_id = 119").toDouble(), 20.0);
}

// A long selection (read without sending the list to the server) gives exactly the rows of the
// persons in it: person 2 is left out among hundreds of ids without a card.
void TestRaporlar::uzunKisiListesi()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    // Persons 1, 3 and 4, followed by 600 ids that match no card.
    QList<qint64> uzun{1, 3, 4};
    for (qint64 id = 1000; id < 1600; ++id)
        uzun << id;
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    for (int rapor = 1; rapor <= 6; ++rapor) {
        s.raporlar->setSecilenRapor(rapor);
        QList<QStringList> sonuclar;
        // Each report is built from the short list and from the long one, and every cell text of
        // every row must agree.
        for (const QList<qint64> &secim : {QList<qint64>{1, 3, 4}, uzun}) {
            s.raporlar->setSecimlistesi(PersonelSecim::listeMetni(secim));
            QVERIFY(s.cikar());
            QStringList satirlar;
            const RaporSonucu &r = s.raporlar->sonuc();
            for (int i = 0; i < r.satirSayisi(); ++i) {
                QStringList hucreler;
                for (int c = 0; c < raporSutunSayisi; ++c)
                    hucreler << r.metin(i, c);
                satirlar << hucreler.join('|');
            }
            sonuclar << satirlar;
        }
        // Requiring a non-empty short result keeps the comparison from passing on two empty lists.
        QVERIFY(!sonuclar[0].isEmpty());
        QCOMPARE(sonuclar[1], sonuclar[0]);
    }
}

// A report tells its progress up to the end; one stopped at once builds and stamps nothing and
// says nothing; a database error ends it with the server's message.
void TestRaporlar::ilerlemeVeDurdurma()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    s.raporlar->setTumPersonel(true);
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;

    // Two emissions of calismaDegisti are expected across the start and the immediate stop.
    QSignalSpy durum(s.raporlar.get(), &Raporlar::calismaDegisti);
    QVERIFY(s.raporlar->raporcikarButonClick());
    // After a stop right after the start, bekle reports failure, no result is kept, no dialog
    // appears and no pass is stamped.
    s.raporlar->durdur();
    QVERIFY(!s.raporlar->bekle());
    QVERIFY(!s.raporlar->raporVar());
    QVERIFY(s.dialogs.shown.isEmpty());
    QCOMPARE(t.scalar("select count(*) from personel_giriscikis where ucret <> 0").toInt(), 0);
    QCOMPARE(durum.size(), 2);

    QSignalSpy ilerleme(s.raporlar.get(), &Raporlar::ilerleme);
    QVERIFY(s.cikar());
    QList<int> yuzdeler;
    for (const QList<QVariant> &a : ilerleme)
        yuzdeler << a.first().toInt();
    QVERIFY(!yuzdeler.isEmpty());
    // The percentages never go down and they end at 100.
    QVERIFY(std::is_sorted(yuzdeler.cbegin(), yuzdeler.cend()));
    QCOMPARE(yuzdeler.last(), 100);

    // With the periods table dropped, the next build fails, and its single dialog carries the
    // server's text naming that table.
    t.exec("drop table yemek_ogun");
    QVERIFY(!s.cikar());
    QCOMPARE(s.dialogs.shown.size(), 1);
    QVERIFY2(s.dialogs.texts().first().contains("yemek_ogun"), qPrintable(s.dialogs.texts().first()));
}

void TestRaporlar::komutSatiri_data()
{
    // Six cases across csv, xls, xlsx and pdf, using the per-pass report 5 and the grouped reports
    // 1 and 3.
    QTest::addColumn<int>("rapor");
    QTest::addColumn<QString>("uzanti");
    QTest::newRow("csv rapor 5") << 5 << "csv";
    QTest::newRow("csv rapor 1") << 1 << "csv";
    QTest::newRow("xls rapor 5") << 5 << "xls";
    QTest::newRow("xlsx rapor 5") << 5 << "xlsx";
    QTest::newRow("xlsx rapor 3") << 3 << "xlsx";
    QTest::newRow("pdf rapor 3") << 3 << "pdf";
}

// The command line writes the report the window builds, in every format, read back by readers of
// their own.
void TestRaporlar::komutSatiri()
{
    QFETCH(int, rapor);
    QFETCH(QString, uzanti);
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    // Prices shown too, so numbers and dates both go through the writers.
    IniFile(t.iniPath()).writeString("ayarlar", "ucretgoster", "1");
    IniFile(t.iniPath()).writeString("ayarlar", "toplamucretgoster", "1");
    // The export and the chart image are written under the test's home directory.
    const QString yol = QDir(t.home()).filePath("rapor." + uzanti);
    const QString resim = QDir(t.home()).filePath("grafik.png");
    // Runs the report subcommand for all persons and periods 1, 2 and 4 over March. Its JSON
    // answer carries rows and total, or error.
    const QJsonObject cikti =
        calistir(YEMEKHANE_CLI,
                 {"report", "--ini", t.iniPath(), "--report", QString::number(rapor), "--from", "2026-03-01",
                  "--to", "2026-03-31", "--all", "--periods", "1,2,4", "--out", yol, "--chart", resim})
            .object();
    QVERIFY2(!cikti.contains("error"), qPrintable(cikti["error"].toString()));
    // The chart image must be 1000 by 500 pixels.
    QCOMPARE(QImage(resim).size(), QSize(1000, 500));
    Site s(t);
    QVERIFY(s.connect());
    // The window side is set up the same way, so both builds must match.
    s.isaretle({1, 2, 4});
    s.raporlar->setTumPersonel(true);
    s.raporlar->setSecilenRapor(rapor);
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    const RaporSonucu &r = s.raporlar->sonuc();
    QVERIFY(r.satirSayisi() > 2);
    QCOMPARE(cikti["rows"].toInt(), r.satirSayisi());
    QCOMPARE(cikti["total"].toDouble(), r.ucretToplami());

    if (uzanti == "csv") {
        QFile f(yol);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Blank lines are dropped, leaving one header line and one line per row, with no footer
        // line.
        const QStringList satirlar = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(satirlar.size(), r.satirSayisi() + 1);
        // Headers and cells are the texts metin gives, joined with plain commas and no quoting.
        QCOMPARE(satirlar[0], gorunenBasliklar(r).join(','));
        for (int i = 0; i < r.satirSayisi(); ++i) {
            QStringList beklenen;
            for (int c : r.gorunenSutunlar())
                beklenen << r.metin(i, c);
            QCOMPARE(satirlar[i + 1], beklenen.join(','));
        }
    } else if (uzanti == "pdf") {
        QProcess p;
        // With "-", pdftotext writes the extracted text to standard output. Only the card, name,
        // period and date cells, the title, the name and the "Adet" total are looked for.
        p.start("pdftotext", {yol, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QString metin = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(metin.contains(r.ad()), qPrintable(metin));
        QVERIFY(metin.contains(r.baslik()));
        for (int i = 0; i < r.satirSayisi(); ++i)
            for (int c : {int(S::Kartno), int(S::Adi), int(S::Ogun), int(S::Tarih)})
                QVERIFY2(metin.contains(r.metin(i, c)), qPrintable(r.metin(i, c)));
        QVERIFY(metin.contains(QString::number(r.miktarToplami()) + " Adet"));
    } else {
        // xls and xlsx files are read through okunanHucreler and compared header, rows and footer.
        QCOMPARE(okunanHucreler(yol), beklenenHucreler(r));
    }
}

// "Excel'e Aktar": the grid as .xls whatever extension the name had; nothing without rows or a name.
void TestRaporlar::excelAktar()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    s.raporlar->setSecimlistesi(R"(("1","2","3"))");
    s.raporlar->tarihinden = ilk;
    s.raporlar->tarihine = son;
    QVERIFY(s.cikar());
    // fileNames queues the answers of the file dialog. An empty name is a cancelled save and
    // writes nothing.
    s.dialogs.fileNames << QString();
    QCOMPARE(s.raporlar->excelbutonClick(), QString());
    // A .txt name is saved as .xls beside it.
    s.dialogs.fileNames << QDir(t.home()).filePath("toplam.txt");
    const QString yol = s.raporlar->excelbutonClick();
    QCOMPARE(yol, QDir(t.home()).filePath("toplam.xls"));
    QCOMPARE(okunanHucreler(yol), beklenenHucreler(s.raporlar->sonuc()));
    // An empty grid asks nothing.
    s.raporlar->setSecimlistesi(R"((""))");
    QVERIFY(s.cikar());
    // fileDialogs counts the file dialogs asked, and with no rows the count must not change.
    const int sorulan = s.dialogs.fileDialogs.size();
    QCOMPARE(s.raporlar->excelbutonClick(), QString());
    QCOMPARE(s.dialogs.fileDialogs.size(), sorulan);
}

// The window bound to its logic: a report through its buttons, the grid's columns and footer, a
// switch written back at once, the print preview.
void TestRaporlar::pencere()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    Site s(t);
    QVERIFY(s.connect());
    // The form is built on the same data layer and dialogs, and its logic is reached through
    // raporlar().
    Traporform f(*s.datalar, s.dialogs);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("Raporlar"));
    QCOMPARE(f.raporbox->count(), 6);
    QCOMPARE(f.ogunbox->count(), 4);
    // With no period checked, the filter label reads "Farketmez"; once rows 0 and 1 are checked,
    // it lists their ids joined by ";".
    QCOMPARE(f.ogunmetni->text(), QStringLiteral("Farketmez"));
    QCOMPARE(f.anahtarlar[0]->text(), QStringLiteral("Şirket"));
    f.ogunbox->item(0)->setCheckState(Qt::Checked);
    f.ogunbox->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(f.ogunmetni->text(), QStringLiteral("1;2"));
    f.tumpersonel->click();
    // "Tüm Personel" disables the person button.
    QVERIFY(!f.personelsec_buton->isEnabled());
    // Row 2 is report 3, grouped by person, day and period.
    f.raporbox->setCurrentRow(2);
    f.tarihinden->setNullableDate(ilk);
    f.tarihine->setNullableDate(son);
    // Switches on ToplamUcret before the build, so the grid shows that column.
    f.anahtarlar[int(Anahtar::ToplamUcret)]->click();
    f.raporcikar_buton->click();
    // Built on its own thread: the window shows the progress and takes no second report meanwhile.
    QVERIFY(f.ilerleme->isVisible());
    QVERIFY(!f.raporcikar_buton->isEnabled());
    QCOMPARE(f.gridbaslik->text(), QStringLiteral("Rapor hazırlanıyor..."));
    // A second request while the first is running returns false.
    QVERIFY(!f.raporlar()->raporcikarButonClick(&f));
    QVERIFY(screenshot(&f, "raporform-calisiyor"));
    QVERIFY(f.raporlar()->bekle());
    QVERIFY(!f.ilerleme->isVisible());
    QVERIFY(f.raporcikar_buton->isEnabled());
    QVERIFY(s.dialogs.shown.isEmpty());
    QVERIFY(f.raporlar()->raporVar());
    const RaporSonucu &r = f.raporlar()->sonuc();
    // The grid has one more row than the result: the footer.
    QCOMPARE(f.grid()->model()->rowCount(), r.satirSayisi() + 1);
    // Report 3 hides Saat but shows Ogun, and ToplamUcret shows because of the switch clicked
    // before the build.
    QVERIFY(f.grid()->isColumnHidden(int(S::Saat)));
    QVERIFY(!f.grid()->isColumnHidden(int(S::Ogun)));
    QVERIFY(!f.grid()->isColumnHidden(int(S::ToplamUcret)));
    QCOMPARE(f.gridbaslik->text(), r.baslik());
    const int alt = r.satirSayisi();
    // The footer shows the total with its "Adet" label, and "Toplam:" sits on the period column
    // before it.
    QCOMPARE(f.grid()->model()->index(alt, int(S::Miktar)).data().toString(),
             QString::number(r.miktarToplami()) + " Adet");
    QCOMPARE(f.grid()->model()->index(alt, int(S::Ogun)).data().toString(), QStringLiteral("Toplam:"));
    // A switch shows its column at once and is in the file at once.
    f.anahtarlar[int(Anahtar::Unvan)]->click();
    QVERIFY(!f.grid()->isColumnHidden(int(S::Unvan)));
    QCOMPARE(IniFile(t.iniPath()).readString("ayarlar", "unvangoster", ""), QStringLiteral("1"));
    QVERIFY(screenshot(&f, "raporform"));
    // The chart: one bar a day of the range, one part per checked meal period, the meals counted.
    QCOMPARE(f.grafik->chart()->series().size(), 1);
    auto *seri = qobject_cast<QStackedBarSeries *>(f.grafik->chart()->series().first());
    QVERIFY(seri);
    QCOMPARE(seri->barSets().size(), 2);
    double grafikteki = 0;
    for (QBarSet *set : seri->barSets()) {
        QCOMPARE(set->count(), 31);
        for (int i = 0; i < set->count(); ++i)
            grafikteki += set->at(i);
    }
    QCOMPARE(qint64(grafikteki), r.miktarToplami());
    f.sayfalar->setCurrentIndex(1);
    QVERIFY(screenshot(&f, "raporform-grafik"));
    f.sayfalar->setCurrentIndex(0);

    QString onizlemeBasligi;
    // dialogShot, set as onExec, fills onizlemeBasligi when the preview opens, and it must equal
    // the report's name.
    s.dialogs.onExec = dialogShot(&onizlemeBasligi, "raporform-onizleme");
    f.onizleme_buton->click();
    QCOMPARE(onizlemeBasligi, r.ad());

    // Closing clears the selection and "Tüm Personel".
    f.done(QDialog::Rejected);
    QVERIFY(!f.tumpersonel->isChecked());
    QCOMPARE(f.raporlar()->secimlistesi(), QString());
}

// QTEST_MAIN creates the application object the widgets need and runs every slot.
QTEST_MAIN(TestRaporlar)
#include "tst_raporlar.moc"

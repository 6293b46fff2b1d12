#include "betikraporu.h"
#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "duzenraporu.h"
#include "ekraporlar.h"
#include "inifile.h"
#include "rapor.h"
#include "raporlar.h"
#include "screenshot.h"
#include "testdb.h"
#include "traporform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using betikraporu::BetikSonucu;
using betikraporu::Ozet;
using betikraporu::Sutun;
using duzenraporu::Deger;
using S = RaporSutunu;
using T = BetikSonucu::SatirTuru;

namespace
{

const QDate ilk(2026, 3, 1), son(2026, 3, 31);

void dosyaYaz(const QString &yol, const QByteArray &icerik)
{
    QDir().mkpath(QFileInfo(yol).path());
    QFile f(yol);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icerik);
}

// Two persons, two meal periods, passes in and out of March.
void siteKur(const TestDatabase &t)
{
    t.exec("insert into yemek_ogun (id, ogun_adi, ucret) values (1, 'Kahvaltı', 1), (2, 'Öğle', 2)");
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, ucret1, ucret2) values "
           "(1, '100', 'Ali', 'Kaya', 10, 20), (2, '200', 'Ayşe', 'Demir', 11, 22)");
    t.exec(
        "insert into personel_giriscikis (personel_id, tarih, giris_saat, ogun_id, cihaz, giris_izin, ucret) "
        "values (1, '2026-03-02', '08:00:00', 1, 1, 1, 0), (1, '2026-03-02', '12:00:00', 2, 1, 1, 0), "
        "(1, '2026-03-03', '12:00:00', 2, 1, 1, 0), (2, '2026-03-05', '12:10:00', 2, 1, 1, 0), "
        "(2, '2026-04-01', '12:00:00', 2, 1, 1, 0)");
}

struct Site {
    explicit Site(const TestDatabase &t) : ini(t.iniPath()), clock(QDateTime(QDate(2026, 4, 2), QTime(9, 0)))
    {
    }
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        if (!datalar->baglantikur()) return false;
        raporlar = std::make_unique<Raporlar>(*datalar, dialogs);
        raporlar->FormShow();
        raporlar->setSecimlistesi(R"(("1","2"))");
        raporlar->tarihinden = ilk;
        raporlar->tarihine = son;
        return true;
    }
    // Chooses the report of this name.
    void sec(const QString &ad)
    {
        const int i = raporlar->raporAdlari().indexOf(ad);
        QVERIFY2(i >= 0, qPrintable(ad));
        raporlar->setSecilenRapor(i + 1);
    }
    IniFile ini;
    FixedClock clock;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<Raporlar> raporlar;
};

// A script that counts each person's meals by meal period, grouped by the period; its first line is
// the sign of a clean run, its second shows what it was handed.
const QByteArray ogunSayilari =
    "<?php\n"
    "echo \"// tamam\\n\";\n"
    "echo \"Uyarı: $db_name $orderby [$ogunfiltre] $phpdeger_7 $gelen $baslangic $bitis\\n\";\n"
    "$phpdeger_0 = \"3\";\n"
    "$phpdeger_1 = \"select g.ogun_id, p.kartno, count(*) as adet from personel_giriscikis as g, "
    "personel_kartlari as p\n"
    "  where p.id=g.personel_id and p.id in $gelen and g.tarih between '$baslangic' and '$bitis'\n"
    "  group by g.ogun_id, p.kartno order by p.kartno\";\n"
    "$phpdeger_11 = \"ogun_id;Öğün;0;;# Adet;skcount\";\n"
    "$phpdeger_12 = \" kartno ; Kart No \";\n"
    "$phpdeger_13 = \"adet;Adet;;;#;sksum;0\";\n";

void betikYaz(const TestDatabase &t, const QString &ad, const QByteArray &kod)
{
    dosyaYaz(t.home() + "/Reports/PHP/" + ad, kod);
}

// The grid of a script report, one line a row: its kind, then the visible cells.
QStringList satirlar(const BetikSonucu &r)
{
    QStringList s;
    for (int i = 0; i < r.satirSayisi(); ++i) {
        QStringList h;
        for (int c : r.gorunenSutunlar())
            h << r.metin(i, c);
        s << QString::number(int(r.satirTuru(i))) + ":" + h.join('|');
    }
    return s;
}

QStringList sutunAdlari(const QVector<Sutun> &sutunlar)
{
    QStringList a;
    for (const Sutun &s : sutunlar)
        a << s.ad;
    return a;
}

// How a script report ended.
struct Bitis {
    bool rapor = false;
    bool panel = false;
    QString cikti;
    QStringList mesajlar;
};

Bitis betikCalistir(Site &s, const QString &ad)
{
    s.sec(ad);
    const int onceki = int(s.dialogs.shown.size());
    EkRaporlar *ek = s.raporlar->ekRaporlar();
    QSignalSpy bitti(ek, &EkRaporlar::betikBitti);
    Bitis b;
    if (!s.raporlar->raporcikarButonClick()) return b;
    // The report's thread stamps the prices; the script starts after it and ends later.
    if (!bitti.wait(30000)) {
        b.mesajlar << "no end";
        return b;
    }
    b.rapor = bitti[0][0].toBool();
    // The report's thread may end after the script: the window is free again once both have.
    if (!QTest::qWaitFor([&] { return !s.raporlar->calisiyor(); }, 30000)) b.mesajlar << "still running";
    b.panel = ek->ciktiGorunur();
    b.cikti = ek->cikti();
    for (int i = onceki; i < s.dialogs.shown.size(); ++i)
        b.mesajlar << s.dialogs.shown[i].text;
    return b;
}

QStringList sutunMetinleri(const RaporSonucu &r, S s)
{
    QStringList m;
    for (int i = 0; i < r.satirSayisi(); ++i)
        m << r.metin(i, int(s));
    return m;
}

} // namespace

class TestEkRaporlar : public QObject
{
    Q_OBJECT
private slots:
    void duzenMetni_data();
    void duzenMetni();
    void duzenListesi();
    void duzenRaporu();
    void duzenHatalari();
    void ciktiMetni_data();
    void ciktiMetni();
    void bicim_data();
    void bicim();
    void sutunTanimi_data();
    void sutunTanimi();
    void betikListesi();
    void gruplar();
    void betikRaporu();
    void betikHatalari();
    void ornekler();
    void pencere();
};

// The values of the keywords and the assembly of the fragments, with their blanks.
void TestEkRaporlar::duzenMetni_data()
{
    QTest::addColumn<QStringList>("varlar");
    QTest::addColumn<QStringList>("satirlar");
    QTest::addColumn<QString>("ogunFiltresi");
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QString>("bagli");
    QTest::addColumn<QVariantList>("degerler");

    QTest::newRow("dates between two placeholders")
        << QStringList{"tarihinden", " Tarihine "}
        << QStringList{" select * from personel_giriscikis where tarih between '%s' and \"%s\" "} << QString()
        << " select * from personel_giriscikis where tarih between ' 2026-03-01 ' and \" 2026-03-31 \"  "
        << " select * from personel_giriscikis where tarih between  ?  and  ?   "
        << QVariantList{"2026-03-01", "2026-03-31"};
    QTest::newRow("not a keyword, then plist")
        << QStringList{"kisiler", "plist"} << QStringList{"select * from personel_kartlari where id in %s"}
        << QString() << " select * from personel_kartlari where id in  (\"1\",\"2\")   "
        << " select * from personel_kartlari where id in  (\"1\",\"2\")   " << QVariantList{};
    QTest::newRow("values run on across fragments, placeholders beyond them vanish")
        << QStringList{"", "tarihine", "", "plist"} << QStringList{"a %s b", "", "  c %s d %s", "e%s"}
        << QString() << " a  2026-03-31  b   c  (\"1\",\"2\")  d     e   "
        << " a  ?  b   c  (\"1\",\"2\")  d     e   " << QVariantList{"2026-03-31"};
    QTest::newRow("meal conditions with a filter")
        << QStringList{"_ogunfiltre", "OGUN_FILTRE"} << QStringList{"x%s", "y%s"} << R"("1","3")"
        << R"( x  Where y.id in ("1","3")    y  and (g.ogun_id in ("1","3"))   )"
        << R"( x  Where y.id in ("1","3")    y  and (g.ogun_id in ("1","3"))   )" << QVariantList{};
    QTest::newRow("meal conditions without a filter are empty values")
        << QStringList{"_ogunfiltre", "ogun_filtre", "tarihinden"} << QStringList{"x%s y%s '%s'"} << QString()
        << " x   y   ' 2026-03-01 '  "
        << " x   y    ?   " << QVariantList{"2026-03-01"};
    QTest::newRow("a quote on one side only stays")
        << QStringList{"tarihinden"} << QStringList{"'%s"} << QString() << " ' 2026-03-01   "
        << " ' ?   " << QVariantList{"2026-03-01"};
}

void TestEkRaporlar::duzenMetni()
{
    QFETCH(QStringList, varlar);
    QFETCH(QStringList, satirlar);
    QFETCH(QString, ogunFiltresi);
    QFETCH(QString, metin);
    QFETCH(QString, bagli);
    QFETCH(QVariantList, degerler);
    duzenraporu::Secenekler s;
    s.tarihinden = ilk;
    s.tarihine = son;
    s.plist = R"(("1","2"))";
    s.ogunFiltresi = ogunFiltresi;
    const QList<Deger> d = duzenraporu::degerListesi(varlar, s);
    QCOMPARE(duzenraporu::sorguMetni(satirlar, d), metin);
    const duzenraporu::Sorgu b = duzenraporu::bagliSorgu(satirlar, d);
    QCOMPARE(b.metin, bagli);
    QCOMPARE(b.degerler, degerler);
}

// The plain files of "Reports" with a caption, in any letter case of the folder's name.
void TestEkRaporlar::duzenListesi()
{
    QTemporaryDir ev;
    const QString klasor = ev.filePath("reports");
    dosyaYaz(klasor + "/a.ini", "[Report]\nCaption=Aylık Yemek\n");
    dosyaYaz(klasor + "/b.txt", "[report]\ncaption=Aylık Yemek\n");
    dosyaYaz(klasor + "/c.ini", "[Report]\nCaption=\n[view]\nvisible=v_kartno\n");
    dosyaYaz(klasor + "/d.ini", "[TableText_1]\nRow1=select 1\n");
    dosyaYaz(klasor + "/.gizli.ini", "[Report]\nCaption=Gizli\n");
    dosyaYaz(klasor + "/alt/e.ini", "[Report]\nCaption=Alt Klasör\n");
    const QList<duzenraporu::Dosya> liste = duzenraporu::listele(ev.path());
    QCOMPARE(liste.size(), 2);
    QSet<QString> yollar;
    for (const duzenraporu::Dosya &d : liste) {
        QCOMPARE(d.baslik, QStringLiteral("Aylık Yemek"));
        yollar << d.yol;
    }
    QCOMPARE(yollar, (QSet<QString>{klasor + "/a.ini", klasor + "/b.txt"}));
    QVERIFY(duzenraporu::listele(ev.filePath("yok")).isEmpty());
}

// Layout reports through the window's logic: listed after the built-in ones, each running its own
// file; the prices stamped first, the dates bound, the selection and the meal condition in the text;
// only the listed columns shown, with the footers of the built-in reports.
void TestEkRaporlar::duzenRaporu()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    const QString klasor = t.home() + "/Reports/";
    dosyaYaz(klasor + "ogle.ini",
             "[Report]\nCaption=Öğle Listesi\n"
             "[TableText_1]\nVar1=tarihinden\nVar2= Tarihine\nVar3=plist\nVar4=ogun_filtre\n"
             "Row1=select p.id as personel_id, p.kartno, p.adi, count(*) as miktar,\n"
             "Row2=  sum(g.ucret) as toplamucret from personel_giriscikis as g, personel_kartlari as p\n"
             "Row3=where p.id=g.personel_id and g.tarih between '%s' and \"%s\"\n"
             "Row5=and p.id in %s %s group by p.id order by p.kartno\n"
             "[view]\nvisible= v_kartno, v_adi ,v_miktar,v_toplamucret, v_yok\n");
    dosyaYaz(klasor + "kisiler.ini",
             "[Report]\nCaption=Öğle Listesi\n[TableText_1]\nVar1=plist\n"
             "Row1=select kartno, soyadi from personel_kartlari where id in %s order by kartno desc\n"
             "[view]\nvisible=v_kartno,v_soyadi\n");
    Site s(t);
    QVERIFY(s.connect());
    const QStringList adlar = s.raporlar->raporAdlari();
    QCOMPARE(adlar.size(), 8);
    QCOMPARE(adlar.mid(6), (QStringList{"Öğle Listesi", "Öğle Listesi"}));
    const auto &dosyalar = s.raporlar->ekRaporlar()->duzenler();
    for (int i = 0; i < s.raporlar->ogunler().size(); ++i)
        s.raporlar->setOgunIsaretli(i, s.raporlar->ogunler()[i].id == 2);
    for (int i = 0; i < 2; ++i) {
        s.raporlar->setSecilenRapor(7 + i);
        QVERIFY(s.raporlar->raporcikarButonClick());
        QVERIFY2(s.raporlar->bekle(), qPrintable(s.dialogs.texts().join('\n')));
        const RaporSonucu &r = s.raporlar->sonuc();
        QCOMPARE(r.ad(), QStringLiteral("Öğle Listesi"));
        QCOMPARE(r.baslik(), RaporMotoru::baslik(r.ad(), ilk, son));
        QStringList gorunen;
        for (int c : r.gorunenSutunlar())
            gorunen << r.sutunlar()[c].ad;
        if (dosyalar[i].yol.endsWith("ogle.ini")) {
            QCOMPARE(gorunen, (QStringList{"v_kartno", "v_adi", "v_miktar", "v_toplamucret"}));
            QCOMPARE(sutunMetinleri(r, S::Kartno), (QStringList{"100", "200"}));
            QCOMPARE(sutunMetinleri(r, S::Miktar), (QStringList{"2", "1"}));
            // Stamped with the price of meal period 2 (`ucret2`) before the query ran.
            QCOMPARE(sutunMetinleri(r, S::ToplamUcret), (QStringList{"40.00", "22.00"}));
            QCOMPARE(r.altToplam(int(S::Miktar)), QStringLiteral("3 Adet"));
            QCOMPARE(r.altToplam(int(S::Adi)), QStringLiteral("Toplam:"));
        } else {
            QCOMPARE(gorunen, (QStringList{"v_kartno", "v_soyadi"}));
            QCOMPARE(sutunMetinleri(r, S::Kartno), (QStringList{"200", "100"}));
            QCOMPARE(sutunMetinleri(r, S::Soyadi), (QStringList{"Demir", "Kaya"}));
            // Fields the query lacks stay empty; no quantity, no footer.
            QCOMPARE(sutunMetinleri(r, S::Adi), (QStringList{"", ""}));
            QCOMPARE(r.altToplam(int(S::Kartno)), QString());
        }
    }
    QVERIFY(s.dialogs.shown.isEmpty());
    QCOMPARE(t.scalar("select sum(ucret) from personel_giriscikis where tarih between '2026-03-01' and "
                      "'2026-03-31' and ogun_id=2")
                 .toDouble(),
             62.0);
}

// A layout whose file went away since the list was made, and one whose query fails: the database's
// message, no report, and the window goes on with the next report.
void TestEkRaporlar::duzenHatalari()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    const QString klasor = t.home() + "/Reports/";
    dosyaYaz(klasor + "silinen.ini", "[Report]\nCaption=Silinen\n[TableText_1]\nRow1=select 1\n");
    dosyaYaz(klasor + "bozuk.ini", "[Report]\nCaption=Bozuk\n[TableText_1]\nVar1=tarihinden\n"
                                   "Row1=select kartno from olmayan_tablo where tarih='%s'\n");
    Site s(t);
    QVERIFY(s.connect());
    QVERIFY(QFile::remove(klasor + "silinen.ini"));
    s.sec("Silinen");
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY(!s.raporlar->bekle());
    QVERIFY(!s.raporlar->raporVar());
    QCOMPARE(s.dialogs.shown.size(), 1);
    QCOMPARE(s.dialogs.shown[0].icon, Dialogs::Icon::Critical);
    QVERIFY2(s.dialogs.shown[0].text.contains("empty", Qt::CaseInsensitive),
             qPrintable(s.dialogs.shown[0].text));
    s.sec("Bozuk");
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY(!s.raporlar->bekle());
    QCOMPARE(s.dialogs.shown.size(), 2);
    QVERIFY2(s.dialogs.shown[1].text.contains("olmayan_tablo"), qPrintable(s.dialogs.shown[1].text));
    s.raporlar->setSecilenRapor(1);
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY(s.raporlar->bekle());
    QCOMPARE(s.raporlar->sonuc().satirSayisi(), 2);
}

// The first-line rule of the output panel: a first line beginning with "//" is the sign of a clean
// run; an empty output is one too.
void TestEkRaporlar::ciktiMetni_data()
{
    QTest::addColumn<QString>("cikti");
    QTest::addColumn<QString>("gosterilen");
    QTest::newRow("clean run") << "// tamam\n"
                               << "";
    QTest::newRow("clean run without a line break") << "//tamam"
                                                    << "";
    QTest::newRow("clean run and a warning") << "// tamam\r\nWarning: Undefined variable $x\n"
                                             << "Warning: Undefined variable $x\n";
    QTest::newRow("no sign: everything shown") << "Parse error: syntax error\n// sonra"
                                               << "Parse error: syntax error\n// sonra\n";
    QTest::newRow("a blank line after the sign") << "// tamam\n\n"
                                                 << "\n";
    QTest::newRow("empty output") << ""
                                  << "";
}

void TestEkRaporlar::ciktiMetni()
{
    QFETCH(QString, cikti);
    QFETCH(QString, gosterilen);
    QCOMPARE(betikraporu::ciktiMetni(cikti), gosterilen);
}

void TestEkRaporlar::bicim_data()
{
    QTest::addColumn<double>("deger");
    QTest::addColumn<QString>("bicim");
    QTest::addColumn<QString>("metin");
    QTest::newRow("count") << 3.0 << "# Adet"
                           << "3 Adet";
    QTest::newRow("zero under #") << 0.0 << "# Adet"
                                  << " Adet";
    QTest::newRow("price") << 1234.5 << ",0.00;-,0.00"
                           << "1,234.50";
    QTest::newRow("negative section") << -1234.5 << ",0.00;-,0.00"
                                      << "-1,234.50";
    QTest::newRow("negative without a section") << -2.25 << "0.0"
                                                << "-2.3";
    QTest::newRow("optional decimals") << 2.5 << "0.##"
                                       << "2.5";
    QTest::newRow("text without digit marks") << 5.0 << "Toplam:"
                                              << "Toplam:";
    QTest::newRow("no format") << 2.5 << ""
                               << "2.5";
    QTest::newRow("text around") << 12.0 << "Toplam 0 kişi"
                                 << "Toplam 12 kişi";
}

void TestEkRaporlar::bicim()
{
    QFETCH(double, deger);
    QFETCH(QString, bicim);
    QFETCH(QString, metin);
    QCOMPARE(betikraporu::bicimle(deger, bicim), metin);
}

// Column descriptors: padded to seven fields, each trimmed; grouping, summary kind and keep mark.
void TestEkRaporlar::sutunTanimi_data()
{
    QTest::addColumn<QString>("tanim");
    QTest::addColumn<QString>("ad");
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<int>("grup");
    QTest::addColumn<QString>("bicim");
    QTest::addColumn<int>("ozet");
    QTest::addColumn<int>("kalici");
    QTest::newRow("two fields") << "kartno;Kart No"
                                << "PHPalan_kartno"
                                << "Kart No" << -1 << "" << int(Ozet::Yok) << 1;
    QTest::newRow("grouped count") << " ogun_id ; Öğün ; 0 ; x ; # Adet ; SKCount "
                                   << "PHPalan_ogun_id"
                                   << "Öğün" << 0 << "# Adet" << int(Ozet::Count) << 1;
    QTest::newRow("unknown kind sums, bad numbers") << "m;M;-1;;;toplam;abc"
                                                    << "PHPalan_m"
                                                    << "M" << -1 << "" << int(Ozet::Sum) << 1;
    QTest::newRow("kept, level as text") << "m;M;bir;;;skNone;0"
                                         << "PHPalan_m"
                                         << "M" << -1 << "" << int(Ozet::None) << 0;
    QTest::newRow("every kind") << "a;A;2;;0.00;skaverage;-3"
                                << "PHPalan_a"
                                << "A" << 2 << "0.00" << int(Ozet::Average) << -3;
    QTest::newRow("min") << "a;A;;;;SKMIN"
                         << "PHPalan_a"
                         << "A" << -1 << "" << int(Ozet::Min) << 1;
    QTest::newRow("max") << "a;A;;;;skmax;1"
                         << "PHPalan_a"
                         << "A" << -1 << "" << int(Ozet::Max) << 1;
    QTest::newRow("empty") << ""
                           << "PHPalan_"
                           << "" << -1 << "" << int(Ozet::Yok) << 1;
}

void TestEkRaporlar::sutunTanimi()
{
    QFETCH(QString, tanim);
    const Sutun s = Sutun::tanimdan(tanim);
    QTEST(s.ad, "ad");
    QTEST(s.baslik, "baslik");
    QTEST(s.grup, "grup");
    QTEST(s.bicim, "bicim");
    QTEST(int(s.ozet), "ozet");
    QTEST(s.kalici, "kalici");
    QCOMPARE(s.gorunur, s.grup < 0);
}

// Script names: every ".php" taken out, cut to 100 characters; each runs name + ".php", so a cut name
// or a capital extension names a file that is not there.
void TestEkRaporlar::betikListesi()
{
    QTemporaryDir ev;
    const QString klasor = ev.filePath("REPORTS/php");
    const QString uzun = QString(110, u'u');
    for (const QString &ad : {QString("Aylık.php"), QString("Büyük.PHP"), QString("iki.php.php"),
                              uzun + ".php", QString("not.txt")})
        dosyaYaz(klasor + "/" + ad, "<?php\n");
    QDir().mkpath(klasor + "/php_dll/x.php");
    QHash<QString, QString> yollar;
    for (const betikraporu::Betik &b : betikraporu::listele(ev.path()))
        yollar.insert(b.ad, b.yol);
    QCOMPARE(yollar.size(), 4);
    QCOMPARE(yollar.value("Aylık"), klasor + "/Aylık.php");
    QCOMPARE(yollar.value("Büyük.PHP"), klasor + "/Büyük.PHP.php");
    QCOMPARE(yollar.value("iki"), klasor + "/iki.php");
    QCOMPARE(yollar.value(uzun.left(100)), klasor + "/" + uzun.left(100) + ".php");
    for (const char *ad : {"Büyük.PHP", "iki"})
        QVERIFY(!QFile::exists(yollar.value(ad)));
    QCOMPARE(betikraporu::motorKlasoru(ev.path()), klasor + "/php_dll");
}

// A script's grid from a real query: rows sorted into groups by level, a header and a footer for
// every group, the grid's footer last; a grouped column hidden, its count shown in the first
// visible column without a summary of its own.
void TestEkRaporlar::gruplar()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    const QString sql = "select g.ogun_id, p.kartno, g.ucret + 1.5 as tutar from personel_giriscikis as g, "
                        "personel_kartlari as p where p.id=g.personel_id and g.tarih < '2026-04-01' "
                        "order by g.tarih desc, g.giris_saat desc";
    QSqlQuery q = t.exec(sql);
    const BetikSonucu r = BetikSonucu::oku(
        q,
        {Sutun::tanimdan("ogun_id;Öğün;0;;# Adet;skcount"), Sutun::tanimdan("kartno;Kart No"),
         Sutun::tanimdan("tutar;Tutar;;;0.00;sksum"), Sutun::tanimdan("yok;Yok;;;;skmax")},
        "Betik", "Betik başlığı");
    QCOMPARE(r.gorunenSutunlar(), (QList<int>{1, 2, 3}));
    QStringList satirlar;
    for (int i = 0; i < r.satirSayisi(); ++i) {
        QStringList h;
        for (int c : r.gorunenSutunlar())
            h << r.metin(i, c);
        satirlar << QString::number(int(r.satirTuru(i))) + ":" + h.join('|');
    }
    const QStringList beklenen{"0:Öğün : 1||", "1:100|1.5|", "2:1 Adet|1.50|",
                               // Meal period 2 in the query's own order (latest first).
                               "0:Öğün : 2||", "1:200|1.5|", "1:100|1.5|", "1:100|1.5|", "2:3 Adet|4.50|",
                               "3:4 Adet|6.00|"};
    QCOMPARE(satirlar, beklenen);

    // Two levels: the inner groups close before the outer one.
    QSqlQuery q2 = t.exec(sql);
    const BetikSonucu r2 =
        BetikSonucu::oku(q2,
                         {Sutun::tanimdan("kartno;Kart No;1;;;skcount"), Sutun::tanimdan("ogun_id;Öğün;0"),
                          Sutun::tanimdan("tutar;Tutar;;;0.0;skmax")},
                         "Betik", "Betik");
    QList<std::pair<int, int>> turler;
    for (int i = 0; i < r2.satirSayisi(); ++i)
        turler << std::pair{int(r2.satirTuru(i)), r2.duzey(i)};
    const QList<std::pair<int, int>> beklenenTurler{{0, 0}, {0, 1}, {1, 2}, {2, 1}, {2, 0},
                                                    {0, 0}, {0, 1}, {1, 2}, {1, 2}, {2, 1},
                                                    {0, 1}, {1, 2}, {2, 1}, {2, 0}, {3, 0}};
    QCOMPARE(turler, beklenenTurler);
    QCOMPARE(r2.metin(1, 2), QStringLiteral("Kart No : 100"));
    QCOMPARE(r2.metin(3, 2), QStringLiteral("1.5"));
    QCOMPARE(r2.metin(r2.satirSayisi() - 1, 2), QStringLiteral("1.5"));

    // The spreadsheet gets the visible columns and the rows as the grid shows them.
    auto kaynak = r.kaynak();
    QCOMPARE(kaynak->columns().size(), 3);
    QCOMPARE(kaynak->columns()[1].type, ColumnType::Number);
    QVariantList satir;
    int n = 0;
    while (kaynak->next(satir))
        ++n;
    QCOMPARE(n, r.satirSayisi());
}

// Script reports through the window's logic: the variables handed over, the output panel with the
// first line left out, the descriptors (grouping, summaries, keep marks), the prices stamped first,
// the window free while the script runs.
void TestEkRaporlar::betikRaporu()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    betikYaz(t, "Öğün Sayıları.php", ogunSayilari);
    betikYaz(t, "iki alan.php",
             "<?php\necho '// tamam';\n$phpdeger_0 = 1;\n"
             "$phpdeger_1 = 'select kartno from personel_kartlari order by kartno';\n"
             "$phpdeger_11 = 'kartno;Kart No';\n");
    Site s(t);
    QVERIFY(s.connect());
    QCOMPARE(s.raporlar->raporAdlari().size(), 8);
    EkRaporlar *ek = s.raporlar->ekRaporlar();

    s.sec("Öğün Sayıları");
    QSignalSpy bitti(ek, &EkRaporlar::betikBitti);
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY(s.raporlar->calisiyor());
    QVERIFY(!s.raporlar->raporcikarButonClick()); // refused while it runs
    QVERIFY(bitti.wait(30000));
    QCOMPARE(bitti[0][0].toBool(), true);
    QVERIFY(s.dialogs.shown.isEmpty());
    QTRY_VERIFY(!s.raporlar->calisiyor());
    QVERIFY(ek->ciktiGorunur());
    QCOMPARE(ek->cikti(), "Uyarı: " + t.name() + R"( Kartno [] 7 ("1","2") 2026-03-01 2026-03-31)" + "\n");
    const BetikSonucu &r = *s.raporlar->betikSonucu();
    QCOMPARE(r.ad(), QStringLiteral("Öğün Sayıları"));
    QCOMPARE(r.baslik(), RaporMotoru::baslik(r.ad(), ilk, son));
    QCOMPARE(sutunAdlari(r.sutunlar()), (QStringList{"PHPalan_ogun_id", "PHPalan_kartno", "PHPalan_adet"}));
    QCOMPARE(satirlar(r), (QStringList{"0:Öğün : 1|", "1:100|1", "2:1 Adet|1", "0:Öğün : 2|", "1:100|2",
                                       "1:200|1", "2:2 Adet|3", "3:3 Adet|4"}));
    // Stamped before the script ran: person 1's lunches with his second price.
    QCOMPARE(
        t.scalar("select sum(ucret) from personel_giriscikis where personel_id=1 and ogun_id=2").toDouble(),
        40.0);

    // "Excel'e Aktar": the grid as it is shown, group rows and footers included.
    s.dialogs.fileNames << QDir(t.home()).filePath("betik.txt");
    const QString yol = s.raporlar->excelbutonClick();
    QCOMPARE(yol, QDir(t.home()).filePath("betik.xls"));
    QProcess p;
    p.start("/usr/bin/python3", {XLS_DUMP, yol});
    QVERIFY(p.waitForFinished(60000));
    const QJsonArray okunan =
        QJsonDocument::fromJson(p.readAllStandardOutput())["sheets"][0]["rows"].toArray();
    QCOMPARE(okunan.size(), r.satirSayisi() + 1);
    QCOMPARE(okunan[0][0]["v"].toString(), QStringLiteral("Kart No"));
    QCOMPARE(okunan[1][0]["v"].toString(), QStringLiteral("Öğün : 1"));
    QCOMPARE(okunan[2][1]["v"].toDouble(), 1.0);

    // The meal filter and "Tüm Personel" reach the script as they are.
    s.raporlar->setTumPersonel(true);
    for (int i = 0; i < s.raporlar->ogunler().size(); ++i)
        s.raporlar->setOgunIsaretli(i, s.raporlar->ogunler()[i].id == 2);
    Bitis b = betikCalistir(s, "Öğün Sayıları");
    QVERIFY(b.rapor);
    QVERIFY2(b.cikti.contains(R"([“2”])") || b.cikti.contains(R"(["2"])"), qPrintable(b.cikti));

    // Only the sign of a clean run: no panel. The column kept by its mark stays, hidden; the
    // descriptor of two fields gives a plain column without a summary.
    b = betikCalistir(s, "iki alan");
    QVERIFY(b.rapor);
    QVERIFY(!b.panel);
    const BetikSonucu &r2 = *s.raporlar->betikSonucu();
    QCOMPARE(sutunAdlari(r2.sutunlar()), (QStringList{"PHPalan_adet", "PHPalan_kartno"}));
    QCOMPARE(r2.gorunenSutunlar(), QList<int>{1});
    QCOMPARE(satirlar(r2), (QStringList{"1:100", "1:200", "3:"}));

    // The next report removes the plain column and keeps the marked one.
    s.raporlar->setSecilenRapor(1);
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY(s.raporlar->bekle());
    QVERIFY(!s.raporlar->betikSonucu());
    QCOMPARE(sutunAdlari(ek->kaliciSutunlar()), QStringList{"PHPalan_adet"});
    // A new column of the kept one's name takes its place: one column of a name.
    QVERIFY(betikCalistir(s, "Öğün Sayıları").rapor);
    QCOMPARE(sutunAdlari(s.raporlar->betikSonucu()->sutunlar()),
             (QStringList{"PHPalan_ogun_id", "PHPalan_kartno", "PHPalan_adet"}));
}

// Scripts that fail, run too long, are missing or hand back no query: the message in the panel or
// a box, no report, and the next script runs.
void TestEkRaporlar::betikHatalari()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    QVERIFY(IniFile(t.iniPath()).writeString("ayarlar", "phpzamanasimi", "1"));
    const QString uzun = QString(110, u'u');
    betikYaz(t, "sonsuz.php", "<?php\necho \"// başladı\\n\";\nwhile (true) {}\n");
    betikYaz(t, "bozuk.php", "<?php\necho \"// tamam\\n\";\n$phpdeger_1 = ;\n");
    betikYaz(t, "istisna.php", "<?php\necho \"// tamam\\n\";\nthrow new Exception('patladı');\n");
    betikYaz(t, "cikis.php", "<?php\n$phpdeger_1 = 'select 1 as a';\n$phpdeger_11 = 'a;A';\nexit(3);\n");
    betikYaz(t, "sorgusuz.php", "<?php\necho '//';\n$phpdeger_0 = 'x';\n");
    betikYaz(t, "sessiz.php",
             "<?php\n$phpdeger_0 = 1;\n$phpdeger_1 = 'select 2 as b';\n$phpdeger_11 = 'b;B';\n");
    betikYaz(t, "Büyük.PHP", "<?php\n");
    betikYaz(t, uzun + ".php", "<?php\n");
    Site s(t);
    QVERIFY(s.connect());
    QCOMPARE(s.datalar->ayarlar.phpzamanasimi, 1);

    Bitis b = betikCalistir(s, "sonsuz");
    QVERIFY(!b.rapor);
    QVERIFY(b.panel);
    QVERIFY2(b.cikti.contains("süre sınırını"), qPrintable(b.cikti));
    QVERIFY(b.mesajlar.isEmpty());

    // A script that never set the query: "1" goes to the server, which refuses it.
    for (const char *ad : {"bozuk", "istisna", "sorgusuz"}) {
        b = betikCalistir(s, ad);
        QVERIFY2(!b.rapor, qPrintable(ad));
        QCOMPARE(b.mesajlar.size(), 1);
        QVERIFY2(b.mesajlar[0].contains("SQL syntax"), qPrintable(b.mesajlar[0]));
    }
    QVERIFY(s.dialogs.shown.last().icon == Dialogs::Icon::Critical);
    b = betikCalistir(s, "bozuk");
    QVERIFY2(b.panel && b.cikti.contains("syntax error"), qPrintable(b.cikti));
    b = betikCalistir(s, "istisna");
    QVERIFY2(b.panel && b.cikti.contains("patladı"), qPrintable(b.cikti));
    b = betikCalistir(s, "sorgusuz");
    QVERIFY(!b.panel);

    // The names that name no file: the engine's message, nothing run.
    for (const QString &ad : {QString("Büyük.PHP"), uzun.left(100)}) {
        b = betikCalistir(s, ad);
        QVERIFY(!b.rapor);
        QVERIFY(!b.panel);
        QCOMPARE(b.mesajlar.size(), 1);
        QVERIFY2(b.mesajlar[0].contains(ad + ".php"), qPrintable(b.mesajlar[0]));
    }

    // An empty output is a clean run; "exit" ends the script, not the program.
    b = betikCalistir(s, "cikis");
    QVERIFY(b.mesajlar.isEmpty());
    b = betikCalistir(s, "sessiz");
    QVERIFY(b.rapor);
    QVERIFY(!b.panel);
    QCOMPARE(satirlar(*s.raporlar->betikSonucu()), (QStringList{"1:2", "3:"}));
}

// The demo's own layout report and script run through the window's logic.
void TestEkRaporlar::ornekler()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    const QDir demo(TestDatabase::sourcePath("demo/Reports"));
    const QString betik = QStringLiteral("Öğünlere Göre Kişi Başı Yemek");
    QDir().mkpath(t.home() + "/Reports/PHP");
    QVERIFY(QFile::copy(demo.filePath("gunluk_ogun_sayilari.ini"),
                        t.home() + "/Reports/gunluk_ogun_sayilari.ini"));
    QVERIFY(QFile::copy(demo.filePath("PHP/" + betik + ".php"), t.home() + "/Reports/PHP/" + betik + ".php"));
    Site s(t);
    QVERIFY(s.connect());
    const QString duzen = s.raporlar->raporAdlari().value(6);
    QVERIFY(!duzen.isEmpty());
    s.sec(duzen);
    QVERIFY(s.raporlar->raporcikarButonClick());
    QVERIFY2(s.raporlar->bekle(), qPrintable(s.dialogs.texts().join('\n')));
    // By day and meal period: breakfast and lunch on the 2nd, lunch on the 3rd and the 5th.
    QCOMPARE(s.raporlar->sonuc().satirSayisi(), 4);
    QCOMPARE(s.raporlar->sonuc().miktarToplami(), 4);

    const Bitis b = betikCalistir(s, betik);
    QVERIFY2(b.rapor, qPrintable(b.mesajlar.join('\n') + b.cikti));
    QVERIFY(!b.panel);
    const BetikSonucu &r = *s.raporlar->betikSonucu();
    QCOMPARE(r.veriSayisi(), 3);
    QCOMPARE(r.metin(r.satirSayisi() - 1, 4), QStringLiteral("4 Adet"));
}

// The window: the reports from files in its list, a script's output over the grid with its
// "Kapat", the grid grouped, the print preview; the panel hidden again by "Rapor Çıkar".
void TestEkRaporlar::pencere()
{
    TestDatabase t;
    REQUIRE_DB(t);
    siteKur(t);
    betikYaz(t, "Öğün Sayıları.php", ogunSayilari);
    dosyaYaz(
        t.home() + "/Reports/kartlar.ini",
        "[Report]\nCaption=Kartlar\n[TableText_1]\nVar1=plist\n"
        "Row1=select kartno, adi from personel_kartlari where id in %s\n[view]\nvisible=v_kartno,v_adi\n");
    Site s(t);
    QVERIFY(s.connect());
    Traporform f(*s.datalar, s.dialogs);
    f.show();
    QCOMPARE(f.raporbox->count(), 8);
    QCOMPARE(f.raporbox->item(6)->text(), QStringLiteral("Kartlar"));
    QCOMPARE(f.raporbox->item(7)->text(), QStringLiteral("Öğün Sayıları"));
    f.tumpersonel->click();
    f.tarihinden->setNullableDate(ilk);
    f.tarihine->setNullableDate(son);
    f.raporbox->setCurrentRow(7);
    QSignalSpy bitti(f.raporlar()->ekRaporlar(), &EkRaporlar::betikBitti);
    // While the script runs: the window says so and takes no second report.
    QString calisirken;
    bool butonAcik = true;
    connect(f.raporlar()->ekRaporlar(), &EkRaporlar::betikBasladi, this, [&] {
        calisirken = f.gridbaslik->text();
        butonAcik = f.raporcikar_buton->isEnabled();
    });
    f.raporcikar_buton->click();
    QVERIFY(bitti.wait(30000));
    QCOMPARE(calisirken, QStringLiteral("Rapor betiği çalışıyor: Öğün Sayıları ..."));
    QVERIFY(!butonAcik);
    QTRY_VERIFY(f.raporcikar_buton->isEnabled());
    QVERIFY(f.htmlpanel->isVisible());
    QVERIFY(f.HataButon->isVisible());
    QCOMPARE(f.htmlpanel->size(), QSize(596, 257));
    QVERIFY(f.htmlpanel->toPlainText().startsWith("Uyarı: " + t.name()));
    QVERIFY(f.grid()
                ->geometry()
                .translated(f.grid()->mapTo(&f, QPoint(0, 0)) - f.grid()->pos())
                .contains(f.htmlpanel->geometry().center()));
    const BetikSonucu &r = *f.raporlar()->betikSonucu();
    QCOMPARE(f.grid()->model()->rowCount(), r.satirSayisi());
    QVERIFY(f.grid()->isColumnHidden(0));
    QCOMPARE(f.grid()->model()->index(0, 1).data().toString(), QStringLiteral("Öğün : 1"));
    QCOMPARE(f.gridbaslik->text(), r.baslik());
    QVERIFY(screenshot(&f, "raporform-betik"));

    QString onizlemeBasligi;
    s.dialogs.onExec = dialogShot(&onizlemeBasligi, "raporform-betik-onizleme");
    f.onizleme_buton->click();
    QCOMPARE(onizlemeBasligi, QStringLiteral("Öğün Sayıları"));

    f.HataButon->click();
    QVERIFY(!f.htmlpanel->isVisible());
    QVERIFY(!f.HataButon->isVisible());
    QVERIFY(screenshot(&f, "raporform-betik-grup"));

    // Again, then a layout report: "Rapor Çıkar" hides the panel first.
    f.raporcikar_buton->click();
    QVERIFY(bitti.wait(30000));
    QVERIFY(f.htmlpanel->isVisible());
    QTRY_VERIFY(f.raporcikar_buton->isEnabled());
    f.raporbox->setCurrentRow(6);
    f.raporcikar_buton->click();
    QVERIFY(!f.htmlpanel->isVisible());
    QVERIFY(f.raporlar()->bekle());
    QCOMPARE(f.grid()->model()->rowCount(), 3);
    QVERIFY(!f.grid()->isColumnHidden(int(S::Adi)));
    QVERIFY(f.grid()->isColumnHidden(int(S::Soyadi)));
    QVERIFY(s.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestEkRaporlar)
#include "tst_ekraporlar.moc"

/*
 * Exercises SqlIslemleri, the console logic, and TSQLform, the window over it, against a test
 * database holding four card holders. The Konsol fixture connects the data module and seeds the
 * rows. It builds the console only after the connection and the Documents folder exist. Its
 * helpers start a statement or an export, and wait for isBitti when the console is still busy
 * afterwards, because long work runs off the window thread. ScriptedDialogs answers file dialogs
 * from queued names and records every box shown. Exported files are read back as text, and .xls
 * files through an external Python dump script.
 */
#include "datalar.h"
#include "datasetgrid.h"
#include "dialogs.h"
#include "inifile.h"
#include "screenshot.h"
#include "sonucmodeli.h"
#include "sqlislemleri.h"
#include "testdb.h"
#include "tsqlform.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

using Sekme = SqlIslemleri::Sekme;
using Kaynak = SqlIslemleri::Kaynak;

// The data module connected to a test database of its own, four card holders, and the console
// over it with its boxes and file dialogs answered by script.
struct Konsol {
    // Declared first because members are built in declaration order, and ini reads the test
    // database's ini path while it is being constructed.
    TestDatabase t;
    IniFile ini{t.iniPath()};
    Tdatalar datalar{Program::Manager, &ini};
    ScriptedDialogs dialogs;
    // Stays empty until hazirla has connected and seeded the database, so every test must go
    // through KONSOL before using it.
    std::unique_ptr<SqlIslemleri> k;

    bool hazirla()
    {
        // Returns false when no test server is reachable or the data module cannot connect, and
        // KONSOL turns that into a failed test.
        if (!t.ok() || !datalar.baglantikur()) return false;
        // The tests rely on ids 1 to 4 following insertion order, for example "where id <= 3"
        // touches three rows. The NULL title of 1002 and the NULL wage of 1003 exercise empty
        // cells, and the Turkish letters exercise the encoding.
        t.exec("insert into personel_kartlari (kartno, adi, soyadi, unvani, giristarihi, ucret1) values "
               "('1001', 'Şükrü', 'Çağlar', 'Aşçı', '2024-03-07', 12.5), "
               "('1002', 'İpek', 'Öztürk', NULL, '2023-12-31', 7), "
               "('1003', 'Ümit', 'Işık', 'Şef', '2000-01-01', NULL), "
               "('1004', 'Gül', 'Ağaoğlu', 'Garson', '2021-06-15', 3.25)");
        // The export and open dialogs are expected to start in home/Documents, so this folder is
        // made before the console is built.
        QDir(t.home()).mkpath("Documents");
        k = std::make_unique<SqlIslemleri>(datalar, dialogs, t.home());
        return true;
    }

    // Runs a statement to its end, as "Çalıştır" does.
    bool calistir(const QString &metin, const QString &basliklar = QString())
    {
        QSignalSpy bitti(k.get(), &SqlIslemleri::isBitti);
        k->RUN(metin, basliklar);
        // A statement finished inside RUN leaves calisiyor false and returns true at once.
        // Otherwise the helper gives isBitti up to 60 s, and a timeout gives false.
        return !k->calisiyor() || bitti.wait(60000);
    }

    bool aktar(Kaynak kaynak, int tur, const QString &ad)
    {
        QSignalSpy bitti(k.get(), &SqlIslemleri::isBitti);
        // The queued name answers the next save dialog. The console may still replace its
        // extension, as exportsOfTheResult shows.
        dialogs.fileNames << ad;
        k->Dosyayaaktar(kaynak, tur);
        return !k->calisiyor() || bitti.wait(60000);
    }

    QStringList basliklar() const
    {
        QStringList b;
        for (int c = 0; c < k->sonuc()->columnCount(); ++c)
            b << k->sonuc()->headerData(c, Qt::Horizontal).toString();
        return b;
    }

    // Gives a path under home/Documents. With an empty name it is the folder itself, which is used
    // to count its files.
    QString belge(const QString &ad) const { return QDir(t.home()).filePath("Documents/" + ad); }
};

// Declares the fixture and stops the test through REQUIRE_DB when no database is available. It
// then fails the test if connecting or seeding fails. It works only inside a test function,
// because QVERIFY returns from it.
#define KONSOL(k)                                                                                            \
    Konsol k;                                                                                                \
    REQUIRE_DB(k.t);                                                                                         \
    QVERIFY(k.hazirla())

QString dosyaMetni(const QString &yol)
{
    QFile f(yol);
    // Reads the whole file as UTF-8, or returns a null string when the file cannot be opened, so a
    // missing file fails the checks that follow.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs the XLS_DUMP script on the workbook for up to 120 s and parses its output as a JSON object
// of sheets, rows and typed cells. A timeout or a non-zero exit logs the script's errors and
// yields an empty object.
QJsonObject xlsOku(const QString &yol)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(XLS_DUMP), yol});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

class TestSqlIslemleri : public QObject
{
    Q_OBJECT
private slots:
    // Queries (first word SELECT or SHOW) fill the result; everything else is executed and its
    // rows counted, with the "Sonuç" tab disabled.
    void firstWordDecides_data()
    {
        // Leading blanks and line breaks don't count, and case doesn't matter. A tab or an
        // asterisk right after select makes a first word other than SELECT, so those statements
        // are executed and their four rows are reported as processed, not listed.
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("sorgu");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("line break and blanks before select")
            << "\n   select kartno, adi from personel_kartlari" << true << "4 adet kayıt listelendi";
        QTest::newRow("select written against the asterisk")
            << "select*from personel_kartlari" << false << "4 adet kayıt işlem gördü";
        QTest::newRow("show tables in lower case")
            << "show tables" << true << "$tablolar adet kayıt listelendi";
        QTest::newRow("tab after select")
            << "select\tkartno from personel_kartlari" << false << "4 adet kayıt işlem gördü";
        QTest::newRow("update of three rows") << "update personel_kartlari set unvani='Usta' where id <= 3"
                                              << false << "3 adet kayıt işlem gördü";
        QTest::newRow("delete of none")
            << "delete from personel_kartlari where id > 100" << false << "0 adet kayıt işlem gördü";
        QTest::newRow("upper-case select on two lines")
            << "SELECT adi\nFROM personel_kartlari WHERE id = 1" << true << "1 adet kayıt listelendi";
    }
    void firstWordDecides()
    {
        QFETCH(QString, metin);
        QFETCH(bool, sorgu);
        QFETCH(QString, mesaj);
        KONSOL(k);
        k.k->FormShow();
        // The Sonuç tab starts disabled, and a query turns it on, as the comparison with sorgu
        // below checks.
        QVERIFY(!k.k->sonucSekmesiEtkin());
        QVERIFY(k.calistir(metin));
        // The expected count for show tables depends on the schema, so it is read from
        // information_schema when the test runs.
        mesaj.replace("$tablolar", k.t.scalar("select count(*) from information_schema.tables where "
                                              "table_schema = database()")
                                       .toString());
        QCOMPARE(k.k->mesaj(), mesaj);
        QCOMPARE(k.k->sonHata(), QString());
        QCOMPARE(k.k->sonucSekmesiEtkin(), sorgu);
        QCOMPARE(k.k->sekme(), sorgu ? Sekme::Sonuc : Sekme::Sorgu);
        QCOMPARE(k.k->sonuc()->acik(), sorgu);
        QVERIFY(k.dialogs.shown.isEmpty());
        // The update row is the only one that changes data. Three titles reading Usta prove the
        // statement reached the table.
        if (metin.startsWith("update"))
            QCOMPARE(k.t.scalar("select count(*) from personel_kartlari where unvani = 'Usta'").toInt(), 3);
    }

    // A statement made only of blanks is ignored, even with captions given: no calismaDegisti
    // signal, no message, and the query tab stays current.
    void emptyStatementRunsNothing()
    {
        KONSOL(k);
        QSignalSpy calisma(k.k.get(), &SqlIslemleri::calismaDegisti);
        k.k->RUN(" \n\t ", "Ad");
        QVERIFY(calisma.isEmpty());
        QCOMPARE(k.k->mesaj(), QString());
        QCOMPARE(k.k->sekme(), Sekme::Sorgu);
    }

    void captionsFromTheList_data()
    {
        // Captions are applied by position. Missing ones fall back to the field names and extra
        // ones are dropped. Only the whole list is trimmed, so "  Kart , Ad  " yields "Kart " and
        // " Ad".
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QStringList>("basliklar");
        QTest::newRow("two captions for four fields")
            << "Kart No,Adı" << QStringList{"Kart No", "Adı", "soyadi", "unvani"};
        QTest::newRow("extra captions ignored") << "A,B,C,D,E,F" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("none") << "" << QStringList{"kartno", "adi", "soyadi", "unvani"};
        QTest::newRow("parts not trimmed")
            << "  Kart , Ad  " << QStringList{"Kart ", " Ad", "soyadi", "unvani"};
    }
    void captionsFromTheList()
    {
        QFETCH(QString, liste);
        QFETCH(QStringList, basliklar);
        KONSOL(k);
        QVERIFY(k.calistir("select kartno, adi, soyadi, unvani from personel_kartlari order by id", liste));
        QCOMPARE(k.basliklar(), basliklar);
        QCOMPARE(k.k->sonuc()->rowCount(), 4);
        QCOMPARE(k.k->sonuc()->index(0, 1).data().toString(), QStringLiteral("Şükrü"));
        // Row 1 is card 1002, whose NULL title is shown as an empty string.
        QCOMPARE(k.k->sonuc()->index(1, 3).data().toString(), QString()); // null
    }

    // Errors go to the message area, never to a box; a failed query leaves the grid's columns
    // over no rows.
    void errorsInTheMessageArea()
    {
        KONSOL(k);
        QVERIFY(k.calistir("select kartno, adi from personel_kartlari"));
        QCOMPARE(k.k->sonuc()->rowCount(), 4);
        // The failed query keeps the two columns of the earlier result but none of its rows. The
        // server's error text becomes both mesaj and sonHata.
        QVERIFY(k.calistir("select * from yok_boyle_tablo"));
        QVERIFY2(k.k->mesaj().contains("yok_boyle_tablo' doesn't exist"), qPrintable(k.k->mesaj()));
        QCOMPARE(k.k->sonHata(), k.k->mesaj());
        QCOMPARE(k.k->sonuc()->rowCount(), 0);
        QCOMPARE(k.k->sonuc()->columnCount(), 2);
        QVERIFY(k.calistir("update yok_boyle_tablo set a = 1"));
        QVERIFY(k.k->mesaj().contains("yok_boyle_tablo"));
        // A misspelt first word is executed as a statement, so the error comes from the server's
        // SQL parser.
        QVERIFY(k.calistir("selec 1"));
        QVERIFY(k.k->mesaj().contains("SQL syntax"));
        QVERIFY(k.dialogs.shown.isEmpty());
        // The next run starts with a clean message area.
        QVERIFY(k.calistir("select 1"));
        QCOMPARE(k.k->mesaj(), QStringLiteral("1 adet kayıt listelendi"));
        QCOMPARE(k.k->sonHata(), QString());
    }

    // Each export writes every row with the captions in the chosen file, its extension
    // replaced by the kind's; an empty grid asks for no file at all.
    void exportsOfTheResult()
    {
        KONSOL(k);
        // With no rows, the export returns before asking for a file name.
        QVERIFY(k.calistir("select kartno, adi, giristarihi, ucret1 from personel_kartlari where id > 100"));
        k.k->Dosyayaaktar(Kaynak::Sonuc, 0);
        QVERIFY(k.dialogs.fileDialogs.isEmpty());

        // Three captions are given for four fields, so the fourth keeps its field name, ucret1.
        QVERIFY(k.calistir("select kartno, adi, giristarihi, ucret1 from personel_kartlari order by id",
                           "Kart,Adı,Giriş"));
        // Kind 1 writes HTML. The .htm name asked for is replaced by .html, so only liste.html
        // exists afterwards.
        QVERIFY(k.aktar(Kaynak::Sonuc, 1, k.belge("liste.htm")));
        const SqlIslemleri::Sekme sekme = k.k->sekme();
        QCOMPARE(sekme, Sekme::Sonuc);
        // The dialog starts in home/Documents, given with a trailing slash.
        QCOMPARE(k.dialogs.fileDialogs.last().folder, QDir(k.t.home()).filePath("Documents") + "/");
        QCOMPARE(k.dialogs.fileDialogs.last().filter, QStringLiteral("Web Sayfası (*.htm *.html)"));
        QVERIFY(!QFile::exists(k.belge("liste.htm")));
        const QString html = dosyaMetni(k.belge("liste.html"));
        QVERIFY(html.contains("<th>Kart</th><th>Adı</th><th>Giriş</th><th>ucret1</th>"));
        // Dates are written day first with dots, so 2023-12-31 becomes 31.12.2023.
        QVERIFY(html.contains("<td>İpek</td><td>31.12.2023</td>"));
        QCOMPARE(k.k->mesaj(),
                 QStringLiteral("4 adet kayıt %1 dosyasına aktarıldı.").arg(k.belge("liste.html")));

        // Kind 2 is tab-separated text, and a name without an extension gets .txt. One caption
        // line plus four rows give five lines, and the wage 12.5 is written with five decimals.
        QVERIFY(k.aktar(Kaynak::Sonuc, 2, k.belge("liste")));
        const QStringList satirlar = dosyaMetni(k.belge("liste.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(satirlar.size(), 5);
        QCOMPARE(satirlar[1], QStringLiteral("1001\tŞükrü\t07.03.2024\t12.50000"));

        // Kind 3 is XML, and its column elements carry the field's type.
        QVERIFY(k.aktar(Kaynak::Sonuc, 3, k.belge("liste.xml")));
        QVERIFY(dosyaMetni(k.belge("liste.xml")).contains("<column type=\"date\">Giriş</column>"));

        // Kind 0 writes .xls even when .xlsx is chosen, and its filter offers only *.xls.
        QVERIFY(k.aktar(Kaynak::Sonuc, 0, k.belge("liste.xlsx")));
        QCOMPARE(k.dialogs.fileDialogs.last().filter, QStringLiteral("Excel Sayfası (*.xls)"));
        const QJsonObject book = xlsOku(k.belge("liste.xls"));
        QVERIFY(!book.isEmpty());
        // Row 0 holds the captions, row 1 is card 1001 and row 4 is card 1004. kartno is stored as
        // text, giristarihi as a date of year, month and day with a zero time, and ucret1 as a
        // number.
        const QJsonArray rows = book["sheets"][0]["rows"].toArray();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0][3]["v"].toString(), QStringLiteral("ucret1"));
        QCOMPARE(rows[1][0]["v"].toString(), QStringLiteral("1001")); // a text column stays text
        QCOMPARE(rows[1][1]["v"].toString(), QStringLiteral("Şükrü"));
        QCOMPARE(rows[1][2]["t"].toString(), QStringLiteral("date"));
        QCOMPARE(rows[1][2]["v"].toArray(), (QJsonArray{2024, 3, 7, 0, 0, 0}));
        QCOMPARE(rows[1][3]["v"].toDouble(), 12.5);
        QCOMPARE(rows[4][3]["t"].toString(), QStringLiteral("number"));

        // A cancelled dialog writes nothing.
        const int files = QDir(k.belge("")).entryList(QDir::Files).size();
        k.k->Dosyayaaktar(Kaynak::Sonuc, 2);
        QVERIFY(!k.k->calisiyor());
        QCOMPARE(QDir(k.belge("")).entryList(QDir::Files).size(), files);
    }

    // The table panel: the fields and the rows of the table of the list's current row; rows
    // edited, added and deleted through the dataset reach the table at once.
    void tablePanel()
    {
        KONSOL(k);
        k.k->FormShow();
        // locate moves the table list to the named row, and tabloAc then opens that table into the
        // field grid and the row grid.
        QVERIFY(k.k->tablolar.locate(k.k->tabloAlani(), "personel_kartlari"));
        k.k->tabloAc();
        QVERIFY(k.k->tabloPaneliAcik());
        // The field dataset has one description row per column of the table. Its sixth field is
        // Extra, as in the layout of a SHOW COLUMNS result.
        QCOMPARE(k.k->IslemAlanTablo.count(),
                 k.t.scalar("select count(*) from information_schema.columns where table_schema = database() "
                            "and table_name = 'personel_kartlari'")
                     .toInt());
        QCOMPARE(k.k->IslemAlanTablo.value(0, "Field").toString(), QStringLiteral("id"));
        QCOMPARE(k.k->IslemAlanTablo.fields().fieldName(5), QStringLiteral("Extra"));
        Dataset &v = k.k->IslemVeriTablo;
        QCOMPARE(v.count(), 4);
        QVERIFY(v.locate("kartno", "1002"));
        v.setValue("unvani", "Müdür");
        // post writes the change at once, and the direct query confirms it reached the table.
        v.post();
        QCOMPARE(k.t.scalar("select unvani from personel_kartlari where kartno = '1002'").toString(),
                 QStringLiteral("Müdür"));
        // A row with only a card number is appended and card 1004 is deleted, which leaves 1001,
        // 1002, 1003 and 2001.
        v.append();
        v.setValue("kartno", "2001");
        v.post();
        QVERIFY(v.locate("kartno", "1004"));
        v.deleteCurrent();
        QCOMPARE(k.t.scalar("select group_concat(kartno order by kartno) from personel_kartlari").toString(),
                 QStringLiteral("1001,1002,1003,2001"));

        // The table's rows written out, whatever the grid shows, and from the program's database
        // even after the console's own connection moved to another one.
        QVERIFY(k.calistir("use information_schema"));
        QCOMPARE(k.k->mesaj(), QStringLiteral("0 adet kayıt işlem gördü"));
        QVERIFY(k.aktar(Kaynak::Veriler, 2, k.belge("kartlar.txt")));
        const QStringList satirlar = dosyaMetni(k.belge("kartlar.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(satirlar.size(), 5);
        QVERIFY(satirlar[0].startsWith("id\tkartno\tadi\tsoyadi\t"));

        // Closing the panel also closes both datasets it opened.
        k.k->tabloKapat();
        QVERIFY(!k.k->tabloPaneliAcik());
        QVERIFY(!v.isOpen());
        QVERIFY(!k.k->IslemAlanTablo.isOpen());
    }

    // A table longer than the grid holds shows its first rows and says so; an export still
    // writes every row.
    void longTableIsCapped()
    {
        KONSOL(k);
        // The rows are made with the server's seq_1_to_N sequence table. The message check expects
        // 10000, so veriSiniri is that value here. 10005 rows go in, the grid holds 10000, and the
        // text export ends with 10006 line breaks, one of them for the caption line.
        const int n = SqlIslemleri::veriSiniri + 5;
        k.t.exec(QStringLiteral(
                     "insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj) "
                     "select seq, 'Ad Soyad', '2024-03-07', '12:00:00', 1, 1, 1 from seq_1_to_%1")
                     .arg(n));
        k.k->FormShow();
        QVERIFY(k.k->tablolar.locate(k.k->tabloAlani(), "hareketler"));
        k.k->tabloAc();
        QCOMPARE(k.k->IslemVeriTablo.count(), SqlIslemleri::veriSiniri);
        QVERIFY(k.k->mesaj().contains("ilk 10000 kaydı"));
        QVERIFY(k.aktar(Kaynak::Veriler, 2, k.belge("hareketler")));
        QCOMPARE(dosyaMetni(k.belge("hareketler.txt")).count('\n'), n + 1);
    }

    // The data module released at exit finds no copy of its connection left in the console.
    void releasedDataModuleTakesTheConnectionAlong()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        // The data module is held in a unique_ptr, so it can be released while the console is
        // still alive, as at program exit.
        auto datalar = std::make_unique<Tdatalar>(Program::Manager, &ini);
        QVERIFY(datalar->baglantikur());
        ScriptedDialogs dialogs;
        SqlIslemleri k(*datalar, dialogs, t.home());
        k.FormShow();
        QVERIFY(k.tablolar.locate(k.tabloAlani(), "users"));
        k.tabloAc();
        QVERIFY(k.IslemVeriTablo.isOpen());
        // From here on, any warning matching "still in use" fails the test. Qt gives that warning
        // when a database connection is removed while queries still use it.
        QTest::failOnWarning(QRegularExpression("still in use"));
        datalar.reset();
        // Releasing the data module also closes the console's table list and its row dataset.
        QVERIFY(!k.tablolar.isOpen());
        QVERIFY(!k.IslemVeriTablo.isOpen());
    }

    void saveAndOpenStatements()
    {
        KONSOL(k);
        // A two-line statement with a Turkish comment checks that line breaks and UTF-8 survive a
        // save and an open.
        const QString metin = QStringLiteral("select adi\nfrom personel_kartlari -- Şükrü");
        k.dialogs.fileNames << k.belge("deneme.sql");
        // Kaydet proposes "Yeni Sql Sorgusu.sql" in Documents and writes the text with a final
        // line break. Ac below returns the text without that break.
        k.k->Kaydet(metin);
        QCOMPARE(k.dialogs.fileDialogs.last().folder, k.belge("Yeni Sql Sorgusu.sql"));
        QCOMPARE(k.dialogs.fileDialogs.last().filter,
                 QStringLiteral("SQL sorgusu (*.sql);;Metin Belgesi (*.txt)"));
        QCOMPARE(dosyaMetni(k.belge("deneme.sql")), metin + "\n");

        k.dialogs.fileNames << k.belge("deneme.sql");
        QCOMPARE(k.k->Ac(), metin);
        QCOMPARE(k.dialogs.fileDialogs.last().folder, QDir(k.t.home()).filePath("Documents"));
        // With no queued name the open dialog counts as cancelled, and Ac returns a null string.
        QVERIFY(k.k->Ac().isNull()); // cancelled

        // A file of an older installation, in the Turkish Windows code page with CR LF.
        QFile eski(k.belge("eski.sql"));
        QVERIFY(eski.open(QIODevice::WriteOnly));
        // Written as raw bytes in the legacy code page with CR LF endings. Ac must turn them into
        // the expected text, with LF breaks and no final break.
        eski.write("select * from personel_kartlari\r\nwhere adi = '\xDE\xFCkr\xFC'\r\n");
        eski.close();
        k.dialogs.fileNames << eski.fileName();
        QCOMPARE(k.k->Ac(), QStringLiteral("select * from personel_kartlari\nwhere adi = 'Şükrü'"));
    }

    // A long statement runs off the window thread and stops when cancelled; the console is
    // usable again at once.
    void longStatementIsCancelled()
    {
        KONSOL(k);
        QSignalSpy bitti(k.k.get(), &SqlIslemleri::isBitti);
        QSignalSpy calisma(k.k.get(), &SqlIslemleri::calismaDegisti);
        QElapsedTimer sure;
        sure.start();
        // RUN returns at once with calisiyor true, because the statement runs on another thread.
        // calismaDegisti is sent once, for the start.
        k.k->RUN("select sleep(30)", QString());
        QVERIFY(k.k->calisiyor());
        QCOMPARE(calisma.count(), 1);
        // The window thread goes on while the statement runs.
        QTRY_VERIFY_WITH_TIMEOUT(k.t.scalar("select count(*) from information_schema.processlist where "
                                            "info = 'select sleep(30)'")
                                         .toInt() == 1,
                                 10000);
        QTRY_COMPARE(k.k->mesaj(), QStringLiteral("Çalışıyor..."));
        k.k->RUN("select 1", QString()); // ignored while one runs
        k.k->iptal();
        QVERIFY(bitti.wait(20000));
        // A time under 25 s shows the 30 s sleep was cut short, not waited out.
        QVERIFY(sure.elapsed() < 25000);
        QCOMPARE(k.k->mesaj(), QStringLiteral("Sorgu iptal edildi."));
        QVERIFY(!k.k->calisiyor());
        // The second calismaDegisti marks the end. The ignored RUN added none.
        QCOMPARE(calisma.count(), 2);

        QVERIFY(k.calistir("select adi from personel_kartlari where kartno = '1003'"));
        QCOMPARE(k.k->mesaj(), QStringLiteral("1 adet kayıt listelendi"));
        QCOMPARE(k.k->sonuc()->index(0, 0).data().toString(), QStringLiteral("Ümit"));

        // A long update is stopped the same way.
        k.k->RUN("update personel_kartlari set unvani = sleep(30)", QString());
        QTRY_VERIFY_WITH_TIMEOUT(
            k.t.scalar("select count(*) from information_schema.processlist where info like 'update %sleep%'")
                    .toInt() == 1,
            10000);
        k.k->iptal();
        QVERIFY(bitti.wait(20000));
        QCOMPARE(k.k->mesaj(), QStringLiteral("Sorgu iptal edildi."));
    }

    // A result of a million rows streams into the grid's spool, shows its rows by page and is
    // exported whole; the window's messages count the rows.
    void millionRows()
    {
        KONSOL(k);
        QVERIFY(k.calistir("select seq, concat('Ad ', seq) as ad from seq_1_to_1000000"));
        QCOMPARE(k.k->mesaj(), QStringLiteral("1000000 adet kayıt listelendi"));
        SonucModeli *m = k.k->sonuc();
        QCOMPARE(m->rowCount(), 1000000);
        QCOMPARE(m->index(999999, 1).data().toString(), QStringLiteral("Ad 1000000"));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("1"));
        // Model rows count from zero, so row 500000 holds the sequence value 500001.
        QCOMPARE(m->index(500000, 0).data().toString(), QStringLiteral("500001"));
        QVERIFY(k.aktar(Kaynak::Sonuc, 2, k.belge("milyon.txt")));
        QCOMPARE(k.k->mesaj(),
                 QStringLiteral("1000000 adet kayıt %1 dosyasına aktarıldı.").arg(k.belge("milyon.txt")));
        QFile f(k.belge("milyon.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The last line, "1000000\tAd 1000000\n", is 20 bytes long. The final 18 bytes start
        // inside its number: 6 + 1 + 10 + 1.
        f.seek(f.size() - 18);
        QCOMPARE(f.readAll(), QByteArray("000000\tAd 1000000\n"));
    }

    // The window binds the logic: F9 runs what is typed, the result shows under the captions,
    // a double-click on the table list opens the table panel.
    void window()
    {
        KONSOL(k);
        // The window is built over the fixture's data module and dialogs, and its console logic is
        // reached through islemler().
        TSQLform form(k.datalar, k.dialogs, k.t.home());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The shortcuts (F9) answer in the active window only, also on a real display.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("SQL İşlemleri"));
        // The Sonuç tab, at index 1, is disabled before any query.
        QVERIFY(!form.sorguPaneli->isTabEnabled(1));
        QVERIFY(form.tabloListesi->model()->rowCount() > 10);
        QCOMPARE(form.tabloListesi->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Tablolar"));

        form.sorguEdit->setPlainText("select kartno, adi, soyadi, unvani, giristarihi, ucret1\n"
                                     "from personel_kartlari\norder by id");
        // Four captions are given for six fields, so column 1 of the grid reads Adı.
        form.baslikEdit->setPlainText("Kart No,Adı,Soyadı,Ünvanı");
        QSignalSpy bitti(&form.islemler(), &SqlIslemleri::isBitti);
        QTest::keyClick(form.sorguEdit, Qt::Key_F9);
        QVERIFY(bitti.wait(30000));
        QCOMPARE(form.sorguPaneli->currentIndex(), 1);
        QCOMPARE(form.mesajAlani->text(), QStringLiteral("4 adet kayıt listelendi"));
        QCOMPARE(form.sonucGrid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Adı"));
        // Row 3 is card 1004, and column 2 is its surname.
        QCOMPARE(form.sonucGrid->model()->index(3, 2).data().toString(), QStringLiteral("Ağaoğlu"));
        QVERIFY(form.calistirGirdisi->isEnabled());
        QVERIFY(!form.iptalGirdisi->isVisible());
        QVERIFY(screenshot(&form, "sqlform-sonuc"));
        form.sorguPaneli->setCurrentIndex(0);
        QVERIFY(screenshot(&form, "sqlform-sorgu"));

        const QModelIndexList tablolar =
            form.tabloListesi->model()->match(form.tabloListesi->model()->index(0, 0), Qt::DisplayRole,
                                              "personel_kartlari", 1, Qt::MatchExactly);
        QCOMPARE(tablolar.size(), 1);
        form.tabloListesi->setCurrentIndex(tablolar[0]);
        // The double-click is emitted directly, so the test doesn't depend on where the row is
        // drawn on screen.
        emit form.tabloListesi->doubleClicked(tablolar[0]);
        QCOMPARE(form.paneller->currentWidget(), form.tabloPaneli);
        QCOMPARE(form.alanGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Field"));
        QCOMPARE(form.veriGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        QCOMPARE(form.veriGrid->model()->rowCount(), 4);
        QVERIFY(form.veriGrid->model()->flags(form.veriGrid->model()->index(0, 2)) & Qt::ItemIsEditable);
        // A cell typed in the grid is stored in its field at once.
        QCOMPARE(form.veriGrid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("unvani"));
        // Column 7 is unvani and row 1 is card 1002. setData stores the value without a separate
        // post.
        QVERIFY(form.veriGrid->model()->setData(form.veriGrid->model()->index(1, 7), "Başaşçı"));
        QCOMPARE(k.t.scalar("select unvani from personel_kartlari where kartno = '1002'").toString(),
                 QStringLiteral("Başaşçı"));
        form.tabloPaneli->setCurrentIndex(1);
        QVERIFY(screenshot(&form, "sqlform-tablo"));
        QTest::mouseClick(form.kapatDugmesi, Qt::LeftButton);
        QCOMPARE(form.paneller->currentWidget(), form.sorguPaneli);

        // Ctrl+N empties the statement editor.
        QTest::keyClick(form.sorguEdit, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form.sorguEdit->toPlainText(), QString());

        // While a statement runs the window says so and offers to stop it.
        form.sorguEdit->setPlainText("select sleep(30)");
        form.calistirGirdisi->trigger();
        // The cancel action is shown, and the run action and the first export button are disabled,
        // as soon as trigger returns, before the server has even started the sleep.
        QVERIFY(form.iptalGirdisi->isVisible());
        QVERIFY(!form.calistirGirdisi->isEnabled());
        QVERIFY(!form.sonucAktarDugmeleri[0]->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(k.t.scalar("select count(*) from information_schema.processlist where "
                                            "info = 'select sleep(30)'")
                                         .toInt() == 1,
                                 10000);
        QTRY_COMPARE(form.mesajAlani->text(), QStringLiteral("Çalışıyor..."));
        QVERIFY(screenshot(&form, "sqlform-calisiyor"));
        form.iptalGirdisi->trigger();
        QVERIFY(bitti.wait(20000));
        QCOMPARE(form.mesajAlani->text(), QStringLiteral("Sorgu iptal edildi."));
        QVERIFY(form.calistirGirdisi->isEnabled());
        QVERIFY(!form.iptalGirdisi->isVisible());
    }
};

QTEST_MAIN(TestSqlIslemleri)
#include "tst_sqlislemleri.moc"

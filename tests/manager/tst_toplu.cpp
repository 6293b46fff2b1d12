/*
 * Tests the bulk rights and credits operations end to end, on a small seeded personnel database.
 * addSite seeds the codes and six persons, and rows() flattens rights, credit rows and remaining
 * credit into comparable strings. Site wires the ini file, a fixed clock and scripted dialogs into
 * a Tdatalar, and its connect must succeed before any form is built on it. Each case in the shared
 * table is expressed as command-line arguments: runInWindow turns them into clicks and inputs on
 * Ttopluislemform, while cli runs the same arguments through the yemekhane-cli binary. Both paths
 * must leave identical rows, messages and counts.
 */
#include "coklusecim.h"
#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelsecim.h"
#include "testdb.h"
#include "topluislem.h"
#include "tpersonelsecimform.h"
#include "ttopluislemform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using Sekme = TopluIslem::Sekme;
using Liste = PersonelSecim::Liste;

// Rights persons 1-4 and credit persons 5-6, in three companies' worth of codes. Card numbers
// compare as texts: "100" < "1500" < "200" < "300" < "400" < "99".
void addSite(const TestDatabase &t)
{
    // Period ids 1..3 are the values that --period, the ogun combo boxes and the ogun_adi column
    // of yemek_haklari refer to.
    t.exec("insert into yemek_ogun (id, ogun_adi) values (1, 'Kahvaltı'), (2, 'Öğle'), (3, 'Akşam')");
    t.exec("insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu'), (2, 'Ege')");
    t.exec("insert into kodlar_departman (id, aciklama) values (1, 'Üretim'), (2, 'Satış'), (3, 'Depo')");
    t.exec("insert into kodlar_bolum (id, aciklama) values (1, 'Merkez')");
    // yemek_tip 1 makes persons 5 and 6 credit persons. Employments differ on purpose: person 1
    // only works 2024-03-10..20, person 3 left in February, person 4 starts in April, and person 3
    // has no bolum_kod.
    t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, departman_kod, bolum_kod, "
           "giristarihi, cikistarihi, yemek_tip) values "
           "(1, '100', 'Ali', 'Kısa', 1, 1, 1, '2024-03-10', '2024-03-20', 0), "
           "(2, '1500', 'Ayşe', 'Uzun', 1, 3, 1, '2020-01-01', null, 0), "
           "(3, '99', 'Veli', 'Ayrılan', 2, 2, null, '2020-01-01', '2024-02-28', 0), "
           "(4, '200', 'Can', 'Yeni', 2, 1, 1, '2024-04-01', null, 0), "
           "(5, '300', 'Ece', 'Kontör', 1, 1, 1, '2020-01-01', null, 1), "
           "(6, '400', 'Efe', 'Kontör', 2, 2, 1, '2024-03-10', '2024-03-20', 1)");
}

// Every right, credit grant and remaining credit, in one order.
QStringList rows(const TestDatabase &t)
{
    QStringList out;
    // Rights are sorted by person, start, period and then end, so the list does not depend on the
    // order in which rows were written.
    QSqlQuery q = t.exec("select personel_id, tarihinden, tarihine, ogun_adi, miktar from yemek_haklari "
                         "order by personel_id, tarihinden, ogun_adi, tarihine");
    while (q.next())
        out << QString("H p=%1 %2..%3 o=%4 m=%5")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDate().toString(Qt::ISODate), q.value(2).toDate().toString(Qt::ISODate))
                   .arg(q.value(3).toInt())
                   .arg(q.value(4).toInt());
    // Within one person and date the rows keep insertion order by id, so two rows on 2024-03-05
    // compare stably.
    q = t.exec("select personel_id, tarih, miktar from yemek_kontur order by personel_id, tarih, id");
    while (q.next())
        out << QString("K p=%1 %2 m=%3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toDate().toString(Qt::ISODate))
                   .arg(q.value(2).toInt());
    // Only credit persons are listed, which is why every expected list ends with the two "kalan"
    // lines.
    q = t.exec("select id, kalankontor from personel_kartlari where yemek_tip = 1 order by id");
    while (q.next())
        out << QString("kalan p=%1 %2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    return out;
}

// The clock is fixed at 2024-03-01 09:00, so anything that depends on "today" gives the same
// result on every run.
struct Site {
    explicit Site(const TestDatabase &t) : ini(t.iniPath()), clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0))) {}
    bool connect()
    {
        // The data module is rebuilt on each call and owned here; forms take it by reference, so
        // Site must outlive them.
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        return datalar->baglantikur();
    }
    IniFile ini;
    FixedClock clock;
    // Stands in for message boxes and dialog exec: it records what was shown, and onExec decides
    // each exec result.
    ScriptedDialogs dialogs;
    std::unique_ptr<Tdatalar> datalar;
};

struct CliRun {
    // Always overwritten by the process's exit code in cli().
    int exitCode = -1;
    // The first line of standard output, parsed as a JSON object.
    QJsonObject line;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    // YEMEKHANE_CLI is a path fixed at build time; the wait allows up to 120 s.
    p.start(QStringLiteral(YEMEKHANE_CLI), args);
    p.waitForFinished(120000);
    CliRun r;
    r.exitCode = p.exitCode();
    // Empty output still gives one empty line; fromJson then fails and the object stays empty, so
    // every key compares as 0 or "".
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    r.line = QJsonDocument::fromJson(lines.value(0)).object();
    // More than one output line is recorded under "extra_lines" instead of being silently dropped.
    if (lines.size() != 1) r.line.insert("extra_lines", int(lines.size()));
    return r;
}

QStringList commandOf(Sekme sekme)
{
    // KontorSil breaks out to the final return, so it gives "credits withdraw", as would any
    // unmatched value.
    switch (sekme) {
    case Sekme::HakVer:
        return {"rights", "grant"};
    case Sekme::HakSil:
        return {"rights", "withdraw"};
    case Sekme::KontorYukle:
        return {"credits", "load"};
    case Sekme::KontorSil:
        break;
    }
    return {"credits", "withdraw"};
}

QMap<QString, QStringList> optionsOf(const QStringList &args)
{
    QMap<QString, QStringList> o;
    // "--all" is the only option without a value. Every other argument is read as a "--name value"
    // pair: mid(2) strips the dashes and ++i consumes the value, which is empty if missing. For
    // example {"--cards","100-200","--all"} gives cards ["100-200"] and all [""]; repeated options
    // append.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--all")
            o["all"] << "";
        else {
            const QString name = args[i].mid(2);
            o[name] << args.value(++i);
        }
    }
    return o;
}

void setPeriod(QComboBox *box, const QString &id)
{
    // Empty or "0" selects nothing (index -1). Other text is looked up as a numeric item data, so
    // "2" selects the item whose data is 2, and an unknown id also yields -1 from findData.
    box->setCurrentIndex(id.isEmpty() || id == "0" ? -1 : box->findData(id.toLongLong()));
}

// The case's arguments typed into the window: the selection through the selection dialog (or
// "Tüm Personel"), the tab's inputs, then "İşlemi Başlat" and the run to its end.
TopluIslem::Ozet runInWindow(Site &s, Sekme sekme, const QStringList &args, const QString &afterSql,
                             const TestDatabase &t)
{
    const QMap<QString, QStringList> o = optionsOf(args);
    Ttopluislemform form(*s.datalar, s.dialogs);
    // "--all" ticks the "Tüm Personel" box, and no selection dialog is opened.
    if (o.contains("all")) form.tumpersonel->setChecked(true);
    // Any selection option opens the selection dialog through secimbuton. exec is intercepted by
    // onExec, which fills the dialog as a user would.
    if (o.contains("cards") || o.contains("company") || o.contains("department") || o.contains("section")) {
        // The handler captures o by reference; this holds because onExec is cleared before the
        // function returns.
        s.dialogs.onExec = [&](QDialog *d) {
            auto *secim = qobject_cast<TPersonelSecimForm *>(d);
            // Any dialog other than the selection dialog is rejected.
            if (!secim) return int(QDialog::Rejected);
            secim->show();
            // "100-200" gives two ends; any other shape, such as a single card, leaves the range
            // empty.
            const QStringList ends = o.value("cards").value(0).split('-');
            if (ends.size() == 2) {
                secim->kartindan->setEditText(ends[0]);
                secim->kartina->setEditText(ends[1]);
            }
            const std::pair<const char *, CokluSecim *> lists[] = {
                {"company", secim->ccbSirket}, {"department", secim->ccbDepartman}, {"section", secim->ccbBolum}};
            // Each comma-separated code ticks the option whose short text equals it; unknown codes
            // tick nothing.
            for (const auto &[name, box] : lists)
                for (const QString &code : o.value(name).value(0).split(',', Qt::SkipEmptyParts))
                    for (int i = 0; i < box->secenekSayisi(); ++i)
                        if (box->kisaMetin(i) == code) box->setIsaretli(i, true);
            // The dialog's own result after OK becomes exec's return value.
            secim->tamam->click();
            return secim->result();
        };
        form.secimbuton->click();
        s.dialogs.onExec = nullptr;
    }
    // Missing options read as empty, and a missing amount reads as "0".
    const QString from = o.value("from").value(0), to = o.value("to").value(0), date = o.value("date").value(0);
    const QString amount = o.value("amount").value(0, "0"), period = o.value("period").value(0);
    // Text that is not a valid ISO date gives a null QDate, so a missing --to leaves the date
    // field empty.
    const auto day = [](const QString &text) { return QDate::fromString(text, Qt::ISODate); };
    switch (sekme) {
    case Sekme::HakVer:
        form.tarihindendate->setNullableDate(day(from));
        form.tarihinedate->setNullableDate(day(to));
        setPeriod(form.ogunsec, period);
        form.miktaredit->setText(amount);
        break;
    case Sekme::KontorYukle:
        form.tarihedit->setNullableDate(day(date));
        form.kontoredit->setText(amount);
        break;
    case Sekme::HakSil:
        form.SilTarihinden->setNullableDate(day(from));
        form.SilTarihine->setNullableDate(day(to));
        setPeriod(form.SilOgun, period);
        break;
    case Sekme::KontorSil:
        form.KontorSilTarihEdit->setNullableDate(day(date));
        form.KontorSilMiktarEdit->setText(amount);
        break;
    }
    // The tab index is the enum value, so Sekme's order must match the order of the tabs.
    form.sayfalar->setCurrentIndex(int(sekme));
    // Runs after the form loaded its combo boxes, so a period deleted here is still offered in the
    // window.
    if (!afterSql.isEmpty()) t.exec(afterSql);
    // The spy is attached before the click so that a bitti emitted during the run is caught.
    QSignalSpy ended(form.islem(), &TopluIslem::bitti);
    form.islembuton->click();
    // A refused start never runs, so the wait happens only while a run is in progress.
    if (form.islem()->calisiyor()) ended.wait(60000);
    return form.islem()->ozet();
}

} // namespace

class TestToplu : public QObject
{
    Q_OBJECT
private slots:
    void selectionFiltersAndBuildsTheList_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<QList<int>>("picked"); // rows selected by hand
        QTest::addColumn<QString>("expected");
        // List order (card numbers as texts): 100 (1), 1500 (2), 200 (4), 300 (5), 400 (6), 99 (3).
        QTest::newRow("nothing: every card in list order")
            << "" << "" << QStringList{} << QStringList{} << QList<int>{} << R"(("1","2","4","5","6","3"))";
        // A "from" without a "to" applies no range at all.
        QTest::newRow("only Kartından: no range") << "200" << "" << QStringList{} << QStringList{} << QList<int>{}
                                                  << R"(("1","2","4","5","6","3"))";
        // "1500" lies between "100" and "200" as text, so person 2 is included.
        QTest::newRow("range compares texts") << "100" << "200" << QStringList{} << QStringList{} << QList<int>{}
                                              << R"(("1","2","4"))";
        // An empty list is rendered as (""), not as ().
        QTest::newRow("from after to: nobody") << "300" << "100" << QStringList{} << QStringList{} << QList<int>{}
                                               << R"((""))";
        QTest::newRow("departments 1 or 3, any company")
            << "" << "" << QStringList{} << QStringList{"1", "3"} << QList<int>{} << R"(("1","2","4","5"))";
        QTest::newRow("company and departments together")
            << "" << "" << QStringList{"2"} << QStringList{"1", "3"} << QList<int>{} << R"(("4"))";
        // A single selected row does not replace the filter; the range result stands.
        QTest::newRow("one selected row: the filter decides")
            << "100" << "200" << QStringList{} << QStringList{} << QList<int>{1} << R"(("1","2","4"))";
        // Rows 0, 3 and 5 of the list order are persons 1, 5 and 3. They come back in list order,
        // not pick order, and without regard to the range or company given.
        QTest::newRow("rows picked by hand replace the filter")
            << "100" << "1500" << QStringList{"1"} << QStringList{} << QList<int>{5, 3, 0} << R"(("1","5","3"))";
    }
    void selectionFiltersAndBuildsTheList()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, companies);
        QFETCH(QStringList, departments);
        QFETCH(QList<int>, picked);
        QFETCH(QString, expected);
        TestDatabase t;
        REQUIRE_DB(t);
        addSite(t);
        Site s(t);
        QVERIFY(s.connect());
        PersonelSecim secim(*s.datalar);
        secim.FormShow();
        // "Farketmez" is the text while nothing is ticked.
        QCOMPARE(secim.metin(Liste::Sirket), QString("Farketmez"));
        secim.setKartindan(from);
        secim.setKartina(to);
        // Ticking an empty list of codes is accepted.
        QVERIFY(secim.isaretle(Liste::Sirket, companies));
        QVERIFY(secim.isaretle(Liste::Departman, departments));
        // The box shows the ticked codes joined by commas, for example "1,3".
        if (!departments.isEmpty()) QCOMPARE(secim.metin(Liste::Departman), departments.join(','));
        // BitBtn1Click takes the hand-picked row numbers and builds secimlistesi.
        secim.BitBtn1Click(picked);
        QCOMPARE(secim.secimlistesi(), expected);
        // The personnel dataset is neither moved nor filtered by the dialog.
        QCOMPARE(s.datalar->PersonelTable.currentRow(), 0);
        QCOMPARE(s.datalar->PersonelTable.count(), 6);
        // kimlikler parses the list back into ids: ("1","2","4") gives 3 ids, and ("") gives none.
        QCOMPARE(int(PersonelSecim::kimlikler(expected).value().size()),
                 expected == R"((""))" ? 0 : int(expected.count(',')) + 1);
    }

    void selectionDialogDoubleClickTogglesAndClosingClears()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addSite(t);
        // Moving person 2 to company 2 gives that company four persons: 2, 3, 4 and 6.
        t.exec("update personel_kartlari set sirket_kod = 2 where id = 2");
        Site s(t);
        QVERIFY(s.connect());
        s.datalar->ayarlar.sirket = "Firma";
        TPersonelSecimForm form(*s.datalar);
        form.show();
        // The label shows ayarlar.sirket with four leading spaces.
        QCOMPARE(form.sirketlabel->text(), QString("    Firma"));
        QCOMPARE(form.ccbDepartman->secenekSayisi(), 3);
        QCOMPARE(form.personellist->model()->rowCount(), 6);
        // The second row of the list is card 1500: the range becomes that card, then goes.
        const QModelIndex row = form.personellist->model()->index(1, 1);
        // A double click sets both range ends to that row's card and narrows the list to it; a
        // second double click clears the range again.
        emit form.personellist->doubleClicked(row);
        QCOMPARE(form.kartindan->currentText(), QString("1500"));
        QCOMPARE(form.kartina->currentText(), QString("1500"));
        QCOMPARE(form.personellist->model()->rowCount(), 1);
        emit form.personellist->doubleClicked(form.personellist->model()->index(0, 1));
        QCOMPARE(form.kartindan->currentText(), QString());
        QCOMPARE(form.personellist->model()->rowCount(), 6);
        // Ticking a company in the box filters the list; the box shows the codes.
        form.ccbSirket->setIsaretli(1, true);
        QCOMPARE(form.ccbSirket->metin(), QString("2"));
        // The four rows are 1500 (2), 200 (4), 400 (6) and 99 (3), so rows 0 and 3 picked next are
        // persons 2 and 3.
        QCOMPARE(form.personellist->model()->rowCount(), 4);
        // Two rows selected by hand.
        form.personellist->selectionModel()->select(
            form.personellist->model()->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.personellist->selectionModel()->select(
            form.personellist->model()->index(3, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A screenshot is saved only when the environment variable names a directory.
        const QString resimler = qEnvironmentVariable("YEMEKHANE_SCREENSHOT_DIR");
        if (!resimler.isEmpty()) QVERIFY(form.grab().save(resimler + "/personelsecim.png"));
        form.tamam->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.secimlistesi(), QString(R"(("2","3"))"));
        // Closed: the inputs are empty for the next use.
        QCOMPARE(form.kartindan->currentText(), QString());
        // Closing empties the option boxes, and the next show reloads them.
        QCOMPARE(form.ccbSirket->secenekSayisi(), 0);
        QCOMPARE(form.secim()->metin(Liste::Sirket), QString("Farketmez"));
    }

    void cancelledSelectionKeepsTheLastOne()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addSite(t);
        Site s(t);
        QVERIFY(s.connect());
        Ttopluislemform form(*s.datalar, s.dialogs);
        s.dialogs.onExec = [](QDialog *d) {
            auto *secim = qobject_cast<TPersonelSecimForm *>(d);
            secim->show();
            // As text, "300".."400" contains only persons 5 and 6.
            secim->kartindan->setEditText("300");
            secim->kartina->setEditText("400");
            secim->tamam->click();
            return secim->result();
        };
        form.secimbuton->click();
        QCOMPARE(form.islem()->secimlistesi(), QString(R"(("5","6"))"));
        QCOMPARE(form.secimlabel->text(), QString("2 personel seçildi"));
        // The second exec is cancelled; the earlier list must survive it.
        s.dialogs.onExec = [](QDialog *d) {
            d->reject();
            return d->result();
        };
        form.secimbuton->click();
        QCOMPARE(form.islem()->secimlistesi(), QString(R"(("5","6"))"));
        // Confirms the dialog really was opened both times.
        QCOMPARE(s.dialogs.execCount, 2);
    }

    // One table of cases, each run through the window (selection dialog, tab inputs, "İşlemi
    // Başlat") on one database and through yemekhane-cli on another: both must leave the same rows,
    // report the same counts and refuse with the same message.
    void windowAndCommandLineGiveTheSameRows_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("afterSql"); // run after the window was made
        QTest::addColumn<int>("sekme");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected"); // rows changed from the site's (see rows())
        QTest::addColumn<QString>("message");
        // Per case, the counts in this order come both from Ozet in the window and from the JSON
        // keys on the command line.
        QTest::addColumn<QList<int>>("counts"); // persons, touched, skipped, added, changed, removed
        // Both credit persons have remaining credit 0 and no credit rows, which is every case's
        // baseline.
        const QStringList noCredits{"kalan p=5 0", "kalan p=6 0"};
        const QString march = "2024-03-01", end = "2024-03-31";

        // Only persons 1..4 are counted. Person 1's right is clipped to 03-10..03-20, and persons
        // 3 (left) and 4 (not yet started) are skipped.
        QTest::newRow("grant clipped to each employment")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--all", "--from", march, "--to", end, "--period", "1", "--amount", "2"}
            << QStringList{"H p=1 2024-03-10..2024-03-20 o=1 m=2", "H p=2 2024-03-01..2024-03-31 o=1 m=2"} + noCredits
            << "" << QList<int>{4, 2, 2, 2, 0, 0};
        // Company 1 with departments 1 or 3 matches persons 1, 2 and 5; credit person 5 is not
        // counted at all.
        QTest::newRow("grant to a company and departments; credit persons left out")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--company", "1", "--department", "1,3", "--from", march, "--to", end, "--period", "2",
                           "--amount", "1"}
            << QStringList{"H p=1 2024-03-10..2024-03-20 o=2 m=1", "H p=2 2024-03-01..2024-03-31 o=2 m=1"} + noCredits
            << "" << QList<int>{2, 2, 0, 2, 0, 0};
        // Cards "100".."200" are persons 1, 2 and 4. In April, person 1 has left and is skipped,
        // while person 4 has just started and is granted.
        QTest::newRow("grant over a card range compared as texts")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--cards", "100-200", "--from", "2024-04-01", "--to", "2024-04-30", "--period", "2",
                           "--amount", "1"}
            << QStringList{"H p=2 2024-04-01..2024-04-30 o=2 m=1", "H p=4 2024-04-01..2024-04-30 o=2 m=1"} + noCredits
            << "" << QList<int>{3, 2, 1, 2, 0, 0};
        // Withdrawing 03-10..20 from a 03-01..31 right shortens it to 03-01..09 (changed) and adds
        // 03-21..31 (added). The period 2 right is untouched.
        QTest::newRow("withdrawal splits an enclosing right")
            << "insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(2, '2024-03-01', '2024-03-31', 1, 2), (2, '2024-03-01', '2024-03-31', 2, 1)"
            << "" << int(Sekme::HakSil)
            << QStringList{"--cards", "1500-1500", "--from", "2024-03-10", "--to", "2024-03-20", "--period", "1"}
            << QStringList{"H p=2 2024-03-01..2024-03-09 o=1 m=2", "H p=2 2024-03-01..2024-03-31 o=2 m=1",
                           "H p=2 2024-03-21..2024-03-31 o=1 m=2"} +
                   noCredits
            << "" << QList<int>{1, 1, 0, 1, 1, 0};
        // 03-12..15 lies wholly inside and is removed, while 03-15..25 and 03-05..12 are trimmed
        // (changed 2). Person 1 is outside the card range.
        QTest::newRow("withdrawal of three rights; others keep theirs")
            << "insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(2, '2024-03-12', '2024-03-15', 1, 1), (2, '2024-03-15', '2024-03-25', 1, 1), "
               "(2, '2024-03-05', '2024-03-12', 1, 1), (1, '2024-03-10', '2024-03-20', 1, 1)"
            << "" << int(Sekme::HakSil)
            << QStringList{"--cards", "1500-1500", "--from", "2024-03-10", "--to", "2024-03-20", "--period", "1"}
            << QStringList{"H p=1 2024-03-10..2024-03-20 o=1 m=1", "H p=2 2024-03-05..2024-03-09 o=1 m=1",
                           "H p=2 2024-03-21..2024-03-25 o=1 m=1"} +
                   noCredits
            << "" << QList<int>{1, 1, 0, 0, 2, 1};
        // Person 5 has 3+4 on 03-05 and 7 on 03-06, plus one personel_giriscikis row. Every
        // remaining credit expected from this fixture is one less than the sum of person 5's rows,
        // for example 3+4+7+10 = 24 gives 23.
        const QString credits =
            "insert into yemek_kontur (personel_id, tarih, miktar) values (5, '2024-03-05', 3), "
            "(5, '2024-03-05', 4), (5, '2024-03-06', 7), (6, '2024-01-01', 0); "
            "insert into personel_giriscikis (personel_id, tarih, giris_izin) values (5, '2024-03-05', 1)";
        // Withdrawing 5 on 03-05 empties the 3 row and takes 2 from the 4 row. Person 6's row at 0
        // is removed too, giving removed 2.
        QTest::newRow("credits withdrawn across rows; rows at 0 of anybody removed")
            << credits << "" << int(Sekme::KontorSil) << QStringList{"--all", "--date", "2024-03-05", "--amount", "5"}
            << QStringList{"K p=5 2024-03-05 m=2", "K p=5 2024-03-06 m=7", "kalan p=5 8", "kalan p=6 0"} << ""
            << QList<int>{2, 1, 1, 0, 2, 2};
        // Only the 7 on 03-06 is taken, even though 10 was asked for; the 03-05 rows remain.
        QTest::newRow("more credits withdrawn than loaded")
            << credits << "" << int(Sekme::KontorSil)
            << QStringList{"--cards", "300-300", "--date", "2024-03-06", "--amount", "10"}
            << QStringList{"K p=5 2024-03-05 m=3", "K p=5 2024-03-05 m=4", "kalan p=5 6", "kalan p=6 0"} << ""
            << QList<int>{1, 1, 0, 0, 1, 2};
        // Person 6 is skipped because 03-25 is after their employment, and their zero row is kept
        // on a load.
        QTest::newRow("credits loaded within employment, remaining credit recounted")
            << credits << "" << int(Sekme::KontorYukle)
            << QStringList{"--all", "--date", "2024-03-25", "--amount", "10"}
            << QStringList{"K p=5 2024-03-05 m=3", "K p=5 2024-03-05 m=4", "K p=5 2024-03-06 m=7",
                           "K p=5 2024-03-25 m=10", "K p=6 2024-01-01 m=0", "kalan p=5 23", "kalan p=6 0"}
            << "" << QList<int>{2, 1, 1, 1, 0, 0};
        // No card falls between "5000" and "6000" among the seeded persons.
        QTest::newRow("empty selection touches nothing")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--cards", "5000-6000", "--from", march, "--to", end, "--period", "1", "--amount", "1"}
            << noCredits << "" << QList<int>{0, 0, 0, 0, 0, 0};
        // The range holds only credit persons, who do not count on the grant tab.
        QTest::newRow("credit persons only, on the grant tab")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--cards", "300-400", "--from", march, "--to", end, "--period", "1", "--amount", "1"}
            << noCredits << "" << QList<int>{0, 0, 0, 0, 0, 0};
        const QString right = "insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) "
                              "values (2, '2024-03-01', '2024-03-31', 1, 1)";
        const QStringList rightKept = QStringList{"H p=2 2024-03-01..2024-03-31 o=1 m=1"} + noCredits;
        // With neither --all nor a selection, the start is refused.
        QTest::newRow("nothing selected")
            << right << "" << int(Sekme::HakSil)
            << QStringList{"--from", "2024-03-10", "--to", "2024-03-20", "--period", "1"} << rightKept
            << "Personel Seçimi Yapılmamış..." << QList<int>{0, 0, 0, 0, 0, 0};
        // Period "0" leaves the combo at index -1.
        QTest::newRow("withdrawal with period 0 touches nothing")
            << right << "" << int(Sekme::HakSil)
            << QStringList{"--all", "--from", "2024-03-10", "--to", "2024-03-20", "--period", "0"} << rightKept
            << "Öğün adı seçilmemiş..." << QList<int>{0, 0, 0, 0, 0, 0};
        // The period is deleted after the window has listed it; the command line runs the same
        // delete before starting.
        QTest::newRow("a period gone meanwhile touches nothing")
            << right << "delete from yemek_ogun where id = 1" << int(Sekme::HakSil)
            << QStringList{"--all", "--from", "2024-03-10", "--to", "2024-03-20", "--period", "1"} << rightKept
            << "Seçilen öğün tanımlı değil, hiçbir kayıt değiştirilmedi..." << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("start after end refused")
            << right << "" << int(Sekme::HakSil)
            << QStringList{"--all", "--from", "2024-03-20", "--to", "2024-03-10", "--period", "1"} << rightKept
            << "Başlangıç tarihi bitiş tarihinden sonra olamaz..." << QList<int>{0, 0, 0, 0, 0, 0};
        // The missing --to leaves a null end date.
        QTest::newRow("no end date")
            << "" << "" << int(Sekme::HakVer) << QStringList{"--all", "--from", march, "--period", "1", "--amount", "1"}
            << noCredits << "Tarih seçimi yapılmamış..." << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("grant amount 0")
            << "" << "" << int(Sekme::HakVer)
            << QStringList{"--all", "--from", march, "--to", end, "--period", "1", "--amount", "0"} << noCredits
            << "Miktar en az 1 olmalı..." << QList<int>{0, 0, 0, 0, 0, 0};
        // "on" is not a number, so the amount is refused as below 1.
        QTest::newRow("credit amount in letters")
            << "" << "" << int(Sekme::KontorYukle) << QStringList{"--all", "--date", march, "--amount", "on"}
            << noCredits << "Kontor miktarı en az 1 olmalı..." << QList<int>{0, 0, 0, 0, 0, 0};
    }
    // Each path gets its own fresh database, so neither sees the other's writes.
    void windowAndCommandLineGiveTheSameRows()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, afterSql);
        QFETCH(int, sekme);
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QFETCH(QList<int>, counts);

        // The window.
        {
            TestDatabase t;
            REQUIRE_DB(t);
            addSite(t);
            if (!fixture.isEmpty()) runSqlScript(t.db(), fixture);
            Site s(t);
            QVERIFY(s.connect());
            const TopluIslem::Ozet o = runInWindow(s, Sekme(sekme), args, afterSql, t);
            QCOMPARE(rows(t), expected);
            // A refusal shows exactly one warning titled "UYARI"; a successful run shows nothing.
            QCOMPARE(s.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            if (!message.isEmpty()) {
                QCOMPARE(s.dialogs.shown[0].caption, QString("UYARI"));
                QVERIFY(s.dialogs.shown[0].icon == Dialogs::Icon::Warning);
            }
            QCOMPARE((QList<int>{o.kisi, o.degistirilen, o.atlanan, int(o.eklenen), int(o.degisen), int(o.silinen)}),
                     counts);
            // Refusals are reported through the dialog, never in the summary's hata.
            QVERIFY(o.hata.isEmpty());
        }
        // The command line.
        {
            TestDatabase t;
            REQUIRE_DB(t);
            addSite(t);
            if (!fixture.isEmpty()) runSqlScript(t.db(), fixture);
            if (!afterSql.isEmpty()) t.exec(afterSql);
            // The two command words come first, then --ini, then the case's options.
            const CliRun r = cli(commandOf(Sekme(sekme)) + QStringList{"--ini", t.iniPath()} + args);
            QCOMPARE(rows(t), expected);
            // Exit code 1 goes with every refusal, and 0 with every run that was not refused.
            QCOMPARE(r.exitCode, message.isEmpty() ? 0 : 1);
            QCOMPARE(r.line.value("error").toString(), message);
            QCOMPARE((QList<int>{r.line["persons"].toInt(), r.line["touched"].toInt(), r.line["skipped"].toInt(),
                                 r.line["added"].toInt(), r.line["changed"].toInt(), r.line["removed"].toInt()}),
                     counts);
            // The JSON line echoes the command words joined by a space.
            QCOMPARE(r.line["command"].toString(), commandOf(Sekme(sekme)).join(' '));
        }
    }

    void commandLineRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // Each case's command words are followed by options the binary must reject before touching
        // the database.
        QTest::newRow("unknown operation") << QStringList{"rights", "give"} << "unknown command: rights give";
        QTest::newRow("no such option for credits")
            << QStringList{"credits", "load", "--period", "1"} << "Unknown option 'period'.";
        QTest::newRow("bad date") << QStringList{"rights", "grant", "--from", "2024-02-30"}
                                  << "--from takes a date as YYYY-MM-DD";
        QTest::newRow("bad card range") << QStringList{"credits", "load", "--cards", "100"}
                                        << "--cards takes FROM-TO, two card numbers";
        QTest::newRow("all and a selection")
            << QStringList{"credits", "load", "--all", "--company", "1"}
            << "--all takes every person; it is not combined with --cards, --company, --department or --section";
        QTest::newRow("unknown code") << QStringList{"rights", "withdraw", "--department", "1,9"}
                                      << "--department: no such code among 1,9";
    }
    void commandLineRefusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        TestDatabase t;
        REQUIRE_DB(t);
        addSite(t);
        // --ini is placed after the command words, as in the shared cases.
        const CliRun r = cli(args.mid(0, 2) + QStringList{"--ini", t.iniPath()} + args.mid(2));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.line.value("error").toString(), error);
        // A rejected command must not have written any right.
        QCOMPARE(t.scalar("select count(*) from yemek_haklari").toInt(), 0);
    }

    // A long run moves the bar per person from the event loop: the window gets its turn while the
    // run goes on, cannot be closed meanwhile, and shrinks back after the bar is hidden.
    void longRunStepsFromTheEventLoop()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addSite(t);
        // Adds 1500 rights persons with card numbers 5001..6500, drawn from the seq_1_to_1500
        // sequence table.
        t.exec("insert into personel_kartlari (kartno, giristarihi, yemek_tip) select 5000 + seq, '2020-01-01', 0 "
               "from seq_1_to_1500");
        Site s(t);
        QVERIFY(s.connect());
        Ttopluislemform form(*s.datalar, s.dialogs);
        form.show();
        const int height = form.height();
        form.tumpersonel->setChecked(true);
        form.tarihindendate->setNullableDate(QDate(2024, 3, 1));
        form.tarihinedate->setNullableDate(QDate(2024, 3, 31));
        // Index 0 is the first listed period.
        form.ogunsec->setCurrentIndex(0);
        form.miktaredit->setText("1");
        QList<int> progress;
        connect(form.islem(), &TopluIslem::ilerledi, this, [&](int n) { progress << n; });
        QSignalSpy ended(form.islem(), &TopluIslem::bitti);
        bool turnDuringRun = false;
        bool barShown = false;
        form.islembuton->click();
        // The run is still going right after the click, so it is not done synchronously inside the
        // click.
        QVERIFY(form.islem()->calisiyor());
        // A zero timer fires only when control returns to the event loop, which proves the window
        // gets its turn mid-run.
        QTimer::singleShot(0, this, [&] {
            turnDuringRun = form.islem()->calisiyor();
            barShown = form.ilerleme->isVisible() && !form.islembuton->isEnabled();
            // This close is refused while running; the later isVisible check proves it.
            form.reject(); // refused while the run goes on
            const QString resimler = qEnvironmentVariable("YEMEKHANE_SCREENSHOT_DIR");
            if (!resimler.isEmpty()) form.grab().save(resimler + "/topluislem.png");
        });
        QVERIFY(ended.wait(60000));
        QVERIFY(turnDuringRun);
        QVERIFY(barShown);
        QVERIFY(form.isVisible());
        // 1504 is the four seeded rights persons plus the 1500 added; the two credit persons do
        // not count.
        QCOMPARE(form.ilerleme->maximum(), 1504);
        QCOMPARE(progress.size(), 1504);
        QCOMPARE(progress.first(), 1);
        QCOMPARE(progress.last(), 1504);
        // Only persons 1 and 2 of the seeded ones are employed in March, so 1500 + 2 rights are
        // written.
        QCOMPARE(t.scalar("select count(*) from yemek_haklari").toInt(), 1500 + 2);
        // The bar hides and the window shrinks after bitti, so both are polled.
        QTRY_VERIFY(!form.ilerleme->isVisible());
        QVERIFY(form.islembuton->isEnabled());
        QTRY_COMPARE(form.height(), height);
        // The amount fields are set back to "0" on a refused amount.
        form.sayfalar->setCurrentIndex(int(Sekme::KontorSil));
        form.KontorSilTarihEdit->setNullableDate(QDate(2024, 3, 1));
        form.KontorSilMiktarEdit->setText("beş");
        form.islembuton->click();
        QCOMPARE(form.KontorSilMiktarEdit->text(), QString("0"));
        QCOMPARE(s.dialogs.texts(), QStringList{"Kontor miktarı en az 1 olmalı..."});
    }
};

// QTEST_MAIN provides main with a QApplication, which the widget tests need.
QTEST_MAIN(TestToplu)
#include "tst_toplu.moc"

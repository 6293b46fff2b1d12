/*
 * Tests the definition windows of the management program against a test database. Tbolumform is
 * bound by bagla, or opened by kodTablosunuAc, to one of the company, department or section code
 * tables. Tparametreform works over the meal periods. The Site fixture builds the data module only
 * when connect is called, so a test can write ini settings first. ScriptedDialogs answers
 * questions from its queued answers and records each box shown. Edits go through the form's
 * navigator or its grid model, and are checked in the dataset's state and in the table through
 * direct queries.
 */
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "inifile.h"
#include "kodtablolari.h"
#include "parametreler.h"
#include "tbolumform.h"
#include "testdb.h"
#include "tparametreform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace
{

// The data module of the management program, connected to a test database.
struct Site {
    // Only the ini file is opened here. The data module waits for connect, so settings written
    // before that call are read.
    explicit Site(const TestDatabase &t) : ini(t.iniPath()) {}
    bool connect()
    {
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini);
        return datalar->baglantikur();
    }
    // Declared before datalar, so it is built first and destroyed after the data module that holds
    // its address.
    IniFile ini;
    std::unique_ptr<Tdatalar> datalar;
    ScriptedDialogs dialogs;
};

// Returns the horizontal header captions of a model, in column order.
QStringList captions(const QAbstractItemModel *m)
{
    QStringList c;
    for (int i = 0; i < m->columnCount(); ++i)
        c << m->headerData(i, Qt::Horizontal).toString();
    return c;
}

} // namespace

class TestTanimlar : public QObject
{
    Q_OBJECT
private slots:
    void codeTableCaptionsComeFromTheConfiguredNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name"); // empty: not configured
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("caption");
        QTest::newRow("companies by default") << "sirket"
                                              << "" << int(KodTablosu::Sirket) << "Şirket Kodları";
        QTest::newRow("departments by default") << "departman"
                                                << "" << int(KodTablosu::Departman) << "Departman Kodları";
        QTest::newRow("sections by default") << "bolum"
                                             << "" << int(KodTablosu::Bolum) << "Bölüm Kodları";
        QTest::newRow("departments named Birim") << "departman"
                                                 << "Birim" << int(KodTablosu::Departman) << "Birim Kodları";
        // A caption is the configured name, or the table's default, followed by Kodları. A name is
        // cut to 20 characters, so "Üretim Hattı Çalışma Grubu" keeps "Üretim Hattı Çalışma".
        QTest::newRow("a long name is cut to 20")
            << "bolum"
            << "Üretim Hattı Çalışma Grubu" << int(KodTablosu::Bolum) << "Üretim Hattı Çalışma Kodları";
    }
    void codeTableCaptionsComeFromTheConfiguredNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(int, table);
        QFETCH(QString, caption);
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        // The name goes into the ayarlar section before connect, so the data module reads it.
        if (!name.isEmpty()) s.ini.writeString("ayarlar", key, name);
        QVERIFY(s.connect());
        Tbolumform form(*s.datalar, s.dialogs);
        QString shownCaption;
        Dataset *bound = nullptr;
        // The scripted exec replaces a modal loop. It records the window title and the navigator's
        // dataset at that moment, then accepts.
        s.dialogs.onExec = [&](QDialog *d) {
            shownCaption = d->windowTitle();
            bound = form.navigator->dataset();
            return int(QDialog::Accepted);
        };
        kodTablosunuAc(form, s.dialogs, KodTablosu(table));
        QCOMPARE(s.dialogs.execCount, 1);
        QCOMPARE(shownCaption, caption);
        // The form is bound to the data module's shared dataset for that code table, and the
        // grid's columns use that same dataset.
        QCOMPARE(bound, &KodTablolari::veri(*s.datalar, KodTablosu(table)));
        QCOMPARE(form.kodlarview->columns()->dataset(), bound);
    }

    void codeWithoutDescriptionStaysInEdit()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        QVERIFY(s.connect());
        Tbolumform form(*s.datalar, s.dialogs);
        form.bagla(KodTablosu::Departman);
        Dataset &kodlar = s.datalar->departmantable;
        // Typed into the grid: the code first, then its description.
        form.navigator->run(DatasetNavigator::Insert);
        QAbstractItemModel *m = form.kodlarview->model();
        // A code without a description is refused. setData fails, one box names the field, and the
        // new row stays in insert with id 7 and nothing stored.
        QVERIFY(!m->setData(m->index(0, 0), 7));
        QCOMPARE(s.dialogs.texts(), QStringList{"Departman boş bırakılamaz"});
        QCOMPARE(kodlar.state(), Dataset::State::Insert);
        QCOMPARE(kodlar.value("id").toInt(), 7);
        QCOMPARE(t.scalar("select count(*) from kodlar_departman").toInt(), 0);
        // Entering the description completes the row, which is posted at once and stored with its
        // code.
        QVERIFY(m->setData(m->index(0, 1), "Üretim"));
        QCOMPARE(kodlar.state(), Dataset::State::Browse);
        QCOMPARE(t.scalar("select aciklama from kodlar_departman where id = 7").toString(),
                 QStringLiteral("Üretim"));
        QCOMPARE(captions(m), (QStringList{"Kod", "Açıklama"}));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Üretim"));
    }

    void deletingACodeCardsCarryAsksFirst()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu'), (2, 'Ege')");
        t.exec("insert into personel_kartlari (kartno, sirket_kod) values ('1', 1), ('2', 1)");
        Site s(t);
        QVERIFY(s.connect());
        Tbolumform form(*s.datalar, s.dialogs);
        form.bagla(KodTablosu::Sirket);
        Dataset &kodlar = s.datalar->sirkettable;
        // Unused: deleted without a question.
        QVERIFY(kodlar.locate("id", 2));
        form.navigator->run(DatasetNavigator::Delete);
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(t.scalar("select count(*) from kodlar_sirket").toInt(), 1);
        // Carried by two cards: No keeps it, Yes deletes it and the cards keep the code.
        QVERIFY(kodlar.locate("id", 1));
        // The answers are used in order, one per question: No for the first delete and Yes for the
        // second.
        s.dialogs.answers = {false, true};
        form.navigator->run(DatasetNavigator::Delete);
        QCOMPARE(s.dialogs.shown.size(), 1);
        QVERIFY(s.dialogs.shown[0].question);
        QVERIFY(s.dialogs.shown[0].text.contains("2 personel kartında"));
        QCOMPARE(t.scalar("select count(*) from kodlar_sirket").toInt(), 1);
        form.navigator->run(DatasetNavigator::Delete);
        QCOMPARE(s.dialogs.shown.size(), 2); // the second question, no error box
        QCOMPARE(t.scalar("select count(*) from kodlar_sirket").toInt(), 0);
        // Deleting a code leaves the cards' sirket_kod as it was.
        QCOMPARE(t.scalar("select count(*) from personel_kartlari where sirket_kod = 1").toInt(), 2);
    }

    void periodWhoseStartIsNotBeforeItsEndIsWarnedAbout_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stored");
        // The warning comes whenever the start is not before the end, equal times included. Yes
        // stores the row, and No leaves it in insert with the typed times.
        QTest::newRow("start before end") << QTime(11, 0) << QTime(14, 0) << QList<bool>{} << false << true;
        QTest::newRow("after the end, kept")
            << QTime(14, 0) << QTime(11, 0) << QList<bool>{true} << true << true;
        QTest::newRow("after the end, not kept")
            << QTime(14, 0) << QTime(11, 0) << QList<bool>{false} << true << false;
        QTest::newRow("start equals end")
            << QTime(12, 0) << QTime(12, 0) << QList<bool>{false} << true << false;
    }
    void periodWhoseStartIsNotBeforeItsEndIsWarnedAbout()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, stored);
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        QVERIFY(s.connect());
        Tparametreform form(*s.datalar, s.dialogs);
        s.dialogs.answers = answers;
        Dataset &ogunler = s.datalar->oguntable;
        form.navigator->run(DatasetNavigator::Insert);
        ogunler.setValue("ogun_adi", "Öğle");
        ogunler.setValue("basla", start);
        ogunler.setValue("bitis", end);
        form.navigator->run(DatasetNavigator::Post);
        QCOMPARE(s.dialogs.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI"));
            QVERIFY(s.dialogs.shown[0].question);
            // The question quotes the start time as hours and minutes.
            QVERIFY(s.dialogs.shown[0].text.contains(start.toString("HH:mm")));
        }
        QCOMPARE(t.scalar("select count(*) from yemek_ogun").toInt(), stored ? 1 : 0);
        // Not kept: the row stays in edit with what was typed.
        QCOMPARE(ogunler.state(), stored ? Dataset::State::Browse : Dataset::State::Insert);
        QCOMPARE(ogunler.value("basla").toTime(), start);
    }

    void storedOddPeriodsStillOpenAndSave()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gece', '22:00', "
               "'02:00', 4)");
        Site s(t);
        QVERIFY(s.connect());
        Tparametreform form(*s.datalar, s.dialogs);
        QAbstractItemModel *m = form.grid->model();
        QCOMPARE(captions(m), (QStringList{"Öğün Adı", "Başlama", "Bitiş", "Ücret"}));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("22:00"));
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("02:00"));
        // The price column shows Ücret followed by the stored index, so 4 becomes Ücret4.
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Ücret4"));
        // Its name and price index change without a question: its times are as they were.
        QVERIFY(m->setData(m->index(0, 0), "Gece Yemeği"));
        QVERIFY(m->setData(m->index(0, 3), 3));
        QVERIFY(s.dialogs.shown.isEmpty());
        QCOMPARE(t.scalar("select ucret from yemek_ogun").toInt(), 3);
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("Ücret3"));
    }

    void deletingAPeriodMealRightsNameAsksFirst()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis) values (1, 'Öğle', '11:00', '14:00'), "
               "(2, 'Akşam', '17:00', '20:00')");
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(1, '2025-01-01', '2025-12-31', 1, 1), (2, '2025-01-01', '2025-12-31', 1, 1)");
        Site s(t);
        QVERIFY(s.connect());
        Tparametreform form(*s.datalar, s.dialogs);
        Dataset &ogunler = s.datalar->oguntable;
        QVERIFY(ogunler.locate("id", 2));
        form.navigator->run(DatasetNavigator::Delete);
        QVERIFY(s.dialogs.shown.isEmpty());
        QVERIFY(ogunler.locate("id", 1));
        s.dialogs.answers = {false};
        form.navigator->run(DatasetNavigator::Delete);
        QCOMPARE(s.dialogs.shown.size(), 1);
        // yemek_haklari.ogun_adi holds the period's id, here 1 for both rights, and the question
        // counts those rights.
        QVERIFY(s.dialogs.shown[0].text.contains("2 yemek hakkında"));
        QCOMPARE(t.scalar("select count(*) from yemek_ogun").toInt(), 1);
        // The rights keep the id of a deleted period.
        s.dialogs.answers = {true};
        form.navigator->run(DatasetNavigator::Delete);
        QCOMPARE(t.scalar("select count(*) from yemek_ogun").toInt(), 0);
        QCOMPARE(t.scalar("select count(*) from yemek_haklari where ogun_adi = 1").toInt(), 2);
    }

    void hiddenBoxWritesTheAlwaysPassSetting()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Site s(t);
        s.ini.writeString("ayarlar", "herzamangec", "0");
        QVERIFY(s.connect());
        Tparametreform form(*s.datalar, s.dialogs);
        // The box shows the inverse of the setting, so herzamangec 0 leaves it ticked.
        QVERIFY(form.parametreler()->herzamangecKutusu()); // ticked while the setting is off
        form.show();
        // The box is hidden from view, yet a click on it still changes the setting.
        QVERIFY(form.herzamangecbox->isHidden());
        QVERIFY(form.herzamangecbox->isChecked());
        form.herzamangecbox->click(); // untick
        QVERIFY(s.datalar->ayarlar.herzamangec);
        // Each click writes the setting to the data module and to the ini file at once. The
        // default "-" would reveal a missing key.
        QCOMPARE(IniFile(t.iniPath()).readString("ayarlar", "herzamangec", "-"), QStringLiteral("1"));
        form.herzamangecbox->click();
        QVERIFY(!s.datalar->ayarlar.herzamangec);
        QCOMPARE(IniFile(t.iniPath()).readString("ayarlar", "herzamangec", "-"), QStringLiteral("0"));
        form.close();
    }

    void gridCellsAreTypedAndStoredAtOnce()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Öğle', '11:00', "
               "'14:00', 1)");
        Site s(t);
        QVERIFY(s.connect());
        Tparametreform form(*s.datalar, s.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        DatasetGrid *g = form.grid;
        Dataset &ogunler = s.datalar->oguntable;
        // Opens the editor for row 0 in the given column. Returns the focused widget: the
        // viewport's focus widget or, failing that, the application's.
        auto open = [g](int column) {
            const QModelIndex at = g->model()->index(0, column);
            g->setCurrentIndex(at);
            g->edit(at);
            return g->viewport()->focusWidget() ? g->viewport()->focusWidget() : QApplication::focusWidget();
        };
        // An open editor holds the row in edit; Escape leaves it as it was.
        QWidget *ad = open(0);
        QVERIFY(qobject_cast<QLineEdit *>(ad));
        QCOMPARE(ogunler.state(), Dataset::State::Edit);
        // Escape after typing drops the change: the row returns to browse and the table still
        // holds Öğle.
        QTest::keyClicks(ad, "x");
        QTest::keyClick(ad, Qt::Key_Escape);
        QCOMPARE(ogunler.state(), Dataset::State::Browse);
        QCOMPARE(t.scalar("select ogun_adi from yemek_ogun").toString(), QStringLiteral("Öğle"));
        // A time is typed as hours and minutes and stored on Return.
        auto *bitis = qobject_cast<QTimeEdit *>(open(2));
        QVERIFY(bitis);
        QCOMPARE(bitis->displayFormat(), QStringLiteral("HH:mm"));
        bitis->setTime(QTime(14, 30));
        QTest::keyClick(bitis, Qt::Key_Return);
        // The stored time is polled until it arrives, and afterwards the row must be back in
        // browse.
        QTRY_COMPARE(t.scalar("select bitis from yemek_ogun").toTime(), QTime(14, 30));
        QCOMPARE(ogunler.state(), Dataset::State::Browse);
        // The price index is chosen from its list.
        auto *ucret = qobject_cast<QComboBox *>(open(3));
        QVERIFY(ucret);
        // Five price indexes are offered. findData picks the entry whose data is 5, which need not
        // be the fifth position.
        QCOMPARE(ucret->count(), 5);
        ucret->setCurrentIndex(ucret->findData(5));
        QTest::keyClick(ucret, Qt::Key_Return);
        QTRY_COMPARE(t.scalar("select ucret from yemek_ogun").toInt(), 5);
        QVERIFY(s.dialogs.shown.isEmpty());
        form.close();
    }

    void windowsOpenBindAndClose()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into yemek_ogun (ogun_adi, basla, bitis, ucret) values ('Kahvaltı', '07:00', '09:30', "
               "1)");
        t.exec("insert into kodlar_bolum (aciklama) values ('Montaj'), ('Depo')");
        Site s(t);
        QVERIFY(s.connect());
        {
            Tparametreform form(*s.datalar, s.dialogs);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.windowTitle(), QStringLiteral("Hesaplama Parametreleri"));
            QCOMPARE(form.grid->model()->rowCount(), 1);
            QCOMPARE(form.grid->model()->index(0, 0).data().toString(), QStringLiteral("Kahvaltı"));
            // The navigator offers Insert but hides First.
            QVERIFY(form.navigator->button(DatasetNavigator::Insert)->isEnabled());
            QVERIFY(form.navigator->button(DatasetNavigator::First)->isHidden());
            form.close();
        }
        Tbolumform form(*s.datalar, s.dialogs);
        // Bound to sections, the form lists both rows in insertion order with Depo second.
        // Rebinding it to companies switches to the empty company table.
        form.bagla(KodTablosu::Bolum);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.kodlarview->model()->rowCount(), 2);
        QCOMPARE(form.kodlarview->model()->index(1, 1).data().toString(), QStringLiteral("Depo"));
        // Bound again to another table, it shows that one.
        form.bagla(KodTablosu::Sirket);
        QCOMPARE(form.kodlarview->model()->rowCount(), 0);
        form.close();
        QVERIFY(s.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestTanimlar)
#include "tst_tanimlar.moc"

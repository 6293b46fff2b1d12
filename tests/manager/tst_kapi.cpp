/*
 * Tests the door and device settings windows for two device families: one driven by EgsKapiAyar,
 * which searches for readers and gives them addresses, and one driven by MwKapiAyar, which polls
 * rows over an open port. The unit tests build a LineSite fixture with a fake line and scripted
 * boxes, create the logic in start(), and then build a form over it. They press buttons and run
 * the dataset navigator, then check the boxes shown, the database rows, the line's timer or the
 * text written to the line. The end-to-end tests write the ini file so the program uses one end of
 * a pseudo-terminal pair, run a simulator on the other end, and drive the full start-up and login
 * through Yonetim while waiting for the frames the simulator logs. Forms take the logic by
 * reference, so start() must have returned true before any form is built.
 */
#include "baslangic.h"
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "egskapiayar.h"
#include "inifile.h"
#include "linesite.h"
#include "mwkapiayar.h"
#include "okuyucupenceresi.h"
#include "simprocess.h"
#include "screenshot.h"
#include "tanaform.h"
#include "tegs_kapiayarform.h"
#include "testdb.h"
#include "tgirisform.h"
#include "thesapform.h"
#include "tmw_kapiayarform.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{

// The EGS window's logic over the site's fake line, with scripted boxes.
struct EgsSite : LineSite {
    // Every box goes through this object: it is answered from the front of answers and recorded in
    // shown, so a test can check both how many boxes came and what each said.
    ScriptedDialogs dialogs;
    // Stays null until start() succeeds, because the logic needs the connected data module and the
    // line.
    std::unique_ptr<EgsKapiAyar> logic;
    // The program-rights lambda reads this field each time it is called, so a test can change it
    // after start() has run.
    int rights = 1;

    // Returns false and leaves logic null when the site cannot connect.
    bool start()
    {
        if (!connect(1)) return false;
        logic = std::make_unique<EgsKapiAyar>(*datalar, dialogs, line);
        logic->setProgramYetkisi([this] { return rights; });
        return true;
    }
    // Fires the link's timer by hand until its step reaches the target. The loop also stops when
    // the line's timer goes inactive, which keeps it from spinning forever if the sequence ends
    // before that step.
    void tickTo(int step)
    {
        while (logic->link().step() < step && line.timerActive())
            logic->link().timeElapsed();
    }
};

// The MW window's logic over the site's fake line.
struct MwSite : LineSite {
    ScriptedDialogs dialogs;
    std::unique_ptr<MwKapiAyar> logic;

    // The line is told whether it will open before the logic is built, because the port opens with
    // the window; mwPortOpensWithTheWindow checks isOpen() right after start.
    bool start(bool lineOpens = true)
    {
        if (!connect(2)) return false;
        line.opens = lineOpens;
        logic = std::make_unique<MwKapiAyar>(*datalar, dialogs, line);
        logic->setProgramYetkisi([] { return 1; });
        return true;
    }
};

// The management program's start-up and login, with the boxes and windows answered by script.
struct Yonetim {
    ScriptedDialogs dialogs;
    Baslangic baslangic{dialogs};
    // Answers every window other than the login. When it is unset, those windows are rejected.
    std::function<int(QDialog *)> onOtherWindow;

    explicit Yonetim(const TestDatabase &t)
    {
        // Any dialog that is a Tgirisform is filled with the test database's user and password and
        // accepted, so login never waits for a person.
        dialogs.onExec = [this, &t](QDialog *d) {
            if (auto *login = qobject_cast<Tgirisform *>(d)) {
                login->useredit->setText(t.settings().user);
                QTest::keyClicks(login->parolaedit, t.settings().password);
                return int(QDialog::Accepted);
            }
            return onOtherWindow ? onOtherWindow(d) : int(QDialog::Rejected);
        };
    }
    Tanaform *anaform() const { return baslangic.anaform(); }
    bool run()
    {
        baslangic.calistir();
        // Waits up to 60 s for the main form to be either ready or ended. A start-up that ends the
        // program still returns true here, and missingPortEndsTheProgram relies on that and then
        // checks which state was reached.
        return QTest::qWaitFor([this] { return anaform()->hazir() || anaform()->sonlandi(); }, 60000);
    }
};

} // namespace

// Each slot runs as its own test; the rows of a _data slot run the slot of the same name once
// each.
class TestKapi : public QObject
{
    Q_OBJECT
private slots:
    // "Otomatik Adresle": asks first; on Yes the device rows go, the progress window comes up
    // with its bar hidden, the readers found are stored, and at the end the count is shown and
    // the progress window closes.
    void automaticAddressing()
    {
        EgsSite s;
        REQUIRE_DB(s.db);
        // This old row must be gone once the search is confirmed.
        s.db.exec("insert into cihazlar (cihazno, cihazadi, cihazadres) values (4, 'Eski', 3)");
        QVERIFY(s.start());
        Thesapform hesapform;
        Tegs_kapiayarform form(*s.logic, *s.datalar, s.dialogs, &hesapform);
        QCOMPARE(form.windowTitle(), QStringLiteral("Kapı / Cihaz  Ayarları"));
        QCOMPARE(form.baglanbuton->text(), QStringLiteral("Otomatik Adresle"));

        // First the answer is No: only the question appears, the timer stays off and the old row
        // stays.
        s.dialogs.answers = {false};
        form.baglanbuton->click();
        QCOMPARE(s.dialogs.shown.size(), 1);
        QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI"));
        QCOMPARE(s.dialogs.shown[0].text,
                 QStringLiteral("Cihazları otomatik olarak adreslemek istediğinizden eminmisiniz?"));
        QCOMPARE(s.dialogs.shown[0].icon, Dialogs::Icon::Warning);
        QVERIFY(!s.line.timerActive());
        QCOMPARE(s.db.scalar("select count(*) from cihazlar").toInt(), 1);

        // With Yes, the rows are deleted before the search starts, so the grid is empty while the
        // progress window is up.
        s.dialogs.answers = {true};
        form.baglanbuton->click();
        QVERIFY(s.line.timerActive());
        QCOMPARE(s.db.scalar("select count(*) from cihazlar").toInt(), 0);
        QCOMPARE(form.gridcihaz->model()->rowCount(), 0);
        QVERIFY(hesapform.isVisible());
        QCOMPARE(hesapform.windowTitle(), QStringLiteral("Cihazlar adresleniyor"));
        QVERIFY(hesapform.ProgressBar1->isHidden());

        // The search is advanced to step 4 so that the reply buffer fed next is taken as the
        // answer to the search.
        s.tickTo(4);
        s.logic->aile().protocol().received(hexBytes("05 07 02 01 01 00 AB AB 09 07 02 01 01 00 AB AB") +
                                            QByteArray(8, '\0'));
        QCOMPARE(form.gridcihaz->model()->rowCount(), 2);
        // The box comes once the frame is handled; the progress window closes after it.
        QTRY_COMPARE(s.dialogs.shown.size(), 3);
        QCOMPARE(s.dialogs.shown[2].caption, QStringLiteral("UYARI"));
        QCOMPARE(s.dialogs.shown[2].text,
                 QStringLiteral("Otomatik Adresleme sonucunda 2 adet cihaz bulunmuştur. "));
        QVERIFY(!hesapform.isVisible());
        // The progress window is closed, but its bar is no longer hidden.
        QVERIFY(!hesapform.ProgressBar1->isHidden());
        const int name = form.gridcihaz->columns()->columnOf("cihazadi");
        QCOMPARE(form.gridcihaz->columns()->headerData(name, Qt::Horizontal).toString(),
                 QStringLiteral("Cihaz Adı"));
        QCOMPARE(form.gridcihaz->model()->index(1, name).data().toString(), QStringLiteral("Cihaz2"));
        // The id column is kept out of the grid.
        QCOMPARE(form.gridcihaz->columns()->columnOf("id"), -1);
        form.show();
        QVERIFY(screenshot(&form, "egskapiayarform"));
    }

    // The navigator's delete asks the window's own question.
    void deleteAsksFirst()
    {
        EgsSite s;
        REQUIRE_DB(s.db);
        s.db.exec("insert into cihazlar (cihazno, cihazadi, cihazadres) values (1, 'A', 5)");
        QVERIFY(s.start());
        Tegs_kapiayarform form(*s.logic, *s.datalar, s.dialogs, nullptr);
        // Two answers for two deletes: No keeps the row, and Yes removes it.
        s.dialogs.answers = {false, true};
        form.kapinav->run(DatasetNavigator::Delete);
        QCOMPARE(s.db.scalar("select count(*) from cihazlar").toInt(), 1);
        form.kapinav->run(DatasetNavigator::Delete);
        QCOMPARE(s.db.scalar("select count(*) from cihazlar").toInt(), 0);
        QCOMPARE(s.dialogs.texts(), (QStringList{"Bu cihazı silmek istediğinizden emin misiniz? ",
                                                 "Bu cihazı silmek istediğinizden emin misiniz? "}));
        // The question is shown with an empty caption.
        QCOMPARE(s.dialogs.shown[0].caption, QString());
    }

    // Row 1 lets the window drive the readers; row 0 gives program rights only.
    void controlsFollowProgramRights_data()
    {
        QTest::addColumn<int>("rights");
        QTest::newRow("drives the readers") << 1;
        QTest::newRow("program only") << 0;
    }
    void controlsFollowProgramRights()
    {
        QFETCH(int, rights);
        EgsSite s;
        REQUIRE_DB(s.db);
        QVERIFY(s.start());
        // Set after start() and before the form is built; the rights lambda reads it when called.
        s.rights = rights;
        Tegs_kapiayarform form(*s.logic, *s.datalar, s.dialogs, nullptr);
        form.show();
        QCOMPARE(form.baglanbuton->isEnabled(), rights == 1);
        QCOMPARE(form.kapinav->isEnabled(), rights == 1);
        // The close button stays enabled whatever the rights are.
        QVERIFY(form.BitBtn1->isEnabled());
    }

    // The port fails: at the start-up the program ends after its message; during programming the
    // message area says so and the sequence goes on; a database error is one box at a time.
    void failuresAreShown()
    {
        EgsSite s;
        REQUIRE_DB(s.db);
        s.db.exec("insert into cihazlar (cihazno, cihazadi, cihazadres) values (1, 'A', 5)");
        QVERIFY(s.start());
        Tegs_kapiayarform form(*s.logic, *s.datalar, s.dialogs, nullptr);
        // Counts emissions of programSonlanmali, the signal that tells the program to end.
        QSignalSpy ends(s.logic.get(), &EgsKapiAyar::programSonlanmali);

        s.line.opens = false;
        s.logic->baslat();
        s.tickTo(EgsLink::StartupStep + 2);
        // The end is not emitted at the point the box is shown but after it, so QTRY_COMPARE waits
        // for it.
        QCOMPARE(ends.count(), 0); // after the box
        QTRY_COMPARE(ends.count(), 1);
        QCOMPARE(s.dialogs.shown.size(), 1);
        QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI:Comport ile bağlantı kurulamadı."));
        QCOMPARE(s.dialogs.shown[0].text,
                 QStringLiteral("Comportu kullanan başka bir program açık olabilir yada "
                                "dodorodir.ini dosyasında yanlış comport seçilmiş olabilir."));

        // Second phase: the search is confirmed with the port open, and the port is then closed
        // while the found reader is being programmed.
        s.dialogs.answers = {true};
        form.baglanbuton->click();
        s.line.opens = true;
        s.tickTo(4);
        s.logic->aile().protocol().received(hexBytes("05 07 02 01 01 00 AB AB"));
        s.tickTo(1004);
        s.line.opens = false;
        s.tickTo(2000);
        // The count of 3 also includes the start-up box from the first phase.
        QTRY_COMPARE(s.dialogs.shown.size(), 3); // the question, the end of the search
        QCOMPARE(s.logic->mesajlar().size(), 2);
        QVERIFY(s.logic->mesajlar()[0].contains("Cihazlar programlanırken comport açılamadı"));
        QVERIFY(form.mesajalani->isVisibleTo(&form));
        QCOMPARE(form.mesajalani->document()->blockCount(), 2);

        // Dropping the events table makes storing the next card frames fail.
        s.db.exec("drop table hareketler");
        const int before = int(s.dialogs.shown.size());
        s.logic->aile().protocol().received(hexBytes("01 00 00 00 01 00 AB AB 01 00 00 00 01 01 AB AB"));
        // The buffer holds two frames and both fail. The short wait checks that no second box
        // follows, while the message count still goes from 2 to 4.
        QTRY_COMPARE(s.dialogs.shown.size(), before + 1);
        QTest::qWait(20);
        QCOMPARE(s.dialogs.shown.size(), before + 1);
        QCOMPARE(s.logic->mesajlar().size(), 4);
    }

    // The program with cihazmodel 1: the EGS window is created at start-up, the login of a user
    // with program rights starts the readers on the line, a card is decided and answered, and
    // "Kapı Ayarları" opens the window.
    void managementProgramDrivesTheLine()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec(
            "insert into cihazlar (cihazno, cihazadi, cihazadres) values (1, 'Cihaz1', 5), (2, 'Cihaz2', 9)");
        // The pseudo-terminal pair joins the program's port, end a, to the simulator, end b.
        PtyPair pair;
        QVERIFY2(pair.start(), qPrintable(pair.error()));
        IniFile ini(t.iniPath());
        ini.writeString("ayarlar", "cihazmodel", "1");
        ini.writeString("ayarlar", "comport", pair.path("a"));
        SimProcess sim(QStringLiteral(EGS_SIM),
                       {"--line", pair.path("b"), "--reader", "5=1", "--reader", "9=2"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));

        Yonetim p(t);
        QVERIFY(p.run());
        QVERIFY(p.anaform()->hazir());
        QVERIFY(p.baslangic.okuyucuPenceresi());
        // Waits until the simulator logs a run frame with count 2 after login.
        QVERIFY2(sim.waitFor({{"event", "frame"}, {"kind", "run"}, {"count", 2}}) >= 0,
                 qPrintable(sim.dump()));

        // Later waits pass from so that they only match events logged after this point.
        const int from = sim.count();
        sim.send("card 9 256");
        QVERIFY2(
            sim.waitFor({{"event", "frame"}, {"kind", "verdict"}, {"device", 2}, {"verdict", 2}}, from) >= 0,
            qPrintable(sim.dump(from)));
        QTRY_COMPARE(p.anaform()->datalar()->harekettable.count(), 1);
        QCOMPARE(p.anaform()->datalar()->harekettable.value("kartno").toString(),
                 QStringLiteral("0000000256"));

        QDialog *shown = nullptr;
        // Installed only now, so this settings window is captured and accepted instead of being
        // rejected.
        p.onOtherWindow = [&shown](QDialog *d) {
            shown = d;
            return int(QDialog::Accepted);
        };
        const QList<QAction *> entries = p.anaform()->komutGirdileri(Tanaform::Komut::KapiAyarlari);
        QVERIFY(entries.first()->isEnabled());
        entries.first()->trigger();
        QVERIFY(qobject_cast<Tegs_kapiayarform *>(shown));
        // The grid shows both rows inserted before start-up.
        QCOMPARE(shown->findChild<QAbstractItemView *>("gridcihaz")->model()->rowCount(), 2);
    }

    // A port that cannot be opened ends the program after the message.
    void missingPortEndsTheProgram()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        ini.writeString("ayarlar", "cihazmodel", "1");
        // The port path names a file that does not exist in the test home, so opening it fails.
        ini.writeString("ayarlar", "comport", t.home() + "/yok");
        Yonetim p(t);
        QVERIFY(p.run());
        QTRY_VERIFY(p.anaform()->sonlandi());
        QCOMPARE(p.dialogs.shown.size(), 1);
        QCOMPARE(p.dialogs.shown[0].caption, QStringLiteral("UYARI:Comport ile bağlantı kurulamadı."));
        // After the program ends, the main form has no data module.
        QVERIFY(!p.anaform()->datalar());
    }

    // The port opens with the window; a port that stays closed is said once.
    void mwPortOpensWithTheWindow_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("port there") << true;
        QTest::newRow("port missing") << false;
    }
    void mwPortOpensWithTheWindow()
    {
        QFETCH(bool, opens);
        MwSite s;
        REQUIRE_DB(s.db);
        QVERIFY(s.start(opens));
        // Whether the port is open depends only on the row's value, right after the logic is
        // built.
        QCOMPARE(s.line.isOpen(), opens);
        QCOMPARE(s.dialogs.texts(), opens ? QStringList() : QStringList{"Comm Port açılamadı"});
        if (!opens) QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("Uyarı"));
        // Destroying the logic closes the line.
        s.logic.reset();
        QVERIFY(!s.line.isOpen());
    }

    // "Güncelle" reads the list again and polls its active rows; a device number above 999, which
    // no answer could reach, is refused where the rows are saved.
    void mwWindow()
    {
        MwSite s;
        REQUIRE_DB(s.db);
        s.db.exec("insert into cihazlar (cihazno, cihazadi, aktif) values (7, 'A', 1)");
        QVERIFY(s.start());
        Tmw_kapiayarform form(*s.logic, *s.datalar, s.dialogs);
        QCOMPARE(form.windowTitle(), QStringLiteral("Kapı / Cihaz Ayarları"));
        QCOMPARE(form.guncelbuton->text(), QStringLiteral("Güncelle"));
        const int aktif = form.gridcihaz->columns()->columnOf("aktif");
        QCOMPARE(form.gridcihaz->columns()->headerData(aktif, Qt::Horizontal).toString(),
                 QStringLiteral("Aktif"));
        QCOMPARE(form.gridcihaz->model()->index(0, aktif).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The address column is kept out of this window's grid.
        QCOMPARE(form.gridcihaz->columns()->columnOf("cihazadres"), -1);

        s.db.exec("insert into cihazlar (cihazno, cihazadi, aktif) values (5, 'B', 1), (6, 'C', 0)");
        form.guncelbuton->click();
        QCOMPARE(form.gridcihaz->model()->rowCount(), 3);
        // After the list is read again, the text on the line carries address 005 for the new
        // active row.
        QCOMPARE(s.line.takeText(), QByteArray("%CA005**\r"));

        Dataset &t = s.datalar->cihaztable;
        form.kapinav->run(DatasetNavigator::Insert);
        t.setValue("cihazno", 1234);
        form.kapinav->run(DatasetNavigator::Post);
        // 1234 is above 999 and is refused when the row is saved. The dataset stays in Insert so
        // the user can mend the row or cancel it.
        QCOMPARE(t.state(), Dataset::State::Insert); // kept for the user to mend or cancel
        form.kapinav->run(DatasetNavigator::Cancel);
        form.kapinav->run(DatasetNavigator::Insert);
        t.setValue("cihazno", 99);
        form.kapinav->run(DatasetNavigator::Post);
        // The refusal shows only this one box; the post of 99 that follows shows nothing.
        QCOMPARE(s.dialogs.texts(), QStringList{"Cihaz numarası 1 ile 127 arasında olmalıdır."});
        QCOMPARE(s.db.scalar("select count(*) from cihazlar where cihazno = 1234").toInt(), 0);
        QCOMPARE(s.db.scalar("select count(*) from cihazlar where cihazno = 99").toInt(), 1);
        // The new row is polled at once (the data module asks for "Güncelle").
        QCOMPARE(s.logic->link().entries().size(), 3);
        form.show();
        QVERIFY(screenshot(&form, "mwkapiayarform"));
    }

    // The program with cihazmodel 2: the MW window opens the line at start-up, the login starts
    // polling, a card is answered, and the exit closes the window and its line.
    void managementProgramPollsTheMwLine()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into cihazlar (cihazno, cihazadi, aktif) values (7, 'A', 1)");
        PtyPair pair;
        QVERIFY2(pair.start(), qPrintable(pair.error()));
        IniFile ini(t.iniPath());
        ini.writeString("ayarlar", "cihazmodel", "2");
        ini.writeString("ayarlar", "comport", pair.path("a"));
        // The simulator has one reader, on address 7, matching the active row.
        SimProcess sim(QStringLiteral(MW_SIM), {"--line", pair.path("b"), "--reader", "7"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));

        Yonetim p(t);
        QVERIFY(p.run());
        QVERIFY(p.anaform()->hazir());
        // Login starts polling, so a poll frame for address 007 must appear.
        QVERIFY2(sim.waitFor({{"event", "frame"}, {"kind", "poll"}, {"address", "007"}}) >= 0,
                 qPrintable(sim.dump()));
        const int from = sim.count();
        sim.send("card 7 255");
        // Card 255 must come back in the reply as the eight hex digits 000000ff, with verdict N.
        QVERIFY2(sim.waitFor({{"event", "frame"}, {"kind", "reply"}, {"card", "000000ff"}, {"verdict", "N"}},
                             from) >= 0,
                 qPrintable(sim.dump(from)));
        QTRY_COMPARE(p.anaform()->datalar()->harekettable.count(), 1);

        // Answers Yes to the exit question.
        p.dialogs.answers = {true};
        p.anaform()->programkapa();
        QVERIFY(p.anaform()->sonlandi());
        // Exiting also removes the reader window.
        QVERIFY(!p.baslangic.okuyucuPenceresi());
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestKapi)
#include "tst_kapi.moc"

/*
 * Runs the management program's start-up under QTest against a TestDatabase and its settings file,
 * then checks the main window, the settings file and the database. Each test builds a Run, which
 * installs one hook in ScriptedDialogs before start-up: the hook answers the login window from a
 * Login script and passes every other dialog to the test's onOtherWindow, or rejects it. Signal
 * spies are attached to the Tanaform only after calistir() returns. The event loop then spins
 * until the form is ready or has ended. After that, tests trigger command entries, timers and tray
 * actions directly and read back what the scripted dialogs saw.
 */
#include "baslangic.h"
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "hareketlistesi.h"
#include "inifile.h"
#include "kullanicilar.h"
#include "okuyucupenceresi.h"
#include "sdkkapiayar.h"
#include "simprocess.h"
#include "tanaform.h"
#include "tekkopya.h"
#include "testdb.h"
#include "tgirisform.h"
#include "tkapiayarform.h"
#include "tkullaniciform.h"
#include "tpersonelform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

namespace
{

using Komut = Tanaform::Komut;

// What the user does in the login window.
struct Login {
    // A null string leaves the proposed name in place, because the hook tests isNull(). An empty
    // but non-null string would clear the field.
    QString user;
    QString password; // typed key by key (ASCII); empty leaves the field as proposed
    // Always written to the remember box, so a default Login unticks it even when the window
    // proposed it ticked.
    bool remember = false;
    // Chooses Accepted or Rejected for the login window; Rejected is the cancel case, which ends
    // the program.
    bool accept = true;
};

// One run of the management program up to the end of the main window's first showing, with the
// boxes and the login window answered by script.
class Run
{
public:
    // Everything a test inspects is settled by the time the constructor returns: either the form
    // is ready, the program has ended, or finished is false after the timeout.
    explicit Run(const Login &login)
    {
        // The hook must be in place before calistir(), because start-up shows the login window and
        // any boxes through dialogs.
        dialogs.onExec = [this, login](QDialog *d) {
            auto *form = qobject_cast<Tgirisform *>(d);
            // Dialogs other than the login window go to onOtherWindow when a test has set one;
            // otherwise they are rejected.
            if (!form) return onOtherWindow ? onOtherWindow(d) : int(QDialog::Rejected);
            // What the window proposed is captured before the script overwrites it. On a fresh
            // database the name is "root"; after a remembered login it is the stored name, with a
            // non-empty placeholder in the password field.
            proposedUser = form->useredit->text();
            proposedRemember = form->parolakontrol->isChecked();
            proposedPassword = form->parolaedit->text();
            proposedToken = form->jetonla();
            if (!login.user.isNull()) form->useredit->setText(login.user);
            if (!login.password.isEmpty()) QTest::keyClicks(form->parolaedit, login.password);
            // Set even when remember is false, so an earlier tick from the settings file is
            // cleared.
            form->parolakontrol->setChecked(login.remember);
            return login.accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        baslangic.calistir();
        // The spies exist only from here on, so ended() and the reader count see only signals
        // emitted after calistir() returns.
        spyEnded = std::make_unique<QSignalSpy>(anaform(), &Tanaform::programSonlandi);
        spyReaders = std::make_unique<QSignalSpy>(anaform(), &Tanaform::okuyuculariBaslat);
        // Waits up to 60 s while processing events. A timeout leaves finished false, which
        // loginAtTheFirstShowing asserts against.
        finished = QTest::qWaitFor([this] { return anaform()->hazir() || anaform()->sonlandi(); }, 60000);
    }

    Tanaform *anaform() const { return baslangic.anaform(); }
    // Null once the program has ended, since the form releases its data module then.
    Tdatalar *datalar() const { return anaform()->datalar(); }
    // Needs exactly one programSonlandi emission and the form's own ended flag; a second emission
    // makes it false.
    bool ended() const { return spyEnded->count() == 1 && anaform()->sonlandi(); }

    // Declared before baslangic, so it is constructed first and destroyed last: members are
    // initialised in declaration order.
    ScriptedDialogs dialogs;
    Baslangic baslangic{dialogs};
    // Held by pointer because they can only be made once the form exists after calistir().
    std::unique_ptr<QSignalSpy> spyEnded, spyReaders;
    // Empty by default; tests assign it after start-up, just before triggering an entry that opens
    // a window.
    std::function<int(QDialog *)> onOtherWindow;
    bool finished = false;
    QString proposedUser, proposedPassword;
    bool proposedRemember = false, proposedToken = false;
};

// Returns the raw file text, so a test can search for a value under any key. If the file cannot be
// opened, the result is empty.
QString iniText(const TestDatabase &t)
{
    QFile f(t.iniPath());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Inserts count identical passes, with kartno running from 1 to count, using MariaDB's seq_1_to_N
// sequence table. On a fresh table the ids also run from 1.
void addMovements(const TestDatabase &t, int count)
{
    t.exec("insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj) select seq, "
           "'Ad Soyad', "
           "'2024-03-07', '12:00:00', 1, 1, 1 from seq_1_to_" +
           QString::number(count));
}

} // namespace

// Each slot starts its own TestDatabase and Run, so no state carries between tests apart from the
// settings file each database provides.
class TestAnaform : public QObject
{
    Q_OBJECT
private slots:
    void loginAtTheFirstShowing_data()
    {
        QTest::addColumn<QString>("user");     // "$db": the database login's user name
        QTest::addColumn<QString>("password"); // "$db": the database login's password
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rights"); // -1: the program ends
        // The database's own credentials pass, produce no boxes, and give program rights 1.
        QTest::newRow("fresh database, database login") << "$db"
                                                        << "$db" << true << QStringList() << 1;
        // A refused login shows one box and ends the program (rights -1).
        QTest::newRow("wrong password") << "$db"
                                        << "yanlis" << true << QStringList{"Parola Hatalı..."} << -1;
        QTest::newRow("unknown user") << "kimse"
                                      << "$db" << true << QStringList{"Kullanıcı bulunamadı..."} << -1;
        // The quotes must be matched literally: the name is reported as unknown instead of
        // matching some row.
        QTest::newRow("name with a double quote")
            << "\" or \"\"=\""
            << "$db" << true << QStringList{"Kullanıcı bulunamadı..."} << -1;
        // Cancelling ends the program with no box at all.
        QTest::newRow("cancelled") << "$db"
                                   << "$db" << false << QStringList() << -1;
        // The body inserts this user with programyetkisi 0 before the run starts.
        QTest::newRow("user without device rights") << "izleyici"
                                                    << "Gizli1" << true << QStringList() << 0;
    }
    void loginAtTheFirstShowing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accept);
        QFETCH(QStringList, messages);
        QFETCH(int, rights);
        TestDatabase t;
        REQUIRE_DB(t);
        // The company label set here must reach the entry text checked below as "Firma Tanımları".
        IniFile(t.iniPath()).writeString("ayarlar", "sirket", "Firma");
        if (user == "izleyici")
            t.exec("insert into users (kullanici, sifre, programyetkisi) values ('izleyici', ?, 0)",
                   {sifreOzeti("Gizli1")});
        // "$db" in either column is replaced with the TestDatabase's credentials; everything else
        // is used as typed.
        Login login{user == "$db" ? t.settings().user : user,
                    password == "$db" ? t.settings().password : password, false, accept};
        Run run(login);
        QVERIFY(run.finished);
        QCOMPARE(run.proposedUser, QStringLiteral("root")); // nothing remembered yet
        // Only the refusal rows expect a box; success and cancel show none.
        QCOMPARE(run.dialogs.texts(), messages);
        // Every box the login path shows has an empty caption.
        for (const auto &shown : run.dialogs.shown)
            QCOMPARE(shown.caption, QString());
        // The name typed is remembered even when the login is refused; a cancel writes nothing.
        QCOMPARE(IniFile(t.iniPath()).readString("kullanicilar", "kullaniciadi", "-"),
                 accept ? login.user : QStringLiteral("-"));
        Tanaform *a = run.anaform();
        // Ended path: the form is not ready, its data module is gone and the readers never
        // started.
        if (rights < 0) {
            QVERIFY(run.ended());
            QVERIFY(!a->hazir());
            QVERIFY(!a->datalar()); // released
            QCOMPARE(run.spyReaders->count(), 0);
            return;
        }
        QVERIFY(!run.ended());
        QVERIFY(a->hazir());
        QCOMPARE(a->programYetkisi(), rights);
        // Readers start only for a user whose copy drives them.
        QCOMPARE(run.spyReaders->count(), rights == 1 ? 1 : 0);
        // The window title must equal the form's own title text.
        QCOMPARE(a->windowTitle(), a->baslikMetni());
        QVERIFY(a->baslikMetni().startsWith("Zanolira Dodorodir Takip Sistemi 4."));
        QCOMPARE(a->komutGirdileri(Komut::SirketTanimlari).first()->text(),
                 QStringLiteral("Firma Tanımları"));
        QCOMPARE(a->komutGirdileri(Komut::BolumTanimlari).first()->text(), QStringLiteral("Bölüm Tanımları"));
        // Entries whose windows exist are enabled, the others wait for theirs.
        for (Komut k : {Komut::Kullanicilar, Komut::VeritabaniGuncelleme, Komut::Hakkinda, Komut::Cikis,
                        Komut::PersonelKartlari, Komut::ParametreAyarlari, Komut::SirketTanimlari,
                        Komut::DepartmanTanimlari, Komut::BolumTanimlari, Komut::PdksAyarlari,
                        Komut::PersonelEsitle, Komut::Raporlar})
            for (QAction *g : a->komutGirdileri(k))
                QVERIFY2(g->isEnabled(), qPrintable(g->text()));
        for (Komut k : {Komut::Yardim, Komut::GuncellemeModulu, Komut::VeriTransferi})
            for (QAction *g : a->komutGirdileri(k))
                QVERIFY2(!g->isEnabled(), qPrintable(g->text()));
        QCOMPARE(a->komutGirdileri(Komut::PersonelKartlari).size(), 3); // nav bar, toolbar, menu
        // Hidden because this database is not in offline mode; compare the offline test, where it
        // is shown.
        QVERIFY(a->veriTransferiDugmesi->isHidden());

        // The SQL console runs any statement: only a user with program rights reaches it, even
        // through an entry that something enabled.
        QAction *sql = a->komutGirdileri(Komut::SqlIslemleri).value(0);
        QVERIFY(sql);
        // Only rights 1 enables the entry at start-up.
        QCOMPARE(sql->isEnabled(), rights == 1);
        QString opened;
        // Records the objectName of whatever window the entry opens, then closes it at once.
        run.onOtherWindow = [&](QDialog *d) {
            opened = d->objectName();
            return int(QDialog::Rejected);
        };
        sql->setEnabled(true);
        sql->trigger();
        // With rights 0 nothing opens, even though the entry was enabled by hand, so opened stays
        // empty.
        QCOMPARE(opened, rights == 1 ? QStringLiteral("SQLform") : QString());

        // The PDKS synchronisation starts with its question (answered No).
        const qsizetype shown = run.dialogs.shown.size();
        a->komutGirdileri(Komut::PersonelEsitle).first()->trigger();
        QCOMPARE(run.dialogs.shown.size(), shown + 1);
        QVERIFY(run.dialogs.shown.last().text.startsWith("Zanolira PDKS programındaki personelleri"));
    }

    void rememberedLoginKeepsNoPasswordInTheSettingsFile()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        const QString user = t.settings().user, password = t.settings().password;
        {
            // The block ends the first run before the settings file and the database are read.
            Run run({user, password, true});
            QVERIFY(run.anaform()->hazir());
        }
        IniFile ini(t.iniPath());
        QCOMPARE(ini.readString("kullanicilar", "parolahatirla", "-"), QStringLiteral("1"));
        // The password key is present but empty.
        QCOMPARE(ini.readString("kullanicilar", "parola", "-"), QString());
        const QString token = ini.readString("kullanicilar", "jeton", QString());
        // The stored token is 64 characters long.
        QCOMPARE(token.size(), 64);
        // Only the text after the "[kullanicilar]" header is searched, so the password must not
        // appear in that section.
        QVERIFY(!iniText(t).section("[kullanicilar]", 1).contains(password));
        // The stored column must not contain the token as it appears in the settings file.
        QVERIFY(!t.scalar("select jetonozeti from users").toString().contains(token));

        // The next start proposes the name and the ticked box, and logs in with the token.
        {
            // A null user and empty password keep what the window proposes; remember stays ticked.
            Run run({QString(), QString(), true});
            QCOMPARE(run.proposedUser, user);
            QVERIFY(run.proposedRemember);
            QVERIFY(run.proposedToken);
            // The password field holds a placeholder that is not the real password.
            QVERIFY(!run.proposedPassword.isEmpty() && run.proposedPassword != password);
            QVERIFY(run.anaform()->hazir());
            QCOMPARE(run.anaform()->programYetkisi(), 1);
        }
        // Re-read the file to see what the run wrote since this IniFile was created.
        ini.reload();
        const QString rotated = ini.readString("kullanicilar", "jeton", QString());
        // Each token login replaces the token with a new 64-character one.
        QVERIFY(rotated.size() == 64 && rotated != token);

        // Unticked, with the password typed over the placeholder: nothing is remembered any more.
        {
            // Typing the real password with the box unticked logs in normally and drops the
            // remembered state.
            Run run({QString(), password, false});
            QVERIFY(run.anaform()->hazir());
        }
        ini.reload();
        QCOMPARE(ini.readString("kullanicilar", "parolahatirla", "-"), QStringLiteral("0"));
        QCOMPARE(ini.readString("kullanicilar", "jeton", "-"), QString());
        // The database side of the token is cleared as well.
        QVERIFY(t.scalar("select jetonozeti from users").isNull());

        // A token that was given up is refused.
        ini.writeString("kullanicilar", "parolahatirla", "1");
        // Puts back the rotated token, which the database no longer knows after the cleared column
        // above.
        ini.writeString("kullanicilar", "jeton", rotated);
        Run run({QString(), QString(), true});
        QVERIFY(run.proposedToken);
        // Token refusal takes the same path as a wrong password: one "Parola Hatalı..." box, then
        // the program ends.
        QVERIFY(run.ended());
        QCOMPARE(run.dialogs.texts(), QStringList{"Parola Hatalı..."});
        ini.reload();
        // The rejected token is removed from the file.
        QCOMPARE(ini.readString("kullanicilar", "jeton", "-"), QString());
    }

    void unreachableDatabaseEndsWithItsMessage()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        // Port 1 on the loopback address, where the test expects no database to answer.
        ini.writeString("login", "server", "127.0.0.1");
        ini.writeString("login", "port", "1");
        // An empty Login is never used, because the login window is not reached.
        Run run({});
        QVERIFY(run.ended());
        QCOMPARE(run.dialogs.execCount, 0); // no login
        QCOMPARE(run.dialogs.shown.size(), 1);
        QCOMPARE(run.dialogs.shown[0].caption, QStringLiteral("MySQL Bağlantı Hatası..."));
        QCOMPARE(run.dialogs.shown[0].text,
                 QStringLiteral(
                     "MySql veritabanına bağlantı kurulamadı. Lütfen Dodorodir.ini dosyasındaki bağlantı "
                     "ayarlarını kontrol ediniz."));
        Tanaform *a = run.anaform();
        // Without a connection the navigation bar stays hidden and no data module is made.
        QVERIFY(a->dxNavBar1->isHidden());
        QVERIFY(!a->datalar());
        // The user and about entries stay disabled; only the exit entries remain usable.
        for (QAction *g : a->komutGirdileri(Komut::Kullanicilar) + a->komutGirdileri(Komut::Hakkinda))
            QVERIFY(!g->isEnabled());
        for (QAction *g : a->komutGirdileri(Komut::Cikis))
            QVERIFY(g->isEnabled());
    }

    void offlineReadersAreMarkedNotConnected_data()
    {
        QTest::addColumn<int>("rights");
        QTest::newRow("user who drives the readers") << 1;
        QTest::newRow("user without device rights") << 0;
    }
    void offlineReadersAreMarkedNotConnected()
    {
        QFETCH(int, rights);
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        // This device model with offline set puts the program in offline mode.
        ini.writeString("ayarlar", "cihazmodel", "0");
        ini.writeString("ayarlar", "offline", "1");
        // Both devices start with a non-zero durum, so the final count shows whether start-up
        // reset them.
        t.exec("insert into cihazlar (cihazno, cihazadi, durum) values (1, 'A', 1), (2, 'B', 2)");
        t.exec("insert into users (kullanici, sifre, programyetkisi) values ('ali', ?, ?)",
               {sifreOzeti("Gizli1"), rights});
        Run run({"ali", "Gizli1"});
        QVERIFY(run.anaform()->hazir());
        QVERIFY(run.anaform()->offline());
        QVERIFY(!run.anaform()->veriTransferiDugmesi->isHidden());
        QCOMPARE(run.spyReaders->count(), 0); // no reader connection is attempted
        // Rights 1 resets every device's durum to 0; rights 0 leaves both rows as inserted.
        QCOMPARE(t.scalar("select count(*) from cihazlar where durum <> 0").toInt(), rights == 1 ? 0 : 2);

        // The navigation entry opens the transfer window made at start-up.
        QString opened;
        run.onOtherWindow = [&opened](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        };
        const QList<QAction *> entries = run.anaform()->komutGirdileri(Komut::VeriTransferi);
        // Offline mode has exactly one transfer entry, and it is enabled.
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first()->isEnabled());
        entries.first()->trigger();
        QCOMPARE(opened, QStringLiteral("Cihazdan Veri Transferi"));
    }

    // With the SDK family the login of a user whose copy drives the readers connects them, and the
    // cards they report are decided and answered; "Kapı Ayarları" opens their window, whose
    // "Bağlan" is for that user only.
    void sdkReadersFollowTheLogin_data()
    {
        QTest::addColumn<int>("rights");
        QTest::newRow("user who drives the readers") << 1;
        QTest::newRow("user without device rights") << 0;
    }
    void sdkReadersFollowTheLogin()
    {
        QFETCH(int, rights);
        // Reader 1 is given port 0; the simulator's actual port is read back with sim.port(1).
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        TestDatabase t;
        REQUIRE_DB(t);
        // The device row points at the simulator, with baglantitipi 1.
        t.exec("insert into cihazlar (cihazno, cihazadi, baglantitipi, ipadres, ipport) values (1, 'A', 1, "
               "'127.0.0.1', ?)",
               {sim.port(1)});
        t.exec("insert into users (kullanici, sifre, programyetkisi) values ('ali', ?, ?)",
               {sifreOzeti("Gizli1"), rights});
        Run run({"ali", "Gizli1"});
        QVERIFY(run.anaform()->hazir());
        // The reader window is made for both rights; only the connecting differs.
        QVERIFY(run.baslangic.okuyucuPenceresi());
        auto *kapi = qobject_cast<TKapiAyarForm *>(run.baslangic.okuyucuPenceresi()->pencere());
        QVERIFY(kapi);
        // The data module uses the very reader object owned by that window.
        QCOMPARE(run.datalar()->readerLink(), &kapi->kapi());
        if (rights == 1) {
            // waitFor returns the event's index, or a negative value when the event never came.
            QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}}) >= 0);
            QVERIFY(kapi->kapi().Timer1().isActive());
            // The simulator reports a card. The program must answer with a voice event of index 2
            // and store exactly one movement.
            sim.send("card 1 5");
            QVERIFY(sim.waitFor({{"device", 1}, {"event", "voice"}, {"index", 2}}) >= 0);
            QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 1);
        } else {
            // sync() lets pending simulator events arrive, so the absence of "connected" is
            // meaningful.
            QVERIFY(sim.sync());
            QCOMPARE(sim.find({{"device", 1}, {"event", "connected"}}), -1);
            QVERIFY(!kapi->kapi().Timer1().isActive());
        }
        QDialog *opened = nullptr;
        bool canConnect = false;
        // The connect button's state is read while the window is shown; accepting just returns
        // control.
        run.onOtherWindow = [&](QDialog *d) {
            opened = d;
            d->show(); // as a real exec shows it
            canConnect = kapi->baglanbuton->isEnabled();
            d->hide();
            return int(QDialog::Accepted);
        };
        for (QAction *g : run.anaform()->komutGirdileri(Komut::KapiAyarlari))
            QVERIFY(g->isEnabled());
        run.anaform()->komutGirdileri(Komut::KapiAyarlari).first()->trigger();
        QCOMPARE(opened, kapi);
        QCOMPARE(canConnect, rights == 1);
    }

    void trimmingKeepsTheMovementListShort_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("lowestId");
        // 500 rows is within the limit, so all remain and the lowest id is still 1.
        QTest::newRow("at the limit nothing is deleted") << 500 << 500 << 1;
        // 501 rows exceeds 500, so ids 1 to 100 are deleted: 501 - 100 = 401 remain, and the
        // lowest id becomes 101.
        QTest::newRow("one over: the 100 oldest go") << 501 << 401 << 101;
    }
    void trimmingKeepsTheMovementListShort()
    {
        QFETCH(int, rows);
        QFETCH(int, left);
        QFETCH(int, lowestId);
        TestDatabase t;
        REQUIRE_DB(t);
        Run run({t.settings().user, t.settings().password});
        QVERIFY(run.anaform()->hazir());
        Tanaform *a = run.anaform();
        // Ticking "Tabloyu Güncelle" runs the timer, unticking stops it.
        QVERIFY(!a->HareketTimer->isActive());
        // The refresh timer runs every 2000 ms, but only while the box is ticked.
        QCOMPARE(a->HareketTimer->interval(), 2000);
        a->tazelebox->setChecked(true);
        QVERIFY(a->HareketTimer->isActive());
        a->tazelebox->setChecked(false);
        QVERIFY(!a->HareketTimer->isActive());

        addMovements(t, rows);
        // Calls the timer handler directly instead of waiting for the timer, so the trim and
        // refresh happen now.
        a->HareketTimerTimer();
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), left);
        QCOMPARE(t.scalar("select min(id) from hareketler").toInt(), lowestId);
        // The grid follows the trimmed table.
        QCOMPARE(a->hareketgrid->model()->rowCount(), left);
        QVERIFY(run.dialogs.shown.isEmpty());
    }

    void movementGridShowsAndColoursThePasses()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Only devices 1 and 2 exist, so the pass on device 9 has no device name.
        t.exec("insert into cihazlar (cihazno, cihazadi) values (1, 'Ana Kapı'), (2, 'Arka Kapı')");
        Run run({t.settings().user, t.settings().password});
        QVERIFY(run.anaform()->hazir());
        Tanaform *a = run.anaform();
        t.exec("insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj) values "
               "('0000000101', 'Ayşe Yılmaz', '2024-03-07', '12:07:00', 1, 1, 1), "
               "('0000000102', 'Mehmet Öz', '2024-03-07', '12:08:00', 2, 2, 2), "
               "('0000009999', 'Tanımsız Personel', '2024-03-07', '12:09:00', 9, 3, 8), "
               "('0000000103', 'Can Ak', '2024-03-07', '12:10:00', 1, 4, 6)");
        a->HareketTimerTimer();
        QAbstractItemModel *m = a->hareketgrid->model();
        QCOMPARE(m->rowCount(), 4);
        QStringList captions;
        for (int c = 0; c < m->columnCount(); ++c)
            captions << m->headerData(c, Qt::Horizontal).toString();
        // The header captions, in this order.
        QCOMPARE(captions, (QStringList{"S.No", "Kart No", "Personel Adı Soyadı", "Tarih", "Saat", "Cihaz",
                                        "Geçiş Durumu", "Açıklama"}));
        auto text = [m](int row, int col) { return m->index(row, col).data().toString(); };
        QCOMPARE(text(0, 2), QStringLiteral("Ayşe Yılmaz"));
        // Dates show as dd.MM.yyyy and times as hh:mm; the seconds are dropped.
        QCOMPARE(text(0, 3), QStringLiteral("07.03.2024"));
        QCOMPARE(text(0, 4), QStringLiteral("12:07"));
        QCOMPARE(text(0, 5), QStringLiteral("Ana Kapı"));
        QCOMPARE(text(1, 5), QStringLiteral("Arka Kapı"));
        QCOMPARE(text(2, 5), QString()); // no such device
        QCOMPARE(text(0, 6), QStringLiteral("İZİN VERİLDİ"));
        QCOMPARE(text(1, 6), QStringLiteral("GEÇİŞ İZNİ VERİLMEDİ"));
        QCOMPARE(text(2, 6), QStringLiteral("Tanımsız Cihaz"));
        // gecisdurum 4 has no verdict text.
        QCOMPARE(text(3, 6), QString());
        QCOMPARE(text(0, 7), QStringLiteral("Geçiş İzni Verildi"));
        QCOMPARE(text(2, 7), QStringLiteral("Tanımsız Cihaz"));
        QCOMPARE(text(3, 7), QString()); // 6 is not in the list

        // Verdict and reason cells take their colour from gecisdurum; other cells keep theirs.
        const QVariant none;
        // Colours by gecisdurum: row 0 (1) is blue, rows 1 and 2 (2 and 3) are red, and row 3 (4)
        // has no colour.
        const QList<QVariant> expected{QColor(0, 0, 170), QColor(255, 0, 0), QColor(255, 0, 0), none};
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < m->columnCount(); ++col) {
                const QVariant colour = m->index(row, col).data(Qt::ForegroundRole);
                // Only columns 6 and 7, the verdict and reason cells, carry a foreground colour.
                QCOMPARE(colour, col >= 6 ? expected[row] : none);
            }
            // Background alternates by row: even rows use the lighter shade, odd rows the darker.
            QCOMPARE(m->index(row, 1).data(Qt::BackgroundRole).value<QColor>(),
                     row % 2 ? QColor(217, 234, 247) : QColor(234, 243, 251));
        }

        // The newest pass is current, in the grid and in the dataset behind it.
        QCOMPARE(a->hareketgrid->currentIndex().row(), 3);
        QCOMPARE(run.datalar()->harekettable.currentRow(), 3);
        t.exec("insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj) values "
               "('0000000104', 'Ece Su', '2024-03-07', '12:11:00', 1, 1, 1)");
        // Pulls in the row inserted just above and moves both the grid and the dataset to it, as
        // the checks after it show.
        run.datalar()->harekettable.appendNewRows();
        QCOMPARE(a->hareketgrid->currentIndex().row(), 4);
        QCOMPARE(run.datalar()->harekettable.value("isim").toString(), QStringLiteral("Ece Su"));

        // "Tabloyu Temizle" empties the table and the grid.
        QCOMPARE(a->hareketgrid->actions(), QList<QAction *>{a->temizleGirdisi});
        a->temizleGirdisi->trigger();
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 0);
        QCOMPARE(m->rowCount(), 0);
    }

    void closeBoxHidesAndExitAsksFirst()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Run run({t.settings().user, t.settings().password});
        Tanaform *a = run.anaform();
        QVERIFY(a->hazir());
        QVERIFY(a->isVisible());
        QCOMPARE(a->trayikon->toolTip(), QStringLiteral("Zanolira Dodorodir Sistemi"));
        QCOMPARE(a->trayikon->contextMenu()->actions(),
                 (QList<QAction *>{a->gosterGirdisi, a->kapatGirdisi}));
        QCOMPARE(a->gosterGirdisi->text(), QStringLiteral("Göster"));
        QCOMPARE(a->kapatGirdisi->text(), QStringLiteral("Kapat"));

        // The close box refuses the close and hides the window to the tray, leaving the program
        // running.
        QVERIFY(!a->close());
        QVERIFY(!a->isVisible());
        QVERIFY(!run.ended());
        // "Göster" brings the hidden window back.
        a->gosterGirdisi->trigger();
        QVERIFY(a->isVisible());

        // "Kapat" asks; No leaves everything running.
        run.dialogs.answers = {false};
        a->kapatGirdisi->trigger();
        QCOMPARE(run.dialogs.shown.size(), 1);
        QCOMPARE(run.dialogs.shown[0].text, QStringLiteral("Programdan çıkmak istediğinize emin misiniz? "));
        QCOMPARE(run.dialogs.shown[0].caption, QString());
        QVERIFY(run.dialogs.shown[0].question);
        QVERIFY(!run.ended());
        QVERIFY(a->hazir());
        QVERIFY(a->datalar());

        // "Çıkış" on the toolbar, Yes: the program ends.
        run.dialogs.answers = {true};
        // last() is the toolbar entry; Yes ends the program and releases the data module.
        a->komutGirdileri(Komut::Cikis).last()->trigger();
        QVERIFY(run.ended());
        QVERIFY(!a->hazir());
        QVERIFY(!a->datalar());
    }

    void usersWindowSetsPasswordsWithoutShowingThem()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Run run({t.settings().user, t.settings().password});
        QVERIFY(run.anaform()->hazir());
        Tdatalar *d = run.datalar();
        const QVariant rootId = t.scalar("select id from users");
        // A token issued before the password change, checked at the end to be refused.
        const QString oldToken = jetonVer(t.db(), rootId);
        // What the window showed, looked at after it closed.
        QString title, rightsText, passwordShown, passwordAfterPost, passwordAfterCancel;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool postEnabledByPassword = false;
        run.onOtherWindow = [&](QDialog *dialog) {
            auto *w = qobject_cast<Tkullaniciform *>(dialog);
            if (!w) return int(QDialog::Rejected);
            title = w->windowTitle();
            // The rights text shown for the first row of the grid.
            rightsText = w->grid->model()->index(0, 1).data().toString();
            passwordShown = w->parolaedit->text();
            echo = w->parolaedit->echoMode();
            // A new user.
            w->navigator->button(DatasetNavigator::Insert)->click();
            QTest::keyClicks(w->kullaniciedit, "ayse");
            QTest::keyClicks(w->parolaedit, "Gizli1");
            // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a
            // user's pick would.
            w->yetkicombo->setCurrentIndex(w->yetkicombo->findData(0));
            emit w->yetkicombo->activated(w->yetkicombo->currentIndex());
            w->navigator->button(DatasetNavigator::Post)->click();
            // The password field is cleared again after posting.
            passwordAfterPost = w->parolaedit->text();
            // A new password for the first user: typing it is enough to start editing.
            d->usertable.locate("id", rootId);
            QTest::keyClicks(w->parolaedit, "Yeni2");
            postEnabledByPassword = w->navigator->button(DatasetNavigator::Post)->isEnabled();
            w->navigator->button(DatasetNavigator::Post)->click();
            // Typed but cancelled: the password stays.
            QTest::keyClicks(w->parolaedit, "Vazgecilen");
            // Cancel discards the typed password, and the field goes back to empty.
            w->navigator->button(DatasetNavigator::Cancel)->click();
            passwordAfterCancel = w->parolaedit->text();
            return int(QDialog::Accepted);
        };
        run.anaform()->komutGirdileri(Komut::Kullanicilar).first()->trigger();
        QVERIFY(run.dialogs.shown.isEmpty());
        QCOMPARE(title, QStringLiteral("Kullanıcılar"));
        QCOMPARE(rightsText, QStringLiteral("Bu kullanıcıyla açılan program cihazları kontrol eder."));
        // The stored password is never shown, and the field echoes as a password.
        QCOMPARE(passwordShown, QString());
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(passwordAfterPost, QString());
        QVERIFY(postEnabledByPassword);
        QCOMPARE(passwordAfterCancel, QString());
        QCOMPARE(t.scalar("select programyetkisi from users where kullanici='ayse'").toInt(), 0);
        QCOMPARE(kullaniciDogrula(t.db(), "ayse", "Gizli1").sonuc, GirisSonucu::Kabul);
        // The stored value must be in hashed form.
        QVERIFY(sifreOzetiMi(t.scalar("select sifre from users where kullanici='ayse'").toString()));
        const QString rootUser = t.settings().user;
        QCOMPARE(kullaniciDogrula(t.db(), rootUser, "Yeni2").sonuc, GirisSonucu::Kabul);
        // After the change the old password fails, and so does a token issued before it.
        QCOMPARE(kullaniciDogrula(t.db(), rootUser, t.settings().password).sonuc, GirisSonucu::ParolaHatali);
        QCOMPARE(jetonDogrula(t.db(), rootUser, oldToken).sonuc, GirisSonucu::ParolaHatali);
    }

    void entriesOpenTheirWindows()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // The department label set here renames both the entry and its window ("Birim").
        IniFile(t.iniPath()).writeString("ayarlar", "departman", "Birim");
        Run run({t.settings().user, t.settings().password});
        QVERIFY(run.anaform()->hazir());
        Tanaform *a = run.anaform();
        QStringList opened;
        run.onOtherWindow = [&](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className()) + ": " + d->windowTitle();
            return int(QDialog::Accepted);
        };
        for (Komut k : {Komut::PersonelKartlari, Komut::ParametreAyarlari, Komut::SirketTanimlari,
                        Komut::DepartmanTanimlari, Komut::BolumTanimlari, Komut::PdksAyarlari})
            a->komutGirdileri(k).first()->trigger();
        // Company, department and section entries all open Tbolumform, each titled for its own
        // table.
        QCOMPARE(opened, (QStringList{"Tpersonelform: Personel İşlemleri", "Tparametreform: Hesaplama Parametreleri",
                                      "Tbolumform: Şirket Kodları", "Tbolumform: Birim Kodları",
                                      "Tbolumform: Bölüm Kodları", "Tpdksayarform: PDKS Bağlantı Ayarları"}));
        QCOMPARE(a->komutGirdileri(Komut::DepartmanTanimlari).first()->text(), QStringLiteral("Birim Tanımları"));
        // The "+" beside a code field opens the same window for that table.
        opened.clear();
        // The "+" beside the section field in the personnel window.
        run.baslangic.personelform()->bolumekle->click();
        QCOMPARE(opened, QStringList{"Tbolumform: Bölüm Kodları"});
        QVERIFY(run.dialogs.shown.isEmpty());
    }

    void secondStartBringsTheFirstForward()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Run run({t.settings().user, t.settings().password});
        QVERIFY(run.anaform()->hazir());
        // The key follows the user's home, so this test has one of its own.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // Puts HOME back on every exit path, including a failed check.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", home.path().toLocal8Bit());
        TekKopya first(TekKopya::programAnahtari());
        // No other copy holds the key in this fresh home.
        QVERIFY(!first.baskaKopyaVar());
        // Connects the running program to the key, so a later start is sent to it.
        run.baslangic.tekKopyaBagla(first);
        // Hidden in the tray, so the second start must bring it back.
        run.anaform()->close(); // hidden in the tray
        QVERIFY(!run.anaform()->isVisible());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        // The second copy runs offscreen with the same HOME. It must exit normally with code 0
        // instead of starting a second program.
        second.start(QStringLiteral(YEMEKHANE_EXE),
                     {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Waits with events processed until the first copy shows its window again.
        QTRY_VERIFY(run.anaform()->isVisible());
        QVERIFY(!run.ended());
    }
};

// Creates the application object and runs every slot of TestAnaform.
QTEST_MAIN(TestAnaform)
#include "tst_anaform.moc"

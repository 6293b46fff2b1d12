/*
 * Checks the gate panel program from its command line to its shutdown. The database cases build a
 * TestDatabase and insert `cihazlar` rows whose `ipport` points at a SimProcess that simulates
 * readers over TCP. They then drive a PanelProgram in a fixed order: olustur(), then
 * ilkGosterim(), then kapanisiBaslat() or the form's exit path. Results are read back from the
 * `durum` column, from the pass, credit and entry tables, from the simulator's event log and from
 * signals caught with QSignalSpy. One case runs the built executable as a child process and checks
 * its standard-error log line by line.
 */
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "inifile.h"
#include "panelargs.h"
#include "panellink.h"
#include "panelprogram.h"
#include "simprocess.h"
#include "sql.h"
#include "store/cihazlar.h"
#include "tekkopya.h"
#include "testdb.h"
#include "tpanelform.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

void addReader(const TestDatabase &t, int cihazno, int port, int aktif = 1)
{
    t.exec("insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, portno, baudrate, ipadres, "
           "ipport, durum) values (?, ?, ?, 1, 1, 1, 1, '127.0.0.1', ?, 2)",
           {QStringLiteral("Kapı %1").arg(cihazno), cihazno, aktif, port});
}

// Reads the stored state of one device row. The tests expect 0 for a served row just after
// olustur() and 1 once its reader is connected.
int durum(const TestDatabase &t, int cihazno)
{
    return t.scalar("select durum from cihazlar where cihazno=?", {cihazno}).toInt();
}

} // namespace

// Each slot is one Qt Test case. A case with a `_data` twin runs once per row of that table, with
// the row's values taken through QFETCH.
class TestGecitmatik : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs raw arguments with the expected instance key, device list and SELECT text.
    // The key is `AccessKontrolPanel` followed by the first argument, and an empty device list
    // selects every row ordered by cihazno.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("devices");
        QTest::addColumn<QString>("select");
        // The non-numeric `x` is skipped, so devices 3 and 12 remain in the order given.
        QTest::newRow("A 3 x 12") << QStringList{"A", "3", "x", "12"} << "AccessKontrolPanelA" << QList<int>{3, 12}
                                  << "select * from cihazlar where cihazno in (3,12) order by cihazno";
        QTest::newRow("one argument serves all") << QStringList{"B"} << "AccessKontrolPanelB" << QList<int>{}
                                                 << "select * from cihazlar order by cihazno";
        QTest::newRow("no argument") << QStringList{} << "AccessKontrolPanel" << QList<int>{}
                                     << "select * from cihazlar order by cihazno";
        // A name plus twelve numbers: only argument positions 2 to 11 are read as devices, so 1 to
        // 10 are kept and 11 and 12 are dropped.
        QStringList thirteen{"C"};
        for (int i = 1; i <= 12; ++i)
            thirteen << QString::number(i);
        QTest::newRow("thirteen arguments: positions 2 to 11")
            << thirteen << "AccessKontrolPanelC" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
            << "select * from cihazlar where cihazno in (1,2,3,4,5,6,7,8,9,10) order by cihazno";
        // An argument holding quotes and SQL text is not a number, so it is dropped and the SELECT
        // carries only the number 2.
        QTest::newRow("no text reaches the SQL")
            << QStringList{"D", "1\") or (\"1", "2"} << "AccessKontrolPanelD" << QList<int>{2}
            << "select * from cihazlar where cihazno in (2) order by cihazno";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QList<int>, devices);
        QFETCH(QString, select);
        // The SELECT is built from the parsed device list alone, so no argument text can appear in
        // it.
        const PanelArgs a = PanelArgs::parse(args);
        QCOMPARE(a.instanceKey(), key);
        QCOMPARE(a.devices, devices);
        QCOMPARE(store::cihazlar::selectText(a.devices), select);
    }

    // The first TekKopya claims its key. A second one with the same key sees the other copy and
    // makes the first emit oneGetirIstendi; the extra device argument does not change the key. A
    // different instance name gives a free key.
    void oneCopyPerInstanceName()
    {
        TekKopya first(PanelArgs::parse({"A"}).instanceKey());
        QVERIFY(!first.baskaKopyaVar());
        QSignalSpy forward(&first, &TekKopya::oneGetirIstendi);
        TekKopya again(PanelArgs::parse({"A", "3"}).instanceKey());
        QVERIFY(again.baskaKopyaVar());
        // The request reaches the first copy asynchronously, so the test waits up to five seconds
        // for the signal.
        QVERIFY(forward.wait(5000));
        TekKopya other(PanelArgs::parse({"B"}).instanceKey());
        QVERIFY(!other.baskaKopyaVar());
    }

    // The main job end to end: served devices start at 0 and connect; a card at a simulated
    // reader is decided, recorded and answered; a new device row is connected after
    // "Bağlantıları Güncelle"; closing closes every reader in order.
    void servesItsReaders()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Three simulated readers on system-chosen ports. sim.port(n) gives the port of reader n,
        // and that port is stored in the reader's row.
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0", "--reader", "7=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        addReader(t, 1, sim.port(1));
        addReader(t, 7, sim.port(7)); // not served by this copy
        // One meal period covering the whole day with a price of 1, and a card holding 5 credits,
        // so one pass leaves 4.
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gün', '00:00', '23:59', 1)");
        t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) "
               "values (1, '00042', 'Ayşe', 'Yılmaz', 1, 5)");
        // With `kontoryaz` set to 1 the fourth display line shows the remaining credit, checked as
        // `Kalan Kontor=4` below.
        IniFile(t.iniPath()).writeString("ayarlar", "kontoryaz", "1");

        // Only devices 1 and 2 are served by this copy. Device 7 therefore keeps its inserted
        // durum 2, and the data module holds a single row until device 2's row is added.
        PanelProgram program(PanelArgs::parse({"test", "1", "2"}), t.iniPath());
        program.olustur();
        QVERIFY(program.isConnected());
        QCOMPARE(durum(t, 1), 0);
        QCOMPARE(durum(t, 7), 2);
        QCOMPARE(program.datalar().cihaztable.count(), 1);

        // The readers connect only after ilkGosterim(). The state moves from 0 to 1
        // asynchronously, hence the 15-second polling wait.
        program.ilkGosterim();
        QTRY_COMPARE_WITH_TIMEOUT(durum(t, 1), 1, 15000);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}}) >= 0);

        // Events are counted from here, so the searches below ignore everything logged before the
        // card.
        const int from = sim.count();
        sim.send("card 1 42");
        // The door release comes before the voice in the reply, so once the voice is logged the
        // door is only searched for. The display lines come after both, so they are awaited.
        const int voice = sim.waitFor({{"device", 1}, {"event", "voice"}}, from);
        QVERIFY2(voice >= 0, qPrintable(sim.dump(from)));
        QVERIFY(sim.find({{"device", 1}, {"event", "door"}, {"seconds", 30}}, from) >= 0);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "display"},
                             {"lines", QJsonArray{"  İzin verildi  ", "     00042", "  Ayşe Yılmaz", "Kalan Kontor=4"}}},
                            from) >= 0);
        // One pass row holds card, full name, device, pass state, message code and meal period.
        // They are joined with `|` so a single comparison covers all six columns.
        QCOMPARE(t.scalar("select concat(kartno,'|',isim,'|',cihaz,'|',gecisdurum,'|',durummesaj,'|',ogun_id) "
                          "from hareketler")
                     .toString(),
                 QStringLiteral("00042|Ayşe Yılmaz|1|1|1|1"));
        // The credit falls from 5 to 4 by the meal price of 1, and exactly one entry/exit row is
        // written for the person at device 1.
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari").toInt(), 4);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis where personel_id=1 and cihaz=1").toInt(), 1);

        // A device row added meanwhile (by the management program) is served after the refresh.
        addReader(t, 2, sim.port(2));
        // The refresh re-reads the device rows, so the second row joins the served set. Device 1
        // is connected anew as well, and both end at state 1.
        program.GuncelButonClick();
        QCOMPARE(program.datalar().cihaztable.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(durum(t, 2), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(durum(t, 1), 1, 15000);

        QSignalSpy done(&program, &PanelProgram::bitti);
        QSignalSpy progress(&program, &PanelProgram::kapanisIlerledi);
        // Events from here on are the ones the shutdown produces.
        const int closing = sim.count();
        program.kapanisiBaslat();
        program.kapanisiBaslat(); // ignored while closing
        // bitti must be emitted once even though closing was asked for twice. The last
        // kapanisIlerledi value, 2, matches the two readers served.
        QVERIFY(done.wait(10000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(progress.last().at(0).toInt(), 2);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "disconnected"}}, closing) >= 0);
        QVERIFY(sim.waitFor({{"device", 2}, {"event", "disconnected"}}, closing) >= 0);
    }

    // A stalled database (here another connection holds a write lock on the card table): the
    // card in the decision meets the statement time-out, the card queued behind it has waited
    // longer than `kartbekleme` and is not decided at all. Both readers are told to try again,
    // nothing is recorded or charged; once the database answers, the retry is decided at once
    // (it is no repeat).
    void staleCardsAreRefusedWhileTheDatabaseStalls()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        addReader(t, 1, sim.port(1));
        addReader(t, 2, sim.port(2));
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gün', '00:00', "
               "'23:59', 1)");
        t.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) "
               "values (1, '00042', 'Ayşe', 'Yılmaz', 1, 5), (2, '00043', 'Can', 'Er', 1, 5)");
        IniFile ini(t.iniPath());
        ini.writeString("ayarlar", "kontoryaz", "1");
        // Short limits make the stall visible within the 15-second waits. The first card's
        // statement times out, and by then the second card, held behind it, has waited longer than
        // `kartbekleme`.
        ini.writeString("ayarlar", "kartbekleme", "1");
        ini.writeString("ayarlar", "sorgusuresi", "2");

        PanelProgram program(PanelArgs::parse({"stall"}), t.iniPath());
        // kararHatasi counts decisions that failed at the database; only the first card is
        // expected to reach it.
        QSignalSpy errors(&program, &PanelProgram::kararHatasi);
        program.olustur();
        QVERIFY(program.isConnected());
        program.ilkGosterim();
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}}, 0, 15000) >= 0);
        QVERIFY(sim.waitFor({{"device", 2}, {"event", "registered"}}, 0, 15000) >= 0);

        // A separate connection, named after the test database, takes a write lock on
        // `personel_kartlari`. The guard closes it and removes the named connection even when a
        // check fails; it resets the handle first so that no live copy is left when removeDatabase
        // runs.
        QSqlDatabase locker;
        QString why;
        QVERIFY2(openConnection(locker, t.settings(), "locker-" + t.name(), &why), qPrintable(why));
        const auto cleanup = qScopeGuard([&] {
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase("locker-" + t.name());
        });
        // While this lock is held, the panel's card lookup blocks until its statement time-out.
        execSql(locker, "lock tables personel_kartlari write");
        const int from = sim.count();
        sim.send("card 1 42");
        sim.send("card 2 43");
        const QJsonArray tryAgain42{" İzin verilmedi  ", "     00042", " Tekrar Deneyin", ""};
        const QJsonArray tryAgain43{" İzin verilmedi  ", "     00043", " Tekrar Deneyin", ""};
        QVERIFY2(sim.waitFor({{"device", 1}, {"event", "display"}, {"lines", tryAgain42}}, from, 15000) >= 0,
                 qPrintable(sim.dump(from)));
        QVERIFY2(sim.waitFor({{"device", 2}, {"event", "display"}, {"lines", tryAgain43}}, from, 15000) >= 0,
                 qPrintable(sim.dump(from)));
        // Only the card in the decision met the database; the other was refused unasked.
        QCOMPARE(errors.count(), 1);
        // Neither card got a door release.
        QCOMPARE(sim.find({{"event", "door"}}, from), -1);
        // The lock is released before counting, because the sum over `personel_kartlari` below
        // would otherwise wait on it as well.
        execSql(locker, "unlock tables");
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 0);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis").toInt(), 0);
        // Both cards still hold their 5 credits, so the sum is 10.
        QCOMPARE(t.scalar("select sum(kalankontor) from personel_kartlari").toInt(), 10);

        // The same card shown again after the lock is gone is decided at once, not treated as a
        // repeat of the refused attempt. It is charged one credit and recorded once.
        const int again = sim.count();
        sim.send("card 1 42");
        QVERIFY2(sim.waitFor({{"device", 1}, {"event", "door"}}, again, 15000) >= 0,
                 qPrintable(sim.dump(again)));
        QCOMPARE(t.scalar("select kalankontor from personel_kartlari where id=1").toInt(), 4);
        QCOMPARE(t.scalar("select count(*) from hareketler").toInt(), 1);
    }

    // Device numbers above 127 do not fit the pass records: such a row is not served, and the
    // window says why; the other readers are served.
    void deviceNumberAbove127IsRefused()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Reader 200 is simulated too, so the test can show that the panel never opens a link to
        // it.
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "200=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        addReader(t, 1, sim.port(1));
        addReader(t, 200, sim.port(200));
        PanelProgram program(PanelArgs::parse({"big"}), t.iniPath());
        QSignalSpy refused(&program, &PanelProgram::cihazHatasi);
        program.olustur();
        program.ilkGosterim();
        // cihazHatasi fires once, for device 200 only, and the link keeps a single entry, for
        // device 1.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused[0][0].toString(), QStringLiteral("Cihaz 200 kullanılamaz: cihaz numarası 1 ile 127 "
                                                          "arasında olmalıdır. Bu okuyucu bağlanmadı."));
        QCOMPARE(program.link().entries().size(), 1);
        QCOMPARE(program.link().entries()[0].cihazno, 1);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}}, 0, 15000) >= 0);
        // The simulator is synced before checking that no connection to reader 200 was ever
        // logged.
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"device", 200}, {"event", "connected"}}), -1);
    }

    // Without a display the program logs on standard error, each line with the time: the database
    // and reader connections, refused writes and its end. The readers' own category stays quiet
    // unless QT_LOGGING_RULES turns it on.
    void serviceLogsWithTheTime_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("readerLines");
        // An empty rule string removes QT_LOGGING_RULES from the child's environment, so this row
        // sees the reader category in its default, silent state.
        QTest::newRow("default") << QString() << false;
        QTest::newRow("readers turned on") << "yemekhane.readers.info=true" << true;
    }
    void serviceLogsWithTheTime()
    {
        QFETCH(QString, rules);
        QFETCH(bool, readerLines);
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        addReader(t, 1, sim.port(1));

        // The panel runs as its own process on the offscreen platform, with YEMEKHANE_HOME set to
        // the test database's home. QT_MESSAGE_PATTERN is removed so that only the program's own
        // line format appears.
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("YEMEKHANE_HOME", t.home());
        env.remove("QT_MESSAGE_PATTERN");
        if (rules.isEmpty())
            env.remove("QT_LOGGING_RULES");
        else
            env.insert("QT_LOGGING_RULES", rules);
        panel.setProcessEnvironment(env);
        QByteArray err;
        // Standard error is collected as it arrives, so the check for the refused write can poll
        // the buffer.
        connect(&panel, &QProcess::readyReadStandardError, this,
                [&] { err += panel.readAllStandardError(); });
        // The arguments are the instance name followed by device 1.
        panel.start(GECITMATIK_PATH, {"-platform", "offscreen", "log" + t.name(), "1"});
        QVERIFY(panel.waitForStarted());
        // If a check fails while the child is still running, the guard kills it so it does not
        // outlive the case.
        const auto cleanup = qScopeGuard([&] {
            if (panel.state() != QProcess::NotRunning) {
                panel.kill();
                panel.waitForFinished();
            }
        });
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}}) >= 0);
        // Cards are no longer written: the decision's write is refused.
        t.exec("drop table hareketler");
        // With `hareketler` gone, deciding this card must fail at its write and log a warning.
        sim.send("card 1 98765");
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("geçiş kaydedilmedi"), 10000);
        // terminate() asks the program to close; it must close its reader and exit normally with
        // code 0.
        panel.terminate();
        QVERIFY(panel.waitForFinished(20000));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
        // Whatever arrived after the last readyRead signal is read here.
        err += panel.readAllStandardError();

        const QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
        // Qt's own messages carry the time too (and no category of ours).
        const QRegularExpression stamp(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (?:(yemekhane\.\w+): )?(.*)$)");
        // Capture 1 is the category when it is one of ours, and capture 2 is the message. Every
        // line must carry the date and time with milliseconds, or the check fails and names that
        // line.
        QStringList panelLines;
        bool readers = false;
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = stamp.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            if (m.captured(1) == "yemekhane.panel") panelLines << m.captured(2);
            readers = readers || m.captured(1) == "yemekhane.readers";
        }
        const QString cihaz = QStringLiteral("Cihaz1 (127.0.0.1:%1) ").arg(sim.port(1));
        // There must be exactly six panel lines in order: the database connection, the reader
        // connected, the refused write, and then the three closing lines.
        QCOMPARE(panelLines.size(), 6);
        QVERIFY2(panelLines[0].startsWith("veritabanına bağlanıldı ("), qPrintable(panelLines[0]));
        QCOMPARE(panelLines[1], cihaz + "bağlandı");
        // The warning names the table from the database error but never the card number.
        QVERIFY2(panelLines[2].startsWith("UYARI: Cihaz1: kart karara bağlanamadı, geçiş kaydedilmedi: ") &&
                     panelLines[2].contains("hareketler") && !panelLines[2].contains("98765"),
                 qPrintable(panelLines[2]));
        QCOMPARE(panelLines.mid(3),
                 (QStringList{"program kapatılıyor (1 okuyucu)", cihaz + "kapatıldı", "kapandı"}));
        // Reader-category lines appear only when the logging rules turn them on.
        QCOMPARE(readers, readerLines);
    }

    // With no device rows there is nothing to close, so bitti comes within one second.
    void noDeviceRowsEndAtTheFirstTick()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        PanelProgram program(PanelArgs::parse({"empty"}), t.iniPath());
        program.olustur();
        program.ilkGosterim();
        QSignalSpy done(&program, &PanelProgram::bitti);
        program.kapanisiBaslat();
        QVERIFY(done.wait(1000));
    }

    // Port 1 makes every connect fail. olustur(50) sets a 50 ms retry interval, and the expected
    // warning names that interval.
    void unreachableDatabaseIsReportedAndRetried()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        IniFile ini(t.iniPath());
        // The real port is kept so it can be written back later.
        const QString port = ini.readString("login", "port", "3306");
        ini.writeString("login", "port", "1");
        PanelProgram program(PanelArgs::parse({"retry"}), t.iniPath());
        QSignalSpy state(&program, &PanelProgram::baglantiDurumu);
        // A warning, so on the log even where the panel's category is not turned on.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Veritabanına bağlanılamadı: .+ \\(50 ms'de bir yeniden denenecek\\)$"));
        program.olustur(50);
        QVERIFY(!program.isConnected());
        // baglantiDurumu carries (connected, text); the failed first try gives exactly one report,
        // with false and the error text.
        QCOMPARE(state.count(), 1);
        QVERIFY(!state[0][0].toBool());
        QVERIFY(state[0][1].toString().startsWith("Veritabanına bağlanılamadı"));
        program.ilkGosterim();
        // The server comes back (here: the settings are mended): the next try connects.
        ini.writeString("login", "port", port);
        // A later retry reads the restored port, connects and reports again.
        QVERIFY(state.wait(5000));
        QVERIFY(program.isConnected());
    }

    // Typing in a cell holds the row in edit state: a reader's state update meanwhile leaves the
    // open editor alone, Return stores the cell in `cihazlar`, the navigator's cancel reverts it.
    void gridEditIsHeldAgainstStateUpdates()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // An inactive row with port 1 is never connected, and its state settles at 2.
        addReader(t, 3, 1, 0);
        PanelProgram program(PanelArgs::parse({"edit"}), t.iniPath());
        program.olustur();
        ScriptedDialogs dialogs;
        Tpanelform form(program, dialogs, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE_WITH_TIMEOUT(durum(t, 3), 2, 10000);
        Dataset &cihazlar = program.datalar().cihaztable;
        DatasetGrid *grid = form.grid();
        // The cell is found by field name through the grid's column list, not by a fixed column
        // number.
        const QModelIndex ad = grid->model()->index(0, grid->columns()->columnOf("cihazadi"));
        const auto adi = [&t] { return t.scalar("select cihazadi from cihazlar where cihazno=3").toString(); };

        grid->setCurrentIndex(ad);
        grid->edit(ad);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(ad));
        QVERIFY(editor);
        editor->setText("Yemekhane Arka");
        // A state update for device 3 arrives while the editor is open. The database row changes
        // to 1, but the editor widget and the dataset's Edit state must survive it.
        program.link().UpdateState(3, true);
        QTRY_COMPARE(durum(t, 3), 1);
        QCOMPARE(grid->indexWidget(ad), editor);
        QCOMPARE(cihazlar.state(), Dataset::State::Edit);
        // Return posts the edit: the new name reaches `cihazlar` and the dataset goes back to
        // Browse.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(adi(), QStringLiteral("Yemekhane Arka"));
        QCOMPARE(cihazlar.state(), Dataset::State::Browse);

        grid->edit(ad);
        editor = qobject_cast<QLineEdit *>(grid->indexWidget(ad));
        QVERIFY(editor);
        editor->setText("Vazgeçildi");
        auto *navigator = form.findChild<DatasetNavigator *>();
        QVERIFY(navigator->button(DatasetNavigator::Cancel)->isEnabled());
        // Cancel through the navigator closes the editor and discards the typed text. The last
        // posted name stays in both the database and the dataset.
        navigator->run(DatasetNavigator::Cancel);
        QTRY_VERIFY(!grid->indexWidget(ad));
        QCOMPARE(cihazlar.state(), Dataset::State::Browse);
        QCOMPARE(adi(), QStringLiteral("Yemekhane Arka"));
        QCOMPARE(cihazlar.value(QStringLiteral("cihazadi")).toString(), QStringLiteral("Yemekhane Arka"));
    }

    void windowHidesOnCloseAndAsksBeforeExit()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        addReader(t, 3, 1, 0);
        PanelProgram program(PanelArgs::parse({"win"}), t.iniPath());
        program.olustur();
        ScriptedDialogs dialogs;
        Tpanelform form(program, dialogs, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The title comes from caption(), and the grid's first column in visual order is headed
        // `Aktif`.
        QCOMPARE(form.windowTitle(), PanelProgram::caption());
        QVERIFY(form.windowTitle().startsWith("Dodorodir Takip Panel "));
        QCOMPARE(form.grid()->model()->headerData(form.grid()->horizontalHeader()->logicalIndex(0), Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Aktif"));
        // The inactive reader is reported once as not connected.
        QTRY_COMPARE_WITH_TIMEOUT(durum(t, 3), 2, 10000);

        // close() is refused: the window only hides, and the program keeps running.
        QVERIFY(!form.close());
        QVERIFY(form.isHidden());
        QVERIFY(!program.isClosing());

        // ScriptedDialogs answers the exit question from `answers` and records the text it was
        // asked in texts(). A no leaves the program running.
        dialogs.answers = {false};
        form.programkapa();
        QCOMPARE(dialogs.texts(), QStringList{"Programdan çıkmak istediğinize emin misiniz? "});
        QVERIFY(!program.isClosing());

        QSignalSpy done(&program, &PanelProgram::bitti);
        dialogs.answers = {true};
        // A yes starts closing, and bitti must follow within ten seconds.
        form.programkapa();
        QVERIFY(program.isClosing());
        QVERIFY(!form.guncelButon()->isVisible() || form.isHidden());
        QVERIFY(done.wait(10000));
    }
};

// QTEST_MAIN creates a QApplication, which the window cases need.
QTEST_MAIN(TestGecitmatik)
#include "tst_gecitmatik.moc"

/*
 * Tests Bilgilerial both through its Tbilgilerialform window and by calling it directly. Each test
 * builds a Site (a test database seeded with one meal period, holder "00012" and a lunch right,
 * plus a data module on a fixed clock and scripted dialogs). It then registers readers in cihazlar
 * that point at a SimProcess or a silent TCP server. A transfer is started with Button1Click and
 * the test waits for aktarimBitti before checking each reader's durum, the read and faulty
 * counters, the buffer table and the passes written to personel_giriscikis. Other cases cover
 * deleting the faulty records after a question, and birak stopping a transfer that is still
 * running.
 */
#include "aktarim/bilgilerial.h"
#include "aktarim/tbilgilerialform.h"
#include "clock.h"
#include "datalar.h"
#include "datasetgrid.h"
#include "dialogs.h"
#include "inifile.h"
#include "screenshot.h"
#include "simprocess.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The fixed clock reads 2024-03-08 10:00, which falls inside the lunch right seeded from
// 2024-01-01 to 2024-12-31.
const QDateTime transferMoment(QDate(2024, 3, 8), QTime(10, 0));

// Holder "00012" with a lunch right; the data module connected to the test's database.
struct Site {
    // Members are destroyed in reverse order, so datalar, which holds pointers to ini and clock,
    // goes before them.
    TestDatabase t;
    FixedClock clock{transferMoment};
    IniFile ini{t.iniPath()};
    std::unique_ptr<Tdatalar> datalar;
    ScriptedDialogs dialogs;

    bool open()
    {
        // Returns early so the caller's QVERIFY2 can report t.error() when the database could not
        // be prepared.
        if (!t.ok()) return false;
        t.exec("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (2, 'Öğle', '12:00:00', "
               "'13:00:00', 1)");
        t.exec("insert into personel_kartlari (id, kartno, giristarihi, ucret1) values (1, '00012', "
               "'2024-01-01', 4.5)");
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(1, '2024-01-01', '2024-12-31', 2, 1)");
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        return datalar->baglan();
    }
    void addNetworkReader(int device, int port, int aktif = 1)
    {
        t.exec(
            "insert into cihazlar (cihazadi, cihazno, baglantitipi, ipadres, ipport, makineno, aktif) values "
            "(?, ?, 1, '127.0.0.1', ?, 1, ?)",
            {QStringLiteral("Kapı %1").arg(device), device, port, aktif});
    }
};

} // namespace

class TestBilgilerial : public QObject
{
    Q_OBJECT
private:
    // Lives for the whole test case, so the variable set in initTestCase keeps naming an existing
    // empty folder.
    QTemporaryDir m_serialDir;

private slots:
    void initTestCase()
    {
        // Serial readers of the device list name ports that do not exist here.
        qputenv("YEMEKHANE_SERIAL_DIR", m_serialDir.path().toLocal8Bit());
    }

    // The window: the device list with its texts, the transfer running beside the window thread
    // with the progress moving, the states and counts it ends with.
    void transferFromTheWindow()
    {
        Site s;
        QVERIFY2(s.open(), qPrintable(s.t.error()));
        // The port actually used by reader 1 is read back later with sim.port(1).
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Odd i sends card 12 and even i sends card 500+i, the day is 2023-06-01 plus i/2, and the
        // minute is i%60 padded to two digits. For example, i=3 gives "log 1 12 0 2023-06-02
        // 12:03" and i=4 gives "log 1 504 0 2023-06-03 12:04".
        for (int i = 0; i < 300; ++i) // holder 00012 on 150 days at noon, and 150 unknown cards
            sim.send(QStringLiteral("log 1 %1 0 %2 12:%3")
                         .arg(i % 2 ? 12 : 500 + i)
                         .arg(QDate(2023, 6, 1).addDays(i / 2).toString(Qt::ISODate))
                         .arg(i % 60, 2, 10, QChar('0')));
        QVERIFY(sim.sync());
        // The reader row is added only after sim.sync() has confirmed the simulator took every log
        // line.
        s.addNetworkReader(1, sim.port(1));
        // Two serial readers: 'Kapı 2' is active and 'Kapı 3' is inactive. The expected texts
        // below show portno 3 as COM3, baudrate 3 as 38400 and baudrate 9 as an empty rate.
        s.t.exec("insert into cihazlar (cihazadi, cihazno, baglantitipi, makineno, portno, baudrate, aktif) "
                 "values "
                 "('Kapı 2', 2, 2, 2, 3, 3, 1), ('Kapı 3', 3, 2, 1, 1, 9, 0)");
        // The passes start in June 2023, before the seeded 2024 dates, so the entry date and the
        // right's start are moved back to cover them.
        s.t.exec("update personel_kartlari set giristarihi='2023-01-01'");
        s.t.exec("update yemek_haklari set tarihinden='2023-01-01'");

        Bilgilerial b(*s.datalar, s.dialogs, s.clock);
        Tbilgilerialform form(b, s.dialogs);
        form.show(); // opening fills the lists
        QCOMPARE(form.windowTitle(), QStringLiteral("Cihazdan Veri Transferi"));
        // Readers are listed in the order they were inserted: the network reader first, then the
        // two serial ones.
        QCOMPARE(b.cihazlar().size(), 3);
        QCOMPARE(b.cihazlar()[0].cihaz.baglantisekli(),
                 QStringLiteral("IP Adres: 127.0.0.1   Port: %1").arg(sim.port(1)));
        QCOMPARE(b.cihazlar()[1].cihaz.baglantisekli(),
                 QStringLiteral("Mak.No: 2   /Port: COM3  /B.rate: 38400"));
        QCOMPARE(b.cihazlar()[2].cihaz.baglantisekli(), QStringLiteral("Mak.No: 1   /Port: COM1  /B.rate: "));
        QAbstractItemModel *devices = form.grid1->model();
        QCOMPARE(devices->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cihaz Adı"));
        // The inactive third reader starts unticked in the grid's first column.
        QCOMPARE(devices->data(devices->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // The spies exist before the click, so no signal emitted during the transfer is missed.
        QSignalSpy ended(&b, &Bilgilerial::aktarimBitti);
        QSignalSpy bar(&b, &Bilgilerial::durumbarDegisti);
        QSignalSpy rows(&b, &Bilgilerial::cihazSatiriDegisti);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // The click returned at once; the transfer goes on beside the window thread.
        QVERIFY(b.calisiyor());
        QVERIFY(!form.Button1->isEnabled());
        // A second start is refused while the first transfer is still running.
        QVERIFY(!b.Button1Click());
        QVERIFY(ended.wait(120000));

        QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.texts().join('\n')));
        QCOMPARE(b.cihazlar()[0].durum, 1);
        QCOMPARE(b.cihazlar()[0].transferdurumu, 100);
        QCOMPARE(b.cihazlar()[1].durum, 2); // the serial reader was not reachable
        QCOMPARE(b.cihazlar()[2].durum, 0); // not active: not tried
        QCOMPARE(devices->data(devices->index(0, 5)).toString(), QStringLiteral("Bağlantı Kuruldu"));
        QCOMPARE(devices->data(devices->index(1, 5)).toString(), QStringLiteral("Bağlantı Kurulamadı"));
        QVERIFY(rows.count() > 3);
        QVERIFY(bar.count() > 3); // the evaluation's progress moved
        // All 300 passes were read, and the progress bar's maximum and value both end at 300.
        QCOMPARE(b.durumbarUst(), 300);
        QCOMPARE(b.durumbarDeger(), 300);
        QCOMPARE(form.durumbar->value(), 300);
        QCOMPARE(b.okunanKayit(), 300);
        // The 150 unknown cards count as faulty and stay in the buffer table, while the 150 passes
        // of holder 00012 are written with his price ucret1 (4.5) and reader 1.
        QCOMPARE(b.hataliKayit(), 150);
        QCOMPARE(form.Label3->text(), QStringLiteral("Okunan Kayıt Sayısı : 300"));
        QCOMPARE(form.Label4->text(), QStringLiteral("Hatalı Kayıt Sayısı : 150"));
        QCOMPARE(b.tampontable().count(), 150);
        QCOMPARE(form.cxGrid1->model()->data(form.cxGrid1->model()->index(0, 4)).toString(),
                 QStringLiteral("Tanımsız Kart"));
        QCOMPARE(s.t.scalar("select count(*) from personel_giriscikis where ucret=4.5 and cihaz=1").toInt(),
                 150);
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(screenshot(&form, "bilgilerialform"));
        QVERIFY(QFile::exists(QDir(s.t.home()).filePath("tr500.txt"))); // made again, empty
    }

    // An unticked reader is skipped in this window only; a backup folder that cannot be made
    // stops the fetch of that reader with the message, and the reader keeps its records.
    void readersLeftOutOrStopped()
    {
        Site s;
        QVERIFY2(s.open(), qPrintable(s.t.error()));
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("log 1 12 0 2024-03-07 12:05");
        sim.send("log 2 12 0 2024-03-07 12:06");
        QVERIFY(sim.sync());
        s.addNetworkReader(1, sim.port(1));
        s.addNetworkReader(2, sim.port(2));
        // A file named "yedekler" makes it impossible to create the backup folder of that name.
        QFile blocker(QDir(s.t.home()).filePath("yedekler"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();

        Bilgilerial b(*s.datalar, s.dialogs, s.clock);
        b.FormShow();
        // Unticks the second reader (index 1); its durum stays 0 and the simulator never sees a
        // connection for device 2.
        b.setAktif(1, false);
        QSignalSpy ended(&b, &Bilgilerial::aktarimBitti);
        QVERIFY(b.Button1Click());
        QVERIFY(ended.wait(60000));
        QCOMPARE(s.dialogs.shown.size(), 1);
        QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("UYARI"));
        QCOMPARE(s.dialogs.shown[0].text,
                 QStringLiteral(
                     "Yedekler klasörü oluşturulamıyor. Lütfen Dodorodir klasörü içinde yedekler adında bir "
                     "klasör oluşturun."));
        QVERIFY(s.dialogs.shown[0].icon == Dialogs::Icon::Warning);
        // Reader 1 connected, but no log was closed on it and no pass was written, so its records
        // stay on the device.
        QCOMPARE(b.cihazlar()[0].durum, 1);
        QCOMPARE(b.cihazlar()[1].durum, 0);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"event", "logclose"}}), -1);
        QCOMPARE(sim.find({{"device", 2}, {"event", "connected"}}), -1);
        QCOMPARE(s.t.scalar("select count(*) from personel_giriscikis").toInt(), 0);
    }

    // One row answers No to the question and the other answers Yes.
    void deleteAllRejected_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps them") << false;
        QTest::newRow("Yes deletes them") << true;
    }
    void deleteAllRejected()
    {
        QFETCH(bool, yes);
        Site s;
        QVERIFY2(s.open(), qPrintable(s.t.error()));
        // Two buffer rows with different hata kinds; both are listed, and the delete removes every
        // one of them or none.
        s.t.exec(
            "insert into hareket_tampon (kartno, tarih, saat, cihaz, hata) values ('00099', '2024-03-07', "
            "'12:00:00', 1, 1), ('00012', '2024-03-07', '02:00:00', 1, 4)");
        Bilgilerial b(*s.datalar, s.dialogs, s.clock);
        b.FormShow();
        QCOMPARE(b.tampontable().count(), 2);
        // The queued answer is what ScriptedDialogs returns for the question that cxButton1Click
        // asks.
        s.dialogs.answers << yes;
        b.cxButton1Click();
        QCOMPARE(s.dialogs.shown.size(), 1);
        QVERIFY(s.dialogs.shown[0].question);
        QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("Hatalı Kayıtları Sil"));
        QCOMPARE(s.dialogs.shown[0].text,
                 QStringLiteral("Hatalı kayıtları silmek istediğinizden emin misiniz? "));
        QCOMPARE(b.tampontable().count(), yes ? 0 : 2);
        QCOMPARE(s.t.scalar("select count(*) from hareket_tampon").toInt(), yes ? 0 : 2);
    }

    // Letting go of the data module while a transfer waits on a silent reader stops it within
    // the reader's time-out; nothing is evaluated.
    void releasingStopsARunningTransfer()
    {
        Site s;
        QVERIFY2(s.open(), qPrintable(s.t.error()));
        // The server accepts the connection but never replies, so the transfer stays waiting on
        // the reader.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        s.addNetworkReader(1, silent.serverPort());
        s.t.exec("insert into hareket_tampon (kartno, tarih, saat, cihaz) values ('00012', '2024-03-07', "
                 "'12:10:00', 1)");
        Bilgilerial b(*s.datalar, s.dialogs, s.clock);
        b.FormShow();
        QVERIFY(b.Button1Click());
        // Waiting for the connection proves the transfer is in its fetch step before birak is
        // called.
        QVERIFY(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 10000));
        b.birak();
        QVERIFY(!b.calisiyor());
        // The buffer row is still there and no pass was written, so the evaluation never ran.
        QCOMPARE(s.t.scalar("select count(*) from hareket_tampon").toInt(), 1);
        QCOMPARE(s.t.scalar("select count(*) from personel_giriscikis").toInt(), 0);
    }
};

QTEST_MAIN(TestBilgilerial)
#include "tst_bilgilerial.moc"

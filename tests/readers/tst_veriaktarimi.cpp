#include "clock.h"
#include "inifile.h"
#include "simprocess.h"
#include "sql.h"
#include "store/cihazlar.h"
#include "store/hareket_tampon.h"
#include "tczkem.h"
#include "testdb.h"
#include "veriaktarimi.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTest>

namespace
{

// Periods: 1 breakfast (price 2), 2 lunch 12:00-12:30 (price 3), 3 dinner (no price).
// Holders: 1 "00012" from 2024-01-01 with rights in every period from 2024-02-01; 2 "00034" who
// left on 2024-03-06; 3 "00056" whose end date is the zero date.
void seed(const TestDatabase &t)
{
    t.exec(
        "insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Kahvaltı', '07:00:00', "
        "'09:00:00', 2), (2, 'Öğle', '12:00:00', '12:30:00', 3), (3, 'Akşam', '18:00:00', '19:00:00', NULL)");
    t.exec(
        "insert into personel_kartlari (id, kartno, adi, giristarihi, cikistarihi, ucret1, ucret2, ucret3, "
        "ucret4, ucret5) values (1, '00012', 'Ali', '2024-01-01', NULL, 1, 2, 3, 4, 5), "
        "(2, '00034', 'Veli', '2024-01-01', '2024-03-06', 1, 2, 3, 4, 5), "
        "(3, '00056', 'Can', '2024-01-01', '0000-00-00', 1, 2, 3, 4, 5)");
    t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
           "(1, '2024-02-01', '2024-12-31', 1, 1), (1, '2024-02-01', '2024-12-31', 2, 1), "
           "(1, '2024-02-01', '2024-12-31', 3, 1), (2, '2024-01-01', '2024-12-31', 2, 1), "
           "(3, '2024-01-01', '2024-12-31', 2, 1)");
}

const QDateTime transferMoment(QDate(2024, 3, 8), QTime(10, 0));

VeriAktarimi::Ayarlar ayarlar(const TestDatabase &t, bool hakKontrol = false)
{
    VeriAktarimi::Ayarlar a;
    a.programKlasoru = t.home();
    a.FileName = a.KayitYeri = QDir(t.home()).filePath("tr500.txt");
    a.Offline_HakKontrol = hakKontrol;
    return a;
}

void writeLog(const TestDatabase &t, const QStringList &lines)
{
    QFile f(QDir(t.home()).filePath("tr500.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &l : lines)
        f.write(l.toLatin1() + "\r\n");
}

QStringList logLines(const TestDatabase &t, const QString &name = "tr500.txt")
{
    QFile f(QDir(t.home()).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
    QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A network reader row of `cihazlar` for each simulated reader.
void addReaders(const TestDatabase &t, const SimProcess &sim, const QList<int> &devices)
{
    for (int d : devices)
        t.exec("insert into cihazlar (cihazadi, cihazno, baglantitipi, ipadres, ipport, makineno) values "
               "(?, ?, 1, '127.0.0.1', ?, 1)",
               {QStringLiteral("Okuyucu %1").arg(d), d, sim.port(d)});
}

QVector<AktarimCihazi> devices(const TestDatabase &t)
{
    QVector<AktarimCihazi> list;
    QSqlQuery q = t.exec(store::cihazlar::selectText());
    while (q.next())
        list << AktarimCihazi::fromRecord(q.record());
    return list;
}

// Every pass is there once: no (device, date, time) twice.
int duplicatePasses(const TestDatabase &t)
{
    return t.scalar("select count(*) - count(distinct cihaz, tarih, giris_saat) from personel_giriscikis")
        .toInt();
}

} // namespace

class TestVeriAktarimi : public QObject
{
    Q_OBJECT
private slots:
    // The rules of the evaluation, one log line each: accepted (with period and price), refused
    // with its reason, skipped as already recorded, or not loaded at all.
    void evaluationRules()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        // A pass the other program recorded live; the reader logged it too.
        t.exec("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, cihaz, "
               "mesaj) "
               "values (3, '2024-03-07', '12:15:00', 1, 2, 1, 1)");
        struct Case {
            const char *name;
            const char *line;
            int hata; // 0 accepted, -1 skipped as present, -2 not loaded
            double ucret;
            int ogun;
        };
        const Case cases[] = {
            {"the exact start minute, as the live decision has it", "001,00012,0 2024/03/07 12:00:00", 0, 3,
             2},
            {"the end minute is included", "001,00012,0 2024/03/06 12:30:00", 0, 3, 2},
            {"a minute after the end", "001,00012,0 2024/03/06 12:31:00", 4, 0, 0},
            {"breakfast costs the second price", "002,00012,0 2024/03/07 07:30:00", 0, 2, 1},
            {"a period without a price charges 0", "002,00012,0 2024/03/07 18:10:00", 0, 0, 3},
            {"no right on that day", "001,00012,0 2024/01/15 12:10:00", 4, 0, 0},
            {"unknown card", "001,00099,0 2024/03/07 12:10:00", 1, 0, 0},
            {"before the employment start", "001,00012,0 2023/12/31 12:10:00", 2, 0, 0},
            {"after the employment end", "001,00034,0 2024/03/07 12:10:00", 3, 0, 0},
            {"the zero end date refuses nothing", "001,00056,0 2024/03/07 12:10:00", 0, 3, 2},
            {"a date after today", "001,00012,0 2024/03/09 12:10:00", 6, 0, 0},
            {"a date that is no date", "001,00012,0 2024/13/45 12:10:00", 2, 0, 0},
            {"already recorded live", "001,00056,0 2024/03/07 12:15:00", -1, 0, 0},
            {"a line of 10 characters", "001,00012,", -2, 0, 0},
        };
        QStringList lines;
        for (const Case &c : cases)
            lines << c.line;
        writeLog(t, lines);
        FixedClock clock(transferMoment);
        VeriAktarimi v(t.db(), ayarlar(t), clock);
        v.veritabaninaisle();
        QVERIFY(!QFile::exists(QDir(t.home()).filePath("tr500.txt"))); // consumed

        int accepted = 0, rejected = 0;
        for (const Case &c : cases) {
            const QString line = QString::fromLatin1(c.line);
            if (c.hata == -2) continue;
            const QString kart = line.section(',', 1, 1);
            QString tarih = line.section(' ', 1, 1).replace('/', '-');
            if (!QDate::fromString(tarih, Qt::ISODate).isValid()) tarih = "0000-00-00";
            const QString saat = line.section(' ', 2, 2);
            QSqlQuery buffer = t.exec("select hata from hareket_tampon where kartno=? and date_format(tarih, "
                                      "'%Y-%m-%d')=? and saat=?",
                                      {kart, tarih, saat});
            QSqlQuery pass =
                t.exec("select p.ogun_id, p.ucret, p.cihaz, p.mesaj, p.giris_izin, p.ellegiris from "
                       "personel_giriscikis p join personel_kartlari k on k.id=p.personel_id where "
                       "k.kartno=? and p.tarih=? and p.giris_saat=?",
                       {kart, tarih, saat});
            if (c.hata > 0) {
                ++rejected;
                QVERIFY2(buffer.next(), c.name);
                QVERIFY2(buffer.value(0).toInt() == c.hata,
                         qPrintable(QStringLiteral("%1: hata %2").arg(c.name).arg(buffer.value(0).toInt())));
                QVERIFY2(!pass.next(), c.name);
                continue;
            }
            QVERIFY2(!buffer.next(), c.name); // accepted and skipped rows leave the buffer
            QVERIFY2(pass.next(), c.name);
            if (c.hata == -1) {
                QVERIFY2(!pass.next(), c.name); // still the one live pass
                continue;
            }
            ++accepted;
            QCOMPARE(pass.value(0).toInt(), c.ogun);
            QCOMPARE(pass.value(1).toDouble(), c.ucret);
            QCOMPARE(pass.value(2).toInt(), line.left(3).toInt());
            QCOMPARE(pass.value(3).toInt(), 1);
            QCOMPARE(pass.value(4).toInt(), 1);
            QCOMPARE(pass.value(5).toInt(), 0);
        }
        QCOMPARE(t.scalar("select count(*) from hareket_tampon").toInt(), rejected);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis").toInt(), accepted + 1);
        const AktarimOzeti &o = v.ozet();
        QCOMPARE(o.yuklenen, int(std::size(cases)) - 1);
        QCOMPARE(o.yazilan, accepted);
        QCOMPARE(o.reddedilenToplam(), rejected);
        QCOMPARE(o.atlananGecis, 1);
        QCOMPARE(o.kalan, rejected);
        QCOMPARE(o.reddedilen.value(VeriAktarimi::IleriTarih), 1);
    }

    // With the rights checked, passes already recorded that day count, live ones too; rights rows
    // of one period add up; unchecked, every record of a period with a right is written.
    void rightsCheck_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("livePass");
        QTest::addColumn<bool>("secondRight");
        QTest::addColumn<int>("written");
        QTest::newRow("unchecked") << false << false << false << 2;
        QTest::newRow("unchecked, with a live pass") << false << true << false << 2;
        QTest::newRow("checked: the second record is refused") << true << false << false << 1;
        QTest::newRow("checked: the live pass used the right") << true << true << false << 0;
        QTest::newRow("checked: two rights rows add up") << true << false << true << 2;
    }
    void rightsCheck()
    {
        QFETCH(bool, check);
        QFETCH(bool, livePass);
        QFETCH(bool, secondRight);
        QFETCH(int, written);
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        if (livePass)
            t.exec("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, "
                   "cihaz) "
                   "values (1, '2024-03-07', '12:01:00', 1, 2, 9)");
        if (secondRight)
            t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
                   "(1, '2024-03-01', '2024-03-31', 2, 1)");
        writeLog(t, {"001,00012,0 2024/03/07 12:05:00", "001,00012,0 2024/03/07 12:20:00"});
        FixedClock clock(transferMoment);
        VeriAktarimi v(t.db(), ayarlar(t, check), clock);
        v.veritabaninaisle();
        QCOMPARE(v.ozet().yazilan, written);
        QCOMPARE(t.scalar("select count(*) from personel_giriscikis where cihaz=1").toInt(), written);
        QCOMPARE(t.scalar("select count(*) from hareket_tampon where hata=5").toInt(), 2 - written);
        if (written == 1) // the first record of the day took the right
            QCOMPARE(t.scalar("select giris_saat from personel_giriscikis where cihaz=1").toString(),
                     QStringLiteral("12:05:00"));
    }

    // Rejected records stay and are evaluated again by every later transfer: once the card is
    // registered, the record is written and leaves the buffer.
    void rejectedRecordsAreEvaluatedAgain()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        writeLog(t, {"001,00077,0 2024/03/07 12:05:00"});
        FixedClock clock(transferMoment);
        VeriAktarimi first(t.db(), ayarlar(t), clock);
        first.veritabaninaisle();
        QCOMPARE(t.scalar("select hata from hareket_tampon").toInt(), int(VeriAktarimi::TanimsizKart));
        t.exec("insert into personel_kartlari (id, kartno, giristarihi) values (7, '00077', '2024-01-01')");
        t.exec("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
               "(7, '2024-01-01', '2024-12-31', 2, 1)");
        VeriAktarimi second(t.db(), ayarlar(t), clock);
        second.veritabaninaisle(); // no log file now
        QCOMPARE(second.ozet().yuklenen, 0);
        QCOMPARE(second.ozet().yazilan, 1);
        QCOMPARE(t.scalar("select count(*) from hareket_tampon").toInt(), 0);
        QCOMPARE(t.scalar("select personel_id from personel_giriscikis").toInt(), 7);
    }

    // Two readers fetched at once: the log holds both, in time order, a new record before an old
    // line of the same minute, the readers' records merged in list order; a text reader's records
    // of no user are not written; each reader's lines go to its backup of the day, and each
    // reader forgets what it handed over.
    void readersMergedIntoTheLogInTimeOrder()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0,displaykind=1"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("log 1 12 0 2024-03-07 11:59");
        sim.send("log 1 12 0 2024-03-07 12:05");
        sim.send("log 2 56 1 2024-03-07 12:03");
        sim.send("log 2 0 1 2024-03-07 12:04");
        sim.send("log 2 abc 1 2024-03-07 12:04");
        sim.send("log 2 123456 1 2024-03-07 12:05");
        QVERIFY(sim.sync());
        addReaders(t, sim, {1, 2});
        writeLog(t, {"002,00034,0 2024/03/07 12:05:00"});
        FixedClock clock(transferMoment);
        VeriAktarimi::Ayarlar a = ayarlar(t);
        a.KayitYeri = QDir(t.home()).filePath("elsewhere.txt"); // the log stays to be looked at
        VeriAktarimi v(t.db(), a, clock);
        const AktarimOzeti o = v.aktar(devices(t));
        QCOMPARE(o.cihazlar.size(), 2);
        for (const CihazSonucu &s : o.cihazlar) {
            QVERIFY2(s.tamam && s.temizlendi, qPrintable(s.hata));
            QCOMPARE(s.yazilan, 2);
        }
        QCOMPARE(o.cihazlar[0].okunan, 2);
        QCOMPARE(o.cihazlar[1].okunan, 4);
        QCOMPARE(o.okunan, 4);
        QCOMPARE(logLines(t), (QStringList{
                                  "001,00012,0 2024/03/07 11:59:00",
                                  "002,00056,1 2024/03/07 12:03:00",
                                  "002,23456,1 2024/03/07 12:05:00",
                                  "001,00012,0 2024/03/07 12:05:00",
                                  "002,00034,0 2024/03/07 12:05:00",
                              }));
        QCOMPARE(logLines(t, "yedekler/20240308.001"),
                 (QStringList{"001,00012,0 2024/03/07 11:59:00", "001,00012,0 2024/03/07 12:05:00"}));
        QCOMPARE(logLines(t, "yedekler/20240308.002"),
                 (QStringList{"002,00056,1 2024/03/07 12:03:00", "002,23456,1 2024/03/07 12:05:00"}));
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "logclose"}, {"cleared", 2}, {"count", 0}}) >= 0);
        QVERIFY(sim.waitFor({{"device", 2}, {"event", "logclose"}, {"cleared", 4}, {"count", 0}}) >= 0);
        QVERIFY(!QFile::exists(QDir(t.home()).filePath("tr500.txt.gcc")));
    }

    // Nothing lost, nothing counted twice. A reader whose link drops half-way through the fetch
    // keeps every record and leaves nothing in the log or the database; a reader whose link drops
    // at the closing call keeps records that are already in; the next transfer brings in exactly
    // what is missing, and a transfer run again writes nothing.
    void nothingLostNothingCountedTwice()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Reader 1: 30 passes of holder 1 and one unknown card; reader 2: 20 and one.
        auto fill = [&](int device, int count) {
            for (int i = 0; i < count; ++i)
                sim.send(QStringLiteral("log %1 12 0 2024-03-%2 12:%3")
                             .arg(device)
                             .arg(1 + i / 10, 2, 10, QChar('0'))
                             .arg(device * 10 + i % 10, 2, 10, QChar('0')));
            sim.send(QStringLiteral("log %1 999 0 2024-03-07 12:29").arg(device));
        };
        fill(1, 30);
        fill(2, 20);
        QVERIFY(sim.sync());
        addReaders(t, sim, {1, 2});
        FixedClock clock(transferMoment);
        auto transfer = [&]() {
            VeriAktarimi v(t.db(), ayarlar(t), clock);
            return v.aktar(devices(t));
        };
        auto passes = [&](int device) {
            return t.scalar("select count(*) from personel_giriscikis where cihaz=?", {device}).toInt();
        };

        // Requests: the greeting, display kind, log read, log count, then the fetches: the 11th
        // fetch is cut.
        sim.send("cutafter 1 15");
        QVERIFY(sim.sync());
        AktarimOzeti o = transfer();
        QCOMPARE(o.cihazlar.size(), 2);
        QVERIFY2(o.cihazlar[0].bagli && !o.cihazlar[0].tamam && !o.cihazlar[0].temizlendi,
                 qPrintable(sim.dump()));
        QCOMPARE(o.cihazlar[0].okunan, 10);
        QVERIFY(o.cihazlar[1].tamam && o.cihazlar[1].temizlendi);
        QCOMPARE(passes(1), 0);
        QCOMPARE(passes(2), 20);
        QCOMPARE(o.okunan, 21);
        QCOMPARE(o.yazilan, 20);
        QCOMPARE(o.reddedilenToplam(), 1);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"device", 1}, {"event", "logclose"}}), -1);
        QCOMPARE(logLines(t), QStringList()); // consumed, and made again empty

        // The second transfer fetches reader 1 whole; reader 2 has nothing left.
        o = transfer();
        QVERIFY(o.cihazlar[0].tamam && o.cihazlar[0].temizlendi);
        QCOMPARE(o.cihazlar[0].okunan, 31);
        QCOMPARE(o.cihazlar[1].okunan, 0);
        QCOMPARE(passes(1), 30);
        QCOMPARE(passes(2), 20);
        QCOMPARE(o.reddedilen.value(VeriAktarimi::TanimsizKart), 2); // the one kept from before too
        QCOMPARE(t.scalar("select count(*) from hareket_tampon").toInt(), 2);

        // Reader 2 logs its records again and drops the link at the closing call: they are in
        // the database, and still on the reader.
        QVERIFY(sim.sync()); // everything the simulator printed so far is in
        const int from = sim.count();
        fill(2, 20);
        QVERIFY(sim.sync());
        // The greeting, 3 calls, 21 fetches and the end of the log: the 27th is the closing call.
        sim.send("cutafter 2 27");
        QVERIFY(sim.sync());
        o = transfer();
        QVERIFY(o.cihazlar[1].tamam && !o.cihazlar[1].temizlendi);
        QCOMPARE(sim.find({{"device", 2}, {"event", "logclose"}}, from), -1);
        QCOMPARE(o.yazilan, 0); // the same records as in the first transfer
        QCOMPARE(o.atlananGecis, 20);
        QCOMPARE(o.atlananTampon, 1);

        // Fetched again: nothing is written twice.
        o = transfer();
        QVERIFY(o.cihazlar[1].tamam && o.cihazlar[1].temizlendi);
        QCOMPARE(o.cihazlar[1].okunan, 21);
        QCOMPARE(o.yazilan, 0);
        QCOMPARE(o.atlanan(), 21);
        QCOMPARE(passes(1), 30);
        QCOMPARE(passes(2), 20);
        QCOMPARE(duplicatePasses(t), 0);
        QCOMPARE(t.scalar("select count(*) from hareket_tampon").toInt(), 2);
    }

    // While another program transfers into the database, a transfer does nothing and says so.
    void oneTransferAtATime()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("log 1 12 0 2024-03-07 12:05");
        QVERIFY(sim.sync());
        addReaders(t, sim, {1});
        QVERIFY(store::hareket_tampon::kilitle(t.db())); // the other program
        QSqlDatabase own;
        QVERIFY(openConnection(own, t.settings(), "tst-own"));
        auto drop = qScopeGuard([&own] {
            own = QSqlDatabase();
            QSqlDatabase::removeDatabase("tst-own");
        });
        FixedClock clock(transferMoment);
        VeriAktarimi v(own, ayarlar(t), clock);
        AktarimOzeti o = v.aktar(devices(t));
        QVERIFY(o.mesgul);
        QCOMPARE(o.uyarilar, QStringList{VeriAktarimi::mesgulMesaji()});
        QVERIFY(o.cihazlar.isEmpty());
        QVERIFY(sim.sync());
        QCOMPARE(sim.find({{"event", "connected"}}), -1);

        store::hareket_tampon::kilidiBirak(t.db());
        o = v.aktar(devices(t));
        QVERIFY(!o.mesgul);
        QCOMPARE(o.okunan, 1);
    }

    // Two rows of `cihazlar` for one network reader take turns on its one link rather than take
    // it from each other.
    void twoRowsForOneReaderTakeTurns()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        seed(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (int i = 0; i < 20; ++i)
            sim.send(QStringLiteral("log 1 12 0 2024-03-0%1 12:%2").arg(1 + i / 10).arg(10 + i % 10));
        QVERIFY(sim.sync());
        addReaders(t, sim, {1, 2}); // both rows name the one port of reader 1
        t.exec("update cihazlar set ipport=?", {sim.port(1)});
        FixedClock clock(transferMoment);
        VeriAktarimi v(t.db(), ayarlar(t), clock);
        const AktarimOzeti o = v.aktar(devices(t));
        QVERIFY(o.cihazlar[0].tamam && o.cihazlar[1].tamam);
        QCOMPARE(o.cihazlar[0].okunan + o.cihazlar[1].okunan, 20);
        QCOMPARE(o.yazilan, 20);
    }

    // The same records fetched twice before a load (two rows of `cihazlar` for one reader that
    // kept them, for example) stand once in the log file.
    void recordsAlreadyInTheLogAreSkipped()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("log 1 12 0 2024-03-07 12:05");
        sim.send("log 1 12 3 2024-03-07 12:06");
        QVERIFY(sim.sync());
        writeLog(t, {"001,00012,1 2024/03/07 12:05:00"}); // another state: still the same record
        addReaders(t, sim, {1});
        FixedClock clock(transferMoment);
        VeriAktarimi v(t.db(), ayarlar(t), clock);
        TCZKEM z;
        const AktarimCihazi reader = devices(t).first();
        QVERIFY(z.connectNet("127.0.0.1", reader.ipport));
        QCOMPARE(v.bilgilerial(z, reader, 0).yazilan, 1);
        QCOMPARE(v.ozet().atlananLog, 1);
        QCOMPARE(logLines(t),
                 (QStringList{"001,00012,1 2024/03/07 12:05:00", "001,00012,3 2024/03/07 12:06:00"}));
        // The backup keeps what was fetched.
        QCOMPARE(logLines(t, "yedekler/20240308.001").size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestVeriAktarimi)
#include "tst_veriaktarimi.moc"

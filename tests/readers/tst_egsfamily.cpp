#include "egsfamily.h"
#include "linesite.h"

#include <QSignalSpy>
#include <QTest>

namespace
{

// The EGS family over the site's fake line.
struct Site : LineSite {
    std::unique_ptr<EgsFamily> family;

    bool start()
    {
        if (!connect(1)) return false;
        family = std::make_unique<EgsFamily>(*datalar, line);
        return true;
    }
    void tickTo(int step)
    {
        EgsLink &link = family->link();
        while (link.step() < step && line.timerActive())
            link.timeElapsed();
    }
};

} // namespace

class TestEgsFamily : public QObject
{
    Q_OBJECT
private slots:
    // Readers at bus addresses 5 and 9 answer: every earlier row goes, two rows are stored, and
    // programming sends their assignments (the second twice) and the run frame for two.
    void addressingStoresTheReadersFoundAndProgramsThem()
    {
        Site s;
        REQUIRE_DB(s.db);
        s.db.exec("insert into cihazlar (cihazno, cihazadi, cihazadres) values (7, 'Eski', 3)");
        QVERIFY(s.start());
        QCOMPARE(s.datalar->cihaztable.count(), 1);
        QSignalSpy ended(s.family.get(), &EgsFamily::adreslemeBitti);
        s.family->adresle();
        QCOMPARE(s.datalar->cihaztable.count(), 0);
        s.tickTo(4);
        s.line.writes.clear();
        s.family->protocol().received(hexBytes("05 07 02 01 01 00 AB AB 09 07 02 01 01 00 AB AB"));
        s.family->protocol().received(QByteArray(8, '\0'));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toInt(), 2);
        QCOMPARE(s.datalar->cihaztable.count(), 2);

        QSqlQuery q =
            s.db.exec("select cihazno, cihazadi, cihazadres, baglantitipi, makineno, portno, baudrate, "
                      "ipadres, ipport, durum, aktif, denemesayisi from cihazlar order by id");
        const QList<QVariantList> expected = {
            {1, "Cihaz1", 5, 1, 1, 1, 5, "192.168.1.201", 4370, 0, 1, 0},
            {2, "Cihaz2", 9, 1, 1, 1, 5, "192.168.1.201", 4370, 0, 1, 0},
        };
        for (const QVariantList &row : expected) {
            QVERIFY(q.next());
            for (int i = 0; i < row.size(); ++i)
                QCOMPARE(q.value(i).toString(), row[i].toString());
        }
        QVERIFY(!q.next());

        s.tickTo(2000);
        QCOMPARE(s.line.takeHex(), (QStringList{"05 19 84 01 19 19 19 09", "09 19 84 02 19 19 19 09",
                                                "09 19 84 02 19 19 19 09", "01 00 02 01 01 FF FF 09"}));
    }

    // A card frame is decided for the device of its first byte, the movement row written and the
    // verdict frame sent, allowed or not.
    void cardsAreDecidedRecordedAndAnswered()
    {
        Site s;
        REQUIRE_DB(s.db);
        s.db.exec(
            "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Öğle', '12:00:00', '12:30:00')");
        s.db.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
                  "(11, '0000000256', 'Ali', 'Kaya', 1, 2)");
        s.db.exec(
            "insert into cihazlar (cihazno, cihazadi, cihazadres) values (1, 'Cihaz1', 5), (3, 'Cihaz3', 9)");
        QVERIFY(s.start());
        QSignalSpy decided(s.family.get(), &SerialFamily::karar);
        s.family->protocol().received(hexBytes("01 00 00 00 01 00 AB AB"));
        s.family->protocol().received(hexBytes("03 00 00 00 01 01 AB AB"));
        QCOMPARE(s.line.takeHex(), (QStringList{"01 01 02 01 01 FF FF 09", "03 02 02 01 01 FF FF 09"}));
        QCOMPARE(decided.count(), 2);
        QSqlQuery q =
            s.db.exec("select kartno, isim, cihaz, gecisdurum, durummesaj from hareketler order by id");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0000000256"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Ali Kaya"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0000000257"));
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 2);
        QCOMPARE(q.value(4).toInt(), 5);
        QCOMPARE(s.db.scalar("select kalankontor from personel_kartlari where id=11").toInt(), 1);
        // The same card again at once is decided again: only the SDK family suppresses repeats.
        s.family->protocol().received(hexBytes("01 00 00 00 01 00 AB AB"));
        QCOMPARE(s.line.takeHex(), QStringList{"01 01 02 01 01 FF FF 09"});
    }

    // A database error is reported and the line goes on with the next card.
    void databaseErrorIsReported()
    {
        Site s;
        REQUIRE_DB(s.db);
        QVERIFY(s.start());
        QSignalSpy errors(s.family.get(), &SerialFamily::veritabaniHatasi);
        s.db.exec("drop table hareketler");
        s.family->protocol().received(hexBytes("01 00 00 00 01 00 AB AB"));
        QCOMPARE(errors.count(), 1);
        QVERIFY(s.line.writes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEgsFamily)
#include "tst_egsfamily.moc"

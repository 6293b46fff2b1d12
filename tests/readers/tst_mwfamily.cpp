/*
 * Tests the MW family over the site's fake line: each test inserts its database rows, start()
 * builds the family on the site's data and line, and the test then opens the line, starts polling,
 * feeds answer text through protocol().received() and ticks the link's timer. Results are checked
 * in the text written to the line, the link's poll table and the rows in hareketler.
 */
#include "linesite.h"
#include "mwfamily.h"

#include <QSignalSpy>
#include <QTest>

namespace
{

// The MW family over the site's fake line.
struct Site : LineSite {
    std::unique_ptr<MwFamily> family;

    // Fails when the site cannot connect; the family is only made afterwards, over the site's data
    // and line.
    bool start()
    {
        if (!connect(2)) return false;
        family = std::make_unique<MwFamily>(*datalar, line);
        return true;
    }
    // The device numbers of the link's poll entries in table order, so a test can see which rows
    // are polled.
    QList<int> polledDevices() const
    {
        QList<int> out;
        for (const MwLink::Entry &e : family->link().entries())
            out << e.device;
        return out;
    }
};

} // namespace

class TestMwFamily : public QObject
{
    Q_OBJECT
private slots:
    // "Güncelle" polls the active rows in device order; a card answer is decided for the device
    // of its address, recorded, and answered with the reply.
    void pollsActiveRowsAndAnswersCards()
    {
        Site s;
        REQUIRE_DB(s.db);
        s.db.exec(
            "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Öğle', '12:00:00', '12:30:00')");
        s.db.exec("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
                  "(11, '0000000255', 'Ali', 'Kaya', 1, 2)");
        s.db.exec(
            "insert into cihazlar (cihazno, cihazadi, aktif) values (12, 'B', 1), (3, 'C', 0), (7, 'A', 1)");
        QVERIFY(s.start());
        s.line.opens = true;
        s.family->hattiAc();
        QVERIFY(s.line.isOpen());
        s.family->baslat();
        // Device 3 has aktif 0 and is left out; 7 comes before 12 although it was inserted last.
        QCOMPARE(s.polledDevices(), (QList<int>{7, 12}));
        QCOMPARE(s.line.takeText(), QByteArray("%CA007**\r"));

        // Hexadecimal ff is card 0000000255, Ali's card with credit left, so the reply ends in Y.
        s.family->protocol().received("$CA007Y000000ff0**");
        QCOMPARE(s.line.takeText(), QByteArray("%AP007000000ffY**\r"));
        // The timer's tick moves the poll on to device 12.
        s.family->link().timeElapsed();
        QCOMPARE(s.line.takeText(), QByteArray("%CA012**\r"));
        // Card 0x100 is 0000000256, which has no card row: the reply ends in N and the movement
        // row gets gecisdurum 2.
        s.family->protocol().received("$CA012Y000001000**");
        QCOMPARE(s.line.takeText(), QByteArray("%AP01200000100N**\r"));

        QSqlQuery q = s.db.exec("select kartno, cihaz, gecisdurum from hareketler order by id");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0000000255"));
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("0000000256"));
        QCOMPARE(q.value(1).toInt(), 12);
        QCOMPARE(q.value(2).toInt(), 2);
    }

    // A device row saved or deleted in the device list reloads the poll table.
    void deviceRowChangesReloadThePollTable()
    {
        Site s;
        REQUIRE_DB(s.db);
        s.db.exec("insert into cihazlar (cihazno, cihazadi, aktif) values (7, 'A', 1)");
        QVERIFY(s.start());
        s.family->baslat();
        // Rows posted or deleted through cihaztable reload the poll table while polling keeps
        // running.
        Dataset &t = s.datalar->cihaztable;
        t.append();
        t.setValue("cihazno", 20);
        t.setValue("cihazadi", "Yeni");
        t.setValue("aktif", 1);
        t.post();
        QCOMPARE(s.polledDevices(), (QList<int>{7, 20}));
        QVERIFY(t.locate("cihazno", 7));
        t.deleteCurrent();
        QCOMPARE(s.polledDevices(), QList<int>{20});
        QVERIFY(s.line.timerActive());
    }

    void lineThatCannotBeOpened()
    {
        Site s;
        REQUIRE_DB(s.db);
        QVERIFY(s.start());
        QSignalSpy failed(s.family.get(), &SerialFamily::hatAcilamadi);
        s.line.opens = false;
        s.family->hattiAc();
        QCOMPARE(failed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMwFamily)
#include "tst_mwfamily.moc"

#include "fakechannel.h"
#include "mwlink.h"

#include <QTest>

namespace
{

struct Host : MwLink::Host {
    bool rows = true;
    QStringList cards; // "CARDTEXT@DEVICE"

    bool hasDeviceRows() const override { return rows; }
    void card(const QString &text, int device) override
    {
        cards << QStringLiteral("%1@%2").arg(text).arg(device);
    }
};

struct Fixture {
    FakeChannel line;
    Host host;
    MwLink link{line, host};

    explicit Fixture(const QList<int> &devices = {7, 12})
    {
        link.setDevices(devices);
        link.baslat();
    }
    // The address of the poll written last, and forgets the writes.
    QByteArray polled()
    {
        const QByteArray text = line.takeText();
        return text.startsWith("%CA") ? text.mid(3, text.size() - 6) : text;
    }
    void answer(const QByteArray &text) { link.received(text); }
};

} // namespace

class TestMwLink : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("address");
        QTest::newRow("7") << 7 << "007";
        QTest::newRow("12") << 12 << "012";
        QTest::newRow("123") << 123 << "123";
        QTest::newRow("1234") << 1234 << "1234";
    }
    void addresses()
    {
        QFETCH(int, device);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdString(mw::address(device)), address);
    }

    // The poll goes out one character at a time and waits 700 ms for an answer.
    void pollOfDevice7()
    {
        Fixture t({7});
        QCOMPARE(t.line.writes.size(), 9);
        QCOMPARE(t.line.takeText(), QByteArray("%CA007**\r"));
        QVERIFY(t.line.timerActive());
        QCOMPARE(t.line.timerMs, MwLink::AnswerTime);
    }

    // A card answer is decided for the device of its address; the reply goes to the entry being
    // polled, in one write; the poll stays there until the timer's tick, which counts a miss.
    void cardAnswerAndReply()
    {
        Fixture t;
        t.line.writes.clear();
        t.answer("$CA007Y000000ff0**");
        QCOMPARE(t.host.cards, QStringList{"0000000255@7"});
        QCOMPARE(t.link.lastCard(), QStringLiteral("000000ff"));
        t.link.cihazagonder(99, 1); // the device number is not used
        t.link.cihazagonder(7, 2);
        QCOMPARE(t.line.writes, (QList<QByteArray>{"%AP007000000ffY**\r", "%AP007000000ffN**\r"}));
        t.line.writes.clear();
        QVERIFY(t.line.timerActive());
        QCOMPARE(t.link.position(), 0);
        t.link.timeElapsed();
        QCOMPARE(t.link.entries()[0].miss, 1);
        QCOMPARE(t.link.position(), 1);
        QCOMPARE(t.polled(), QByteArray("012"));
    }

    // "N" moves the poll on at once and leaves the miss counter; another reader's answer is not
    // acted upon.
    void answersWithoutCard()
    {
        Fixture t;
        t.link.timeElapsed(); // 007 missed once
        t.link.timeElapsed(); // 012 missed once
        QCOMPARE(t.line.takeText(), QByteArray("%CA007**\r%CA012**\r%CA007**\r"));
        t.answer("$CA012N000000000**");
        QVERIFY(t.line.writes.isEmpty());
        t.answer("$CA007N000000000**");
        QCOMPARE(t.polled(), QByteArray("012"));
        QCOMPARE(t.link.entries()[0].miss, 1);
        QCOMPARE(t.link.position(), 1);
        QVERIFY(t.host.cards.isEmpty());
    }

    // Three misses in a row mark a reader absent (35, polled with 50 ms); 26 more bring it back.
    void missCounter()
    {
        Fixture t({7});
        QList<int> misses, intervals;
        for (int i = 0; i < 30; ++i) {
            t.link.timeElapsed();
            misses << t.link.entries()[0].miss;
            intervals << t.line.timerMs;
        }
        QCOMPARE(misses.mid(0, 4), (QList<int>{1, 2, 35, 34}));
        QCOMPARE(misses.indexOf(0), 28); // 35 down to 10, then 9 -> 0: 26 misses after the third
        QCOMPARE(intervals.mid(0, 3), (QList<int>{700, 700, 50}));
        QCOMPARE(intervals[27], 50);
        QCOMPARE(intervals[28], 700);
        QCOMPARE(misses[29], 1);
        // A card answer clears it.
        t.link.timeElapsed();
        t.link.timeElapsed();
        QCOMPARE(t.link.entries()[0].miss, 35);
        t.answer("$CA007Y000000010**");
        QCOMPARE(t.link.entries()[0].miss, 0);
    }

    // What the receive filter and the parser make of answers that come in pieces or with noise.
    void receivedText_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("in pieces") << QList<QByteArray>{"$C", "A007Y0000", "00ff0*", "*"}
                                   << QStringList{"0000000255@7"};
        QTest::newRow("noise, blanks, carriage returns")
            << QList<QByteArray>{"\r\n%xyz $CA0 07Y 000\r000ff0**"} << QStringList{"0000000255@7"};
        // Upper-case hexadecimal digits pass the filter: the card is read as the lower-case one.
        QTest::newRow("upper-case digits")
            << QList<QByteArray>{"$CA007Y00ABCDEF0**"} << QStringList{"0011259375@7"};
        QTest::newRow("lower-case digits")
            << QList<QByteArray>{"$CA007Y00abcdef0**"} << QStringList{"0011259375@7"};
        // Character 17 is not "*": "$CA" is dropped and the rest searched at once.
        QTest::newRow("broken answer, then a good one")
            << QList<QByteArray>{"$CA007Y0000$CA007Y000000ff0**"} << QStringList{"0000000255@7"};
        QTest::newRow("two answers at once") << QList<QByteArray>{"$CA007Y000000010**$CA007Y000000020**"}
                                             << QStringList{"0000000001@7", "0000000002@7"};
        QTest::newRow("address that is not a number")
            << QList<QByteArray>{"$CA0a7Y000000ff0**"} << QStringList{};
    }
    void receivedText()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, cards);
        Fixture t({7});
        for (const QByteArray &p : pieces)
            t.answer(p);
        QCOMPARE(t.host.cards, cards);
    }

    // Noise without "$CA" cannot grow the text: only the two characters that could start one stay.
    void receiveTextIsBounded()
    {
        Fixture t({7});
        t.answer(QByteArray(100000, '1') + "$C");
        QCOMPARE(t.link.buffered(), std::size_t(2));
        t.answer("A007Y0000");
        QCOMPARE(t.link.buffered(), std::size_t(11));
        t.answer("00ff0**");
        QCOMPARE(t.host.cards, QStringList{"0000000255@7"});
        QCOMPARE(t.link.buffered(), std::size_t(0));
    }

    // Device 1234 is polled, but no answer can ever match its four-character address.
    void deviceAbove999NeverMatches()
    {
        Fixture t({1234});
        QCOMPARE(t.polled(), QByteArray("1234"));
        t.answer("$CA123Y000000ff0**");
        t.answer("$CA234Y000000ff0**");
        QVERIFY(t.host.cards.isEmpty());
    }

    // With no device row answers are not read; with no active row nothing is polled.
    void emptyTables()
    {
        Fixture t({7});
        t.host.rows = false;
        t.answer("$CA007Y000000ff0**");
        QVERIFY(t.host.cards.isEmpty());
        Fixture none(QList<int>{});
        QVERIFY(none.line.writes.isEmpty());
        QVERIFY(!none.line.timerActive());
        none.link.timeElapsed();
        QVERIFY(none.line.writes.isEmpty());
    }

    // "Güncelle" restarts at the poll position, or at the first entry when the new table is shorter.
    void restartKeepsThePosition()
    {
        Fixture t({7, 12, 20});
        t.link.timeElapsed();
        t.link.timeElapsed();
        t.line.writes.clear();
        t.link.setDevices({7, 12, 20, 30});
        t.link.baslat();
        QCOMPARE(t.polled(), QByteArray("020"));
        QCOMPARE(t.link.entries()[0].miss, 0);
        t.link.setDevices({7, 12});
        t.link.baslat();
        QCOMPARE(t.polled(), QByteArray("007"));
        t.link.durdur();
        QVERIFY(!t.line.timerActive());
    }
};

QTEST_GUILESS_MAIN(TestMwLink)
#include "tst_mwlink.moc"

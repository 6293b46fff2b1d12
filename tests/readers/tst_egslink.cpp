#include "egslink.h"
#include "fakechannel.h"

#include <QTest>

namespace
{

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The data side of the link: what it was told, and the device rows it hands out.
struct Host : EgsLink::Host {
    bool open = true;
    QList<EgsLink::Device> rows;
    QStringList cards; // "CARDTEXT@DEVICE"
    QList<std::pair<int, int>> found;
    QList<int> ended;
    QStringList failures; // "fatal: ..." or "goes on: ..."

    bool connected() const override { return open; }
    QList<EgsLink::Device> devices() override { return rows; }
    int deviceCount() override { return int(rows.size()); }
    void card(const QString &text, int device) override
    {
        cards << QStringLiteral("%1@%2").arg(text).arg(device);
    }
    void present(int n, int address) override { found.append({n, address}); }
    void addressingEnded(int count) override { ended << count; }
    void lineFailed(const QString &error, bool fatal) override
    {
        failures << (fatal ? QStringLiteral("fatal: ") : QStringLiteral("goes on: ")) + error;
    }
};

struct Fixture {
    FakeChannel line;
    Host host;
    EgsLink link{line, host};

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            link.timeElapsed();
    }
    // Ticks until the step counter reaches `step`.
    void tickTo(int step)
    {
        while (link.step() < step && line.timerActive())
            link.timeElapsed();
    }
};

} // namespace

class TestEgsLink : public QObject
{
    Q_OBJECT
private slots:
    void hostFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("addressing start")
            << QByteArray(egs::frameText(egs::addressingStart()).c_str()) << "01 32 AA 01 FF FF FF 09";
        QTest::newRow("addressing query")
            << QByteArray(egs::frameText(egs::addressingQuery()).c_str()) << "01 07 FF 01 FF FF FF 09";
        QTest::newRow("assignment 5 -> 1")
            << QByteArray(egs::frameText(egs::assignment(5, 1)).c_str()) << "05 19 84 01 19 19 19 09";
        QTest::newRow("assignment 200 -> 171")
            << QByteArray(egs::frameText(egs::assignment(200, 171)).c_str()) << "C8 19 84 AB 19 19 19 09";
        QTest::newRow("run with 2") << QByteArray(egs::frameText(egs::run(2)).c_str())
                                    << "01 00 02 01 01 FF FF 09";
        QTest::newRow("refused for device 3")
            << QByteArray(egs::frameText(egs::verdict(3, 2)).c_str()) << "03 02 02 01 01 FF FF 09";
        QTest::newRow("device number's low 8 bits")
            << QByteArray(egs::frameText(egs::verdict(259 & 0xFF, 1)).c_str()) << "03 01 02 01 01 FF FF 09";
    }
    void hostFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, text);
        QCOMPARE(QString::fromLatin1(frame), text);
    }

    void hextotextTakesOnlyEightPairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("blanks around") << "  01 32 AA 01 FF FF FF 09 " << true;
        QTest::newRow("lower case") << "01 32 aa 01 ff ff ff 09" << true;
        QTest::newRow("seven pairs") << "01 32 AA 01 FF FF FF" << false;
        QTest::newRow("nine pairs") << "01 32 AA 01 FF FF FF 09 00" << false;
        QTest::newRow("not hexadecimal") << "01 32 AG 01 FF FF FF 09" << false;
        QTest::newRow("two blanks") << "01  32 AA 01 FF FF FF 09" << false;
    }
    void hextotextTakesOnlyEightPairs()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        egs::Frame f{};
        QCOMPARE(egs::hextotext(text.toStdString(), &f), ok);
        if (ok) QCOMPARE(egs::frameText(f), std::string("01 32 AA 01 FF FF FF 09"));
    }

    // Card frames become the 10-digit card text and the device of byte 1; byte 2 is not read.
    void cardFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("card");
        QTest::newRow("256") << hex("04 00 00 00 01 00 AB AB") << "0000000256@4";
        QTest::newRow("byte 2 not read") << hex("04 7E 00 00 01 00 AB AB") << "0000000256@4";
        QTest::newRow("largest positive") << hex("01 00 7F FF FF FF AB AB") << "2147483647@1";
        // A third byte of 80 or more makes the number negative; its text keeps the last 10
        // characters, as the card text is made for every reader.
        QTest::newRow("negative") << hex("02 00 80 00 00 00 AB AB") << "2147483648@2";
        QTest::newRow("minus one") << hex("02 00 FF FF FF FF AB AB") << "00000000-1@2";
        QTest::newRow("present frame read as a card in mode 1")
            << hex("09 07 02 01 01 00 AB AB") << "0033620224@9";
    }
    void cardFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, card);
        Fixture t;
        t.link.received(bytes);
        QCOMPARE(t.host.cards, QStringList{card});
    }

    // Twelve bytes at once give one frame, the other four wait; noise costs at most the frame it
    // hit; bytes that come together are all taken.
    void framesFromAnySplit_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("waiting");
        const QByteArray a = hex("01 00 00 00 01 00 AB AB"), b = hex("02 00 00 00 00 07 AB AB");
        QTest::newRow("twelve bytes") << QList<QByteArray>{a + b.left(4)} << QStringList{"0000000256@1"} << 4;
        QTest::newRow("twelve, then the rest")
            << QList<QByteArray>{a + b.left(4), b.mid(4)} << QStringList{"0000000256@1", "0000000007@2"} << 0;
        QTest::newRow("byte by byte") <<
            [&] {
                QList<QByteArray> l;
                for (char c : a + b)
                    l << QByteArray(1, c);
                return l;
            }() << QStringList{"0000000256@1", "0000000007@2"}
                                      << 0;
        QTest::newRow("two frames at once")
            << QList<QByteArray>{a + b} << QStringList{"0000000256@1", "0000000007@2"} << 0;
        QTest::newRow("half a frame before") << QList<QByteArray>{hex("05 00 00 00"), a, b}
                                             << QStringList{"0000000256@1", "0000000007@2"} << 0;
        QTest::newRow("a lost byte") << QList<QByteArray>{a.mid(1), b} << QStringList{"0000000007@2"} << 0;
        QTest::newRow("noise between")
            << QList<QByteArray>{a + hex("FF 13 00") + b} << QStringList{"0000000256@1", "0000000007@2"} << 0;
        QTest::newRow("a frame of another kind")
            << QList<QByteArray>{hex("11 22 33 44 55 66 77 88") + a} << QStringList{"0000000256@1"} << 0;
        QTest::newRow("noise only") << QList<QByteArray>{QByteArray(4000, '\x55')} << QStringList{} << 7;
    }
    void framesFromAnySplit()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, cards);
        QFETCH(int, waiting);
        Fixture t;
        for (const QByteArray &p : pieces) {
            t.link.received(p);
            QVERIFY(t.link.buffered() < egs::FrameSize);
        }
        QCOMPARE(t.host.cards, cards);
        QCOMPARE(int(t.link.buffered()), waiting);
    }

    // Addressing, the end of the search, and programming with the last assignment twice.
    void addressingAndProgramming()
    {
        Fixture t;
        t.link.adreslemeyiBaslat();
        QVERIFY(t.link.busy());
        QCOMPARE(t.line.timerMs, EgsLink::Interval);
        t.ticks(1);
        QCOMPARE(t.line.calls, (QStringList{"dtr off", "close", "open", "dtr on"}));
        t.ticks(3);
        QCOMPARE(t.line.takeHex(), (QStringList{"01 32 AA 01 FF FF FF 09", "01 07 FF 01 FF FF FF 09"}));
        QCOMPARE(t.line.calls.size(), 8); // the second reset at step 3
        QCOMPARE(t.link.mode(), 0);

        // A card frame during the search is not a card; the present frames and the end come in
        // one piece.
        t.link.received(hex("05 00 00 00 01 00 AB AB") + hex("05 07 02 01 01 3C AB AB") +
                        hex("09 07 02 01 01 00 AB AB") + QByteArray(8, '\0'));
        QCOMPARE(t.host.cards, QStringList());
        QCOMPARE(t.host.found, (QList<std::pair<int, int>>{{1, 5}, {2, 9}}));
        QCOMPARE(t.host.ended, QList<int>{2});
        QCOMPARE(t.link.mode(), 1);
        QCOMPARE(t.link.step(), 1003);

        t.host.rows = {{5, 1}, {9, 2}};
        t.line.calls.clear();
        t.tickTo(2000);
        QVERIFY(!t.line.timerActive());
        QVERIFY(!t.link.busy());
        QCOMPARE(t.link.step(), 1011);
        QCOMPARE(t.line.takeHex(), (QStringList{"05 19 84 01 19 19 19 09", "09 19 84 02 19 19 19 09",
                                                "09 19 84 02 19 19 19 09", "01 00 02 01 01 FF FF 09"}));
        // Resets at 1005, 1007 and 1009.
        QCOMPARE(t.line.calls.count("close"), 3);
        QCOMPARE(t.host.failures, QStringList());
    }

    // With no reader on the line nobody sends the end frame: the search ends when programming
    // starts, so cards are decided again (and the window's progress closes).
    void searchWithoutEndFrameEndsAtProgramming()
    {
        Fixture t;
        t.link.adreslemeyiBaslat();
        t.tickTo(1003);
        QCOMPARE(t.link.mode(), 0);
        QCOMPARE(t.host.ended, QList<int>());
        t.link.timeElapsed();
        QCOMPARE(t.host.ended, QList<int>{0});
        QCOMPARE(t.link.mode(), 1);
        t.tickTo(2000);
        // No device row: nothing to assign, then the run frame for none.
        QCOMPARE(t.line.takeHex(), (QStringList{"01 32 AA 01 FF FF FF 09", "01 07 FF 01 FF FF FF 09",
                                                "01 00 00 01 01 FF FF 09"}));
        t.link.received(hex("01 00 00 00 01 00 AB AB"));
        QCOMPARE(t.host.cards, QStringList{"0000000256@1"});
    }

    void startUp()
    {
        Fixture t;
        t.host.rows = {{5, 1}, {9, 2}, {11, 3}};
        QVERIFY(t.link.busy()); // from creation until the first start-up has finished
        t.link.baslat();
        QCOMPARE(t.link.step(), EgsLink::StartupStep);
        t.ticks(1);
        QVERIFY(t.line.calls.isEmpty());
        t.ticks(1);
        QCOMPARE(t.line.calls, (QStringList{"dtr off", "close", "open", "dtr on"}));
        QVERIFY(t.line.writes.isEmpty());
        t.ticks(1);
        QCOMPARE(t.line.takeHex(), QStringList{"01 00 03 01 01 FF FF 09"});
        QVERIFY(!t.line.timerActive());
        QVERIFY(!t.link.busy());
    }

    // DSR coming on starts the readers again, but never in the middle of a sequence.
    void dsrStartsAgainWhenIdle()
    {
        Fixture t;
        t.link.dsrChanged(true);
        QVERIFY(!t.line.timerActive()); // busy since creation
        t.link.baslat();
        t.ticks(3);
        t.link.dsrChanged(false);
        QVERIFY(!t.line.timerActive());
        t.link.dsrChanged(true);
        QVERIFY(t.line.timerActive());
        QVERIFY(t.link.busy());
        QCOMPARE(t.link.step(), EgsLink::StartupStep);
        t.link.dsrChanged(true);
        t.ticks(3);
        QCOMPARE(t.line.takeHex(), (QStringList{"01 00 00 01 01 FF FF 09", "01 00 00 01 01 FF FF 09"}));
    }

    // A port that cannot be opened stops the addressing and the start-up (the window then ends
    // the program); during programming it is reported and the sequence goes on.
    void portFailures()
    {
        {
            Fixture t;
            t.line.opens = false;
            t.link.adreslemeyiBaslat();
            t.ticks(1);
            QCOMPARE(t.host.failures, QStringList{"fatal: No such file or directory"});
            QVERIFY(!t.line.timerActive());
        }
        {
            Fixture t;
            t.line.opens = false;
            t.link.baslat();
            t.ticks(2);
            QCOMPARE(t.host.failures, QStringList{"fatal: No such file or directory"});
            QVERIFY(!t.line.timerActive());
            QVERIFY(!t.link.busy()); // DSR may start it again
        }
        {
            Fixture t;
            t.host.rows = {{5, 1}};
            t.link.adreslemeyiBaslat();
            t.tickTo(1004);
            t.line.opens = false;
            t.line.writes.clear();
            t.tickTo(2000);
            QCOMPARE(t.host.failures, (QStringList{"goes on: No such file or directory",
                                                   "goes on: No such file or directory"}));
            QCOMPARE(t.line.takeHex(), (QStringList{"05 19 84 01 19 19 19 09", "05 19 84 01 19 19 19 09",
                                                    "01 00 01 01 01 FF FF 09"}));
        }
    }

    // While the database is away the sequence and the receive event do nothing.
    void nothingWhileDisconnected()
    {
        Fixture t;
        t.host.open = false;
        t.link.baslat();
        t.ticks(5);
        QCOMPARE(t.link.step(), EgsLink::StartupStep);
        QVERIFY(t.line.calls.isEmpty());
        t.link.received(hex("01 00 00 00 01 00 AB AB"));
        QVERIFY(t.host.cards.isEmpty());
        QCOMPARE(t.link.buffered(), std::size_t(0));
    }

    // A line reset empties the receive buffer: half a frame before it is forgotten.
    void resetForgetsHalfFrames()
    {
        Fixture t;
        t.link.baslat();
        t.link.received(hex("01 00 00 00"));
        QCOMPARE(t.link.buffered(), std::size_t(4));
        t.ticks(2);
        QCOMPARE(t.link.buffered(), std::size_t(0));
        t.link.received(hex("01 00 00 00 01 00 AB AB"));
        QCOMPARE(t.host.cards, QStringList{"0000000256@1"});
    }
};

QTEST_GUILESS_MAIN(TestEgsLink)
#include "tst_egslink.moc"

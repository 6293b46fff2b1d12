/*
 * Checks the frame encoder and the streaming FrameDecoder against each other. Each frame is built
 * with frame(), turned into bytes by wire::encodeFrame, then fed back to a decoder in pieces of
 * chosen sizes through decodeAll. The decoder keeps the bytes pushed so far, each next() call
 * hands out a Frame, a Bad or NeedMore, and hasPartial() tells whether an unfinished frame is
 * still held. The cases cover round trips, one fixed frame with its CRC, broken input followed by
 * recovery, a frame cut short, long noisy streams, and the field layouts expected per code.
 */
#include "wireprotocol.h"

#include <QRandomGenerator>
#include <QTest>

using wire::FrameDecoder;
using Result = wire::FrameDecoder::Result;

// Lets QTest::addColumn and QFETCH carry a wire::Frame as test data.
Q_DECLARE_METATYPE(wire::Frame)

namespace
{

// Sequence defaults to 7 and address to 1, so rows that differ only in kind, code or fields leave
// these two out.
wire::Frame frame(wire::Kind kind, std::uint8_t code, std::vector<wire::Field> fields, std::uint8_t seq = 7,
                  std::uint8_t address = 1)
{
    wire::Frame f;
    f.address = address;
    f.kind = kind;
    f.sequence = seq;
    f.code = code;
    f.fields = std::move(fields);
    return f;
}

// Each int is cut to its low 8 bits by the std::uint8_t cast.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(std::uint8_t(b));
    return v;
}

// Feeds the bytes in pieces of the given sizes (cycled) and collects frames and bad counts.
std::vector<wire::Frame> decodeAll(const std::vector<std::uint8_t> &data,
                                   const std::vector<std::size_t> &pieces, int *bad)
{
    FrameDecoder d;
    std::vector<wire::Frame> out;
    std::size_t pos = 0, p = 0;
    *bad = 0;
    while (pos < data.size()) {
        // The sizes repeat in a cycle and the last piece is clipped to what is left. With {3, 17,
        // 1, 64} and 30 bytes, the pushes are 3, 17, 1, then 9.
        const std::size_t n = std::min(pieces[p++ % pieces.size()], data.size() - pos);
        d.push(data.data() + pos, n);
        pos += n;
        wire::Frame f;
        // After each push, every result the decoder can already give is drained until NeedMore, so
        // a frame finished by this piece is collected before the next push.
        for (Result r; (r = d.next(&f)) != Result::NeedMore;) {
            if (r == Result::Bad)
                ++*bad;
            else
                out.push_back(f);
        }
    }
    return out;
}

} // namespace

class TestWireProtocol : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<wire::Frame>("f");
        QTest::newRow("no fields") << frame(wire::Kind::Request, wire::OpDisplayClear, {});
        QTest::newRow("integers") << frame(wire::Kind::Request, wire::OpDoorRelease, {1, 30}, 255, 200);
        // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int, so
        // negating it would not give a 32-bit value.
        QTest::newRow("extreme integers")
            << frame(wire::Kind::Reply, wire::OpDeviceInfo, {std::int32_t(-2147483647 - 1), 2147483647});
        QTest::newRow("turkish text")
            << frame(wire::Kind::Request, wire::OpDisplayLine, {0, 0, std::string("  İzin verildi  ")});
        QTest::newRow("empty text") << frame(wire::Kind::Request, wire::OpDisplayLine, {3, 0, std::string()});
        QTest::newRow("text with start bytes")
            << frame(wire::Kind::Event, wire::EventTextCard,
                     {std::string("\xA5\xA5\x02"), 0, 0, 1, 2024, 3, 7, 12, 5, 0, 0});
        // The text length is derived from wire::MaxPayload, so this row sits at the size limit of
        // the payload.
        QTest::newRow("largest payload")
            << frame(wire::Kind::Reply, wire::OpHello, {1, std::string(wire::MaxPayload - 5 - 3, 'x')});
    }
    void roundTrip()
    {
        QFETCH(wire::Frame, f);
        const std::vector<std::uint8_t> b = wire::encodeFrame(f);
        QVERIFY(!b.empty());
        int bad = 0;
        // Whole, and byte by byte: a frame split anywhere is still one frame.
        for (std::size_t piece : {b.size(), std::size_t(1)}) {
            const auto out = decodeAll(b, {piece}, &bad);
            QCOMPARE(bad, 0);
            QCOMPARE(out.size(), std::size_t(1));
            // Both the whole-buffer pass and the one-byte pass must give back a frame equal to the
            // one encoded.
            QVERIFY(out[0] == f);
        }
    }

    // The example frame written out in PROTOCOL.md, byte for byte.
    void documentedExample()
    {
        const auto b = bytes({0xA5, 0x01, 0x01, 0x05, 0x06, 0x0A, 0x00, 0x49, 0x01, 0x00, 0x00, 0x00, 0x49,
                              0x1E, 0x00, 0x00, 0x00});
        // The CRC covers every byte except the first one.
        const std::uint16_t crc = wire::crc16(b.data() + 1, b.size() - 1);
        std::vector<std::uint8_t> full = b;
        // The CRC is appended low byte first, and encodeFrame must produce the same order.
        full.push_back(std::uint8_t(crc & 0xFF));
        full.push_back(std::uint8_t(crc >> 8));
        QCOMPARE(crc, std::uint16_t(0xC4E1));
        // Sequence 5 and the default address 1 must encode to exactly these bytes plus the CRC.
        QVERIFY(wire::encodeFrame(frame(wire::Kind::Request, wire::OpDoorRelease, {1, 30}, 5)) == full);
        // The check value of the CRC variant, over "123456789".
        const char *check = "123456789";
        QCOMPARE(wire::crc16(reinterpret_cast<const std::uint8_t *>(check), 9), std::uint16_t(0x29B1));
    }

    void rejectsWhatIsNotAFrame_data()
    {
        QTest::addColumn<QByteArray>("input");
        const auto good = wire::encodeFrame(frame(wire::Kind::Request, wire::OpVoice, {2}));
        QByteArray g(reinterpret_cast<const char *>(good.data()), qsizetype(good.size()));
        QByteArray badCrc = g;
        // Flipping the lowest bit of the last byte breaks only the check sum, so the rest of the
        // frame is still well formed.
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
        QByteArray badKind = g;
        // Byte 2 is set to 9, a value the row treats as an unknown kind.
        badKind[2] = 9;
        QByteArray tooLong = QByteArray::fromHex("a5010101010104"); // length 0x0401 > 1024
        QByteArray badTag = QByteArray::fromHex("a50101010101005a");
        QByteArray shortInt = QByteArray::fromHex("a5010101010300490102");
        QByteArray shortText = QByteArray::fromHex("a5010101010400540500 41");
        for (QByteArray *b : {&badTag, &shortInt, &shortText}) { // well-formed CRC over a broken payload
            b->replace(" ", "");
            // The CRC is computed the same way as in documentedExample, so the frame passes the
            // check sum and only the payload check can reject it.
            const std::uint16_t c = wire::crc16(reinterpret_cast<const std::uint8_t *>(b->constData()) + 1,
                                                std::size_t(b->size() - 1));
            b->append(char(c & 0xFF)).append(char(c >> 8));
        }
        QTest::newRow("garbage") << QByteArray("hello");
        QTest::newRow("bad check sum") << badCrc;
        QTest::newRow("unknown kind") << badKind;
        QTest::newRow("length over the limit") << tooLong;
        QTest::newRow("unknown field tag") << badTag;
        QTest::newRow("integer cut short") << shortInt;
        QTest::newRow("text longer than the payload") << shortText;
    }
    void rejectsWhatIsNotAFrame()
    {
        QFETCH(QByteArray, input);
        FrameDecoder d;
        d.push(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
        wire::Frame f;
        // Whatever the row holds, the first result from the decoder must be Bad.
        QCOMPARE(d.next(&f), Result::Bad);
        // What follows a bad stretch is still read.
        const auto good = wire::encodeFrame(frame(wire::Kind::Event, wire::EventDoor, {1}));
        d.push(good.data(), good.size());
        Result r;
        // A bad stretch may produce more than one Bad result before the decoder reaches the good
        // frame, so all of them are skipped here.
        while ((r = d.next(&f)) == Result::Bad) {
        }
        QCOMPARE(r, Result::Frame);
        QCOMPARE(f.code, std::uint8_t(wire::EventDoor));
        // The decoder must have nothing left over, neither a frame nor a partly read one.
        QCOMPARE(d.next(&f), Result::NeedMore);
        QVERIFY(!d.hasPartial());
    }

    void halfFrameNeedsMore()
    {
        const auto good = wire::encodeFrame(frame(wire::Kind::Request, wire::OpVoice, {2}));
        FrameDecoder d;
        // Every byte but the last is pushed, so the frame cannot finish yet.
        d.push(good.data(), good.size() - 1);
        wire::Frame f;
        QCOMPARE(d.next(&f), Result::NeedMore);
        QVERIFY(d.hasPartial());
        // The one missing byte is enough to complete the frame.
        d.push(good.data() + good.size() - 1, 1);
        QCOMPARE(d.next(&f), Result::Frame);
        QVERIFY(!d.hasPartial());
    }

    // Frames with line noise between them, cut into pieces of every size: every frame comes out, in
    // order, whatever the noise holds (including start bytes).
    void framesSurviveLineNoise()
    {
        // A fixed seed makes the stream the same on every run, so a failure can be repeated.
        QRandomGenerator rng(4711);
        std::vector<wire::Frame> sent;
        std::vector<std::uint8_t> stream;
        for (int i = 0; i < 300; ++i) {
            // Up to five noise bytes come before each frame, and one in four of them is
            // wire::StartOfFrame.
            const int noise = rng.bounded(6);
            for (int k = 0; k < noise; ++k)
                stream.push_back(rng.bounded(4) == 0 ? wire::StartOfFrame : std::uint8_t(rng.bounded(256)));
            // The kind is drawn from the underlying values 1 to 3. The code, sequence and address
            // are drawn over the whole byte range.
            wire::Frame f = frame(wire::Kind(1 + rng.bounded(3)), std::uint8_t(rng.bounded(256)), {},
                                  std::uint8_t(rng.bounded(256)), std::uint8_t(rng.bounded(256)));
            const int fields = rng.bounded(5);
            for (int k = 0; k < fields; ++k) {
                if (rng.bounded(2))
                    f.fields.emplace_back(std::int32_t(rng.generate()));
                else
                    f.fields.emplace_back(std::string(std::size_t(rng.bounded(20)), char(rng.bounded(256))));
            }
            const auto b = wire::encodeFrame(f);
            stream.insert(stream.end(), b.begin(), b.end());
            sent.push_back(f);
        }
        // The stream is cut three ways: byte by byte, in a mixed cycle of sizes, and in large
        // blocks.
        for (const std::vector<std::size_t> &pieces :
             {std::vector<std::size_t>{1}, std::vector<std::size_t>{3, 17, 1, 64},
              std::vector<std::size_t>{4096}}) {
            int bad = 0;
            const auto got = decodeAll(stream, pieces, &bad);
            QCOMPARE(got.size(), sent.size());
            QVERIFY(got == sent);
            // The noise must have been reported as Bad at least once, not skipped without a trace.
            QVERIFY(bad > 0);
        }
    }

    void layouts()
    {
        // The same values in another order fail, so the check depends on field order, not only on
        // the field count.
        QVERIFY(wire::hasLayout(frame(wire::Kind::Request, wire::OpDisplayLine, {0, 0, std::string("x")}),
                                wire::requestLayout(wire::OpDisplayLine)));
        QVERIFY(!wire::hasLayout(frame(wire::Kind::Request, wire::OpDisplayLine, {0, std::string("x"), 0}),
                                 wire::requestLayout(wire::OpDisplayLine)));
        // Code 0x7F is tested as one that has no request layout to match.
        QVERIFY(!wire::hasLayout(frame(wire::Kind::Request, 0x7F, {}), wire::requestLayout(0x7F)));
        // A "no" may come without its out values; a "yes" must carry them.
        QVERIFY(wire::hasReplyLayout(frame(wire::Kind::Reply, wire::OpDeviceInfo, {0})));
        QVERIFY(!wire::hasReplyLayout(frame(wire::Kind::Reply, wire::OpDeviceInfo, {1})));
        QVERIFY(wire::hasReplyLayout(frame(wire::Kind::Reply, wire::OpDeviceInfo, {1, 1})));
    }
};

// No QApplication is created, since these tests use no GUI or event loop.
QTEST_APPLESS_MAIN(TestWireProtocol)
#include "tst_wireprotocol.moc"

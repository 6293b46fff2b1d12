// libFuzzer target for the wire protocol decoder. Three uses of one input:
//  1. the bytes as a received stream, fed in pieces whose sizes the input also chooses;
//  2. the bytes read as the description of a frame, which must come back unchanged from
//     encode and decode;
//  3. that frame's bytes with one byte changed: unless the change hit the length, the check sum
//     must catch it.

#include "wireprotocol.h"

#include <cstdlib>

namespace
{

struct Input {
    const std::uint8_t *p;
    std::size_t n;
    std::uint8_t byte() { return n ? (--n, *p++) : 0; }
};

wire::Frame describe(Input in)
{
    wire::Frame f;
    f.address = in.byte();
    f.kind = wire::Kind(1 + in.byte() % 3);
    f.sequence = in.byte();
    f.code = in.byte();
    const int fields = in.byte() % 12;
    for (int i = 0; i < fields; ++i) {
        if (in.byte() & 1) {
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v = v << 8 | in.byte();
            f.fields.emplace_back(std::int32_t(v));
        } else {
            std::string t(in.byte() % 64, '\0');
            for (char &c : t)
                c = char(in.byte());
            f.fields.emplace_back(std::move(t));
        }
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // 1. A stream in pieces.
    {
        wire::FrameDecoder d;
        std::size_t pos = 0;
        std::size_t piece = size ? 1 + data[0] % 32 : 1;
        while (pos < size) {
            const std::size_t n = piece < size - pos ? piece : size - pos;
            d.push(data + pos, n);
            pos += n;
            wire::Frame f;
            for (wire::FrameDecoder::Result r; (r = d.next(&f)) != wire::FrameDecoder::Result::NeedMore;)
                if (r == wire::FrameDecoder::Result::Frame && wire::encodeFrame(f).empty())
                    std::abort(); // every decoded frame can be sent again
            piece = 1 + (piece * 7 + n) % 61;
        }
    }
    // 2. Round trip.
    const wire::Frame f = describe(Input{data, size});
    const std::vector<std::uint8_t> bytes = wire::encodeFrame(f);
    if (bytes.empty()) return 0;
    {
        wire::FrameDecoder d;
        d.push(bytes.data(), bytes.size());
        wire::Frame g;
        if (d.next(&g) != wire::FrameDecoder::Result::Frame || !(g == f) || d.hasPartial()) std::abort();
    }
    // 3. One byte changed.
    if (size >= 2) {
        std::vector<std::uint8_t> bent = bytes;
        const std::size_t at = (std::size_t(data[size - 1]) << 8 | data[size - 2]) % bent.size();
        const std::uint8_t flip = std::uint8_t(data[size - 1] | 1);
        bent[at] ^= flip;
        wire::FrameDecoder d;
        d.push(bent.data(), bent.size());
        wire::Frame g;
        wire::FrameDecoder::Result r = d.next(&g);
        // A changed length moves the check sum, so only the other bytes are guaranteed to be caught.
        if (at != 5 && at != 6 && r != wire::FrameDecoder::Result::Bad) std::abort();
        // What follows (frames hidden in texts, say) may decode; it must only end.
        while (r != wire::FrameDecoder::Result::NeedMore)
            r = d.next(&g);
    }
    return 0;
}

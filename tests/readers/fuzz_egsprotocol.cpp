// libFuzzer target for the EGS frame parser. The input is read as line noise followed by frames
// that readers send; the whole stream is fed in pieces whose sizes the input also chooses.
//  1. Between pieces fewer than 8 bytes wait, and every frame taken ends in AB AB or is all zero.
//  2. Noise never costs the frames after it: the frames that follow come out exactly, in order.
//  3. Every frame survives its text form (frameText, hextotext).

#include "egsprotocol.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    // First byte: how much of the input is noise; the rest after the noise describes frames.
    const std::size_t noise = std::min<std::size_t>(data[0], size - 1);
    std::vector<std::uint8_t> stream(data + 1, data + 1 + noise);
    std::vector<egs::Frame> sent;
    for (std::size_t i = 1 + noise; i + 6 <= size; i += 6) {
        // Data bytes that cannot be mistaken for the frame's end (no AB, no 0): so the frames
        // that follow noise are certain.
        std::uint8_t b[6];
        for (int k = 0; k < 6; ++k)
            b[k] = std::uint8_t(1 + data[i + k] % 170);
        const egs::Frame f{b[0], b[1], b[2], b[3], b[4], b[5], egs::Mark, egs::Mark};
        sent.push_back(f);
        stream.insert(stream.end(), f.begin(), f.end());
    }

    egs::FrameParser parser;
    std::vector<egs::Frame> got;
    std::size_t pos = 0;
    std::size_t piece = 1 + data[size - 1] % 13;
    while (pos < stream.size()) {
        const std::size_t n = std::min(piece, stream.size() - pos);
        parser.push(stream.data() + pos, n);
        pos += n;
        egs::Frame f;
        while (parser.next(&f) == egs::FrameParser::Result::Frame) {
            if (!egs::isCard(f) && !egs::isEnd(f)) std::abort();
            got.push_back(f);
        }
        if (parser.buffered() >= egs::FrameSize) std::abort();
        piece = 1 + (piece * 5 + n) % 17;
    }
    if (got.size() < sent.size()) std::abort();
    if (!std::equal(sent.begin(), sent.end(), got.end() - std::ptrdiff_t(sent.size()))) std::abort();

    for (const egs::Frame &f : got) {
        egs::Frame back{};
        if (!egs::hextotext(egs::frameText(f), &back) || back != f) std::abort();
    }
    return 0;
}

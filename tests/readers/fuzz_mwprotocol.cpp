// libFuzzer target for the MW answer parser. The input is read as line noise followed by answers
// that readers send; the whole text is fed in pieces whose sizes the input also chooses.
//  1. Between pieces at most 16 characters wait, whatever arrives.
//  2. Noise never costs the answers after it: they come out exactly, in order.

#include "mwprotocol.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t noise = std::min<std::size_t>(data[0], size - 1);
    std::string text(reinterpret_cast<const char *>(data + 1), noise);
    std::vector<mw::Answer> sent;
    static const char hex[] = "0123456789abcdefABCDEF";
    for (std::size_t i = 1 + noise; i + 6 <= size; i += 6) {
        mw::Answer a;
        a.address = mw::address(data[i] % 1000);
        a.status = data[i + 1] & 1 ? 'Y' : 'N';
        for (int k = 0; k < 8; ++k)
            a.card += hex[(data[i + 2 + k / 2] >> (k % 2 * 4)) % 22];
        sent.push_back(a);
        text += mw::answer(a.address, a.status, a.card);
    }

    mw::AnswerParser parser;
    std::vector<mw::Answer> got;
    std::size_t pos = 0;
    std::size_t piece = 1 + data[size - 1] % 23;
    while (pos < text.size()) {
        const std::size_t n = std::min(piece, text.size() - pos);
        parser.push(text.data() + pos, n);
        pos += n;
        mw::Answer a;
        for (mw::AnswerParser::Result r; (r = parser.next(&a)) != mw::AnswerParser::Result::NeedMore;) {
            if (r != mw::AnswerParser::Result::Answer) continue;
            if (a.address.size() != 3 || a.card.size() != 8) std::abort();
            got.push_back(a);
        }
        if (parser.text().size() > 16) std::abort();
        piece = 1 + (piece * 7 + n) % 29;
    }
    if (got.size() < sent.size()) std::abort();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const mw::Answer &g = got[got.size() - sent.size() + i];
        if (g.address != sent[i].address || g.status != sent[i].status || g.card != sent[i].card)
            std::abort();
    }
    return 0;
}

/*
 * Builds and recognises the 8-byte frames of the EGS line. Host frames are written as hexadecimal
 * text and turned into bytes by hextotext. Reader frames are told apart by their last two bytes
 * being Mark or by all eight bytes being zero. Card numbers are packed big-endian into bytes 3 to
 * 6. FrameParser keeps pushed bytes and slides a window over them one byte at a time, so push()
 * has to come before next() can return frames, and next() is called until NeedMore to use up what
 * was pushed.
 */
#include "egsprotocol.h"

#include <algorithm>

namespace egs
{

namespace
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Any other character makes hextotext reject the whole text.
    return -1;
}

// The frames the host composes are written as text, as the readers' documentation gives them.
Frame fromText(const std::string &text)
{
    Frame f{};
    // The texts passed in here are built from fixed pairs and inttohex, which always gives two
    // digits, so the result is not looked at.
    hextotext(text, &f);
    return f;
}

} // namespace

std::string inttohex(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    // Only the low byte is kept, so 300 (0x12C) gives "2C" and -1 gives "FF".
    const unsigned v = unsigned(value) & 0xFF;
    return {digits[v >> 4], digits[v & 0xF]};
}

bool hextotext(const std::string &text, Frame *frame)
{
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    const std::string t = text.substr(first, last - first + 1);
    // Eight pairs with seven single blanks between them make 8 * 3 - 1 = 23 characters, so a
    // doubled or missing inner blank already fails here.
    if (t.size() != FrameSize * 3 - 1) return false;
    Frame f{};
    for (std::size_t i = 0; i < FrameSize; ++i) {
        const int hi = hexDigit(t[i * 3]), lo = hexDigit(t[i * 3 + 1]);
        // The last pair has nothing after it, so only the first seven pairs are checked for a
        // following blank.
        if (hi < 0 || lo < 0 || (i + 1 < FrameSize && t[i * 3 + 2] != ' ')) return false;
        f[i] = std::uint8_t(hi << 4 | lo);
    }
    *frame = f;
    return true;
}

std::string frameText(const Frame &frame)
{
    std::string t;
    for (std::size_t i = 0; i < FrameSize; ++i) {
        if (i) t += ' ';
        t += inttohex(frame[i]);
    }
    return t;
}

Frame addressingStart()
{
    return fromText("01 32 AA 01 FF FF FF 09");
}

Frame addressingQuery()
{
    return fromText("01 07 FF 01 FF FF FF 09");
}

Frame assignment(int address, int device)
{
    return fromText(inttohex(address) + " 19 84 " + inttohex(device) + " 19 19 19 09");
}

Frame run(int count)
{
    return fromText("01 00 " + inttohex(count) + " 01 01 FF FF 09");
}

Frame verdict(int device, int verdictCode)
{
    return {std::uint8_t(device), std::uint8_t(verdictCode), 0x02, 0x01, 0x01, 0xFF, 0xFF, 0x09};
}

bool isCard(const Frame &f)
{
    return f[6] == Mark && f[7] == Mark;
}

bool isPresent(const Frame &f)
{
    return f[1] == 0x07 && f[2] == 0x02 && f[3] == 0x01 && f[4] == 0x01 && isCard(f);
}

bool isEnd(const Frame &f)
{
    return std::all_of(f.begin(), f.end(), [](std::uint8_t b) { return b == 0; });
}

std::int32_t cardNumber(const Frame &f)
{
    // Big-endian: bytes 00 00 01 02 give 258, and FF FF FF FF gives -1 after the signed cast.
    const std::uint32_t n =
        std::uint32_t(f[2]) << 24 | std::uint32_t(f[3]) << 16 | std::uint32_t(f[4]) << 8 | f[5];
    return std::int32_t(n);
}

Frame cardFrame(int device, std::int32_t number)
{
    const std::uint32_t n = std::uint32_t(number);
    return {std::uint8_t(device),
            0x00,
            std::uint8_t(n >> 24),
            std::uint8_t(n >> 16),
            std::uint8_t(n >> 8),
            std::uint8_t(n),
            Mark,
            Mark};
}

Frame presentFrame(int address)
{
    return {std::uint8_t(address), 0x07, 0x02, 0x01, 0x01, 0x00, Mark, Mark};
}

void FrameParser::push(const std::uint8_t *data, std::size_t size)
{
    m_pending.insert(m_pending.end(), data, data + size);
}

FrameParser::Result FrameParser::next(Frame *frame)
{
    // m_start marks how much of the buffer is used up, so taking a frame only moves it on, and the
    // buffer is erased once, when fewer than 8 bytes remain.
    while (m_pending.size() - m_start >= FrameSize) {
        Frame f;
        std::copy_n(m_pending.begin() + std::ptrdiff_t(m_start), FrameSize, f.begin());
        if (isCard(f) || isEnd(f)) {
            m_start += FrameSize;
            *frame = f;
            return Result::Frame;
        }
        // No frame starts at this offset, so the window moves by one byte; three noise bytes
        // before a card frame cost three discards and leave the frame whole.
        ++m_start;
        ++m_discarded;
    }
    // Only the unused tail stays, which is at most 7 bytes.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_start));
    m_start = 0;
    return Result::NeedMore;
}

} // namespace egs

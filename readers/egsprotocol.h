#pragma once

// The EGS line: several readers on one serial line, 8-byte frames in both directions with no
// check sum and no separator. Plain C++ without Qt and without I/O, shared by the link, the line
// simulator and the fuzz target.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace egs
{

constexpr std::size_t FrameSize = 8;
using Frame = std::array<std::uint8_t, FrameSize>;

// Bytes 7 and 8 of every frame a reader sends with data (card and present frames).
constexpr std::uint8_t Mark = 0xAB;

// Two upper-case hexadecimal digits of the low 8 bits of `value`.
std::string inttohex(int value);
// Eight blank-separated hexadecimal pairs ("01 32 AA 01 FF FF FF 09", blanks around them
// ignored) to the frame's bytes; false when the text is not exactly that.
bool hextotext(const std::string &text, Frame *frame);
// The frame as such text, for people.
std::string frameText(const Frame &frame);

// Host to readers.
Frame addressingStart();
Frame addressingQuery();
// Gives the reader at bus address `address` its device number.
Frame assignment(int address, int device);
// Tells the readers how many devices there are.
Frame run(int count);
// Answers a pass: `verdict` 1 allowed, 2 refused (3 unregistered device goes as it is).
Frame verdict(int device, int verdictCode);

// Readers to host.
bool isCard(const Frame &f);    // bytes 7 and 8 AB AB (a present frame has them too)
bool isPresent(const Frame &f); // A 07 02 01 01 x AB AB
bool isEnd(const Frame &f);     // all eight bytes 0
// Bytes 3 to 6 as a signed 32-bit number.
std::int32_t cardNumber(const Frame &f);
Frame cardFrame(int device, std::int32_t number);
Frame presentFrame(int address);

// Splits received bytes into frames. A frame is 8 bytes that end in AB AB or are all zero;
// anything else is line noise or part of a frame whose start was lost. Such bytes are dropped one
// at a time until 8 bytes line up as a frame again, so noise costs at most the frame it hit,
// never the frames after it. Between two calls of push(), once next() has answered NeedMore,
// fewer than 8 bytes are held.
class FrameParser
{
public:
    enum class Result { NeedMore, Frame };

    void push(const std::uint8_t *data, std::size_t size);
    Result next(Frame *frame);
    void clear()
    {
        m_pending.clear();
        m_start = 0;
    }
    // Bytes held that are not yet a frame.
    std::size_t buffered() const { return m_pending.size() - m_start; }
    // Bytes thrown away as noise since creation.
    std::size_t discarded() const { return m_discarded; }

private:
    std::vector<std::uint8_t> m_pending; // bytes pushed; those before m_start are used up
    std::size_t m_start = 0;
    std::size_t m_discarded = 0;
};

} // namespace egs

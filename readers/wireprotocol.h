#pragma once

// The wire protocol between the reader component and a reader (see PROTOCOL.md beside this file).
// Plain C++ without Qt and without any I/O: the caller feeds received bytes into a FrameDecoder and
// writes the bytes that encodeFrame returns, so both ends, the tests and the fuzz target share it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace wire
{

constexpr std::uint8_t StartOfFrame = 0xA5;
constexpr std::size_t HeaderSize = 7;  // start, address, kind, sequence, code, length (2)
constexpr std::size_t TrailerSize = 2; // CRC-16
constexpr std::size_t MaxPayload = 1024;
constexpr std::size_t MaxFrame = HeaderSize + MaxPayload + TrailerSize;

enum class Kind : std::uint8_t { Request = 1, Reply = 2, Event = 3 };

// Operation codes (requests and their replies).
enum Op : std::uint8_t {
    OpHello = 0x01,
    OpBye = 0x02,
    OpRegisterEvents = 0x03,
    OpDeviceInfo = 0x04,
    OpAlive = 0x05,
    OpDoorRelease = 0x06,
    OpVoice = 0x07,
    OpDisplayClear = 0x08,
    OpDisplayLine = 0x09,
    OpDisplayKind = 0x0A,
    OpDisplayMode = 0x0B,
    OpShutDown = 0x0C,
    OpLogRead = 0x0D,
    OpLogCount = 0x0E,
    OpRecordFetch = 0x0F,
    OpRecordFetchText = 0x10,
    OpLogClose = 0x11,
};

// Event codes (reader to program, unasked).
enum EventCode : std::uint8_t {
    EventCard = 0x81,
    EventTextCard = 0x82,
    EventDoor = 0x83,
};

// Bits of the event registration mask.
constexpr std::int32_t MaskCard = 0x0001;
constexpr std::int32_t MaskDoor = 0x0002;

// A field of the payload: a 32-bit signed integer or a text (UTF-8 bytes, at most 65535).
using Field = std::variant<std::int32_t, std::string>;

struct Frame {
    std::uint8_t address = 1;
    Kind kind = Kind::Request;
    std::uint8_t sequence = 0;
    std::uint8_t code = 0;
    std::vector<Field> fields;

    bool operator==(const Frame &) const = default;

    std::int32_t integer(std::size_t i) const { return std::get<std::int32_t>(fields.at(i)); }
    const std::string &text(std::size_t i) const { return std::get<std::string>(fields.at(i)); }
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, no reflection, no final xor).
std::uint16_t crc16(const std::uint8_t *data, std::size_t size);

// The bytes of a frame. Empty when the fields do not fit into MaxPayload bytes.
std::vector<std::uint8_t> encodeFrame(const Frame &frame);

// Field layouts, one letter per field: 'I' integer, 'T' text. nullptr for an unknown code.
const char *requestLayout(std::uint8_t op);
const char *replyLayout(std::uint8_t op); // always starts with 'I', the answer (1 yes, 0 no)
const char *eventLayout(std::uint8_t code);
// True when the frame's fields have exactly the given layout.
bool hasLayout(const Frame &frame, const char *layout);
// True for a well-formed reply to its operation: the full layout, or only the answer 0 (no).
bool hasReplyLayout(const Frame &frame);

// Splits a byte stream into frames. Feed received bytes with push(), then call next() until it
// answers NeedMore. Bad means bytes were thrown away (garbage before a start of frame, a bad header,
// a wrong check sum or a payload that does not parse); the decoder has already moved on to the next
// start of frame, so calling next() again goes on from there.
class FrameDecoder
{
public:
    enum class Result { NeedMore, Bad, Frame };

    void push(const std::uint8_t *data, std::size_t size);
    Result next(Frame *frame);
    // Bytes of a frame begun but not complete (or of garbage not yet looked at).
    bool hasPartial() const { return !m_buffer.empty(); }
    // Bytes thrown away since the last frame was found (or the last reset).
    std::size_t discarded() const { return m_discarded; }
    void reset()
    {
        m_buffer.clear();
        m_discarded = 0;
    }

private:
    // Drops the first byte and everything up to the next start of frame.
    void resynchronise();
    void drop(std::size_t count);

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_discarded = 0;
};

} // namespace wire

/*
 * Encodes and decodes a framed byte protocol. encodeFrame writes each field of a Frame as a tag
 * followed by a little-endian integer or a length-prefixed text, puts a seven-byte header in front
 * and appends a CRC-16 over everything after the start byte. FrameDecoder collects pushed bytes,
 * and each call to next() either waits for more, removes one checked frame, or drops bytes up to
 * the next start byte. The layout functions map operation and event codes to strings of field
 * types, which hasLayout and hasReplyLayout compare against decoded frames.
 */
#include "wireprotocol.h"

#include <algorithm>
#include <cstring>

namespace wire
{

namespace
{

constexpr std::uint8_t TagInteger = 'I';
constexpr std::uint8_t TagText = 'T';

void putU16(std::vector<std::uint8_t> &out, std::uint16_t v)
{
    // Low byte first: 0x1234 is written as 34 12, and getU16 reads it back the same way.
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

std::uint16_t getU16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

bool validKind(std::uint8_t k)
{
    // Relies on Kind's values being contiguous from Request to Event, so any byte outside that
    // range rejects the header.
    return k >= std::uint8_t(Kind::Request) && k <= std::uint8_t(Kind::Event);
}

// Parses the payload into fields; false when the fields do not exactly fill it.
bool parseFields(const std::uint8_t *p, std::size_t size, std::vector<Field> *fields)
{
    // i never passes size, so the checks below are written as size - i, which cannot wrap.
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t tag = p[i++];
        if (tag == TagInteger) {
            if (size - i < 4) return false;
            // Assembled little-endian, then reinterpreted as signed, so the bytes FF FF FF FF read
            // back as -1.
            const std::uint32_t u = std::uint32_t(p[i]) | std::uint32_t(p[i + 1]) << 8 |
                                    std::uint32_t(p[i + 2]) << 16 | std::uint32_t(p[i + 3]) << 24;
            fields->emplace_back(std::int32_t(u));
            i += 4;
        } else if (tag == TagText) {
            if (size - i < 2) return false;
            const std::size_t n = getU16(p + i);
            i += 2;
            // The prefix allows up to 65535 bytes, so the text must still be checked against what
            // is left of the payload.
            if (size - i < n) return false;
            fields->emplace_back(std::string(reinterpret_cast<const char *>(p + i), n));
            i += n;
        } else {
            // An unknown tag fails the whole payload; fields already appended stay in the output,
            // and next() throws them away with its local frame.
            return false;
        }
    }
    // An empty payload gives zero fields and succeeds.
    return true;
}

} // namespace

std::uint16_t crc16(const std::uint8_t *data, std::size_t size)
{
    // Each byte is folded into the top of the register and shifted out most significant bit first.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint16_t(data[i]) << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

std::vector<std::uint8_t> encodeFrame(const Frame &frame)
{
    std::vector<std::uint8_t> payload;
    for (const Field &f : frame.fields) {
        if (const auto *v = std::get_if<std::int32_t>(&f)) {
            const auto u = std::uint32_t(*v);
            payload.push_back(TagInteger);
            for (int s = 0; s < 32; s += 8)
                payload.push_back(std::uint8_t(u >> s));
        } else {
            const std::string &t = std::get<std::string>(f);
            // The 16-bit length prefix cannot describe longer text, so the whole encoding fails
            // with an empty vector.
            if (t.size() > 0xFFFF) return {};
            payload.push_back(TagText);
            putU16(payload, std::uint16_t(t.size()));
            payload.insert(payload.end(), t.begin(), t.end());
        }
        // Checked after each field, so encoding stops as soon as the limit is passed; a payload of
        // exactly MaxPayload bytes is accepted.
        if (payload.size() > MaxPayload) return {};
    }
    std::vector<std::uint8_t> out;
    out.reserve(HeaderSize + payload.size() + TrailerSize);
    out.push_back(StartOfFrame);
    out.push_back(frame.address);
    out.push_back(std::uint8_t(frame.kind));
    out.push_back(frame.sequence);
    out.push_back(frame.code);
    putU16(out, std::uint16_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The CRC covers address through payload but not the start byte, the same span next() checks.
    // A frame with no fields is 9 bytes: 7 of header and 2 of CRC.
    putU16(out, crc16(out.data() + 1, out.size() - 1));
    return out;
}

const char *requestLayout(std::uint8_t op)
{
    // An empty string means a known operation without fields, which is not the same as nullptr for
    // an unknown one.
    switch (op) {
    case OpHello:
        return "II"; // protocol revision, baud rate (0 on network links)
    case OpBye:
    case OpDisplayClear:
        return "";
    case OpRegisterEvents:
        return "II"; // machine number, mask
    case OpDeviceInfo:
        return "II"; // machine number, code
    case OpAlive:
    case OpVoice:
    case OpDisplayKind:
    case OpDisplayMode:
        return "I";
    case OpDoorRelease:
        return "II"; // machine number, seconds
    case OpDisplayLine:
        return "IIT"; // row, column, text
    case OpShutDown:
    case OpLogRead:
    case OpRecordFetch:
    case OpRecordFetchText:
    case OpLogClose:
        return "I"; // machine number
    case OpLogCount:
        return "II"; // machine number, code
    default:
        return nullptr;
    }
}

const char *replyLayout(std::uint8_t op)
{
    switch (op) {
    case OpHello:
        return "ITI"; // answer, version text, machine number
    case OpDeviceInfo:
    case OpLogCount:
        return "II";
    case OpRecordFetch:
        return "IIIIIIIIIII";
    case OpRecordFetchText:
        return "ITIIIIIIIII";
    default:
        // Every other known operation, including those with no request fields such as OpBye,
        // replies with only the answer.
        return requestLayout(op) ? "I" : nullptr;
    }
}

const char *eventLayout(std::uint8_t code)
{
    switch (code) {
    case EventCard:
        return "IIIIIIIIII"; // enrolment, invalid, state, verify method, year, month, day, hour, minute,
                             // second
    case EventTextCard:
        return "TIIIIIIIIII"; // the same with the enrolment as text, then the work code
    case EventDoor:
        return "I"; // event type
    default:
        return nullptr;
    }
}

bool hasLayout(const Frame &frame, const char *layout)
{
    // A null layout (unknown code) never matches, and the field count must match exactly.
    if (!layout || frame.fields.size() != std::strlen(layout)) return false;
    for (std::size_t i = 0; i < frame.fields.size(); ++i) {
        const bool isInteger = std::holds_alternative<std::int32_t>(frame.fields[i]);
        // Any letter other than 'I' expects text, so "IIT" matches two integers followed by a
        // text.
        if (isInteger != (layout[i] == 'I')) return false;
    }
    return true;
}

bool hasReplyLayout(const Frame &frame)
{
    // A lone answer of 0 is accepted for any known operation, because a refusal carries no further
    // fields; a lone 1 still has to match the full layout.
    if (frame.fields.size() == 1 && std::holds_alternative<std::int32_t>(frame.fields[0]) &&
        frame.integer(0) == 0)
        return replyLayout(frame.code) != nullptr;
    return hasLayout(frame, replyLayout(frame.code));
}

void FrameDecoder::push(const std::uint8_t *data, std::size_t size)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
}

void FrameDecoder::drop(std::size_t count)
{
    // count must not exceed the buffer size. The total builds up across Bad results until next()
    // returns a frame.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(count));
    m_discarded += count;
}

void FrameDecoder::resynchronise()
{
    // The search starts at index 1 so that the start byte of the rejected frame is dropped as
    // well; an empty buffer starts at 0, because begin() + 1 would pass the end. With no later
    // start byte, everything is dropped.
    auto it = std::find(m_buffer.begin() + (m_buffer.empty() ? 0 : 1), m_buffer.end(), StartOfFrame);
    drop(std::size_t(it - m_buffer.begin()));
}

FrameDecoder::Result FrameDecoder::next(Frame *frame)
{
    if (m_buffer.empty()) return Result::NeedMore;
    // Leading garbage is dropped up to the first start byte (or entirely) and reported as Bad, so
    // the next call begins on a start byte.
    if (m_buffer[0] != StartOfFrame) {
        auto it = std::find(m_buffer.begin(), m_buffer.end(), StartOfFrame);
        drop(std::size_t(it - m_buffer.begin()));
        return Result::Bad;
    }
    // Check what of the header has arrived, so that a bad header is seen without waiting for more.
    if (m_buffer.size() >= 3 && !validKind(m_buffer[2])) {
        resynchronise();
        return Result::Bad;
    }
    if (m_buffer.size() < HeaderSize) return Result::NeedMore;
    // The length sits at offsets 5 and 6, after start, address, kind, sequence and code.
    const std::size_t length = getU16(m_buffer.data() + 5);
    // An oversized length is rejected at once rather than waiting for up to 65535 bytes that a
    // corrupted header would never deliver.
    if (length > MaxPayload) {
        resynchronise();
        return Result::Bad;
    }
    // A length of 10 gives 7 + 10 + 2 = 19 bytes.
    const std::size_t total = HeaderSize + length + TrailerSize;
    if (m_buffer.size() < total) return Result::NeedMore;
    const std::uint16_t crc = getU16(m_buffer.data() + HeaderSize + length);
    Frame f;
    if (crc != crc16(m_buffer.data() + 1, HeaderSize - 1 + length) ||
        !parseFields(m_buffer.data() + HeaderSize, length, &f.fields)) {
        resynchronise();
        return Result::Bad;
    }
    f.address = m_buffer[1];
    f.kind = Kind(m_buffer[2]);
    f.sequence = m_buffer[3];
    f.code = m_buffer[4];
    // Only this frame's bytes are removed; any bytes of the next frame stay buffered for the next
    // call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(total));
    m_discarded = 0;
    *frame = std::move(f);
    return Result::Frame;
}

} // namespace wire

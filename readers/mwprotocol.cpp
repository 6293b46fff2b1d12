/*
 * Formats MW poll, reply and answer texts and takes answers out of the received characters. push
 * runs each character through passes and appends it. next then finds "$CA", checks the star at
 * offset 16 and slices out the address, status and card, so push comes before next, and next is
 * called until NeedMore.
 */
#include "mwprotocol.h"

namespace mw
{

std::string address(int device)
{
    std::string a = std::to_string(device);
    // 7 becomes "007", while four or more digits are left as they are.
    if (a.size() < 3) a.insert(0, 3 - a.size(), '0');
    return a;
}

std::string poll(const std::string &address)
{
    return "%CA" + address + "**\r";
}

std::string reply(const std::string &address, const std::string &card, bool allowed)
{
    return "%AP" + address + card + (allowed ? "Y" : "N") + "**\r";
}

std::string answer(const std::string &address, char status, const std::string &card, char spare)
{
    return "$CA" + address + status + card + spare + "**";
}

bool passes(char c)
{
    if (c == '$' || c == '*' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
    switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'N':
    case 'O':
    case 'R':
    case 'Y':
        return true;
    default:
        return false;
    }
}

void AnswerParser::push(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (passes(data[i])) m_text += data[i];
}

AnswerParser::Result AnswerParser::next(Answer *answer)
{
    const std::size_t start = m_text.find("$CA");
    if (start == std::string::npos) {
        if (m_text.size() > 2) m_text.erase(0, m_text.size() - 2);
        return Result::NeedMore;
    }
    m_text.erase(0, start);
    // Offsets 0 to 16 must exist: "$CA", 3 address characters, the status, 8 card characters, the
    // spare character, and the star at 16.
    if (m_text.size() <= 16) return Result::NeedMore;
    if (m_text[16] != '*') {
        // Only the three characters of "$CA" are dropped, so a real "$CA" that starts inside the
        // following characters is found on the next call.
        m_text.erase(0, 3);
        return Result::Dropped;
    }
    answer->address = m_text.substr(3, 3);
    answer->status = m_text[6];
    answer->card = m_text.substr(7, 8);
    // Consumed up to the first "*": with the star after it when there are two.
    const std::size_t star = m_text.find('*');
    const bool two = star + 1 < m_text.size() && m_text[star + 1] == '*';
    m_text.erase(0, star + (two ? 2 : 1));
    return Result::Answer;
}

} // namespace mw

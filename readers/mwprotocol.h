#pragma once

// The MW line: readers polled one after another with short ASCII text frames, each frame ending
// in "**" (the host adds a carriage return). Plain C++ without Qt and without I/O, shared by the
// link, the line simulator and the fuzz target.

#include <cstddef>
#include <string>

namespace mw
{

// The device number in decimal, filled with "0" on the left to at least 3 characters
// (7 -> "007", 1234 -> "1234").
std::string address(int device);
// "%CA" + address + "**" + carriage return.
std::string poll(const std::string &address);
// "%AP" + address + card (the 8 characters of the answer) + "Y" or "N" + "**" + carriage return.
std::string reply(const std::string &address, const std::string &card, bool allowed);
// An answer as a reader sends it: "$CA", address, status, 8 card characters, one character the
// host does not read, "**".
std::string answer(const std::string &address, char status, const std::string &card, char spare = '0');

// The receive filter: "$", "*", digits, "A", "C", "N", "O", "R", "Y", and hexadecimal letters in
// either case; everything else (carriage returns, "%", blanks, other letters) is dropped before
// parsing. Upper-case B, D, E and F pass too: dropped, they would shift an answer that carries an
// upper-case card number into a wrong card.
bool passes(char c);

struct Answer {
    std::string address; // characters 4-6
    char status = 0;     // character 7: 'Y' a card was read
    std::string card;    // characters 8-15
};

// Finds the answers in the received text. The text is kept from the first "$CA" on; while it
// holds none only its last two characters are kept (the start of a "$CA" split between two
// reads), and an answer is taken once 17 characters stand from "$CA" on, so the text never holds
// more than 16 characters between two calls of push() once next() has answered NeedMore.
class AnswerParser
{
public:
    enum class Result { NeedMore, Answer, Dropped };

    // Appends the characters that pass the filter.
    void push(const char *data, std::size_t size);
    // Answer: one answer taken and consumed up to its "**". Dropped: a "$CA" whose 17th character
    // is not "*" lost its "$CA"; the rest is searched again at the next call.
    Result next(Answer *answer);
    const std::string &text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    std::string m_text;
};

} // namespace mw

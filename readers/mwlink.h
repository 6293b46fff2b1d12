#pragma once

#include "linechannel.h"
#include "mwprotocol.h"

#include <QList>
#include <QString>

// The MW line as a state machine: the poll cycle over the active device rows, the answer
// time-outs of 700 and 50 ms with the miss counters, the answers and the replies. It works on a
// LineChannel and leaves the database to its Host; the tests fire its timer by hand.
class MwLink : public LineProtocol
{
public:
    // One entry of the poll table.
    struct Entry {
        quint8 miss = 0; // misses in a row; 35 and down while the reader counts as absent
        int device = 0;  // `cihazno`
        QString address; // the device number as 3 digits at least
    };

    class Host
    {
    public:
        virtual ~Host() = default;
        // The device list holds a row; answers are read only then.
        virtual bool hasDeviceRows() const = 0;
        // A reader answered with a card: its card text and the device number of its address
        // (-1 when the address is not a number).
        virtual void card(const QString &cardText, int device) = 0;
    };

    static constexpr int AnswerTime = 700;      // ms to wait for a reader that answers
    static constexpr int AbsentAnswerTime = 50; // ms for one that counts as absent

    MwLink(LineChannel &line, Host &host);

    // A new poll table for these devices (active rows in device order), miss counters at 0.
    void setDevices(const QList<int> &devices);
    // Polls the entry at the poll position (the first when the position lies beyond the table).
    void baslat();
    // Stops waiting for an answer (a device row is being deleted).
    void durdur();
    // The reply to the entry being polled: its address, the last card, "Y" for verdict 1.
    void cihazagonder(int device, int verdict);

    void received(const QByteArray &bytes) override;
    // No complete answer in time: count the miss, poll the next entry.
    void timeElapsed() override;

    const QList<Entry> &entries() const { return m_entries; }
    int position() const { return m_position; }
    QString lastCard() const { return m_lastCard; }
    std::size_t buffered() const { return m_parser.text().size(); }

private:
    void gonder();
    void next();
    void answer(const mw::Answer &a);

    LineChannel &m_line;
    Host &m_host;
    mw::AnswerParser m_parser;
    QList<Entry> m_entries;
    int m_position = 0;
    QString m_lastCard;
};

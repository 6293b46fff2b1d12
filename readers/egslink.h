#pragma once

#include "egsprotocol.h"
#include "linechannel.h"

#include <QList>
#include <QString>

// The EGS line as a state machine: the 250 ms step sequence (automatic addressing, programming
// with its doubled last assignment, start-up), the receive event and the verdict frames. It works
// on a LineChannel and leaves the database to its Host, so the same code runs in the reader window
// and in the headless service, and the tests drive it step by step.
class EgsLink : public LineProtocol
{
public:
    // One device row as programming reads it.
    struct Device {
        int address = 0; // `cihazadres` as a whole number, 0 when empty
        int device = 0;  // `cihazno`
    };

    class Host
    {
    public:
        virtual ~Host() = default;
        // The database connection is open; the sequence and the receive event wait for it.
        virtual bool connected() const = 0;
        // The device rows in their order, for programming.
        virtual QList<Device> devices() = 0;
        // The number of device rows, for the run frame of the start-up.
        virtual int deviceCount() = 0;
        // A reader read a card (mode 1).
        virtual void card(const QString &cardText, int device) = 0;
        // A reader answered the addressing query: the n-th one found, at bus address `address`.
        virtual void present(int n, int address) = 0;
        // The search for readers is over, `count` of them found; programming follows.
        virtual void addressingEnded(int count) = 0;
        // A line reset could not open the port. A fatal one (the first resets of addressing and the
        // start-up) has stopped the sequence; otherwise the sequence goes on with its next step.
        virtual void lineFailed(const QString &error, bool fatal) = 0;
    };

    static constexpr int Interval = 250; // ms between steps
    static constexpr int StartupStep = 1485;

    EgsLink(LineChannel &line, Host &host);

    // Start-up (after the login of a user with program rights): receive buffer cleared, mode 1,
    // step counter 1485, timer on; the second step after resets the line, the third sends the run
    // frame.
    void baslat();
    // Automatic addressing, once the user has confirmed it: device count 0, busy, receive buffer
    // cleared, step counter 0, timer on.
    void adreslemeyiBaslat();
    // The verdict frame for a decided pass.
    void cihazagonder(int device, int verdict);

    void received(const QByteArray &bytes) override;
    // One step of the sequence.
    void timeElapsed() override;
    // DSR coming on while no sequence runs starts the readers again.
    void dsrChanged(bool on) override;

    int step() const { return m_step; }
    int deviceCount() const { return m_deviceCount; }
    // 1 normal operation (card frames), 0 addressing.
    int mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    std::size_t buffered() const { return m_parser.buffered(); }

private:
    bool lineReset();
    void send(const egs::Frame &frame);
    void resetFailed(bool fatal);
    void endAddressing();
    void frame(const egs::Frame &f);

    LineChannel &m_line;
    Host &m_host;
    egs::FrameParser m_parser;
    int m_step = 0;
    int m_deviceCount = 0;
    int m_mode = 1;
    bool m_busy = true; // until the first start-up has finished
    QList<Device> m_rows;
    int m_row = 0;
};

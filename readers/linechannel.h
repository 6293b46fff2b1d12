#pragma once

#include <QByteArray>
#include <QString>

// What a serial line protocol is given to work with: the line (open, close, DTR, write) and one
// periodic timer. The protocols never open a port themselves; SerialDriver gives them a real port,
// the tests a channel of their own that records what was written and fires the timer by hand.
class LineChannel
{
public:
    virtual ~LineChannel() = default;

    // Opens the line with its settings; false when it cannot be opened (errorString says why).
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;
    virtual void setDtr(bool on) = 0;
    // Writes the bytes (nothing when the line is closed); the number written, -1 on failure.
    virtual qint64 write(const QByteArray &bytes) = 0;

    // Calls the protocol's timeElapsed() every `ms` milliseconds until stopped; starting a running
    // timer starts it again with the new interval.
    virtual void startTimer(int ms) = 0;
    virtual void stopTimer() = 0;
    virtual bool timerActive() const = 0;
};

// The side of a line protocol that the line drives.
class LineProtocol
{
public:
    virtual ~LineProtocol() = default;
    // Bytes arrived (the receive event).
    virtual void received(const QByteArray &bytes) = 0;
    // The timer's interval passed.
    virtual void timeElapsed() = 0;
    // The modem signal DSR changed (on when the readers' side is ready).
    virtual void dsrChanged(bool on) { Q_UNUSED(on); }
};

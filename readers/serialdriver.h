#pragma once

#include "linechannel.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

// The line settings of a reader family.
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    qint64 bufferSize = 4096;

    // EGS readers: 9600 baud, 8 data bits, no parity, 1 stop bit.
    static LineSettings egs() { return {}; }
    // MW readers: 38400 baud, 8 data bits, odd parity, 1 stop bit.
    static LineSettings mw()
    {
        return {38400, QSerialPort::Data8, QSerialPort::OddParity, QSerialPort::OneStop, 4096};
    }
};

// A real serial port as a LineChannel, driving one LineProtocol on the window thread: received
// bytes, the timer and changes of DSR (polled, as ports report no change of it) go to the
// protocol. No flow control; DTR and RTS off when the port opens.
//
// A port that disappears (an adapter pulled, the line's device gone) is closed and reported.
// With reopening on, the driver then tries every `retryMs` to open it again and says when it is
// back; startReopening() begins that for a port that could not be opened in the first place.
class SerialDriver : public QObject, public LineChannel
{
    Q_OBJECT
public:
    SerialDriver(const QString &path, const LineSettings &settings, QObject *parent = nullptr);
    ~SerialDriver() override;

    void setProtocol(LineProtocol *protocol) { m_protocol = protocol; }
    QString path() const { return m_path; }
    void setWatchDsr(bool watch);
    void setReopen(bool reopen, int retryMs = 1000);
    void startReopening();
    bool reopening() const { return m_retry.isActive(); }

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    QString errorString() const override;
    void setDtr(bool on) override;
    qint64 write(const QByteArray &bytes) override;
    void startTimer(int ms) override;
    void stopTimer() override;
    bool timerActive() const override { return m_timer.isActive(); }

signals:
    void lineLost(const QString &error);
    void lineBack();

private:
    void portError(QSerialPort::SerialPortError error);
    void checkDsr();
    void retry();

    QString m_path;
    LineSettings m_settings;
    QSerialPort m_port;
    LineProtocol *m_protocol = nullptr;
    QTimer m_timer;
    QTimer m_dsrTimer;
    QTimer m_retry;
    bool m_watchDsr = false;
    bool m_reopen = false;
    bool m_dsr = false;
    QString m_error;
};

/*
 * Implements LineChannel over a QSerialPort and passes port events on to the attached
 * LineProtocol. readyRead hands the bytes to received(), the poll timer drives timeElapsed(), and
 * a 200 ms timer samples DSR for dsrChanged(). On a ResourceError the port is closed and lineLost
 * is emitted. With reopening on, it then retries at each interval until the device path exists and
 * opens, and emits lineBack.
 */
#include "serialdriver.h"

#include <QFileInfo>

SerialDriver::SerialDriver(const QString &path, const LineSettings &settings, QObject *parent)
    : QObject(parent), m_path(path), m_settings(settings)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port.readAll();
        // Empty reads are not passed on, so a protocol never receives an empty chunk.
        if (m_protocol && !bytes.isEmpty()) m_protocol->received(bytes);
    });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialDriver::portError);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_protocol) m_protocol->timeElapsed();
    });
    m_dsrTimer.setInterval(200);
    connect(&m_dsrTimer, &QTimer::timeout, this, &SerialDriver::checkDsr);
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, &SerialDriver::retry);
}

SerialDriver::~SerialDriver()
{
    m_timer.stop();
    m_port.close();
}

void SerialDriver::setWatchDsr(bool watch)
{
    m_watchDsr = watch;
    // Turning watching on while the port is closed only records it, and open() starts the DSR
    // timer later.
    if (watch && m_port.isOpen())
        m_dsrTimer.start();
    else if (!watch)
        m_dsrTimer.stop();
}

void SerialDriver::setReopen(bool reopen, int retryMs)
{
    m_reopen = reopen;
    m_retry.setInterval(retryMs);
    if (!reopen) m_retry.stop();
}

void SerialDriver::startReopening()
{
    if (m_reopen && !m_port.isOpen()) m_retry.start();
}

bool SerialDriver::open()
{
    if (m_port.isOpen()) return true;
    // Clearing first lets errorString() fall back to the port's own message once a later open
    // fails on the port.
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no serial port set");
        return false;
    }
    m_port.setPortName(m_path);
    m_port.setReadBufferSize(m_settings.bufferSize);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.errorString();
        m_port.clearError();
        return false;
    }
    // Settings a pseudo-terminal cannot take (modem lines) are not failures of the line.
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setDataBits(m_settings.dataBits);
    m_port.setParity(m_settings.parity);
    m_port.setStopBits(m_settings.stopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    // DSR counts as off after each open, so a DSR that is already on is reported as a change by
    // the first check.
    m_dsr = false;
    if (m_watchDsr) m_dsrTimer.start();
    return true;
}

void SerialDriver::close()
{
    m_dsrTimer.stop();
    if (m_port.isOpen()) m_port.close();
}

QString SerialDriver::errorString() const
{
    return m_error.isEmpty() ? m_port.errorString() : m_error;
}

void SerialDriver::setDtr(bool on)
{
    if (!m_port.isOpen()) return;
    m_port.setDataTerminalReady(on);
    m_port.clearError();
}

qint64 SerialDriver::write(const QByteArray &bytes)
{
    if (!m_port.isOpen()) return -1;
    return m_port.write(bytes);
}

void SerialDriver::startTimer(int ms)
{
    m_timer.start(ms);
}

void SerialDriver::stopTimer()
{
    m_timer.stop();
}

void SerialDriver::portError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError) return;
    // The device is gone: reading it again would only repeat the error.
    m_error = m_port.errorString();
    close();
    // The message was saved above, so the port's error can be cleared while errorString() keeps
    // returning it.
    m_port.clearError();
    emit lineLost(m_error);
    startReopening();
}

void SerialDriver::checkDsr()
{
    if (!m_port.isOpen()) return;
    const bool dsr = m_port.pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
    m_port.clearError();
    // Only a change is passed on to the protocol.
    if (dsr == m_dsr) return;
    m_dsr = dsr;
    if (m_protocol) m_protocol->dsrChanged(dsr);
}

void SerialDriver::retry()
{
    // Checking the path first skips the open attempt, and its error, while the device is absent;
    // the timer keeps running until an open succeeds.
    if (!QFileInfo::exists(m_path) || !open()) return;
    m_retry.stop();
    emit lineBack();
}

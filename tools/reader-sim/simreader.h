#pragma once

#include "wireprotocol.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
class QSerialPort;
class QTcpServer;
class QTcpSocket;

struct ReaderOptions {
    int device = 0;
    bool serial = false;
    QString host; // network readers
    int port = 0;
    QString path; // serial readers
    int machine = 1;
    QString version = QStringLiteral("6.2.0.0");
    int displayKind = 0;
};

// Parses "DEVICE=HOST:PORT[,key=value]..." (network) or "DEVICE=PATH[,key=value]..." (serial).
bool parseReaderOptions(const QString &spec, bool serial, ReaderOptions *options, QString *error);

// One simulated reader: answers the wire protocol on a TCP port (one link at a time; a second
// connection while one is held is refused) or on a serial device, keeps its display and offline
// log, and prints every effect as a JSON line.
class SimReader : public QObject
{
public:
    explicit SimReader(const ReaderOptions &options, QObject *parent = nullptr);
    ~SimReader() override;

    int device() const { return m_options.device; }
    // Starts listening (or opens the serial device); false with the reason.
    bool start(QString *error);

    // Commands.
    void card(int enroll);
    void cardText(const QString &text);
    void door(int eventType);
    // The user may be any text without blanks; the numeric fetch reports 0 for one that is no number.
    void addLog(const QString &enroll, int state, const QDateTime &when);
    void drop();
    // Cuts the link instead of answering the n-th request from now on (0: never).
    void cutAfter(int requests);
    void noise(const QByteArray &bytes);
    void switchOff();
    // Stops answering while staying reachable: connections are taken, requests read and nothing
    // is ever answered or reported, as a reader that has locked up (or one that is off behind a
    // network that swallows the attempts). "on" ends it.
    void hang();
    bool switchOn(QString *error);

private:
    struct LogRecord {
        QString enroll;
        int state;
        QDateTime when;
    };

    void print(const QString &event, QJsonObject fields = {}) const;
    void acceptLink();
    void onReadyRead();
    void handle(const wire::Frame &request);
    // Ends the protocol link (the TCP connection, or the serial line's logical link).
    void endLink();
    bool sendFrame(const wire::Frame &frame);
    bool sendEvent(std::uint8_t code, std::int32_t maskBit, std::vector<wire::Field> fields);
    void reply(const wire::Frame &request, std::vector<wire::Field> fields);
    QJsonObject displayJson() const;

    ReaderOptions m_options;
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QSerialPort *m_serialPort = nullptr;
    wire::FrameDecoder m_decoder;
    bool m_linked = false; // greeted by a program
    bool m_hung = false;
    std::int32_t m_mask = 0;
    QStringList m_display{QString(), QString(), QString(), QString()};
    QVector<LogRecord> m_log;
    QVector<LogRecord> m_reading; // the log as it stood at the program's log read
    int m_cursor = 0;
    int m_cutAfter = 0;
};

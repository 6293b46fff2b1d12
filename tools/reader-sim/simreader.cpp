/*
 * Simulates readers, one SimReader each, on a TCP server or a serial port. Bytes read go through a
 * frame decoder, and each complete request goes to handle, which changes the reader's state,
 * prints a JSON line and replies with the request's sequence and code. A link counts only after a
 * hello request, and the events sent by card, cardText and door leave only while linked, not hung,
 * and with their bit in the mask the program registered. Offline log records are read from a
 * snapshot taken at the log read, with a cursor, and the log close removes the fetched ones.
 */
#include "simreader.h"

#include "simcommon.h"
#include "tczkem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

// Fills o from a spec such as "5=HOST:0,machine=2": device 5, host HOST, port 0 (any free port at
// start), machine 2, the rest at their defaults.
bool parseReaderOptions(const QString &spec, bool serial, ReaderOptions *o, QString *error)
{
    const qsizetype eq = spec.indexOf(u'=');
    bool ok = false;
    // eq > 0 needs some text before '='; with no '=' or one at the start, ok stays false.
    o->device = eq > 0 ? spec.left(eq).toInt(&ok) : 0;
    if (!ok) {
        *error = QStringLiteral("expected DEVICE=... in \"%1\"").arg(spec);
        return false;
    }
    o->serial = serial;
    const QStringList parts = spec.mid(eq + 1).split(u',');
    const QString where = parts.value(0);
    if (serial) {
        o->path = where;
        if (o->path.isEmpty()) {
            *error = QStringLiteral("no device path in \"%1\"").arg(spec);
            return false;
        }
    } else {
        // The last colon splits host from port, so the host may contain colons; port 0 passes the
        // range check.
        const qsizetype colon = where.lastIndexOf(u':');
        o->host = colon > 0 ? where.left(colon) : QString();
        o->port = colon > 0 ? where.mid(colon + 1).toInt(&ok) : -1;
        if (colon <= 0 || !ok || o->port < 0 || o->port > 65535) {
            *error = QStringLiteral("expected HOST:PORT in \"%1\"").arg(spec);
            return false;
        }
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // The key is the text before the first '=' and the value everything after it; a key
        // repeated later overrides the earlier one.
        const QString key = parts[i].section(u'=', 0, 0);
        const QString value = parts[i].section(u'=', 1);
        if (key == QLatin1String("machine")) {
            o->machine = value.toInt(&ok);
            if (!ok || o->machine < 1 || o->machine > 255) {
                *error = QStringLiteral("machine must be 1 to 255 in \"%1\"").arg(spec);
                return false;
            }
        } else if (key == QLatin1String("version")) {
            o->version = value;
        } else if (key == QLatin1String("displaykind")) {
            o->displayKind = value.toInt(&ok);
            if (!ok || (o->displayKind != 0 && o->displayKind != 1)) {
                *error = QStringLiteral("displaykind must be 0 or 1 in \"%1\"").arg(spec);
                return false;
            }
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(parts[i]);
            return false;
        }
    }
    return true;
}

SimReader::SimReader(const ReaderOptions &options, QObject *parent) : QObject(parent), m_options(options) {}

SimReader::~SimReader() = default;

void SimReader::print(const QString &event, QJsonObject fields) const
{
    // device and event are inserted last, so they overwrite keys of the same name in fields.
    fields.insert(QStringLiteral("device"), m_options.device);
    fields.insert(QStringLiteral("event"), event);
    printEvent(fields);
}

bool SimReader::start(QString *error)
{
    if (m_options.serial) {
        m_serialPort = new QSerialPort(m_options.path, this);
        m_serialPort->setBaudRate(9600);
        if (!m_serialPort->open(QIODevice::ReadWrite)) {
            *error = QStringLiteral("cannot open %1: %2").arg(m_options.path, m_serialPort->errorString());
            // The pointer is cleared on failure, so a later switchOn can call start again.
            delete m_serialPort;
            m_serialPort = nullptr;
            return false;
        }
        connect(m_serialPort, &QSerialPort::readyRead, this, [this] { onReadyRead(); });
        print(QStringLiteral("listening"), {{QStringLiteral("path"), m_options.path}});
        return true;
    }
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress(m_options.host), quint16(m_options.port))) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(m_options.host)
                     .arg(m_options.port)
                     .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // Port 0 asks for any free port; later "on" commands keep the one given.
    m_options.port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, [this] { acceptLink(); });
    print(QStringLiteral("listening"), {{QStringLiteral("port"), m_options.port}});
    return true;
}

void SimReader::acceptLink()
{
    // Drains every pending connection in one call: the first one is taken when no link is held,
    // and the others are refused.
    while (QTcpSocket *incoming = m_server->nextPendingConnection()) {
        // A program that closed its link and connected again at once: its close is on the old
        // socket, not read yet. Reading it first ends that link, so the program is let in again.
        if (m_socket) m_socket->waitForReadyRead(0);
        if (m_socket) {
            // A reader takes one link at a time: a second program is turned away, so that two
            // programs driving one reader show at once instead of stealing the link in turns.
            print(QStringLiteral("refused"), {{QStringLiteral("peer"), int(incoming->peerPort())}});
            incoming->abort();
            incoming->deleteLater();
            continue;
        }
        m_socket = incoming;
        // Reset so bytes left from an earlier link are not joined to this one's; the link counts
        // as greeted only after a hello request.
        m_decoder.reset();
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { endLink(); });
    }
}

void SimReader::endLink()
{
    const bool wasLinked = m_linked;
    m_linked = false;
    // With the mask cleared, no event goes out until the next program registers.
    m_mask = 0;
    if (m_socket) {
        QTcpSocket *s = m_socket;
        m_socket = nullptr;
        // Signals are cut before close, so the socket's disconnected signal cannot run endLink
        // again; deleteLater is used because endLink may be running inside that socket's own
        // signal.
        QObject::disconnect(s, nullptr, this, nullptr);
        s->close();
        s->deleteLater();
        m_decoder.reset();
    }
    if (wasLinked) print(QStringLiteral("disconnected"));
}

void SimReader::onReadyRead()
{
    // A held TCP socket comes first; a serial reader falls back to its port, and a server with no
    // link has neither.
    QIODevice *dev = m_socket ? static_cast<QIODevice *>(m_socket) : m_serialPort;
    if (!dev) return;
    const QByteArray data = dev->readAll();
    // While hung, the bytes are still read off the device, so they do not pile up, and are then
    // dropped.
    if (m_hung) return; // takes everything and answers nothing
    m_decoder.push(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
    wire::Frame f;
    for (;;) {
        const auto r = m_decoder.next(&f);
        if (r == wire::FrameDecoder::Result::NeedMore) return;
        if (r == wire::FrameDecoder::Result::Bad) {
            if (m_socket) { // a program that sends garbage loses its link; a serial line just goes on
                endLink();
                return;
            }
            continue;
        }
        // Replies and events, such as those of other readers on a shared serial line, are skipped.
        if (f.kind != wire::Kind::Request) continue;
        if (m_options.serial && f.address != m_options.machine)
            continue; // meant for another reader on the line
        handle(f);
        // handle may have ended the TCP link; once no device is left, there is nothing to answer
        // on.
        if (!m_socket && !m_serialPort) return;
    }
}

void SimReader::reply(const wire::Frame &request, std::vector<wire::Field> fields)
{
    wire::Frame r;
    r.address = std::uint8_t(m_options.machine);
    r.kind = wire::Kind::Reply;
    // Sequence and code come from the request, so the program can match the reply to it.
    r.sequence = request.sequence;
    r.code = request.code;
    r.fields = std::move(fields);
    sendFrame(r);
}

bool SimReader::sendFrame(const wire::Frame &frame)
{
    QIODevice *dev = m_socket ? static_cast<QIODevice *>(m_socket) : m_serialPort;
    if (!dev) return false;
    const std::vector<std::uint8_t> bytes = wire::encodeFrame(frame);
    // A text too long for one frame is not sent at all.
    if (bytes.empty()) return false;
    // True only when the device took the whole encoded frame.
    return dev->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) ==
           qint64(bytes.size());
}

QJsonObject SimReader::displayJson() const
{
    return {{QStringLiteral("lines"), QJsonArray::fromStringList(m_display)}};
}

// Every effect is printed before the answer leaves, so whoever got the answer finds the line there.
void SimReader::handle(const wire::Frame &q)
{
    // Each request lowers the count by one, and the request that brings it to zero is cut: after
    // cutafter 2 the next request is answered and the one after it dropped, and the count then
    // stays 0.
    if (m_cutAfter > 0 && --m_cutAfter == 0) {
        drop(); // this request gets no answer
        return;
    }
    const char *layout = wire::requestLayout(q.code);
    if (!layout) {
        reply(q, {0}); // an operation this reader does not know
        return;
    }
    // Fields that do not fit the layout, or any request but hello before the greeting, end a TCP
    // link at once.
    if (!wire::hasLayout(q, layout) || (q.code != wire::OpHello && !m_linked)) {
        if (m_socket) endLink();
        return; // a serial reader stays silent
    }
    switch (q.code) {
    case wire::OpHello: {
        // Each hello starts the link afresh with an empty mask; on serial, the baud in field 1 is
        // only printed. The reply carries 1, the version text and the machine number.
        m_linked = true;
        m_mask = 0;
        QJsonObject extra;
        if (m_options.serial) extra.insert(QStringLiteral("baud"), q.integer(1));
        print(QStringLiteral("connected"), extra);
        reply(q, {1, m_options.version.toStdString(), std::int32_t(m_options.machine)});
        return;
    }
    case wire::OpBye:
        reply(q, {1});
        // Flushed before endLink so the reply leaves ahead of the close.
        if (m_socket) m_socket->flush();
        endLink();
        return;
    case wire::OpRegisterEvents:
        m_mask = q.integer(1);
        print(QStringLiteral("registered"), {{QStringLiteral("mask"), m_mask}});
        reply(q, {1});
        return;
    case wire::OpDeviceInfo:
        // Only item numbers 13 and 14 are answered, with success and the value 1; any other item
        // gets a single 0.
        if (q.integer(1) == 13 || q.integer(1) == 14)
            reply(q, {1, 1});
        else
            reply(q, {0});
        return;
    case wire::OpAlive:
        reply(q, {1});
        return;
    case wire::OpDisplayMode:
        print(QStringLiteral("displaymode"), {{QStringLiteral("value"), q.integer(0)}});
        reply(q, {1});
        return;
    case wire::OpDoorRelease:
        print(QStringLiteral("door"), {{QStringLiteral("seconds"), q.integer(1)}});
        reply(q, {1});
        return;
    case wire::OpVoice:
        print(QStringLiteral("voice"), {{QStringLiteral("index"), q.integer(0)}});
        reply(q, {1});
        return;
    case wire::OpDisplayClear:
        m_display = QStringList{QString(), QString(), QString(), QString()};
        print(QStringLiteral("clear"));
        reply(q, {1});
        return;
    case wire::OpDisplayLine: {
        // Example: line "ABCDEFG" with column 3 and text "xy" becomes "ABCxy"; line "AB" with
        // column 4 is padded to "AB  " before the text.
        const int row = q.integer(0);
        const int column = q.integer(1);
        if (row < 0 || row > 3 || column < 0 || column > 255) {
            reply(q, {0});
            return;
        }
        // The text replaces the line from its column on; what stands before the column stays.
        m_display[row] =
            m_display[row].left(column).leftJustified(column) + QString::fromStdString(q.text(2));
        print(QStringLiteral("display"), displayJson());
        reply(q, {1});
        return;
    }
    case wire::OpDisplayKind:
        reply(q, {m_options.displayKind == 1 ? 1 : 0});
        return;
    case wire::OpShutDown:
        // Like bye, but printed as a shutdown; the server keeps listening.
        print(QStringLiteral("shutdown"));
        reply(q, {1});
        if (m_socket) m_socket->flush();
        endLink();
        return;
    case wire::OpLogRead:
        // The snapshot fixes what this read sees: records added afterwards come only with the next
        // log read.
        m_reading = m_log;
        m_cursor = 0;
        reply(q, {1});
        return;
    case wire::OpLogCount:
        // Only parameter 6 is answered, with the number of records in the snapshot.
        if (q.integer(1) == 6)
            reply(q, {1, std::int32_t(m_reading.size())});
        else
            reply(q, {0});
        return;
    case wire::OpRecordFetch:
    case wire::OpRecordFetchText: {
        if (m_cursor >= m_reading.size()) {
            reply(q, {0});
            return;
        }
        const LogRecord &r = m_reading[m_cursor++];
        const QDate d = r.when.date();
        const QTime t = r.when.time();
        // The numeric fetch sends the user as an integer, 0 when it is no number, and the text
        // fetch sends it as text; the two forms put their fields in different orders.
        if (q.code == wire::OpRecordFetch)
            reply(q, {1, 0, r.enroll.toInt(), 0, 0, r.state, d.year(), d.month(), d.day(), t.hour(),
                      t.minute()});
        else
            reply(q, {1, r.enroll.toStdString(), 0, r.state, d.year(), d.month(), d.day(), t.hour(),
                      t.minute(), 0, 0});
        return;
    }
    case wire::OpLogClose: {
        // The records fetched since the log read are handed over: the reader forgets them. Records
        // logged after the log read stay (the log only grows at its end).
        const int cleared = int(std::min<qsizetype>(m_cursor, m_log.size()));
        m_log.remove(0, cleared);
        m_reading.clear();
        m_cursor = 0;
        print(QStringLiteral("logclose"),
              {{QStringLiteral("cleared"), cleared}, {QStringLiteral("count"), int(m_log.size())}});
        reply(q, {1});
        return;
    }
    default:
        reply(q, {0});
        return;
    }
}

bool SimReader::sendEvent(std::uint8_t code, std::int32_t maskBit, std::vector<wire::Field> fields)
{
    // Returns false without sending when no program has greeted, the reader is hung, or maskBit
    // was not registered.
    if (!m_linked || m_hung || !(m_mask & maskBit)) return false;
    wire::Frame e;
    e.address = std::uint8_t(m_options.machine);
    e.kind = wire::Kind::Event;
    e.code = code;
    e.fields = std::move(fields);
    return sendFrame(e);
}

void SimReader::card(int enroll)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    bool sent;
    // Readers from version 6.0.0.0 on report every card with the text card event.
    if (TCZKEM::versionNumber(m_options.version) >= TCZKEM::TextCardVersion)
        sent = sendEvent(wire::EventTextCard, wire::MaskCard,
                         {std::to_string(enroll), 0, 0, 1, d.year(), d.month(), d.day(), t.hour(), t.minute(),
                          t.second(), 0});
    else
        sent = sendEvent(wire::EventCard, wire::MaskCard,
                         {enroll, 0, 0, 1, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    // Printed whether or not the event left; sent tells which.
    print(QStringLiteral("card"), {{QStringLiteral("enroll"), enroll}, {QStringLiteral("sent"), sent}});
}

void SimReader::cardText(const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The text card event is used whatever the version.
    const bool sent = sendEvent(
        wire::EventTextCard, wire::MaskCard,
        {text.toStdString(), 0, 0, 1, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0});
    print(QStringLiteral("cardtext"), {{QStringLiteral("text"), text}, {QStringLiteral("sent"), sent}});
}

void SimReader::door(int eventType)
{
    const bool sent = sendEvent(wire::EventDoor, wire::MaskDoor, {eventType});
    print(QStringLiteral("sensor"), {{QStringLiteral("type"), eventType}, {QStringLiteral("sent"), sent}});
}

void SimReader::addLog(const QString &enroll, int state, const QDateTime &when)
{
    m_log.append({enroll, state, when});
    print(QStringLiteral("log"), {{QStringLiteral("count"), int(m_log.size())}});
}

void SimReader::drop()
{
    // A serial reader has no connection to close; only its logical link is ended and reported.
    if (m_socket)
        endLink();
    else if (m_linked) {
        m_linked = false;
        m_mask = 0;
        print(QStringLiteral("disconnected"));
    }
}

void SimReader::cutAfter(int requests)
{
    m_cutAfter = std::max(requests, 0);
    print(QStringLiteral("cutafter"), {{QStringLiteral("requests"), m_cutAfter}});
}

void SimReader::noise(const QByteArray &bytes)
{
    QIODevice *dev = m_socket ? static_cast<QIODevice *>(m_socket) : m_serialPort;
    // The bytes go out unframed on the link device; sent is false when there is none.
    const bool sent = dev && dev->write(bytes) == bytes.size();
    print(QStringLiteral("noise"),
          {{QStringLiteral("bytes"), int(bytes.size())}, {QStringLiteral("sent"), sent}});
}

void SimReader::switchOff()
{
    // The link is dropped first, so a greeted program shows as disconnected; then the server or
    // port is deleted so nothing more connects. The log and the display are kept.
    drop();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_serialPort) {
        m_serialPort->close();
        delete m_serialPort;
        m_serialPort = nullptr;
    }
    m_decoder.reset();
    print(QStringLiteral("off"));
}

void SimReader::hang()
{
    m_hung = true;
    // Reset so a frame half read before the hang is not joined to bytes that come after it.
    m_decoder.reset();
    print(QStringLiteral("hung"));
}

bool SimReader::switchOn(QString *error)
{
    if (m_hung) {
        // Back from a hang: whatever link was left starts afresh.
        m_hung = false;
        drop();
    }
    // A reader still listening was only hung, or never off, so it just reports on.
    if (m_server || m_serialPort) {
        print(QStringLiteral("on"));
        return true;
    }
    if (!start(error)) return false;
    print(QStringLiteral("on"));
    return true;
}

// egs-sim: EGS readers on one serial line, for people and tests. See README.md ("EGS line simulator").

#include "egsprotocol.h"
#include "linesim.h"
#include "simcommon.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMap>
#include <algorithm>
#include <limits>

namespace
{

// Copies the frame's raw bytes for writing to the line.
QByteArray bytesOf(const egs::Frame &f)
{
    return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
}

// The printable form of a frame, used in every "bytes" field.
QString textOf(const egs::Frame &f)
{
    return QString::fromStdString(egs::frameText(f));
}

// Readers known by their bus address; a reader answers the addressing query, takes the device
// number an assignment gives it and then reports cards under that number.
class EgsSim : public LineSim
{
public:
    // A reader's state: its device number (-1 until an assignment arrives), and whether it takes
    // part on the line at all.
    struct Reader {
        int device = -1; // -1: not programmed yet
        bool on = true;
    };

    EgsSim(const QString &path, const QMap<int, Reader> &readers)
        : LineSim(path, LineSettings::egs()), m_readers(readers)
    {
    }

    // Bytes gather across reads because a frame can arrive split. If eight buffered bytes do not
    // end in 09, only the first byte is dropped and the window slides by one. A frame preceded by
    // noise is therefore still found, and fewer than eight bytes wait for the next read.
    void received(const QByteArray &bytes) override
    {
        m_buffer += bytes;
        // Every frame of the host ends in 09: bytes before a frame that does are line noise.
        while (m_buffer.size() >= 8) {
            if (quint8(m_buffer[7]) != 0x09) {
                print(QStringLiteral("dropped"),
                      {{QStringLiteral("bytes"), QString::fromLatin1(m_buffer.left(1).toHex().toUpper())}});
                m_buffer.remove(0, 1);
                continue;
            }
            egs::Frame f;
            std::copy_n(m_buffer.constData(), 8, f.begin());
            m_buffer.remove(0, 8);
            frame(f);
        }
    }
    void timeElapsed() override {}

protected:
    bool command(const QStringList &w) override
    {
        bool ok = false;
        // For a one-word command, w.value(1) is empty and toInt fails, so the line is reported as
        // a bad command.
        const int address = w.value(1).toInt(&ok);
        if (!ok || w.size() < 2) return false;
        auto it = m_readers.find(address);
        // The command is known but the address is not: the error is printed here, and true
        // prevents a second "bad command" message.
        if (it == m_readers.end()) {
            printError(QStringLiteral("no reader at address %1").arg(address));
            return true;
        }
        if (w[0] == QLatin1String("card") && w.size() == 3) {
            const qint64 number = w[2].toLongLong(&ok);
            // The range runs from the signed 32-bit minimum to the unsigned 32-bit maximum. For
            // example, -1 and 4294967295 both pass through uint32 to the same bit pattern and give
            // the same frame.
            if (!ok || number < std::numeric_limits<qint32>::min() || number > 0xFFFFFFFFLL) return false;
            if (it->device < 0) {
                printError(QStringLiteral("reader at address %1 has no device number yet").arg(address));
                return true;
            }
            const egs::Frame f = egs::cardFrame(it->device, std::int32_t(std::uint32_t(number)));
            // An off reader builds the frame but neither sends nor prints it; the command still
            // counts as handled.
            if (it->on)
                send(bytesOf(f), {{QStringLiteral("event"), QStringLiteral("card")},
                                  {QStringLiteral("address"), address},
                                  {QStringLiteral("device"), it->device},
                                  {QStringLiteral("number"), qint64(egs::cardNumber(f))},
                                  {QStringLiteral("bytes"), textOf(f)}});
            return true;
        }
        if ((w[0] == QLatin1String("off") || w[0] == QLatin1String("on")) && w.size() == 2) {
            it->on = w[0] == QLatin1String("on");
            print(w[0], {{QStringLiteral("address"), address}});
            return true;
        }
        return false;
    }

private:
    void frame(const egs::Frame &f)
    {
        QJsonObject e{{QStringLiteral("bytes"), textOf(f)}};
        if (f == egs::addressingStart()) {
            e.insert(QStringLiteral("kind"), QStringLiteral("addressing-start"));
            print(QStringLiteral("frame"), e);
        } else if (f == egs::addressingQuery()) {
            e.insert(QStringLiteral("kind"), QStringLiteral("addressing-query"));
            print(QStringLiteral("frame"), e);
            // Every reader that is on answers, then the line says there are no more.
            QByteArray answer;
            QJsonArray found;
            for (auto it = m_readers.cbegin(); it != m_readers.cend(); ++it) {
                if (!it->on) continue;
                // Each reader that is on adds one present frame, in ascending address order as
                // QMap iterates. The whole answer goes out in a single write.
                answer += bytesOf(egs::presentFrame(it.key()));
                found.append(it.key());
            }
            answer += bytesOf(egs::Frame{});
            send(answer, {{QStringLiteral("event"), QStringLiteral("present")},
                          {QStringLiteral("addresses"), found}});
        } else if (f[1] == 0x19 && f[2] == 0x84 && f[4] == 0x19 && f[5] == 0x19 && f[6] == 0x19) {
            e.insert(QStringLiteral("kind"), QStringLiteral("assignment"));
            e.insert(QStringLiteral("address"), f[0]);
            e.insert(QStringLiteral("device"), f[3]);
            auto it = m_readers.find(f[0]);
            if (it != m_readers.end() && it->on) it->device = f[3];
            e.insert(QStringLiteral("taken"), it != m_readers.end() && it->on);
            print(QStringLiteral("frame"), e);
        } else if (f[0] == 0x01 && f[1] == 0x00 && f[3] == 0x01 && f[4] == 0x01 && f[5] == 0xFF &&
                   f[6] == 0xFF) {
            e.insert(QStringLiteral("kind"), QStringLiteral("run"));
            // Byte 2 of this frame is printed as the count.
            e.insert(QStringLiteral("count"), f[2]);
            print(QStringLiteral("frame"), e);
        } else if (f[2] == 0x02 && f[3] == 0x01 && f[4] == 0x01 && f[5] == 0xFF && f[6] == 0xFF) {
            e.insert(QStringLiteral("kind"), QStringLiteral("verdict"));
            e.insert(QStringLiteral("device"), f[0]);
            e.insert(QStringLiteral("verdict"), f[1]);
            QJsonValue address;
            // The address is found by device number. If several readers share a device, the last
            // one in address order wins; if none matches, the address stays null.
            for (auto it = m_readers.cbegin(); it != m_readers.cend(); ++it)
                if (it->device == f[0]) address = it.key();
            e.insert(QStringLiteral("address"), address);
            print(QStringLiteral("frame"), e);
        } else {
            e.insert(QStringLiteral("kind"), QStringLiteral("unknown"));
            print(QStringLiteral("frame"), e);
        }
    }

    QMap<int, Reader> m_readers;
    QByteArray m_buffer;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LineSimArguments args;
    int status = 0;
    QMap<int, EgsSim::Reader> readers;
    // "5" adds an unprogrammed reader at address 5, and "5=12" adds one already holding device 12.
    // An address outside 0-255, a device above 255, or a repeated address is rejected.
    const auto addReader = [&readers](const QString &reader) {
        bool ok = false, deviceOk = true;
        const int address = reader.section(u'=', 0, 0).toInt(&ok);
        EgsSim::Reader r;
        if (reader.contains(u'=')) r.device = reader.section(u'=', 1).toInt(&deviceOk);
        if (!ok || !deviceOk || address < 0 || address > 255 || r.device > 255 || readers.contains(address))
            return false;
        readers.insert(address, r);
        return true;
    };
    if (!parseLineSimArguments(
            QStringLiteral("egs-sim"),
            QStringLiteral("EGS readers on one serial line. Commands on standard input: "
                           "card ADDRESS NUMBER, off ADDRESS, on ADDRESS, noise HEX..., ping, quit."),
            QStringLiteral("ADDRESS (bus address 0-255) or ADDRESS=DEVICE (already programmed)."), addReader,
            &args, &status))
        return status;
    EgsSim sim(args.line, readers);
    return sim.run();
}

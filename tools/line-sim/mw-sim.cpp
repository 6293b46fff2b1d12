// mw-sim: MW readers on one serial line, for people and tests. See README.md ("MW serial readers").

#include "linesim.h"
#include "mwprotocol.h"
#include "simcommon.h"

#include <QCoreApplication>
#include <QMap>

namespace
{

// Readers known by their address (the device number in three digits at least). A polled reader
// answers with the card read since the last poll (once), or with no card.
class MwSim : public LineSim
{
public:
    // A reader's pending card and whether it answers polls at all.
    struct Reader {
        std::string card; // 8 hexadecimal characters waiting to be answered; empty: none
        bool on = true;
    };

    // With quietPolls set, polls and answers that carry no card are not printed.
    MwSim(const QString &path, const QMap<QString, Reader> &readers, bool quietPolls)
        : LineSim(path, LineSettings::mw()), m_readers(readers), m_quietPolls(quietPolls)
    {
    }

    // Every complete frame up to a carriage return is handled in order, and the remainder waits
    // for the next read.
    void received(const QByteArray &bytes) override
    {
        m_text += bytes;
        // Every frame of the host ends in a carriage return; the text before one is a frame.
        qsizetype cr;
        while ((cr = m_text.indexOf('\r')) >= 0) {
            const QByteArray frame = m_text.left(cr + 1);
            m_text.remove(0, cr + 1);
            handle(frame);
        }
        // A host that never sends a carriage return is not holding a frame.
        if (m_text.size() > 64) m_text = m_text.right(64);
    }
    void timeElapsed() override {}

protected:
    bool command(const QStringList &w) override
    {
        if (w.size() < 2) return false;
        // The address is built with mw::address, as in addReader, so "card 7 ..." finds the reader
        // given as --reader 7.
        const QString address = QString::fromStdString(mw::address(w[1].toInt()));
        bool ok = false;
        w[1].toInt(&ok);
        if (!ok) return false;
        auto it = m_readers.find(address);
        if (it == m_readers.end()) {
            printError(QStringLiteral("no reader at address %1").arg(address));
            return true;
        }
        if (w[0] == QLatin1String("card") &&
            (w.size() == 3 || (w.size() == 4 && w[3] == QLatin1String("upper")))) {
            // For example, 255 becomes "000000ff", or "000000FF" with "upper".
            const qulonglong number = w[2].toULongLong(&ok);
            if (!ok || number > 0xFFFFFFFFULL) return false;
            QString hex = QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0'));
            if (w.size() == 4) hex = hex.toUpper();
            // A new card replaces one that has not yet been polled.
            it->card = hex.toStdString();
            print(QStringLiteral("card"),
                  {{QStringLiteral("address"), address}, {QStringLiteral("card"), hex}});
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
    void handle(const QByteArray &frame)
    {
        const QString text = QString::fromLatin1(frame);
        QJsonObject e{{QStringLiteral("text"), text}};
        // A poll is "%CA", then the address, then "**\r"; the address is whatever lies between the
        // three-character prefix and the three-character suffix.
        if (frame.startsWith("%CA") && frame.endsWith("**\r")) {
            const QString address = text.mid(3, text.size() - 6);
            auto it = m_readers.find(address);
            if (!m_quietPolls)
                print(QStringLiteral("frame"), {{QStringLiteral("kind"), QStringLiteral("poll")},
                                                {QStringLiteral("address"), address},
                                                {QStringLiteral("text"), text}});
            // An unknown or off reader is still printed as polled, but it gives no answer.
            if (it == m_readers.end() || !it->on) return;
            const bool card = !it->card.empty();
            // With a waiting card, the answer carries Y and the card; without one, it carries N
            // and eight zeros.
            const std::string answer =
                mw::answer(address.toStdString(), card ? 'Y' : 'N', card ? it->card : std::string(8, '0'));
            // Clearing the card means it is answered exactly once.
            it->card.clear();
            // In quiet mode, answers without a card are still written to the line but are not
            // printed; answers with a card are always printed.
            if (card || !m_quietPolls)
                send(QByteArray::fromStdString(answer),
                     {{QStringLiteral("event"), QStringLiteral("answer")},
                      {QStringLiteral("address"), address},
                      {QStringLiteral("text"), QString::fromStdString(answer)}});
            else
                sendQuietly(QByteArray::fromStdString(answer));
        } else if (frame.startsWith("%AP") && frame.endsWith("**\r") && frame.size() >= 3 + 8 + 1 + 3) {
            const qsizetype addressSize = frame.size() - 3 - 8 - 1 - 3;
            e.insert(QStringLiteral("kind"), QStringLiteral("reply"));
            e.insert(QStringLiteral("address"), text.mid(3, addressSize));
            e.insert(QStringLiteral("card"), text.mid(3 + addressSize, 8));
            e.insert(QStringLiteral("verdict"), text.mid(3 + addressSize + 8, 1));
            print(QStringLiteral("frame"), e);
        } else {
            e.insert(QStringLiteral("kind"), QStringLiteral("unknown"));
            print(QStringLiteral("frame"), e);
        }
    }

    QMap<QString, Reader> m_readers;
    bool m_quietPolls;
    QByteArray m_text;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LineSimArguments args;
    int status = 0;
    QMap<QString, MwSim::Reader> readers;
    // The device must be 0-999. Repetition is checked on the formatted address.
    const auto addReader = [&readers](const QString &reader) {
        bool ok = false;
        const int device = reader.toInt(&ok);
        const QString address = QString::fromStdString(mw::address(device));
        if (!ok || device < 0 || device > 999 || readers.contains(address)) return false;
        readers.insert(address, {});
        return true;
    };
    if (!parseLineSimArguments(
            QStringLiteral("mw-sim"),
            QStringLiteral("MW readers on one serial line. Commands on standard input: "
                           "card DEVICE NUMBER [upper], off DEVICE, on DEVICE, noise HEX..., "
                           "ping, quit."),
            QStringLiteral("DEVICE (its device number, 0-999; polled at that address)."), addReader, &args,
            &status, {{QStringLiteral("quiet-polls"), QStringLiteral("Polls and the answers without a card are not printed.")}}))
        return status;
    // The quiet-polls flag decides whether polls and card-less answers are printed.
    MwSim sim(args.line, readers, args.flags.contains(QStringLiteral("quiet-polls")));
    return sim.run();
}

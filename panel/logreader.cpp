#include "logreader.h"

#include "tczkem.h"

TLogReader::TLogReader(std::shared_ptr<TCZKEM> reader, const QString &kartno, const QString &isim,
                       int gecisdurum, int cihazno, int kalan, const YanitAyarlari &ayarlar, QObject *parent)
    : QThread(parent), m_reader(std::move(reader)), m_kartno(kartno.left(10)), m_isim(isim.left(20)),
      m_gecisdurum(gecisdurum), m_cihazno(cihazno), m_kalan(kalan), m_ayarlar(ayarlar)
{
    setObjectName(QStringLiteral("Yanit") + QString::number(cihazno));
}

QString TLogReader::ortala(const QString &isim)
{
    if (isim.size() < 15) return QString((16 - isim.size()) / 2, u' ') + isim;
    return isim;
}

std::array<QString, 4> TLogReader::satirlar(int gecisdurum, const QString &kartno, const QString &isim,
                                            int kalan, bool kontoryaz)
{
    std::array<QString, 4> s;
    if (gecisdurum == 1) {
        if (kontoryaz) {
            s[0] = QStringLiteral("  İzin verildi  ");
            s[1] = QStringLiteral("     ") + kartno;
            s[2] = ortala(isim);
            if (kalan >= 0) s[3] = QStringLiteral("Kalan Kontor=") + QString::number(kalan);
        }
    } else {
        s[0] = QStringLiteral(" İzin verilmedi  ");
        s[1] = QStringLiteral("     ") + kartno;
        s[2] = ortala(isim);
    }
    return s;
}

void TLogReader::run()
{
    if (!m_reader) return; // no component for this device in this window: nothing is sent
    TCZKEM::Session session(m_reader.get());
    if (!session) return;
    // The answers of the door, voice and display calls are not looked at: a reply is sent once.
    if (m_gecisdurum == 1) {
        m_reader->releaseDoor(1, m_ayarlar.tetiksuresi);
        m_reader->playVoice(m_ayarlar.izinlisesi);
    } else {
        m_reader->playVoice(m_ayarlar.izinsizsesi);
    }
    const std::array<QString, 4> lines =
        satirlar(m_gecisdurum, m_kartno, m_isim, m_kalan, m_ayarlar.kontoryaz);
    if (!m_reader->displayKind(1)) {
        m_reader->clearDisplay();
        for (int row = 0; row < 4; ++row)
            m_reader->writeDisplayLine(row, 0, lines[std::size_t(row)]);
    }
}

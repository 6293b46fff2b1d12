/*
 * Sends one reply on its own thread: the constructor packs the pass into a panel-format reply, and
 * run sends it once through the device's shared component with the stored settings.
 */
#include "logreader.h"

#include "tczkem.h"

TLogReader::TLogReader(std::shared_ptr<TCZKEM> reader, const QString &kartno, const QString &isim,
                       int gecisdurum, int cihazno, int kalan, const YanitAyarlari &ayarlar, QObject *parent)
    : QThread(parent), m_reader(std::move(reader)),
      m_yanit{SdkYanit::Bicim::Panel, gecisdurum, kartno.left(10), isim.left(20), kalan}, m_cihazno(cihazno),
      m_ayarlar(ayarlar)
{
    setObjectName(QStringLiteral("Yanit") + QString::number(cihazno));
}

void TLogReader::run()
{
    if (!m_reader) return; // no component for this device in this window: nothing is sent
    m_yanit.gonder(*m_reader, m_ayarlar);
}

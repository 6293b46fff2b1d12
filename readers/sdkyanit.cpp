#include "sdkyanit.h"

#include "fonksiyonlar.h"
#include "tczkem.h"

#include <QStringView>
#include <algorithm>

namespace
{

// `kalan` of a credit holder refused for want of credit.
constexpr int KontorYok = -1111;

} // namespace

QString sdkKartMetni(qint64 EnrollNumber)
{
    return EnrollNumber < 0 ? QStringLiteral("?????") : sabitgenislik(5, EnrollNumber);
}

QString sdkKartMetni(const QString &EnrollNumber)
{
    // Digits only: a text with anything else in it (a NUL, a blank, a sign) is an unreadable card,
    // not a number made of its first digits. Numbers of any length keep their last five digits, as
    // the plain event gives them.
    const bool rakam = !EnrollNumber.isEmpty() && std::all_of(EnrollNumber.cbegin(), EnrollNumber.cend(),
                                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    return rakam ? sabitgenislik(5, QStringView(EnrollNumber).right(5).toLongLong()) : QStringLiteral("?????");
}

QString SdkYanit::ortala(const QString &isim)
{
    if (isim.size() < 15) return QString((16 - isim.size()) / 2, u' ') + isim;
    return isim;
}

std::array<QString, 4> SdkYanit::satirlar(bool kontoryaz) const
{
    std::array<QString, 4> s;
    const bool izinli = gecisdurum == 1;
    // The panel shows a refusal whatever the setting says; the door window only with it.
    if (!kontoryaz && (izinli || bicim == Bicim::KapiAyar)) return s;
    s[0] = izinli ? QStringLiteral("  İzin verildi  ") : QStringLiteral(" İzin verilmedi  ");
    s[1] = QStringLiteral("     ") + kartno;
    s[2] = ortala(isim);
    if (izinli && kalan >= 0)
        s[3] = QStringLiteral("Kalan Kontor=") + QString::number(kalan);
    else if (!izinli && bicim == Bicim::KapiAyar && kalan == KontorYok)
        s[3] = QStringLiteral("Yeter.Kontor yok");
    return s;
}

void SdkYanit::gonder(TCZKEM &reader, const YanitAyarlari &ayarlar) const
{
    TCZKEM::Session session(&reader);
    if (!session) return;
    if (gecisdurum == 1) {
        reader.releaseDoor(1, ayarlar.tetiksuresi);
        reader.playVoice(ayarlar.izinlisesi);
    } else {
        reader.playVoice(ayarlar.izinsizsesi);
    }
    const bool kapiAyar = bicim == Bicim::KapiAyar;
    if (kapiAyar && !ayarlar.kontoryaz) return;
    if (reader.displayKind(1)) return; // the display takes no text lines
    const std::array<QString, 4> lines = satirlar(ayarlar.kontoryaz);
    if (kapiAyar) reader.displayMode(1);
    reader.clearDisplay();
    for (int row = 0; row < 4; ++row)
        reader.writeDisplayLine(row, 0, lines[std::size_t(row)]);
    if (kapiAyar) reader.displayMode(1);
}

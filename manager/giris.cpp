/*
 * Implements the login over the settings section "kullanicilar". oneri reads the name, the
 * remember flag and whether a token is stored. onayla writes those back, then checks the user by
 * password or by the stored token. On acceptance it issues or deletes a token and passes the name
 * to the data module's Denetim when there is one.
 */
#include "giris.h"

#include "datalar.h"
#include "denetim.h"
#include "inifile.h"
#include "kullanicilar.h"

namespace
{

const QString bolum = QStringLiteral("kullanicilar");
const QString anahtarAd = QStringLiteral("kullaniciadi");
const QString anahtarHatirla = QStringLiteral("parolahatirla");
const QString anahtarParola = QStringLiteral("parola");
const QString anahtarJeton = QStringLiteral("jeton");

} // namespace

Giris::Giris(Tdatalar &datalar, IniFile &ayarlar) : m_datalar(datalar), m_ayarlar(ayarlar) {}

Giris::Oneri Giris::oneri() const
{
    Oneri o;
    // "root" is proposed when no name is stored.
    o.kullaniciadi = m_ayarlar.readString(bolum, anahtarAd, QStringLiteral("root"));
    o.hatirla = m_ayarlar.readString(bolum, anahtarHatirla, QStringLiteral("0")) == QLatin1String("1");
    // A stored token counts only when the remember box was ticked last time.
    o.jetonVar = o.hatirla && !m_ayarlar.readString(bolum, anahtarJeton, QString()).isEmpty();
    return o;
}

Giris::Cikti Giris::onayla(const Girdi &girdi)
{
    // Read before the writes below, which may erase it, so a token login still checks the stored
    // token.
    const QString jeton = m_ayarlar.readString(bolum, anahtarJeton, QString());
    // Written before the check, so that the next start shows what was typed. A password left
    // in the file by an older version is wiped.
    m_ayarlar.writeString(bolum, anahtarAd, girdi.kullaniciadi);
    m_ayarlar.writeString(bolum, anahtarHatirla, girdi.hatirla ? QStringLiteral("1") : QStringLiteral("0"));
    m_ayarlar.writeString(bolum, anahtarParola, QString());
    if (!girdi.hatirla) m_ayarlar.writeString(bolum, anahtarJeton, QString());

    const GirisKarari karar = girdi.jetonla
                                  ? jetonDogrula(m_datalar.baglanti, girdi.kullaniciadi, jeton)
                                  : kullaniciDogrula(m_datalar.baglanti, girdi.kullaniciadi, girdi.parola);
    Cikti c;
    // Any refusal other than KullaniciYok is reported as a wrong password.
    if (karar.sonuc != GirisSonucu::Kabul) {
        // Nothing valid is left to remember.
        m_ayarlar.writeString(bolum, anahtarJeton, QString());
        c.mesaj = karar.sonuc == GirisSonucu::KullaniciYok ? QStringLiteral("Kullanıcı bulunamadı...")
                                                           : QStringLiteral("Parola Hatalı...");
        return c;
    }
    // Each accepted login with the box ticked stores a new token, replacing the previous one.
    if (girdi.hatirla)
        m_ayarlar.writeString(bolum, anahtarJeton, jetonVer(m_datalar.baglanti, karar.kullaniciId));
    else
        jetonSil(m_datalar.baglanti, karar.kullaniciId);
    c.sonuc = Sonuc::Kabul;
    c.programyetkisi = karar.programyetkisi;
    // Skipped when the data module has no Denetim.
    if (Denetim *d = m_datalar.denetim()) d->setKullanici(girdi.kullaniciadi);
    return c;
}

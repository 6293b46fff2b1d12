#pragma once

#include <QString>

class IniFile;
class Tdatalar;

// The login of the management program, without its window: what the login window proposes from
// the settings file, and what its confirmation does.
//
// The settings file never holds a password: "Parolamı Hatırla" keeps a random token there (key
// `jeton`) whose hash the user's row keeps; the token stands in for the password at the next
// login and is replaced at every login that keeps it.
class Giris
{
public:
    enum class Sonuc { Kabul, Reddedildi };

    struct Oneri {
        QString kullaniciadi;
        bool hatirla = false;
        // A remembered token stands in for the password.
        bool jetonVar = false;
    };

    struct Girdi {
        QString kullaniciadi;
        QString parola;
        bool hatirla = false;
        // Log in with the remembered token instead of `parola`.
        bool jetonla = false;
    };

    struct Cikti {
        Sonuc sonuc = Sonuc::Reddedildi;
        int programyetkisi = 0;
        // The message of a refusal ("Kullanıcı bulunamadı...", "Parola Hatalı...").
        QString mesaj;
    };

    Giris(Tdatalar &datalar, IniFile &ayarlar);

    Oneri oneri() const;
    // Writes the remembered login, then checks the user (database errors are thrown as
    // SqlError). On acceptance a ticked box gets a new token and an unticked one forgets the
    // user's token.
    Cikti onayla(const Girdi &girdi);

private:
    Tdatalar &m_datalar;
    IniFile &m_ayarlar;
};

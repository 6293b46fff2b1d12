#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class Dataset;

// Passwords and remembered logins of the management program's users (table `users`).
//
// `sifre` holds a salted argon2id hash; a plain password left by an older version is still
// accepted once and replaced by its hash. "Parolamı Hatırla" keeps a random token in the settings
// file and only the token's hash in `users`.`jetonozeti`; a new password or an unticked box
// clears it.

// The argon2id string of a password (a new salt every call).
QString sifreOzeti(const QString &sifre);
// True when the stored value is a hash rather than a plain password of an older version.
bool sifreOzetiMi(const QString &kayitli);
// Checks a typed password against a stored hash, or against a stored plain password exactly.
bool sifreDogrula(const QString &kayitli, const QString &yazilan);

// A new remember-me token (random, hexadecimal) and the hash kept of it in the database.
QString yeniJeton();
QString jetonOzeti(const QString &jeton);

// True when `users`.`sifre` is wide enough for a hash; a narrower column would cut it.
bool sifreSutunuYeterli(const QSqlDatabase &db);

enum class GirisSonucu { Kabul, KullaniciYok, ParolaHatali };

struct GirisKarari {
    GirisSonucu sonuc = GirisSonucu::KullaniciYok;
    int programyetkisi = 0;
    QVariant kullaniciId;
};

// Looks the typed name up with the database's own comparison (the first row returned decides)
// and checks the password. A name containing a double quote is never accepted. A matching plain
// password is replaced by its hash. Database errors are thrown as SqlError.
GirisKarari kullaniciDogrula(const QSqlDatabase &db, const QString &ad, const QString &sifre);
// As kullaniciDogrula, with a remembered token in place of the password.
GirisKarari jetonDogrula(const QSqlDatabase &db, const QString &ad, const QString &jeton);

// Gives the user a new token (the previous one stops working) and returns it.
QString jetonVer(const QSqlDatabase &db, const QVariant &kullaniciId);
// Forgets the user's token.
void jetonSil(const QSqlDatabase &db, const QVariant &kullaniciId);

// Replaces every plain password of `users` by its hash (schema upgrade); a no-op when the
// column is too narrow to hold a hash.
void duzSifreleriOzetle(const QSqlDatabase &db);

// Sets a new password on the `users` row being edited or inserted in `usertable`: its hash, and
// no remembered token (cleared at once in the table for an existing row).
void yeniSifreYaz(Dataset &usertable, const QString &sifre);

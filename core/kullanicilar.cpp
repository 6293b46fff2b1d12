/*
 * Hashes and checks the passwords of the `users` table with libsodium's argon2id, and issues and
 * checks remember-me tokens, of which only a fast hash is stored. A login first looks the name up,
 * which gives a refusal result by default, and then checks the secret before turning it into
 * acceptance. Plain passwords left by older versions are still accepted and are replaced by their
 * hash once the `sifre` column is wide enough to hold one. Every function that calls libsodium
 * first runs the shared one-time initialisation.
 */
#include "kullanicilar.h"

#include "dataset.h"
#include "sql.h"

#include <QSqlRecord>
#include <mutex>
#include <sodium.h>
#include <stdexcept>

namespace
{

// std::call_once runs sodium_init once, even when several threads log in at the same moment. If it
// throws, the flag stays unset, so a later call tries again.
void sodiumHazirla()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

const char ozetOneki[] = "$argon2id$";

// A hash is far longer than the 20 characters a plain password of an older version could have.
constexpr int duzSifreEnFazla = 20;

// The result starts as KullaniciYok. Once a row is found, it is filled with the id and the program
// rights and set to ParolaHatali, so a caller only has to raise it to Kabul after checking the
// secret. When several rows match, the first one decides.
GirisKarari kullaniciBul(const QSqlDatabase &db, const QString &ad, QSqlRecord *kayit)
{
    GirisKarari k;
    // A double quote broke the name lookup of older versions; such a name is never accepted.
    if (ad.contains(u'"')) return k;
    QSqlQuery q = execSql(db, QStringLiteral("select * from users where kullanici=?"), {ad});
    if (!q.next()) return k;
    *kayit = q.record();
    k.kullaniciId = kayit->value(QStringLiteral("id"));
    k.programyetkisi = kayit->value(QStringLiteral("programyetkisi")).toInt();
    k.sonuc = GirisSonucu::ParolaHatali;
    return k;
}

} // namespace

QString sifreOzeti(const QString &sifre)
{
    sodiumHazirla();
    const QByteArray p = sifre.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits and the algorithm are written into the resulting string. A failure is
    // thrown rather than giving back an empty value that could be stored as a password.
    if (crypto_pwhash_str_alg(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(out);
}

bool sifreOzetiMi(const QString &kayitli)
{
    return kayitli.size() > duzSifreEnFazla && kayitli.startsWith(QLatin1String(ozetOneki));
}

bool sifreDogrula(const QString &kayitli, const QString &yazilan)
{
    // A plain password must match the typed text exactly, letter case included.
    if (!sifreOzetiMi(kayitli)) return kayitli == yazilan;
    sodiumHazirla();
    const QByteArray h = kayitli.toLatin1();
    const QByteArray p = yazilan.toUtf8();
    // The limits and salt are read from the stored string itself, so hashes made with other limits
    // still verify. A return of 0 means a match.
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

QString yeniJeton()
{
    sodiumHazirla();
    // The 32 random bytes become a 64-character hexadecimal token.
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(buf), sizeof buf).toHex());
}

QString jetonOzeti(const QString &jeton)
{
    sodiumHazirla();
    // The token is random and long, so a fast hash is enough to keep it out of the database.
    const QByteArray t = jeton.toLatin1();
    unsigned char out[32];
    // An unkeyed generichash always gives the same 32 bytes for the same token, which is what lets
    // jetonDogrula compare stored and given hashes.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(t.constData()),
                       quint64(t.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

bool sifreSutunuYeterli(const QSqlDatabase &db)
{
    const QVariant n =
        scalar(db, QStringLiteral("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS "
                                  "where TABLE_SCHEMA=database() and TABLE_NAME='users' "
                                  "and COLUMN_NAME='sifre'"));
    // A missing column gives an invalid value, which toLongLong makes 0, so the answer is false.
    return n.toLongLong() >= crypto_pwhash_STRBYTES;
}

GirisKarari kullaniciDogrula(const QSqlDatabase &db, const QString &ad, const QString &sifre)
{
    QSqlRecord kayit;
    GirisKarari k = kullaniciBul(db, ad, &kayit);
    if (k.sonuc == GirisSonucu::KullaniciYok) return k;
    const QString kayitli = kayit.value(QStringLiteral("sifre")).toString();
    // The check happens before anything is written, so a wrong password never touches the row.
    if (!sifreDogrula(kayitli, sifre)) return k;
    k.sonuc = GirisSonucu::Kabul;
    // Rehashing happens only after acceptance, with the password just typed, because a plain value
    // cannot be hashed without knowing it.
    if (!sifreOzetiMi(kayitli) && sifreSutunuYeterli(db))
        execSql(db, QStringLiteral("update users set sifre=? where id=?"),
                {sifreOzeti(sifre), k.kullaniciId});
    return k;
}

GirisKarari jetonDogrula(const QSqlDatabase &db, const QString &ad, const QString &jeton)
{
    QSqlRecord kayit;
    GirisKarari k = kullaniciBul(db, ad, &kayit);
    if (k.sonuc == GirisSonucu::KullaniciYok) return k;
    const QByteArray kayitli = kayit.value(QStringLiteral("jetonozeti")).toString().toLatin1();
    const QByteArray verilen = jetonOzeti(jeton).toLatin1();
    // An empty token is refused outright. sodium_memcmp compares in constant time but needs equal
    // lengths, hence the size test first; a NULL stored hash gives an empty array and so fails it.
    if (!jeton.isEmpty() && kayitli.size() == verilen.size() &&
        sodium_memcmp(kayitli.constData(), verilen.constData(), size_t(verilen.size())) == 0)
        k.sonuc = GirisSonucu::Kabul;
    return k;
}

QString jetonVer(const QSqlDatabase &db, const QVariant &kullaniciId)
{
    const QString jeton = yeniJeton();
    // The new hash overwrites the old one, which is what makes the previous token stop working.
    execSql(db, QStringLiteral("update users set jetonozeti=? where id=?"), {jetonOzeti(jeton), kullaniciId});
    return jeton;
}

void jetonSil(const QSqlDatabase &db, const QVariant &kullaniciId)
{
    execSql(db, QStringLiteral("update users set jetonozeti=NULL where id=?"), {kullaniciId});
}

void duzSifreleriOzetle(const QSqlDatabase &db)
{
    if (!sifreSutunuYeterli(db)) return;
    // All plain rows are collected first, so no update runs while the select is still being read.
    QList<std::pair<QVariant, QString>> duzler;
    QSqlQuery q = execSql(db, QStringLiteral("select id, sifre from users where sifre is not null"));
    while (q.next())
        if (!sifreOzetiMi(q.value(1).toString())) duzler.append({q.value(0), q.value(1).toString()});
    for (const auto &[id, sifre] : std::as_const(duzler))
        execSql(db, QStringLiteral("update users set sifre=? where id=?"), {sifreOzeti(sifre), id});
}

void yeniSifreYaz(Dataset &usertable, const QString &sifre)
{
    usertable.setValue(QStringLiteral("sifre"), sifreOzeti(sifre));
    // A null QVariant of type QString clears the token on the row itself.
    usertable.setValue(QStringLiteral("jetonozeti"), QVariant(QMetaType::fromType<QString>()));
    // The row held by the dataset may predate the token (given at login, after the dataset was
    // read), so the token is cleared in the table itself rather than through the row's changes.
    if (usertable.state() == Dataset::State::Edit)
        jetonSil(usertable.database(), usertable.value(QStringLiteral("id")));
}

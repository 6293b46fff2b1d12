#pragma once

#include "sql.h"

#include <QDate>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class IniFile;

// The link to the attendance (PDKS) database: its connection settings (section `personelesitle`
// of the settings file) and the copy of its new cards into `personel_kartlari`, which the
// management program runs on a thread of its own and `yemekhane-cli pdks` runs as it stands.

// Section `personelesitle`: `server`, `user`, `password`, `database` as the settings window edits
// them, and, as in section `login`, the optional `port` and `socket` of a server that is not the
// machine's default one (edited by hand). The password is kept as the main connection's is: in
// the settings file, which only its owner reads.
struct PdksAyarlari {
    QString server = QStringLiteral("localhost");
    QString user = QStringLiteral("root");
    QString password = QStringLiteral("vuk");
    QString database = QStringLiteral("zanolira_2005");
    int port = 3306;
    QString socket;

    static PdksAyarlari oku(const IniFile &ini);
    // Writes the four keys the settings window edits.
    void yaz(IniFile &ini) const;
    ConnectionSettings baglanti() const;
};

// The card-number source columns of the attendance table: 0 `kartno`, 1 `sicilno`, 2 `unvani`;
// -1 none chosen.
constexpr int pdksKaynakYok = -1;
// What the stored `kartno` makes of the choice when the settings window is shown: -1, 0, 1 or 2
// as stored; a text that is no whole number counts as -1 (none chosen); any other number, the
// default 299 included, leaves the choice as it is (nullopt).
std::optional<int> pdksKaynakAyari(const IniFile &ini);
void pdksKaynakYaz(IniFile &ini, int kaynak);

// What a synchronisation did.
struct PdksSonucu {
    int okunan = 0;     // attendance rows read
    int islenen = 0;    // rows handled (all of them unless stopped)
    int eklenen = 0;    // new local cards
    int varolan = 0;    // rows whose card number a local card has already
    int bosAtlanan = 0; // rows whose chosen source value is empty (or only blanks): skipped
    int girisBugun = 0; // new cards without an entry date: given the day of the synchronisation
    int resimsiz = 0;   // new cards whose picture is larger than the local column holds: left without
    std::optional<SqlError> hata; // the error that stopped it; the cards added before it stay
};

// The counts as the command line prints them and the change trail keeps them: `read`, `added`,
// `present`, `empty_skipped`, `entry_date_today`, `picture_too_large`, and `error` when one stopped it.
QJsonObject pdksOzeti(const PdksSonucu &sonuc);

struct PdksIzleyici {
    std::function<void(int toplam)> basladi;
    std::function<void(int islenen)> ilerleme;
    // Set from another thread to stop at the next row.
    const std::atomic_bool *dur = nullptr;
};

// Copies every attendance card whose chosen source value no local card has as its card number
// (compared exactly) into `personel_kartlari` of `yerel`: card number, names, codes, dates and
// picture; `kalankontor` 0, every other column its default. `bugun` is the entry date of a card
// without one. Existing local cards are never changed. `kaynak` is 0, 1 or 2.
PdksSonucu pdksEsitle(const QSqlDatabase &yerel, const QSqlDatabase &pdks, int kaynak, const QDate &bugun,
                      const PdksIzleyici &izleyici = {});

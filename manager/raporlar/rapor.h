#pragma once

#include "ayarlar.h"
#include "rowsource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

// The grid's columns, in design order (which is also the order the visible ones are shown in).
enum class RaporSutunu {
    Id,
    Kartno,
    Adi,
    Soyadi,
    Sirket,
    Departman,
    Bolum,
    Unvan,
    Ucret,
    Tarih,
    Saat,
    Cihaz,
    Ogun,
    Miktar,
    ToplamUcret
};
constexpr int raporSutunSayisi = 15;

// What a report is asked for: its number (1 to 6), the range, the checked meal periods (all
// when none) and the persons.
struct RaporIstegi {
    int rapor = 1;
    QDate tarihinden, tarihine;
    QList<qint64> ogunler;
    QList<qint64> kisiler;
};

// A built report: its columns (caption, visibility), its rows and its footer. Rows are kept
// compact (a person's texts once, codes as numbers) so a month of passes fits in memory; names of
// codes are looked up when a cell is shown or written.
class RaporSonucu
{
public:
    struct Sutun {
        QString ad; // the column's name: "v_kartno", ...
        QString baslik;
        ColumnType tur = ColumnType::Text;
        bool gorunur = false;
    };

    // The six built-in report names, in list order.
    static const QStringList &adlar();

    int rapor() const { return m_rapor; }
    // The report's name and the caption printed above the grid.
    QString ad() const { return m_ad; }
    QString baslik() const { return m_baslik; }
    const QVector<Sutun> &sutunlar() const { return m_sutunlar; }
    QList<int> gorunenSutunlar() const;
    void setGorunur(RaporSutunu s, bool gorunur) { m_sutunlar[int(s)].gorunur = gorunur; }
    int satirSayisi() const { return int(m_satirlar.size()); }

    // A cell as written to a spreadsheet: numbers, dates and times typed, names for codes; null
    // when empty.
    QVariant deger(int satir, int sutun) const;
    // A cell as the grid shows it: prices as 1,234.50, dates as dd.mm.yyyy, times as hh:mm.
    QString metin(int satir, int sutun) const;
    // The footer cell of a column: "N Adet" under "Miktar", "Toplam:" in the visible column
    // left of it; empty elsewhere.
    QString altToplam(int sutun) const;
    qint64 miktarToplami() const { return m_miktarToplami; }
    // The meal periods' names by id, as the report read them.
    const QHash<int, QString> &ogunAdlari() const { return m_ogunler; }
    // The sum of "Top.Ücret" over the rows.
    double ucretToplami() const { return m_ucretToplami; }

    // The report's rows: the visible columns with their captions, then the footer as one row.
    std::unique_ptr<RowSource> kaynak(bool altToplamlarla = true) const;

private:
    friend class RaporMotoru;
    struct Kisi {
        qint64 id = 0;
        QString kartno, adi, soyadi, unvani;
        int sirket = -1, departman = -1, bolum = -1; // -1 for null
    };
    struct Satir {
        qint32 kisi = 0;
        qint32 saat = -1;   // seconds of the day; -1 for null
        qint32 cihaz = -1;  // -1 for null
        qint32 ogun = -1;   // -1 for null
        qint64 tarih = 0;   // Julian day; 0 for null
        qint64 miktar = -1; // -1 for null
        double ucret = 0, toplam = 0;
        bool ucretVar = false, toplamVar = false;
    };

    int m_rapor = 0;
    QString m_ad, m_baslik;
    QVector<Sutun> m_sutunlar;
    QVector<Kisi> m_kisiler;
    QVector<Satir> m_satirlar;
    qint64 m_miktarToplami = 0;
    double m_ucretToplami = 0;
    QHash<int, QString> m_sirketler, m_departmanlar, m_bolumler, m_cihazlar, m_ogunler;
};

// A report stopped on request before it was built.
struct RaporDurduruldu {
};

// Builds the built-in reports: the price stamping first, then the report's rows, its columns and
// footer. Window and command line share it.
class RaporMotoru
{
public:
    // What a long report tells while it runs: its progress (0 to 100) and, through `dur`, the
    // request to stop, heard at its next step.
    struct Izleyici {
        std::function<void(int)> ilerleme;
        const std::atomic<bool> *dur = nullptr;
    };

    RaporMotoru(const QSqlDatabase &db, const Ayarlar &ayarlar, Izleyici izleyici)
        : m_db(db), m_ayarlar(ayarlar), m_izleyici(std::move(izleyici))
    {
    }
    RaporMotoru(const QSqlDatabase &db, const Ayarlar &ayarlar) : RaporMotoru(db, ayarlar, Izleyici()) {}

    // Throws SqlError (price stamping or query) and RaporDurduruldu.
    RaporSonucu calistir(const RaporIstegi &istek) const;
    // A layout report `ad`: the prices stamped as for every report, then `sql` with its bound values.
    // Its fields fill the grid columns of the same names (a field it lacks leaves the column
    // empty); the columns named in `gorunur` are shown, no other. Throws as calistir.
    RaporSonucu calistirDuzen(const RaporIstegi &istek, const QString &ad, const QString &sql,
                              const QVariantList &degerler, const QStringList &gorunur) const;
    // "01.03.2026 Pazar ile 31.03.2026 Salı tarihleri arasındaki Ayrıntılı Giriş Raporu"; the
    // report's name alone for "Personel Listesi".
    static QString baslik(int rapor, const QDate &tarihinden, const QDate &tarihine);
    // The Turkish name of the day, whatever the machine's language.
    static QString gunAdi(const QDate &tarih);
    // The range and the day names before the report's name.
    static QString baslik(const QString &ad, const QDate &tarihinden, const QDate &tarihine);

private:
    void adim(int yuzde) const;
    // The price stamping, the columns and the names of codes.
    RaporSonucu hazirla(const RaporIstegi &istek, const QString &ad, bool tarihsiz) const;
    static void toplamlar(RaporSonucu &r);

    const QSqlDatabase &m_db;
    const Ayarlar &m_ayarlar;
    Izleyici m_izleyici;
};

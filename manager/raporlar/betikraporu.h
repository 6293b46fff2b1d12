#pragma once

#include "rowsource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>

class QSqlQuery;

// Script reports: PHP files in program folder + "Reports/PHP" that get the report's options as
// variables and hand back the report query and a description of each result column. The result is
// a grid of the script's own columns, grouped by the columns it names.
namespace betikraporu
{

// Program folder + "Reports/PHP", the folder names in any letter case; empty when there is none.
QString klasor(const QString &programKlasoru);
// The engine's own folder: its library and its settings.
QString motorKlasoru(const QString &programKlasoru);

// A script of the list: the name shown and the file that name runs.
struct Betik {
    QString ad;
    QString yol;
};
// Every file ending in ".php" in any letter case, in the order the file system lists them. The
// name shown is the file name without any ".php" (in lower case), cut to 100 characters; it runs
// the folder + name + ".php", so a name that was cut or whose extension is in capitals names a
// file that is not there.
QList<Betik> listele(const QString &programKlasoru);

// What a script writes, as the output panel shows it: a first line beginning with "//" is the
// script's sign of a clean run and is left out. Empty: nothing to show.
QString ciktiMetni(const QString &cikti);

// A number format of the footers: "# Adet", "0.00", ",0.00;-,0.00". A text without digit marks
// ("Toplam:") stands as it is.
QString bicimle(double deger, const QString &bicim);

enum class Ozet { Yok, None, Sum, Min, Max, Count, Average };

// A grid column as a script describes it: "field;caption;group level;;format;summary kind;keep".
struct Sutun {
    QString alan;
    QString ad; // "PHPalan_" + field
    QString baslik;
    int grup = -1; // grouping level; -1 not grouped
    QString bicim;
    Ozet ozet = Ozet::Yok;
    int kalici = 1; // greater than 0: the next report removes the column
    ColumnType tur = ColumnType::Text;
    bool gorunur = true;

    static Sutun tanimdan(const QString &tanim);
};

// A script report's grid: its columns (the kept ones of earlier reports first, hidden), the rows
// of its query sorted into groups, a footer row after every group and one for the whole grid.
class BetikSonucu
{
public:
    enum class SatirTuru { GrupBasi, Veri, GrupSonu, Alt };

    // Reads every row of `q` into the columns bound to its fields (a field the result does not
    // have leaves its column empty), then groups them.
    static BetikSonucu oku(QSqlQuery &q, QVector<Sutun> sutunlar, const QString &ad, const QString &baslik);

    QString ad() const { return m_ad; }
    QString baslik() const { return m_baslik; }
    const QVector<Sutun> &sutunlar() const { return m_sutunlar; }
    QList<int> gorunenSutunlar() const;
    bool gruplu() const { return !m_gruplar.isEmpty(); }

    // The rows the grid shows: group headers, data rows, group footers and the grid footer.
    int satirSayisi() const { return int(m_satirlar.size()); }
    SatirTuru satirTuru(int satir) const { return m_satirlar[satir].tur; }
    int duzey(int satir) const { return m_satirlar[satir].duzey; }
    int veriSayisi() const { return int(m_veri.size()); }
    // A data row's value; null for other rows.
    QVariant deger(int satir, int sutun) const;
    QString metin(int satir, int sutun) const;

    // The visible columns with their captions, then every row as the grid shows it.
    std::unique_ptr<RowSource> kaynak() const;

private:
    struct Satir {
        SatirTuru tur;
        int duzey = 0;
        int ilk = 0, son = 0; // data rows [ilk, son)
    };
    QString ozetMetni(int sutun, int ilk, int son) const;
    QString altMetni(const Satir &s, int sutun) const;

    QString m_ad, m_baslik;
    QVector<Sutun> m_sutunlar;
    QVector<QVariantList> m_veri;
    QVector<Satir> m_satirlar;
    QList<int> m_gruplar;          // grouped columns by level
    int m_ozetYeri = -1;           // the visible column that shows the summaries of hidden ones
    int m_ilkGorunen = -1;         // where a group header's text stands
    QVector<QStringList> m_altlar; // a footer row's texts by column; empty for other rows
};

} // namespace betikraporu

/*
 * Finds the PHP report scripts and the engine folder, cleans a script's output for display,
 * formats footer numbers from a pattern of digit marks, and turns a query result into a grouped
 * grid. BetikSonucu::oku reads every row into typed values and stable-sorts the rows by the
 * grouped columns in level order. It then builds the display rows: a header wherever a group
 * opens, each data row, a footer wherever a group closes, and one final footer. Footer texts are
 * computed once there and kept in m_altlar, so metin only looks them up. BetikKaynagi walks the
 * same display rows to export the visible columns.
 */
#include "betikraporu.h"

#include "duzenraporu.h"

#include <QDir>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace betikraporu
{

QString klasor(const QString &programKlasoru)
{
    // Each level is looked up ignoring letter case; without a Reports folder there is no PHP
    // folder either.
    const QString raporlar = duzenraporu::klasorBul(programKlasoru, QStringLiteral("Reports"));
    return raporlar.isEmpty() ? QString() : duzenraporu::klasorBul(raporlar, QStringLiteral("PHP"));
}

QString motorKlasoru(const QString &programKlasoru)
{
    QString php = klasor(programKlasoru);
    // Unlike klasor, this never returns empty: a missing folder falls back to the default spelling
    // of the path.
    if (php.isEmpty()) php = QDir(programKlasoru).filePath(QStringLiteral("Reports/PHP"));
    const QString dll = duzenraporu::klasorBul(php, QStringLiteral("PHP_Dll"));
    return dll.isEmpty() ? QDir(php).filePath(QStringLiteral("PHP_Dll")) : dll;
}

QList<Betik> listele(const QString &programKlasoru)
{
    QList<Betik> liste;
    const QString php = klasor(programKlasoru);
    if (php.isEmpty()) return liste;
    const QDir dir(php);
    // Unsorted keeps the file system's order, and QDir::Files without Hidden leaves hidden files
    // out.
    for (const QString &dosya : dir.entryList(QDir::Files, QDir::Unsorted)) {
        if (!dosya.endsWith(QLatin1String(".php"), Qt::CaseInsensitive)) continue;
        const QString ad = QString(dosya).remove(QStringLiteral(".php")).left(100);
        liste << Betik{ad, dir.filePath(ad + QStringLiteral(".php"))};
    }
    return liste;
}

QString ciktiMetni(const QString &cikti)
{
    if (cikti.isEmpty()) return {};
    QString metin = cikti;
    metin.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A last line break ends the last line; it does not open another.
    if (metin.endsWith(u'\n')) metin.chop(1);
    // split always yields at least one item, so first() always has a line to check.
    QStringList satirlar = metin.split(u'\n');
    // Only the first line is checked. An output made only of that line leaves an empty list, and
    // the result is then empty.
    if (satirlar.first().startsWith(QLatin1String("//"))) satirlar.removeFirst();
    // A non-empty result always ends in exactly one newline. For example, "a\r\nb\r\n" becomes
    // "a\nb" and then "a\nb\n".
    return satirlar.isEmpty() ? QString() : satirlar.join(u'\n') + u'\n';
}

QString bicimle(double deger, const QString &bicim)
{
    // A fixed English locale, so '.' is the decimal point and ',' the group mark whatever the
    // user's locale.
    static const QLocale yerel(QLocale::English, QLocale::UnitedStates);
    // With no pattern the result is the shortest decimal with group marks removed: 1234.5 gives
    // "1234.5".
    if (bicim.isEmpty()) return yerel.toString(deger, 'f', QLocale::FloatingPointShortest).remove(u',');
    // Sections are positive;negative;zero. An empty or missing section falls back to the first
    // one.
    const QStringList bolumler = bicim.split(u';');
    QString b = bolumler[0];
    bool isaret = deger < 0;
    if (deger < 0 && bolumler.size() > 1 && !bolumler[1].isEmpty()) {
        b = bolumler[1];
        isaret = false; // the negative section writes its own sign
    } else if (deger == 0 && bolumler.size() > 2 && !bolumler[2].isEmpty()) {
        b = bolumler[2];
    }
    // bas is the first digit mark. The text before the mark run is kept as a prefix and the text
    // after it as a suffix.
    int bas = -1;
    for (int i = 0; i < b.size() && bas < 0; ++i)
        if (b[i] == u'0' || b[i] == u'#') bas = i;
    // A pattern without marks returns the chosen section itself, so a zero section such as "-"
    // shows as it is.
    if (bas < 0) return b;
    // The digit marks before a ',' or '.' belong to the pattern too.
    while (bas > 0 && (b[bas - 1] == u',' || b[bas - 1] == u'.'))
        --bas;
    int son = bas;
    while (son < b.size() && QStringLiteral("0#,.").contains(b[son]))
        ++son;
    const QString desen = b.mid(bas, son - bas);
    const int nokta = desen.indexOf(u'.');
    const QString tam = nokta < 0 ? desen : desen.left(nokta);
    const QString kesir = nokta < 0 ? QString() : desen.mid(nokta + 1);
    const int enAzKesir = int(kesir.count(u'0'));
    const int enCokKesir = enAzKesir + int(kesir.count(u'#'));
    const int enAzTam = int(tam.count(u'0'));
    // Rounding comes from QString::number at the most fraction digits allowed. Trailing zeros are
    // then trimmed down to the required count, so "0.0#" turns 2.50 into "2.5".
    QString sayi = QString::number(std::abs(deger), 'f', enCokKesir);
    QString tamKisim = sayi.section(u'.', 0, 0);
    QString kesirKisim = sayi.section(u'.', 1);
    while (kesirKisim.size() > enAzKesir && kesirKisim.endsWith(u'0'))
        kesirKisim.chop(1);
    // A lone zero integer part is dropped and then padded back to the required zeros. With "#
    // Adet", 0 gives " Adet"; with "0", 0 gives "0".
    if (tamKisim == QLatin1String("0")) tamKisim.clear();
    while (tamKisim.size() < enAzTam)
        tamKisim.prepend(u'0');
    // Example: ",0.00" with 1234.5 gives tamKisim "1234" and kesirKisim "50". A ',' is inserted at
    // index 1, and the result is "1,234.50".
    if (tam.contains(u','))
        for (int i = int(tamKisim.size()) - 3; i > 0; i -= 3)
            tamKisim.insert(i, u',');
    QString yazi = tamKisim;
    if (!kesirKisim.isEmpty()) yazi += u'.' + kesirKisim;
    // A value whose digits come out empty gets no sign; with "#", -0.001 writes nothing.
    if (isaret && !yazi.isEmpty()) yazi.prepend(u'-');
    // Example: ",0.00;-,0.00" with -1234.5 takes "-,0.00". bas moves back over the ',' to index 1,
    // the prefix is "-", and the result is "-1,234.50".
    return b.left(bas) + yazi + b.mid(son);
}

namespace
{

bool sayiMi(const QString &t, int *deger)
{
    // toInt fails on empty or non-integer text, and *deger is written either way (0 on failure).
    bool ok = false;
    *deger = t.toInt(&ok);
    return ok;
}

// Group values in ascending order: numbers by value, everything else by its text.
int karsilastir(const QVariant &a, const QVariant &b)
{
    // Nulls sort before everything else and are equal to each other.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumberValue(a) && isNumberValue(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(displayText(a), displayText(b), Qt::CaseInsensitive);
}

} // namespace

// Example: "kartno;Kart No;0;;#;skcount;0" gives field kartno, name "PHPalan_kartno", group level
// 0, format "#", Count, kalici 0 and a hidden column. The fourth field is never read.
Sutun Sutun::tanimdan(const QString &tanim)
{
    QStringList f = tanim.split(u';');
    // Padding to seven fields makes missing trailing fields read as empty.
    while (f.size() < 7)
        f << QString();
    for (QString &t : f)
        t = t.trimmed();
    Sutun s;
    s.alan = f[0];
    s.ad = QStringLiteral("PHPalan_") + f[0];
    s.baslik = f[1];
    int n = 0;
    // A negative or non-numeric level leaves the column ungrouped.
    if (sayiMi(f[2], &n) && n >= 0) s.grup = n;
    s.bicim = f[4];
    const QString tur = f[5].toLower();
    // Empty gives Yok and "sknone" gives None. Neither writes its own summary, but only a Yok
    // column can carry the hidden columns' summaries (see altMetni). Any unknown kind sums.
    if (tur.isEmpty())
        s.ozet = Ozet::Yok;
    else if (tur == QLatin1String("sknone"))
        s.ozet = Ozet::None;
    else if (tur == QLatin1String("skmin"))
        s.ozet = Ozet::Min;
    else if (tur == QLatin1String("skmax"))
        s.ozet = Ozet::Max;
    else if (tur == QLatin1String("skcount"))
        s.ozet = Ozet::Count;
    else if (tur == QLatin1String("skaverage"))
        s.ozet = Ozet::Average;
    else
        s.ozet = Ozet::Sum;
    // kalici is 1 unless the seventh field is an integer.
    s.kalici = sayiMi(f[6], &n) ? n : 1;
    // Grouped columns are hidden; their values appear in the group headers instead.
    s.gorunur = s.grup < 0;
    return s;
}

BetikSonucu BetikSonucu::oku(QSqlQuery &q, QVector<Sutun> sutunlar, const QString &ad, const QString &baslik)
{
    BetikSonucu r;
    r.m_ad = ad;
    r.m_baslik = baslik;
    const QSqlRecord kayit = q.record();
    // alanNo holds -1 for a column whose field the result lacks, and such a column stays Text and
    // null in every row.
    QVector<int> alanNo(sutunlar.size(), -1);
    for (int c = 0; c < sutunlar.size(); ++c) {
        alanNo[c] = kayit.indexOf(sutunlar[c].alan);
        if (alanNo[c] >= 0) sutunlar[c].tur = columnTypeOf(kayit.field(alanNo[c]).metaType().id());
    }
    r.m_sutunlar = std::move(sutunlar);
    while (q.next()) {
        QVariantList satir;
        satir.reserve(alanNo.size());
        for (int c = 0; c < alanNo.size(); ++c) {
            const QVariant v = alanNo[c] < 0 || q.isNull(alanNo[c]) ? QVariant() : q.value(alanNo[c]);
            // Numbers as numbers (the server hands decimals over as text), so that groups, sums and
            // the smallest and largest values compare by value.
            switch (v.isNull() ? ColumnType::Text : r.m_sutunlar[c].tur) {
            case ColumnType::Text:
                satir << v;
                break;
            case ColumnType::Integer:
                satir << v.toLongLong();
                break;
            case ColumnType::Number:
                satir << v.toDouble();
                break;
            // Every other column type is converted by typedValue.
            default:
                satir << typedValue(r.m_sutunlar[c].tur, v);
            }
        }
        r.m_veri << satir;
    }

    // Grouped columns by their level; the rows sorted by the groups, in their own order within one.
    QList<std::pair<int, int>> duzeyler;
    for (int c = 0; c < r.m_sutunlar.size(); ++c)
        if (r.m_sutunlar[c].grup >= 0) duzeyler << std::pair{r.m_sutunlar[c].grup, c};
    std::stable_sort(duzeyler.begin(), duzeyler.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &d : duzeyler)
        r.m_gruplar << d.second;
    if (!r.m_gruplar.isEmpty())
        std::stable_sort(r.m_veri.begin(), r.m_veri.end(), [&](const QVariantList &a, const QVariantList &b) {
            for (int c : std::as_const(r.m_gruplar))
                if (const int k = karsilastir(a[c], b[c]); k != 0) return k < 0;
            return false;
        });

    const int n = int(r.m_gruplar.size());
    QVector<int> baslar(n, 0);
    // Closes levels den to n-1, innermost first; each footer covers data rows [baslar[d], son).
    auto kapat = [&](int den, int son) {
        for (int d = n - 1; d >= den; --d)
            r.m_satirlar << Satir{SatirTuru::GrupSonu, d, baslar[d], son};
    };
    for (int i = 0; i < r.m_veri.size(); ++i) {
        // degisen is the first level whose value changed from the previous row, or n when none
        // did. Row 0 opens every level.
        int degisen = 0;
        if (i > 0) {
            degisen = n;
            for (int d = 0; d < n && degisen == n; ++d)
                if (karsilastir(r.m_veri[i - 1][r.m_gruplar[d]], r.m_veri[i][r.m_gruplar[d]]) != 0)
                    degisen = d;
            kapat(degisen, i);
        }
        for (int d = degisen; d < n; ++d) {
            baslar[d] = i;
            r.m_satirlar << Satir{SatirTuru::GrupBasi, d, i, i};
        }
        // Example with one group and values x, x, y: header, data, data, footer [0,2), header,
        // data, footer [2,3), then the grid footer [0,3).
        r.m_satirlar << Satir{SatirTuru::Veri, n, i, i + 1};
    }
    // With no data there are no group rows, only the grid footer over [0,0).
    if (!r.m_veri.isEmpty()) kapat(0, int(r.m_veri.size()));
    r.m_satirlar << Satir{SatirTuru::Alt, 0, 0, int(r.m_veri.size())};

    // A summary of a hidden column (a grouped one) stands in the first visible column without one.
    for (int c = 0; c < r.m_sutunlar.size() && r.m_ozetYeri < 0; ++c)
        if (r.m_sutunlar[c].gorunur && r.m_sutunlar[c].ozet == Ozet::Yok) r.m_ozetYeri = c;
    const QList<int> gorunen = r.gorunenSutunlar();
    // With no visible column this is -1, and group headers then show no text.
    r.m_ilkGorunen = gorunen.isEmpty() ? -1 : gorunen.first();
    // The footers' summaries once, here on the reading thread, not whenever the grid paints them.
    r.m_altlar.resize(r.m_satirlar.size());
    for (int i = 0; i < r.m_satirlar.size(); ++i) {
        const Satir &s = r.m_satirlar[i];
        if (s.tur != SatirTuru::GrupSonu && s.tur != SatirTuru::Alt) continue;
        for (int c = 0; c < r.m_sutunlar.size(); ++c)
            r.m_altlar[i] << r.altMetni(s, c);
    }
    return r;
}

QList<int> BetikSonucu::gorunenSutunlar() const
{
    QList<int> g;
    for (int i = 0; i < m_sutunlar.size(); ++i)
        if (m_sutunlar[i].gorunur) g << i;
    return g;
}

QVariant BetikSonucu::deger(int satir, int sutun) const
{
    const Satir &s = m_satirlar[satir];
    // value() returns a null QVariant for a column index out of range.
    return s.tur == SatirTuru::Veri ? m_veri[s.ilk].value(sutun) : QVariant();
}

QString BetikSonucu::ozetMetni(int sutun, int ilk, int son) const
{
    const Sutun &s = m_sutunlar[sutun];
    if (s.ozet == Ozet::Yok || s.ozet == Ozet::None) return {};
    // Count covers every row in the range, nulls included; the other kinds skip nulls.
    if (s.ozet == Ozet::Count) return bicimle(son - ilk, s.bicim);
    double toplam = 0;
    int sayi = 0;
    QVariant enKucuk, enBuyuk;
    for (int i = ilk; i < son; ++i) {
        const QVariant &v = m_veri[i][sutun];
        if (v.isNull()) continue;
        ++sayi;
        toplam += v.toDouble();
        // Min and Max compare with karsilastir, so a text column gets its alphabetical first and
        // last values.
        if (!enKucuk.isValid() || karsilastir(v, enKucuk) < 0) enKucuk = v;
        if (!enBuyuk.isValid() || karsilastir(v, enBuyuk) > 0) enBuyuk = v;
    }
    auto yaz = [&](const QVariant &v) {
        if (!v.isValid()) return QString();
        return isNumberValue(v) ? bicimle(v.toDouble(), s.bicim) : displayText(v);
    };
    switch (s.ozet) {
    case Ozet::Sum:
        return bicimle(toplam, s.bicim);
    case Ozet::Min:
        return yaz(enKucuk);
    case Ozet::Max:
        return yaz(enBuyuk);
    case Ozet::Average:
        // The average is taken over the non-null values only; with none, the cell is empty. An
        // empty Sum formats 0.
        return sayi == 0 ? QString() : bicimle(toplam / sayi, s.bicim);
    default:
        return {};
    }
}

QString BetikSonucu::altMetni(const Satir &s, int sutun) const
{
    if (m_sutunlar[sutun].ozet != Ozet::Yok) return ozetMetni(sutun, s.ilk, s.son);
    // A Yok column other than m_ozetYeri stays blank in footers.
    if (sutun != m_ozetYeri) return {};
    QStringList gizliler;
    // Only hidden columns with a summary kind contribute, and empty summaries are skipped before
    // the join with two spaces.
    for (int c = 0; c < m_sutunlar.size(); ++c)
        if (!m_sutunlar[c].gorunur && m_sutunlar[c].ozet != Ozet::Yok)
            if (const QString t = ozetMetni(c, s.ilk, s.son); !t.isEmpty()) gizliler << t;
    return gizliler.join(QStringLiteral("  "));
}

QString BetikSonucu::metin(int satir, int sutun) const
{
    const Satir &s = m_satirlar[satir];
    switch (s.tur) {
    case SatirTuru::Veri:
        return displayText(m_veri[s.ilk].value(sutun));
    case SatirTuru::GrupBasi: {
        // A header's text stands only in the first visible column, as the caption, " : " and the
        // group value of its first row.
        if (sutun != m_ilkGorunen) return {};
        const int c = m_gruplar[s.duzey];
        return m_sutunlar[c].baslik + QStringLiteral(" : ") + displayText(m_veri[s.ilk][c]);
    }
    case SatirTuru::GrupSonu:
    case SatirTuru::Alt:
        return m_altlar[satir].value(sutun);
    }
    return {};
}

namespace
{

// Exports the grid as it is shown: the visible columns, then every display row in order.
class BetikKaynagi : public RowSource
{
public:
    explicit BetikKaynagi(const BetikSonucu &r) : m_r(r), m_sutunlar(r.gorunenSutunlar()) {}
    QList<ExportColumn> columns() const override
    {
        QList<ExportColumn> c;
        for (int s : m_sutunlar)
            c << ExportColumn{m_r.sutunlar()[s].baslik, m_r.sutunlar()[s].tur};
        return c;
    }
    bool next(QVariantList &row) override
    {
        row.clear();
        if (m_satir >= m_r.satirSayisi()) return false;
        // Data rows export their typed values; headers and footers export their texts, with an
        // empty text as null.
        const bool veri = m_r.satirTuru(m_satir) == BetikSonucu::SatirTuru::Veri;
        for (int s : m_sutunlar) {
            if (veri) {
                row << m_r.deger(m_satir, s);
            } else {
                const QString t = m_r.metin(m_satir, s);
                row << (t.isEmpty() ? QVariant() : QVariant(t));
            }
        }
        ++m_satir;
        return true;
    }

private:
    // A reference, so the BetikSonucu must outlive this source.
    const BetikSonucu &m_r;
    QList<int> m_sutunlar;
    int m_satir = 0;
};

} // namespace

std::unique_ptr<RowSource> BetikSonucu::kaynak() const
{
    return std::make_unique<BetikKaynagi>(*this);
}

} // namespace betikraporu

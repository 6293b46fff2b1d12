/*
 * Writes a report to a file in a format chosen by the extension, and draws reports on paged
 * devices. yaz sends CSV through QSaveFile, .xls through XlsWriter, .xlsx through libxlsxwriter
 * and PDF through QPdfWriter. The .xlsx and PDF writers write to a ".part" file and rename it over
 * the target. Drawing goes through Tablo, which reduces either a RaporSonucu or a BetikSonucu to
 * callbacks for cell text, bold rows and the footer, so that cizTablo lays out both. pdfYaz draws
 * with ciz on sayfaDuzeni, so a PDF matches a printed copy.
 */
#include "raporyazici.h"

#include "betikraporu.h"
#include "rapor.h"
#include "tablewriter.h"
#include "xlswriter.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <functional>
#include <xlsxwriter.h>

namespace raporyazici
{

namespace
{

// What a page shows of a report: its title and caption, the visible columns, the rows as the grid
// shows them, the footer.
struct Tablo {
    // ad is the title of every page; baslik is shown on the first page, and only when it differs
    // from ad.
    QString ad, baslik;
    QList<ExportColumn> sutunlar;
    int satirSayisi = 0;
    // Column numbers here count the visible columns only, not the report's own columns.
    std::function<QString(int, int)> metin;
    // May be left empty; then every row is regular.
    std::function<bool(int)> kalin;
    // The footer text of a visible column.
    std::function<QString(int)> alt;
};

QString csvAlani(const QString &t)
{
    // Quoted only when needed: a,b becomes "a,b" and a"b becomes "a""b".
    if (!t.contains(u',') && !t.contains(u'"') && !t.contains(u'\n') && !t.contains(u'\r')) return t;
    QString s = t;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

void csvYaz(const RaporSonucu &r, const QString &yol)
{
    // QSaveFile replaces the target only on commit, so a failure leaves any existing file as it
    // was.
    QSaveFile f(yol);
    if (!f.open(QIODevice::WriteOnly)) throw ExportError(QStringLiteral("%1: %2").arg(yol, f.errorString()));
    const QList<int> sutunlar = r.gorunenSutunlar();
    QStringList satir;
    for (int s : sutunlar)
        satir << csvAlani(r.sutunlar()[s].baslik);
    // UTF-8, each line ending in a bare newline; the captions come first.
    f.write(satir.join(u',').toUtf8() + '\n');
    for (int i = 0; i < r.satirSayisi(); ++i) {
        satir.clear();
        for (int s : sutunlar) {
            const RaporSutunu rs = RaporSutunu(s);
            // Prices with a dot and no thousands separator: a comma would split the field.
            if (rs == RaporSutunu::Ucret || rs == RaporSutunu::ToplamUcret) {
                const QVariant v = r.deger(i, s);
                // A null price stays empty; 1234.5 is written 1234.50.
                satir << (v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2));
            } else {
                satir << csvAlani(r.metin(i, s));
            }
        }
        f.write(satir.join(u',').toUtf8() + '\n');
    }
    if (!f.commit()) throw ExportError(QStringLiteral("%1: %2").arg(yol, f.errorString()));
}

void xlsxYaz(const RaporSonucu &r, const QString &yol)
{
    // Written beside the target and moved into place, so a failed export leaves no half file.
    const QString gecici = yol + QStringLiteral(".part");
    // encodeName gives the path in the local 8-bit form the C library expects.
    lxw_workbook *kitap = workbook_new(QFile::encodeName(gecici).constData());
    if (!kitap) throw ExportError(QStringLiteral("%1: cannot be written").arg(yol));
    lxw_worksheet *sayfa = workbook_add_worksheet(kitap, "Sayfa1");
    lxw_format *kalin = workbook_add_format(kitap);
    format_set_bold(kalin);
    lxw_format *tarih = workbook_add_format(kitap);
    // Excel number formats: day.month.year dates, hours:minutes times, prices with thousands
    // separators and two decimals.
    format_set_num_format(tarih, "dd.mm.yyyy");
    lxw_format *saat = workbook_add_format(kitap);
    format_set_num_format(saat, "hh:mm");
    lxw_format *para = workbook_add_format(kitap);
    format_set_num_format(para, "#,##0.00");
    const QList<int> sutunlar = r.gorunenSutunlar();
    for (int c = 0; c < sutunlar.size(); ++c)
        worksheet_write_string(sayfa, 0, lxw_col_t(c), r.sutunlar()[sutunlar[c]].baslik.toUtf8().constData(),
                               kalin);
    // Captions take row 0. After the loop satirNo is the row just below the last one, where the
    // footer goes.
    lxw_row_t satirNo = 1;
    for (int i = 0; i < r.satirSayisi(); ++i, ++satirNo) {
        for (int c = 0; c < sutunlar.size(); ++c) {
            const int s = sutunlar[c];
            const QVariant v = r.deger(i, s);
            // A null value leaves its cell empty.
            if (v.isNull()) continue;
            switch (r.sutunlar()[s].tur) {
            case ColumnType::Integer:
                worksheet_write_number(sayfa, satirNo, lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case ColumnType::Number:
                worksheet_write_number(sayfa, satirNo, lxw_col_t(c), v.toDouble(), para);
                break;
            case ColumnType::Date: {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sayfa, satirNo, lxw_col_t(c), &dt, tarih);
                break;
            }
            case ColumnType::Time: {
                const QTime t = v.toTime();
                // A zero date part leaves only the time of day.
                lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(sayfa, satirNo, lxw_col_t(c), &dt, saat);
                break;
            }
            default:
                worksheet_write_string(sayfa, satirNo, lxw_col_t(c), v.toString().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // The footer under the rows.
    for (int c = 0; c < sutunlar.size(); ++c) {
        // The quantity column's footer is the numeric total, so it stays a number in the sheet;
        // other columns take their footer text when there is one.
        if (sutunlar[c] == int(RaporSutunu::Miktar))
            worksheet_write_number(sayfa, satirNo, lxw_col_t(c), double(r.miktarToplami()), kalin);
        else if (const QString t = r.altToplam(sutunlar[c]); !t.isEmpty())
            worksheet_write_string(sayfa, satirNo, lxw_col_t(c), t.toUtf8().constData(), kalin);
    }
    const lxw_error hata = workbook_close(kitap);
    if (hata != LXW_NO_ERROR) {
        // On failure the partial file is removed before the error is thrown.
        QFile::remove(gecici);
        throw ExportError(QStringLiteral("%1: %2").arg(yol, QString::fromUtf8(lxw_strerror(hata))));
    }
    // Removed first, because QFile::rename does not overwrite an existing file.
    QFile::remove(yol);
    if (!QFile::rename(gecici, yol)) {
        QFile::remove(gecici);
        throw ExportError(QStringLiteral("%1: cannot be written").arg(yol));
    }
}

void pdfYaz(const RaporSonucu &r, const QString &yol)
{
    const QString gecici = yol + QStringLiteral(".part");
    {
        QPdfWriter pdf(gecici);
        pdf.setTitle(r.ad());
        pdf.setCreator(QStringLiteral("Yemekhane"));
        pdf.setResolution(300);
        pdf.setPageLayout(sayfaDuzeni());
        ciz(r, pdf);
    }
    QFile::remove(yol);
    // A missing .part file means the writer could not create it.
    if (!QFileInfo::exists(gecici) || !QFile::rename(gecici, yol)) {
        QFile::remove(gecici);
        throw ExportError(QStringLiteral("%1: cannot be written").arg(yol));
    }
}

} // namespace

void yaz(const RaporSonucu &rapor, const QString &yol)
{
    // The case is ignored: REPORT.PDF is written as a PDF.
    const QString uzanti = QFileInfo(yol).suffix().toLower();
    if (uzanti == QLatin1String("csv")) {
        csvYaz(rapor, yol);
    } else if (uzanti == QLatin1String("xls")) {
        XlsWriter yazici(yol);
        auto kaynak = rapor.kaynak();
        writeAll(*kaynak, yazici);
    } else if (uzanti == QLatin1String("xlsx")) {
        xlsxYaz(rapor, yol);
    } else if (uzanti == QLatin1String("pdf")) {
        pdfYaz(rapor, yol);
    } else {
        throw ExportError(QStringLiteral("%1: the file name ends in .csv, .xls, .xlsx or .pdf").arg(yol));
    }
}

QPageLayout sayfaDuzeni()
{
    // 8.5 by 11 inches in millimetres; 12.7 mm is half an inch.
    return QPageLayout(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 10.1, 12.7), QPageLayout::Millimeter);
}

namespace
{

void cizTablo(const Tablo &r, QPagedPaintDevice &aygit)
{
    QPainter p(&aygit);
    // A device that cannot be painted on gets nothing, and no error is raised.
    if (!p.isActive()) return;
    const QRect alan = p.viewport(); // the printable area inside the margins, in device pixels
    // Pixels per millimetre: about 11.8 at 300 dpi, which makes a band of 75 pixels.
    const double mm = aygit.logicalDpiY() / 25.4;
    // Header and footer bands of 6.35 mm inside the margins.
    const int bant = int(6.35 * mm);
    QFont baslikYazi(QStringLiteral("Arial"), 12, QFont::Bold);
    QFont yazi(QStringLiteral("Arial"), 8);
    QFont kalin = yazi;
    kalin.setBold(true);
    p.setFont(yazi);
    // Row height: the text's height plus 0.8 mm.
    const int satirYuk = p.fontMetrics().height() + int(0.8 * mm);
    const int sutunSayisi = int(r.sutunlar.size());

    // Column widths from the captions and the first rows, scaled to the width of the page.
    QVector<double> genislik(sutunSayisi, 1);
    const QFontMetrics fm(kalin, &aygit);
    // Each width is the widest of the caption, the first 200 rows and the footer, in the bold
    // font.
    for (int c = 0; c < sutunSayisi; ++c) {
        double w = fm.horizontalAdvance(r.sutunlar[c].caption);
        for (int i = 0; i < qMin(r.satirSayisi, 200); ++i)
            w = qMax<double>(w, fm.horizontalAdvance(r.metin(i, c)));
        w = qMax<double>(w, fm.horizontalAdvance(r.alt(c)));
        // One millimetre of padding on each side, matching the inset used when the text is drawn.
        genislik[c] = w + 2 * mm;
    }
    double toplam = 0;
    for (double w : genislik)
        toplam += w;
    // Only shrunk: columns totalling 3000 px on an area 2400 px wide are scaled by 0.8, and a
    // narrower table keeps its natural widths.
    const double olcek = toplam > alan.width() ? alan.width() / toplam : 1.0;
    // Centred across the page.
    const double sol = (alan.width() - toplam * olcek) / 2;
    QVector<QRectF> hucre(sutunSayisi);
    double x = sol;
    // Afterwards x is the table's right edge, where the rule lines end.
    for (int c = 0; c < sutunSayisi; ++c) {
        hucre[c] = QRectF(x, 0, genislik[c] * olcek, satirYuk);
        x += genislik[c] * olcek;
    }
    // Numbers are aligned right, everything else left.
    auto sagaYasli = [&](int c) {
        const ColumnType t = r.sutunlar[c].type;
        return t == ColumnType::Number || t == ColumnType::Integer;
    };
    auto satirCiz = [&](int y, const std::function<QString(int)> &metin) {
        for (int c = 0; c < sutunSayisi; ++c)
            p.drawText(hucre[c].translated(0, y).adjusted(mm, 0, -mm, 0),
                       Qt::AlignVCenter | (sagaYasli(c) ? Qt::AlignRight : Qt::AlignLeft), metin(c));
    };

    int sayfa = 1;
    int y = 0;
    // Draws the title band, the caption on the first page only, then the captions with a rule
    // below, and leaves y under them.
    auto sayfaBasi = [&]() {
        p.setFont(baslikYazi);
        p.drawText(QRect(0, 0, alan.width(), bant), Qt::AlignCenter, r.ad);
        y = bant;
        if (sayfa == 1 && r.baslik != r.ad) {
            p.setFont(yazi);
            p.drawText(QRect(0, y, alan.width(), satirYuk), Qt::AlignCenter, r.baslik);
            y += satirYuk;
        }
        p.setFont(kalin);
        satirCiz(y, [&](int c) { return r.sutunlar[c].caption; });
        y += satirYuk;
        p.drawLine(QPointF(sol, y), QPointF(x, y));
        p.setFont(yazi);
    };
    auto sayfaSonu = [&]() {
        p.setFont(yazi);
        p.drawText(QRect(0, alan.height() - bant, alan.width(), bant), Qt::AlignCenter,
                   QString::number(sayfa));
    };
    // The lowest point a row may reach, above the page-number band.
    const int son = alan.height() - bant;
    sayfaBasi();
    for (int i = 0; i < r.satirSayisi; ++i) {
        // A row that would reach the page-number band starts a new page, which repeats the title
        // and the captions.
        if (y + satirYuk > son) {
            sayfaSonu();
            aygit.newPage();
            ++sayfa;
            sayfaBasi();
        }
        // A row is bold only when a kalin callback is given and returns true.
        p.setFont(r.kalin && r.kalin(i) ? kalin : yazi);
        satirCiz(y, [&](int c) { return r.metin(i, c); });
        y += satirYuk;
    }
    // The footer needs a row of its own; when it does not fit it goes on a fresh page under
    // repeated captions.
    if (y + satirYuk > son) {
        sayfaSonu();
        aygit.newPage();
        ++sayfa;
        sayfaBasi();
    }
    // A rule above the footer, as wide as the table.
    p.drawLine(QPointF(sol, y), QPointF(x, y));
    p.setFont(kalin);
    satirCiz(y, [&](int c) { return r.alt(c); });
    sayfaSonu();
}

// A report's name, caption and visible columns as the page shows them.
template <class Sonuc>
Tablo tabloBasi(const Sonuc &r, const QList<int> &sutunlar)
{
    // Shared by both result types, which provide the same ad, baslik and sutunlar members.
    Tablo t;
    t.ad = r.ad();
    t.baslik = r.baslik();
    for (int s : sutunlar)
        t.sutunlar << ExportColumn{r.sutunlar()[s].baslik, r.sutunlar()[s].tur};
    return t;
}

} // namespace

void ciz(const RaporSonucu &r, QPagedPaintDevice &aygit)
{
    const QList<int> sutunlar = r.gorunenSutunlar();
    Tablo t = tabloBasi(r, sutunlar);
    t.satirSayisi = r.satirSayisi();
    // Captures by reference, which holds because the Tablo is used only inside this call.
    t.metin = [&](int i, int c) { return r.metin(i, sutunlar[c]); };
    t.alt = [&](int c) { return r.altToplam(sutunlar[c]); };
    cizTablo(t, aygit);
}

void ciz(const betikraporu::BetikSonucu &r, QPagedPaintDevice &aygit)
{
    using T = betikraporu::BetikSonucu::SatirTuru;
    const QList<int> sutunlar = r.gorunenSutunlar();
    Tablo t = tabloBasi(r, sutunlar);
    // The grid's footer is the last row; group headers and footers stand out.
    t.satirSayisi = r.satirSayisi() - 1;
    t.metin = [&](int i, int c) { return r.metin(i, sutunlar[c]); };
    // Every row that is not a data row, such as a group header or footer, is bold.
    t.kalin = [&](int i) { return r.satirTuru(i) != T::Veri; };
    t.alt = [&](int c) { return r.metin(r.satirSayisi() - 1, sutunlar[c]); };
    cizTablo(t, aygit);
}

} // namespace raporyazici

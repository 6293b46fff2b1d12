#pragma once

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class RaporSonucu;
namespace betikraporu
{
class BetikSonucu;
}

// A report written to a file or drawn on pages: the visible columns with their captions, every
// row and the footer.
namespace raporyazici
{

// The format follows the extension: .csv (UTF-8, values as the grid shows them, numbers with a
// dot), .xls, .xlsx, .pdf. Throws ExportError (also for another extension).
void yaz(const RaporSonucu &rapor, const QString &yol);

// Letter paper, margins 12.7 mm (10.1 mm on the right).
QPageLayout sayfaDuzeni();

// Draws the report on the pages of `aygit` (a printer or a PDF writer): the report's name as the
// title of every page, the caption and the column captions, the rows, the footer.
void ciz(const RaporSonucu &rapor, QPagedPaintDevice &aygit);
// A script report: its group headers and footers in bold among the rows, the grid's footer last.
void ciz(const betikraporu::BetikSonucu &rapor, QPagedPaintDevice &aygit);

} // namespace raporyazici

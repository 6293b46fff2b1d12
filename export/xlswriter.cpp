/*
 * Writes an .xls workbook of BIFF records wrapped in an OLE2 compound file, without keeping the
 * rows in memory. Rows become cell records in blocks of 32 and go to a temporary cell file; a full
 * sheet is closed and a new one started, captions first. Texts go into a shared string table,
 * which is streamed to a second temporary file. Only `finish`, through `assemble`, knows every
 * size. It builds the workbook globals with each sheet's byte offset, then copies the globals, the
 * string table and each sheet's head, cells and tail into a QSaveFile. The compound-file header
 * comes first, and the directory and allocation table follow. `begin` must come first, because it
 * opens both temporary files.
 */
#include "xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace
{

// Record types.
enum : quint16 {
    // Each record is written by `record` as its type, its body length and then its body, all
    // little-endian.
    rBof = 0x0809,
    rEof = 0x000A,
    rInterfaceHdr = 0x00E1,
    rMms = 0x00C1,
    rInterfaceEnd = 0x00E2,
    rWriteAccess = 0x005C,
    rCodepage = 0x0042,
    rDsf = 0x0161,
    rTabId = 0x013D,
    rFnGroupCount = 0x009C,
    rWindowProtect = 0x0019,
    rProtect = 0x0012,
    rObjProtect = 0x0063,
    rPassword = 0x0013,
    rProt4Rev = 0x01AF,
    rProt4RevPass = 0x01BC,
    rBackup = 0x0040,
    rHideObj = 0x008D,
    rWindow1 = 0x003D,
    rDateMode = 0x0022,
    rPrecision = 0x000E,
    rRefreshAll = 0x01B7,
    rBookBool = 0x00DA,
    rFont = 0x0031,
    rFormat = 0x041E,
    rXf = 0x00E0,
    rStyle = 0x0293,
    rUseSelfs = 0x0160,
    rBoundSheet = 0x0085,
    rSst = 0x00FC,
    rContinue = 0x003C,
    rCalcMode = 0x000D,
    rCalcCount = 0x000C,
    rRefMode = 0x000F,
    rIteration = 0x0011,
    rDelta = 0x0010,
    rSaveRecalc = 0x005F,
    rPrintHeaders = 0x002A,
    rPrintGridlines = 0x002B,
    rGridSet = 0x0082,
    rGuts = 0x0080,
    rDefaultRowHeight = 0x0225,
    rWsBool = 0x0081,
    rDefColWidth = 0x0055,
    rColInfo = 0x007D,
    rDimensions = 0x0200,
    rRow = 0x0208,
    rLabelSst = 0x00FD,
    rNumber = 0x0203,
    rRk = 0x027E,
    rWindow2 = 0x023E,
};

// Cell formats (XF records): 0-14 the style XFs every workbook carries, 15 the default cell
// format, then ours.
enum : quint16 { xfDefault = 15, xfBold = 16, xfDate = 17, xfDateTime = 18, xfTime = 19 };
// Number formats of our own (the first free index is 164).
enum : quint16 { fmtDate = 164, fmtDateTime = 165, fmtTime = 166 };

// The largest record body; longer data goes on in CONTINUE records.
constexpr int maxRecord = 8224;
// Strings kept for sharing in the string table; past this many different texts, new ones are
// stored each time they occur, so memory stays bounded.
constexpr int maxSharedStrings = 200000;
// Rows of a block: their ROW records, then their cells, as Excel lays them out.
constexpr int blockRows = 32;

// Little-endian byte builder: each call appends to `data` and returns the builder, so calls chain.
class Bytes
{
public:
    QByteArray data;
    Bytes &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
        return *this;
    }
    // One 16-bit unit per QChar, so `s.size()` equals the number of units written, including both
    // halves of a surrogate pair.
    Bytes &utf16(const QString &s)
    {
        for (const QChar c : s)
            u16(c.unicode());
        return *this;
    }
    Bytes &zeros(int n)
    {
        data.append(n, '\0');
        return *this;
    }
    // A string with a 16-bit length, always as UTF-16.
    Bytes &string16(const QString &s)
    {
        u16(quint16(s.size())).u8(0x01);
        return utf16(s);
    }
    // A string with an 8-bit length, always as UTF-16.
    Bytes &string8(const QString &s)
    {
        u8(quint8(s.size())).u8(0x01);
        return utf16(s);
    }
};

// The body length is a 16-bit field. String-table bodies stay within `maxRecord` because longer
// data goes on in CONTINUE records.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    Bytes h;
    h.u16(type).u16(quint16(body.size()));
    out += h.data;
    out += body;
}

void record(QByteArray &out, quint16 type, const Bytes &body)
{
    record(out, type, body.data);
}

void record16(QByteArray &out, quint16 type, quint16 value)
{
    record(out, type, Bytes().u16(value));
}

// A cell record (row, column, format and the value's bytes) built without allocating: an export
// of a million rows writes millions of them.
void cellRecord(QByteArray &out, quint16 type, quint16 row, quint16 col, quint16 xf, const void *value,
                int size)
{
    // 18 bytes hold the 10-byte header (type, length, row, column, format) plus the largest value
    // passed, the 8-byte double of a NUMBER record. An RK cell thus has a body of 6 + 4 = 10
    // bytes.
    char b[18];
    qToLittleEndian(type, b);
    qToLittleEndian(quint16(6 + size), b + 2);
    qToLittleEndian(row, b + 4);
    qToLittleEndian(col, b + 6);
    qToLittleEndian(xf, b + 8);
    std::memcpy(b + 10, value, size_t(size));
    out.append(b, 10 + size);
}

void cellRecord32(QByteArray &out, quint16 type, quint16 row, quint16 col, quint16 xf, quint32 value)
{
    char v[4];
    qToLittleEndian(value, v);
    cellRecord(out, type, row, col, xf, v, 4);
}

// `kind` tells the globals' BOF apart from a sheet's: `globals` passes 0x0005 and `sheetHead`
// passes 0x0010.
QByteArray bof(quint16 kind)
{
    QByteArray r;
    record(r, rBof, Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
    return r;
}

QByteArray eofRecord()
{
    QByteArray r;
    record(r, rEof, QByteArray());
    return r;
}

// Days since 30 December 1899, Excel's day 0 for dates from 1 March 1900 on.
double excelDay(const QDate &d)
{
    // Example: 1 March 1900 gives 2 + 31 + 28 = 61. Earlier dates are not converted (see `cell`),
    // because Excel's day numbers count a 29 February 1900.
    return double(QDate(1899, 12, 30).daysTo(d));
}

// Any short write throws, so a partly written file is never committed.
void writeOut(QIODevice &f, const QByteArray &bytes)
{
    if (f.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("Geçici dosya yazılamıyor: ") + f.errorString());
}

} // namespace

struct XlsWriter::Private {
    QString path;
    QList<ExportColumn> columns;
    // Starts at caption length + 2 and grows with the widest value among the first 1000 rows, up
    // to 60.
    QList<int> widths; // in characters

    struct Sheet {
        // Byte range of the sheet's records in `cells`; `rows` becomes the DIMENSIONS row count.
        qint64 start = 0, end = 0; // the sheet's rows in the cell file
        quint32 rows = 0;
    };
    QTemporaryFile cells;
    QList<Sheet> sheets;
    // Rows written to the current sheet, captions included. It is also the row number given to the
    // next row's cells.
    quint32 sheetRows = 0;
    // Counts rows across all sheets, caption rows included; it limits how long widths keep
    // growing.
    qint64 rowsSeen = 0;
    // ROW records and cell records of the current block, kept apart so the ROW records are written
    // ahead of their cells.
    QByteArray blockRowRecords, blockCells;
    int blockCount = 0;

    // The shared string table, written as it grows: one SST record, then CONTINUE records.
    QTemporaryFile sst;
    // Body of the SST or CONTINUE record being filled. The first body begins with 8 bytes for the
    // counts.
    QByteArray sstRecord;
    bool sstFirst = true;
    // `sstTotal` counts every text cell. `sstUnique` counts every entry stored, including texts
    // stored again once the index is full.
    quint32 sstTotal = 0, sstUnique = 0;
    QHash<QString, quint32> sstIndex;

    quint32 sharedString(const QString &text);
    void sstFlush();
    void sstAppend(const QString &s);

    void startSheet();
    void endSheet();
    // `captions`: texts, whatever the columns hold.
    void row(const QVariantList &values, bool bold, bool captions = false);
    void flushBlock();
    void cell(QByteArray &out, quint16 col, const QVariant &value, ColumnType type, bool bold);
    void number(QByteArray &out, quint16 col, double value, quint16 xf);

    QByteArray globals(const QList<qint64> &sheetSizes, qint64 *sstSize);
    QByteArray sheetHead(const Sheet &s) const;
    QByteArray sheetTail(int index) const;
    void assemble();
};

XlsWriter::XlsWriter(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

XlsWriter::~XlsWriter() = default;

// Columns past `maxColumns` are dropped. Opening both temporary files here is what `startSheet`
// and every later row need.
void XlsWriter::begin(const QList<ExportColumn> &columns)
{
    d->columns = columns.mid(0, maxColumns);
    for (const ExportColumn &c : std::as_const(d->columns))
        d->widths << int(c.caption.size()) + 2;
    if (!d->cells.open() || !d->sst.open())
        throw ExportError(QStringLiteral("Geçici dosya açılamıyor: ") + d->cells.errorString());
    // The total and unique counts take 4 bytes each; `assemble` writes them at bytes 4 and 8 of
    // the string-table file, just after the 4-byte record header.
    d->sstRecord = QByteArray(8, '\0'); // the counts, filled in at the end
    d->startSheet();
}

// `sheetRows` includes the caption row, so each sheet holds at most `maxRows` rows, captions
// included, and each new sheet repeats the captions.
void XlsWriter::writeRow(const QVariantList &values, RowKind kind)
{
    if (d->sheetRows >= quint32(maxRows)) {
        d->endSheet();
        d->startSheet();
    }
    d->row(values, kind == RowKind::Footer);
}

// The last block and the last string-table record must reach the files, and both files must be
// flushed, before `assemble` measures and copies them.
void XlsWriter::finish()
{
    d->endSheet();
    d->sstFlush();
    if (!d->sst.flush() || !d->cells.flush())
        throw ExportError(QStringLiteral("Geçici dosya yazılamıyor: ") + d->sst.errorString());
    d->assemble();
}

void XlsWriter::Private::startSheet()
{
    // Only writes happen before `assemble`, so `pos()` is the end of the cell file and thus the
    // new sheet's start.
    sheets.append({cells.pos(), 0, 0});
    sheetRows = 0;
    QVariantList captions;
    for (const ExportColumn &c : std::as_const(columns))
        captions << c.caption;
    row(captions, true, true);
}

void XlsWriter::Private::endSheet()
{
    flushBlock();
    sheets.last().end = cells.pos();
    sheets.last().rows = sheetRows;
}

// Null values and empty strings write no cell. `first` and `last` set the ROW record's column
// range: cells in columns 1 and 3 give first 1 and end 4. A row with no cells gets no ROW record
// but still takes a row number.
void XlsWriter::Private::row(const QVariantList &values, bool bold, bool captions)
{
    int first = -1, last = -1;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull()) continue;
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) continue;
        cell(blockCells, quint16(i), v, captions ? ColumnType::Text : columns[i].type, bold);
        if (first < 0) first = i;
        last = i;
        // Column widths follow the first rows; later ones seldom change the picture.
        if (rowsSeen < 1000) widths[i] = std::max(widths[i], std::min(int(displayText(v).size()) + 2, 60));
    }
    ++rowsSeen;
    if (first >= 0) {
        Bytes r;
        r.u16(quint16(sheetRows)).u16(quint16(first)).u16(quint16(last + 1)).u16(0x00FF).u16(0).u16(0);
        r.u32(0x000F0100); // default height, default format 15
        record(blockRowRecords, rRow, r);
    }
    ++sheetRows;
    // Every 32 rows the block's ROW records and cells go to the cell file.
    if (++blockCount == blockRows) flushBlock();
}

// May run with an empty block (from `endSheet`); writing an empty array adds nothing.
void XlsWriter::Private::flushBlock()
{
    writeOut(cells, blockRowRecords);
    writeOut(cells, blockCells);
    blockRowRecords.clear();
    blockCells.clear();
    blockCount = 0;
}

// The RK form stores the integer shifted left by two bits, with 0x02 in the low bits to mark an
// integer: 5 becomes 22. The bound of 2^29 keeps `value * 4` within qint32. Other values use an
// 8-byte NUMBER record.
void XlsWriter::Private::number(QByteArray &out, quint16 col, double value, quint16 xf)
{
    // Whole numbers of 30 bits go in the short RK form, as Excel writes them.
    if (std::trunc(value) == value && std::fabs(value) < (1 << 29)) {
        const qint32 rk = (qint32(value) * 4) | 0x02;
        cellRecord32(out, rRk, quint16(sheetRows), col, xf, quint32(rk));
    } else {
        char v[8];
        qToLittleEndian(value, v);
        cellRecord(out, rNumber, quint16(sheetRows), col, xf, v, 8);
    }
}

// Numeric variants (bool included) become numbers when finite. Dates from 1 March 1900 on become
// day numbers, and a date-time adds its fraction of a day, so noon adds 0.5. Times are always
// fractions. Strings in Integer or Number columns are parsed in the C locale after trimming, so
// "1,5" stays text. Everything else becomes a shared string of its `displayText`. Date and time
// cells use their own formats even on bold rows.
void XlsWriter::Private::cell(QByteArray &out, quint16 col, const QVariant &v, ColumnType type, bool bold)
{
    const quint16 plain = bold ? xfBold : xfDefault;
    if (isNumberValue(v)) {
        const double x = v.toDouble();
        if (std::isfinite(x)) return number(out, col, x, plain);
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (v.toDate() >= QDate(1900, 3, 1)) return number(out, col, excelDay(v.toDate()), xfDate);
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.date() >= QDate(1900, 3, 1))
            return number(out, col, excelDay(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0,
                          xfDateTime);
        break;
    }
    case QMetaType::QTime:
        return number(out, col, v.toTime().msecsSinceStartOfDay() / 86400000.0, xfTime);
    case QMetaType::QString:
        if (type == ColumnType::Integer || type == ColumnType::Number) {
            bool ok = false;
            const double x = QLocale::c().toDouble(v.toString().trimmed(), &ok);
            if (ok && std::isfinite(x)) return number(out, col, x, plain);
        }
        break;
    default:
        break;
    }
    const quint32 index = sharedString(displayText(v));
    cellRecord32(out, rLabelSst, quint16(sheetRows), col, plain, index);
}

// Texts are cut to 32,767 characters. A repeated text returns its earlier index. Once
// `maxSharedStrings` texts are indexed, each new text is appended again under a fresh index, so
// `sstUnique` counts entries rather than distinct texts.
quint32 XlsWriter::Private::sharedString(const QString &text)
{
    // A cell holds at most 32,767 characters.
    const QString s = text.left(32767);
    ++sstTotal;
    const auto it = sstIndex.constFind(s);
    if (it != sstIndex.cend()) return it.value();
    const quint32 index = sstUnique++;
    if (sstIndex.size() < maxSharedStrings) sstIndex.insert(s, index);
    sstAppend(s);
    return index;
}

// Example: a 5000-character string entering an empty record takes 3 header bytes and 4110
// characters (8223 bytes). The remaining 890 go into a CONTINUE record after the repeated flags
// byte. Characters are split only at 2-byte boundaries.
void XlsWriter::Private::sstAppend(const QString &s)
{
    // The length and flags of a string and its first character stay together in one record.
    const int head = s.isEmpty() ? 3 : 5;
    if (maxRecord - sstRecord.size() < head) sstFlush();
    Bytes b;
    b.u16(quint16(s.size())).u8(0x01);
    sstRecord += b.data;
    qsizetype at = 0;
    while (at < s.size()) {
        qsizetype room = (maxRecord - sstRecord.size()) / 2;
        if (room == 0) {
            sstFlush();
            // A string going on in a CONTINUE record repeats its flags byte.
            sstRecord.append(char(0x01));
            room = (maxRecord - 1) / 2;
        }
        const qsizetype take = std::min(room, s.size() - at);
        Bytes part;
        part.utf16(s.mid(at, take));
        sstRecord += part.data;
        at += take;
    }
}

// The first body becomes the SST record and each later one a CONTINUE record.
void XlsWriter::Private::sstFlush()
{
    QByteArray r;
    record(r, sstFirst ? quint16(rSst) : quint16(rContinue), sstRecord);
    writeOut(sst, r);
    sstFirst = false;
    sstRecord.clear();
}

// Builds the globals up to and including the BOUNDSHEET records; `assemble` follows them with the
// string table and EOF. Each BOUNDSHEET holds the absolute stream offset of its sheet's BOF.
QByteArray XlsWriter::Private::globals(const QList<qint64> &sheetSizes, qint64 *sstSize)
{
    QByteArray g = bof(0x0005);
    record16(g, rInterfaceHdr, 0x04B0);
    record16(g, rMms, 0);
    record(g, rInterfaceEnd, QByteArray());
    {
        Bytes w;
        // A fixed 9-character name, padded with spaces to a 112-byte body.
        w.u16(9).u8(0).data.append("Yemekhane");
        w.data.append(112 - w.data.size(), ' ');
        record(g, rWriteAccess, w);
    }
    record16(g, rCodepage, 0x04B0); // UTF-16
    record16(g, rDsf, 0);
    {
        Bytes t;
        // One id per sheet, numbered from 1.
        for (int i = 0; i < sheets.size(); ++i)
            t.u16(quint16(i + 1));
        record(g, rTabId, t);
    }
    record16(g, rFnGroupCount, 0x000E);
    record16(g, rWindowProtect, 0);
    record16(g, rProtect, 0);
    record16(g, rObjProtect, 0);
    record16(g, rPassword, 0);
    record16(g, rProt4Rev, 0);
    record16(g, rProt4RevPass, 0);
    record16(g, rBackup, 0);
    record16(g, rHideObj, 0);
    record(
        g, rWindow1,
        Bytes().u16(0x01E0).u16(0x005A).u16(0x3FCF).u16(0x2A4E).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    record16(g, rDateMode, 0); // the 1900 date system
    record16(g, rPrecision, 1);
    record16(g, rRefreshAll, 0);
    record16(g, rBookBool, 0);

    // Fonts 0-3 and 5 (there is no font 4): Arial 10, the last one bold.
    for (int i = 0; i < 5; ++i) {
        // The fifth record written is font 5, since index 4 is skipped; `xfBold` refers to it.
        const bool boldFont = i == 4;
        Bytes f;
        f.u16(200).u16(boldFont ? 0x0001 : 0x0000).u16(0x7FFF).u16(boldFont ? 700 : 400).u16(0);
        f.u8(0).u8(0).u8(0).u8(0).string8(QStringLiteral("Arial"));
        record(g, rFont, f);
    }
    // The backslashes make the dots and the space print literally.
    const std::pair<quint16, QString> formats[] = {{fmtDate, QStringLiteral("dd\\.mm\\.yyyy")},
                                                   {fmtDateTime, QStringLiteral("dd\\.mm\\.yyyy\\ hh:mm:ss")},
                                                   {fmtTime, QStringLiteral("hh:mm:ss")}};
    for (const auto &[index, text] : formats)
        record(g, rFormat, Bytes().u16(index).string16(text));

    // XF: font, format, type and protection, alignment (bottom), rotation, indent, used
    // attributes, borders (none), pattern colours (automatic).
    auto xf = [&g](quint16 font, quint16 format, quint16 typeProt, quint8 used) {
        record(g, rXf,
               Bytes().u16(font).u16(format).u16(typeProt).u8(0x20).u8(0).u8(0).u8(used).u32(0).u32(0).u16(
                   0x20C0));
    };
    // These must match the `xf` enum: XFs 0-14 are style XFs, 15 is the default, 16 is bold (font
    // 5), and 17-19 carry the date, date-time and time formats.
    xf(0, 0, 0xFFF5, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(0, 0, 0xFFF5, 0xF4);
    xf(0, 0, 0x0001, 0x00);
    xf(5, 0, 0x0001, 0xF8);
    xf(0, fmtDate, 0x0001, 0xF8);
    xf(0, fmtDateTime, 0x0001, 0xF8);
    xf(0, fmtTime, 0x0001, 0xF8);
    record(g, rStyle, Bytes().u16(0x8000).u8(0).u8(0xFF)); // "Normal"
    record16(g, rUseSelfs, 1);

    QList<QByteArray> boundSheets;
    qint64 boundSize = 0;
    // Each offset starts as 0 and is filled in below, once the sizes before the sheets are known.
    for (int i = 0; i < sheets.size(); ++i) {
        boundSheets << QByteArray();
        record(boundSheets.last(), rBoundSheet,
               Bytes().u32(0).u8(0).u8(0).string8(QStringLiteral("Sayfa%1").arg(i + 1)));
        boundSize += boundSheets.last().size();
    }
    *sstSize = sst.size();
    // The first sheet starts after the globals, the BOUNDSHEET records (not yet in `g`), the
    // string table and the globals' EOF.
    qint64 at = g.size() + boundSize + *sstSize + eofRecord().size();
    for (int i = 0; i < sheets.size(); ++i) {
        // Writes the offset as the first field of the BOUNDSHEET body, just after the 4-byte
        // record header.
        qToLittleEndian(quint32(at), boundSheets[i].data() + 4);
        g += boundSheets[i];
        at += sheetSizes[i];
    }
    return g;
}

// Runs after all rows, so `widths` are final. DIMENSIONS gives `s.rows` and the column count as
// the ends of the used range.
QByteArray XlsWriter::Private::sheetHead(const Sheet &s) const
{
    QByteArray h = bof(0x0010);
    record16(h, rCalcMode, 1);
    record16(h, rCalcCount, 100);
    record16(h, rRefMode, 1);
    record16(h, rIteration, 0);
    record(h, rDelta, Bytes().f64(0.001));
    record16(h, rSaveRecalc, 1);
    record16(h, rPrintHeaders, 0);
    record16(h, rPrintGridlines, 0);
    record16(h, rGridSet, 1);
    record(h, rGuts, Bytes().u16(0).u16(0).u16(0).u16(0));
    record(h, rDefaultRowHeight, Bytes().u16(0).u16(0x00FF));
    record16(h, rWsBool, 0x04C1);
    record16(h, rDefColWidth, 8);
    for (int i = 0; i < columns.size(); ++i) {
        // Widths are in 1/256 of a character and capped at 255 characters: a caption "Name" gives
        // 6 characters, or 1536.
        const quint16 width = quint16(std::min(widths[i], 255) * 256);
        record(h, rColInfo, Bytes().u16(quint16(i)).u16(quint16(i)).u16(width).u16(xfDefault).u16(0).u16(0));
    }
    record(h, rDimensions, Bytes().u32(0).u32(s.rows).u16(0).u16(quint16(columns.size())).u16(0));
    return h;
}

QByteArray XlsWriter::Private::sheetTail(int index) const
{
    QByteArray t;
    // The first sheet is the one shown and selected.
    record(t, rWindow2,
           Bytes().u16(index == 0 ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x0040).u16(0).u16(0).u16(0).u32(0));
    t += eofRecord();
    return t;
}

namespace
{

// The OLE2 compound file around the workbook stream: 512-byte sectors, the stream first, then
// the directory, the allocation table and, for large files, its extension sectors.
constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD,
                  difatSector = 0xFFFFFFFC, noStream = 0xFFFFFFFF;
constexpr int sectorSize = 512;

// Builds one 128-byte directory entry. The name is UTF-16 with a terminator, padded to 64 bytes,
// and its length counts the terminator ("Workbook" gives 18). Sibling fields are empty, and the
// child, start sector and size follow. An empty name gives an unused entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes e;
    if (!name.isEmpty()) {
        e.utf16(name).u16(0);
    }
    e.zeros(64 - int(e.data.size()));
    e.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    e.u8(type).u8(type ? 1 : 0); // black in the red-black tree
    e.u32(noStream).u32(noStream).u32(child);
    e.zeros(16 + 4 + 16); // class id, state, times
    e.u32(start).u32(size).u32(0);
    return e.data;
}

} // namespace

// Computes every size first, because the compound-file header and the BOUNDSHEET offsets both
// depend on the total before any byte is written.
void XlsWriter::Private::assemble()
{
    QList<QByteArray> heads, tails;
    QList<qint64> sizes;
    for (int i = 0; i < sheets.size(); ++i) {
        heads << sheetHead(sheets[i]);
        tails << sheetTail(i);
        sizes << heads[i].size() + (sheets[i].end - sheets[i].start) + tails[i].size();
    }
    qint64 sstSize = 0;
    const QByteArray g = globals(sizes, &sstSize);
    // The workbook stream is the globals, string table, EOF and every sheet.
    qint64 streamSize = g.size() + sstSize + eofRecord().size();
    for (qint64 s : std::as_const(sizes))
        streamSize += s;
    // A stream under 4096 bytes would belong in the short-sector store: padding keeps it in
    // ordinary sectors, as other writers do.
    const qint64 padded = std::max<qint64>(streamSize, 4096);
    if (padded > 0x7FFFFE00) throw ExportError(QStringLiteral("Excel dosyası 2 GB sınırını aşıyor."));

    // Rounded up to whole sectors: 10,000 bytes need 20 sectors.
    const quint32 streamSectors = quint32((padded + sectorSize - 1) / sectorSize);
    // Allocation-table sectors must also describe themselves, so the counts are recomputed until
    // stable. Each table sector holds 128 entries, the header lists 109 table sectors, and each
    // extension sector lists 127 more. With 20 stream sectors, 22 sectors in all need one table
    // sector.
    quint32 fat = 1, difat = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fat + difat;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    // Layout: stream sectors first, the directory right after them, then the allocation table,
    // then its extension sectors.
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fat;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("%1 dosyası yazılamıyor: %2").arg(path, out.errorString()));

    Bytes header;
    header.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.zeros(16).u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6).zeros(6);
    // The table count, directory sector and extension fields come from the layout above. 4096 is
    // the size below which a stream would use short sectors, which the padding avoids.
    header.u32(0).u32(fat).u32(dirSector).u32(0).u32(4096).u32(endOfChain).u32(0);
    header.u32(difat ? firstDifat : endOfChain).u32(difat);
    // The header itself lists the first 109 table sectors; unused slots are free.
    for (quint32 i = 0; i < 109; ++i)
        header.u32(i < fat ? firstFat + i : freeSector);
    writeOut(out, header.data);

    // The workbook stream.
    writeOut(out, g);
    {
        QFile &f = sst;
        f.flush();
        f.seek(0);
        // The string table's first record carries the counts.
        QByteArray first = f.read(12);
        if (first.size() == 12) {
            qToLittleEndian(sstTotal, first.data() + 4);
            qToLittleEndian(sstUnique, first.data() + 8);
        }
        writeOut(out, first);
        // The rest of the string table is copied in 1 MiB pieces.
        while (!f.atEnd())
            writeOut(out, f.read(1 << 20));
    }
    writeOut(out, eofRecord());
    cells.flush();
    for (int i = 0; i < sheets.size(); ++i) {
        writeOut(out, heads[i]);
        // Each sheet's cell records are copied from their recorded range; an empty read means the
        // file is shorter than recorded.
        cells.seek(sheets[i].start);
        qint64 left = sheets[i].end - sheets[i].start;
        while (left > 0) {
            const QByteArray chunk = cells.read(std::min<qint64>(left, 1 << 20));
            if (chunk.isEmpty())
                throw ExportError(QStringLiteral("Geçici dosya okunamıyor: ") + cells.errorString());
            writeOut(out, chunk);
            left -= chunk.size();
        }
        writeOut(out, tails[i]);
    }
    // Pads the stream to whole sectors, covering the 4096-byte minimum as well.
    writeOut(out, QByteArray(qsizetype(streamSectors) * sectorSize - streamSize, '\0'));

    // Directory: the root, the workbook stream, two empty entries to fill the sector.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    dir += directoryEntry(QStringLiteral("Workbook"), 2, noStream, 0, quint32(padded));
    dir += directoryEntry(QString(), 0, noStream, 0, 0);
    dir += directoryEntry(QString(), 0, noStream, 0, 0);
    writeOut(out, dir);

    // Allocation table.
    Bytes table;
    auto flushTable = [&] {
        writeOut(out, table.data);
        table.data.clear();
    };
    const quint32 entries = fat * 128;
    // Stream sectors chain to the next one. The last stream sector and the directory end their
    // chains, table and extension sectors carry their markers, and the rest are free. With 20
    // stream sectors, entries 0-18 point onward, and 19 and 20 end.
    for (quint32 i = 0; i < entries; ++i) {
        quint32 v = freeSector;
        if (i + 1 < streamSectors)
            v = i + 1;
        else if (i + 1 == streamSectors || i == dirSector)
            v = endOfChain;
        else if (i >= firstFat && i < firstFat + fat)
            v = fatSector;
        else if (i >= firstDifat && i < firstDifat + difat)
            v = difatSector;
        table.u32(v);
        if (table.data.size() >= 1 << 16) flushTable();
    }
    flushTable();

    // Extension of the table's sector list past the 109 the header holds.
    for (quint32 s = 0; s < difat; ++s) {
        Bytes sec;
        for (quint32 j = 0; j < 127; ++j) {
            // Table sectors past the first 109 are listed here, 127 per sector; the last field
            // links to the next extension sector or ends the chain.
            const quint32 k = 109 + s * 127 + j;
            sec.u32(k < fat ? firstFat + k : freeSector);
        }
        sec.u32(s + 1 < difat ? firstDifat + s + 1 : endOfChain);
        writeOut(out, sec.data);
    }

    // Only here does the finished file replace the target.
    if (!out.commit())
        throw ExportError(QStringLiteral("%1 dosyası yazılamıyor: %2").arg(path, out.errorString()));
}

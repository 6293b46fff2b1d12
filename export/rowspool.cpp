/*
 * Keeps rows in a temporary file and reads them back either by row number or from the start. Each
 * cell is written as a 4-byte little-endian length and then its UTF-8 bytes, and the length
 * 0xFFFFFFFF marks a null. `append` encodes a row into a memory buffer, which `flush` writes out
 * once it reaches 64 KiB, and `m_offsets` records where each row starts. RowParser splits a byte
 * range back into rows for both readers. `row` caches 256-row pages through `readPage`, while
 * SpoolSource opens the same file again by name and reads it page by page.
 */
#include "rowspool.h"

#include "tablewriter.h"

#include <QtEndian>

namespace
{

// Rows per page, both for `row`'s cache and for SpoolSource. A page is read in one call, from the
// offset of its first row to the offset of the row after its last.
constexpr qint64 pageRows = 256;
// Length that stands for a null cell instead of a byte count.
constexpr quint32 nullLength = 0xFFFFFFFF;

// Splits the bytes of consecutive rows into values.
class RowParser
{
public:
    // `m_at` starts at 0, so parsing begins at the first byte of `bytes`, which must hold whole
    // rows.
    RowParser(const QByteArray &bytes, int columns) : m_bytes(bytes), m_columns(columns) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Reads `m_columns` cells from `m_at` onward. Example: the cells "ab" and null are stored as
    // 02 00 00 00 'a' 'b' FF FF FF FF; they come back as {"ab", QVariant()}, and `m_at` moves on
    // by 10.
    QVariantList next()
    {
        QVariantList row;
        row.reserve(m_columns);
        for (int c = 0; c < m_columns; ++c) {
            // Fewer than 4 bytes left means the range ended inside a row.
            if (m_at + 4 > m_bytes.size()) throw ExportError(QStringLiteral("Geçici sonuç dosyası bozuk."));
            const quint32 n = qFromLittleEndian<quint32>(m_bytes.constData() + m_at);
            m_at += 4;
            if (n == nullLength) {
                row << QVariant();
                continue;
            }
            // Widening `n` to qint64 keeps the sum signed, so it is compared with `size()` without
            // unsigned arithmetic.
            if (m_at + qint64(n) > m_bytes.size())
                throw ExportError(QStringLiteral("Geçici sonuç dosyası bozuk."));
            row << QString::fromUtf8(m_bytes.constData() + m_at, n);
            m_at += n;
        }
        return row;
    }

private:
    // A reference, not a copy: the array must stay alive while the parser is used.
    const QByteArray &m_bytes;
    int m_columns;
    qint64 m_at = 0;
};

} // namespace

// Reads a finished spool from the start through a file handle of its own.
class SpoolSource : public RowSource
{
public:
    // Copies the offsets and the column count, and opens the spool's temporary file a second time
    // by name. Its read position is therefore separate from the spool's and from other sources'.
    SpoolSource(const RowSpool &spool, QList<ExportColumn> columns)
        : m_columns(std::move(columns)), m_file(spool.m_file.fileName()), m_offsets(spool.m_offsets),
          m_columnCount(spool.m_columns)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ExportError(QStringLiteral("Geçici sonuç dosyası okunamıyor: ") + m_file.errorString());
    }

    QList<ExportColumn> columns() const override { return m_columns; }

    // `m_offsets` holds one more entry than there are rows. When the current page is used up, the
    // next one is read. Each value is converted by `typedValue` for its column's type; values past
    // the column list stay as text.
    bool next(QVariantList &row) override
    {
        if (m_row >= m_offsets.size() - 1) return false;
        if (m_pageRow >= m_page.size()) {
            // A page of rows at a time.
            const qint64 last = std::min<qint64>(m_row + pageRows, m_offsets.size() - 1);
            m_file.seek(m_offsets[m_row]);
            const QByteArray bytes = m_file.read(m_offsets[last] - m_offsets[m_row]);
            m_page.clear();
            RowParser p(bytes, m_columnCount);
            while (!p.atEnd())
                m_page << p.next();
            m_pageRow = 0;
            // An empty page means the file held fewer bytes than the offsets promise; `m_page.at`
            // below needs at least one row.
            if (m_page.isEmpty()) throw ExportError(QStringLiteral("Geçici sonuç dosyası bozuk."));
        }
        row = m_page.at(m_pageRow++);
        for (int c = 0; c < row.size() && c < m_columns.size(); ++c)
            row[c] = typedValue(m_columns[c].type, row[c]);
        // `m_row` is the number of rows handed out, and also the index of the first row of the
        // next page.
        ++m_row;
        return true;
    }

private:
    QList<ExportColumn> m_columns;
    QFile m_file;
    QVector<qint64> m_offsets;
    int m_columnCount;
    qint64 m_row = 0;
    QVector<QVariantList> m_page;
    qsizetype m_pageRow = 0;
};

RowSpool::RowSpool(int columnCount) : m_columns(columnCount)
{
    if (!m_file.open())
        throw ExportError(QStringLiteral("Geçici sonuç dosyası açılamıyor: ") + m_file.errorString());
}

RowSpool::~RowSpool() = default;

// A missing entry in `cells` comes back from `value()` as a null QByteArray and is written as
// null, and extra entries are ignored. So every row has exactly `m_columns` cells.
void RowSpool::append(const QVector<QByteArray> &cells)
{
    const qsizetype before = m_buffer.size();
    for (int c = 0; c < m_columns; ++c) {
        const QByteArray v = cells.value(c);
        char len[4];
        qToLittleEndian(v.isNull() ? nullLength : quint32(v.size()), len);
        m_buffer.append(len, 4);
        m_buffer.append(v);
    }
    // `m_offsets` starts as {0}, so the first row's end is 0 plus its byte count; for "ab" and
    // null that is 10.
    m_offsets.append(m_offsets.last() + (m_buffer.size() - before));
    if (m_buffer.size() >= 1 << 16) flush();
}

// The buffer is cleared only after a complete write; a short write throws ExportError.
void RowSpool::flush()
{
    if (m_buffer.isEmpty()) return;
    if (m_file.write(m_buffer) != m_buffer.size())
        throw ExportError(QStringLiteral("Geçici sonuç dosyası yazılamıyor: ") + m_file.errorString());
    m_buffer.clear();
}

// QFile::flush moves Qt's own write buffer into the file, which SpoolSource reads through a
// different handle.
void RowSpool::finish()
{
    flush();
    if (!m_file.flush())
        throw ExportError(QStringLiteral("Geçici sonuç dosyası yazılamıyor: ") + m_file.errorString());
}

// Returns an empty list for an index out of range. Index 600 lies in page 600 / 256 = 2, at entry
// 600 % 256 = 88.
QVariantList RowSpool::row(qint64 index)
{
    if (index < 0 || index >= count()) return QVariantList();
    const qint64 page = index / pageRows;
    if (!m_pages.contains(page)) readPage(page);
    // The QCache keeps at most 8 pages and drops others as needed; the requested page is present,
    // whether it was already cached or just inserted by `readPage`.
    return m_pages.object(page)->value(index % pageRows);
}

// Shares `m_file` with `append`: it seeks to the page, reads it, then moves back to the end.
void RowSpool::readPage(qint64 page)
{
    // Rows not yet written out are still in the buffer.
    flush();
    m_file.flush();
    const qint64 first = page * pageRows;
    const qint64 last = std::min(first + pageRows, count());
    if (!m_file.seek(m_offsets[first]))
        throw ExportError(QStringLiteral("Geçici sonuç dosyası okunamıyor: ") + m_file.errorString());
    const QByteArray bytes = m_file.read(m_offsets[last] - m_offsets[first]);
    auto rows = std::make_unique<QVector<QVariantList>>();
    RowParser p(bytes, m_columns);
    while (!p.atEnd())
        rows->append(p.next());
    // The next `flush` writes at the current position, so that position must be the end again.
    m_file.seek(m_file.size());
    // QCache takes ownership of the pointer, hence `release()`.
    m_pages.insert(page, rows.release());
}

// The source copies the offsets but reads the spool's own temporary file, which the spool removes
// when it is destroyed. The spool must therefore outlive the source.
std::unique_ptr<RowSource> RowSpool::source(const QList<ExportColumn> &columns) const
{
    return std::make_unique<SpoolSource>(*this, columns);
}

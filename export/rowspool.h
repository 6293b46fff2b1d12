#pragma once

#include "rowsource.h"

#include <QByteArray>
#include <QCache>
#include <QFile>
#include <QTemporaryFile>
#include <QVector>
#include <memory>

// Rows kept in a temporary file instead of memory: a result of any length is written once, then
// read back by row number (a grid showing what is on screen) or from the start (an export).
// Memory holds one file offset per row and a few pages of rows.
//
// One thread appends and then calls `finish`; after that the spool does not change, and other
// threads may read it at the same time through sources of their own (`source`). `row` keeps a
// cache and belongs to one thread. Errors are thrown as ExportError.
class RowSpool
{
public:
    explicit RowSpool(int columnCount);
    ~RowSpool();
    RowSpool(const RowSpool &) = delete;
    RowSpool &operator=(const RowSpool &) = delete;

    int columnCount() const { return m_columns; }
    // A null QByteArray is a null value; the texts are UTF-8.
    void append(const QVector<QByteArray> &cells);
    void finish();
    qint64 count() const { return m_offsets.size() - 1; }

    // The values of a row as texts (null for null).
    QVariantList row(qint64 index);
    // Reads the rows from the start, typed by the columns' types (see typedValue).
    std::unique_ptr<RowSource> source(const QList<ExportColumn> &columns) const;

private:
    friend class SpoolSource;
    void flush();
    void readPage(qint64 page);

    int m_columns;
    QTemporaryFile m_file;
    QByteArray m_buffer;
    // Start of every row and the end of the last.
    QVector<qint64> m_offsets{0};
    QCache<qint64, QVector<QVariantList>> m_pages{8};
};

#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What a column holds, which decides how a writer puts its values down (a spreadsheet keeps
// numbers as numbers and dates as dates; text files write them as the grid shows them).
enum class ColumnType { Text, Integer, Number, Date, DateTime, Time };

struct ExportColumn {
    QString caption;
    ColumnType type = ColumnType::Text;
};

// Rows handed to a writer one at a time, so that a table of any length is written without
// holding it.
//
// A value is null (an invalid QVariant), a number, a QDate, QDateTime or QTime, or text; in a
// number column the text of a number as the server wrote it ("12.50") is a number too.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual QList<ExportColumn> columns() const = 0;
    // Fills `row` with the next row's values, one per column; false after the last row.
    virtual bool next(QVariantList &row) = 0;
};

// Rows held in a list: small tables and the tests.
class ListRowSource : public RowSource
{
public:
    ListRowSource(QList<ExportColumn> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    QList<ExportColumn> columns() const override { return m_columns; }
    bool next(QVariantList &row) override
    {
        if (m_next >= m_rows.size()) return false;
        row = m_rows.at(m_next++);
        return true;
    }

private:
    QList<ExportColumn> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};

// The value a server's text stands for in a column of this type: dates, times and date-times
// become QDate, QTime and QDateTime (the zero date is null; a time outside the day stays text);
// everything else stays text. Null stays null.
QVariant typedValue(ColumnType type, const QVariant &text);

// True for a value held as a number (integers, floating point, truth values).
bool isNumberValue(const QVariant &value);

// The column type for values of this meta type (as a query's fields give them).
ColumnType columnTypeOf(int metaTypeId);

// A value as a grid shows it: dates as dd.mm.yyyy, times as hh:mm:ss, numbers as written.
QString displayText(const QVariant &value);

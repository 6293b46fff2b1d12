#pragma once

#include "tablewriter.h"

#include <memory>

// An Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file, as Excel itself writes
// them. Numbers are written as numbers, dates, times and date-times as numbers with a date
// format, texts in the shared string table as UTF-16, so Turkish letters stay intact.
//
// Rows go to temporary files as they come, so memory stays flat whatever the length. A sheet
// holds at most 65,536 rows: later rows go on to the next sheet ("Sayfa2", ...) under the
// captions again. Columns past the 256th are left out, as the format has no room for them.
class XlsWriter : public TableWriter
{
public:
    explicit XlsWriter(const QString &path);
    ~XlsWriter() override;

    void begin(const QList<ExportColumn> &columns) override;
    void writeRow(const QVariantList &values, RowKind kind = RowKind::Data) override;
    void finish() override;

    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

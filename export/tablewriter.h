#pragma once

#include "rowsource.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// A file that could not be written: the reason, for the user.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class ExportFormat { Xls, Html, Text, Xml };

// Writes one table to a file: the captions first, then the rows as they come, then `finish`
// puts the file in place. Until `finish` the target is untouched, so an export stopped half-way
// leaves no half-written file. Errors are thrown as ExportError.
class TableWriter
{
public:
    // Footer rows (totals) follow the data and stand out from it.
    enum class RowKind { Data, Footer };

    virtual ~TableWriter() = default;
    virtual void begin(const QList<ExportColumn> &columns) = 0;
    virtual void writeRow(const QVariantList &values, RowKind kind = RowKind::Data) = 0;
    virtual void finish() = 0;
};

std::unique_ptr<TableWriter> createWriter(ExportFormat format, const QString &path);

// "xls", "html", "txt", "xml".
QString formatExtension(ExportFormat format);
// The path with the extension of its file name replaced (or added): "a/b.htm" -> "a/b.html".
QString withExtension(const QString &path, const QString &extension);

// Writes every row of `source` through `writer`, from `begin` to `finish`. `progress` is called
// now and then with the number of rows written so far; when it returns false the export stops
// and the file is not written. Returns the number of rows written, or -1 when stopped.
qint64 writeAll(RowSource &source, TableWriter &writer,
                const std::function<bool(qint64 rows)> &progress = {});

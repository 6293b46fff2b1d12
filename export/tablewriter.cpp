/*
 * Writes tables as HTML, tab-separated text or XML, and holds the value rules all formats share.
 * The three text formats build on TextFileWriter. It collects UTF-8 in a buffer, writes it to a
 * QSaveFile in 64 KiB steps, and replaces the target only in `finish`, after the subclass's
 * closing markup. `createWriter` picks a writer, with XLS handled by XlsWriter. `typedValue` turns
 * stored texts into dates and times, `displayText` turns values back into the text a user reads,
 * and `writeAll` drives a source through a writer.
 */
#include "tablewriter.h"

#include "xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTime>

namespace
{

// A text file written through a buffer of its own into a QSaveFile, so that a stopped export
// leaves nothing behind.
class TextFileWriter : public TableWriter
{
public:
    // QSaveFile writes to a temporary file until `commit`. If it cannot be opened, the constructor
    // throws ExportError.
    explicit TextFileWriter(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("%1 dosyası yazılamıyor: %2").arg(path, m_file.errorString()));
    }

    // The closing markup goes into the buffer first, the buffer goes to the file, and only then
    // does `commit` put the file in place. A writer destroyed without `finish` leaves the target
    // as it was.
    void finish() override
    {
        writeEnd();
        flush();
        if (!m_file.commit())
            throw ExportError(
                QStringLiteral("%1 dosyası yazılamıyor: %2").arg(m_file.fileName(), m_file.errorString()));
    }

protected:
    virtual void writeEnd() {}
    // Text is buffered as UTF-8 and written once 64 KiB have gathered.
    void put(const QString &text)
    {
        m_buffer += text.toUtf8();
        if (m_buffer.size() >= 1 << 16) flush();
    }
    // Set by each subclass's `begin`. `writeRow` walks this list rather than `values`, so a short
    // row gets empty cells and extra values are dropped.
    QList<ExportColumn> m_columns;

private:
    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            throw ExportError(
                QStringLiteral("%1 dosyası yazılamıyor: %2").arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
    }

    QSaveFile m_file;
    QByteArray m_buffer;
};

// `toHtmlEscaped` covers &, <, > and "; the apostrophe is added so the result can also stand
// inside a single-quoted attribute.
QString htmlEscaped(const QString &s)
{
    QString r = s.toHtmlEscaped();
    r.replace(u'\'', QLatin1String("&#39;"));
    return r;
}

class HtmlWriter : public TextFileWriter
{
public:
    using TextFileWriter::TextFileWriter;

    void begin(const QList<ExportColumn> &columns) override
    {
        m_columns = columns;
        put(QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n"
            "table { border-collapse: collapse; font-family: Arial, sans-serif; font-size: 10pt; }\n"
            "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
            "th { background: #e4eefa; }\n"
            "td.n { text-align: right; }\n"
            "tr.f td { font-weight: bold; }\n"
            "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>"));
        for (const ExportColumn &c : columns)
            put(QStringLiteral("<th>") + htmlEscaped(c.caption) + QStringLiteral("</th>"));
        put(QStringLiteral("</tr>\n</thead>\n<tbody>\n"));
    }

    void writeRow(const QVariantList &values, RowKind kind) override
    {
        put(kind == RowKind::Footer ? QStringLiteral("<tr class=\"f\">") : QStringLiteral("<tr>"));
        for (int i = 0; i < m_columns.size(); ++i) {
            const QVariant v = values.value(i);
            const ColumnType t = m_columns[i].type;
            // A cell is right-aligned when its value is numeric or its column is Integer or
            // Number, so numbers still held as text in a numeric column line up too.
            const bool number = isNumberValue(v) || t == ColumnType::Integer || t == ColumnType::Number;
            put(number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>"));
            put(htmlEscaped(displayText(v)));
            put(QStringLiteral("</td>"));
        }
        put(QStringLiteral("</tr>\n"));
    }

protected:
    void writeEnd() override { put(QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n")); }
};

// Tab-separated lines, the captions first. A tab or line break inside a value would split its
// row, so it becomes a blank.
class TextWriter : public TextFileWriter
{
public:
    using TextFileWriter::TextFileWriter;

    void begin(const QList<ExportColumn> &columns) override
    {
        m_columns = columns;
        QStringList captions;
        for (const ExportColumn &c : columns)
            captions << c.caption;
        line(captions);
    }

    void writeRow(const QVariantList &values, RowKind) override
    {
        QStringList cells;
        for (int i = 0; i < m_columns.size(); ++i)
            cells << displayText(values.value(i));
        line(cells);
    }

private:
    // Takes `cells` by value so it can edit copies: "a\tb" is written as "a b".
    void line(QStringList cells)
    {
        for (QString &c : cells)
            for (QChar &ch : c)
                if (ch == u'\t' || ch == u'\n' || ch == u'\r') ch = u' ';
        put(cells.join(u'\t') + u'\n');
    }
};

// Characters XML 1.0 cannot carry (most control characters) become U+FFFD.
QString xmlEscaped(const QString &s)
{
    // Each UTF-16 unit is checked on its own, so surrogate pairs pass unchanged. Tab, line feed
    // and carriage return are kept. Example: "a<" followed by U+0001 becomes "a&lt;" followed by
    // U+FFFD.
    QString r;
    r.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'&':
            r += QLatin1String("&amp;");
            break;
        case u'<':
            r += QLatin1String("&lt;");
            break;
        case u'>':
            r += QLatin1String("&gt;");
            break;
        case u'"':
            r += QLatin1String("&quot;");
            break;
        default:
            if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
                r += QChar(0xFFFD);
            else
                r += ch;
        }
    }
    return r;
}

// Text, and any value not listed, is written as "text".
QString xmlType(ColumnType t)
{
    switch (t) {
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::Number:
        return QStringLiteral("number");
    case ColumnType::Date:
        return QStringLiteral("date");
    case ColumnType::DateTime:
        return QStringLiteral("datetime");
    case ColumnType::Time:
        return QStringLiteral("time");
    case ColumnType::Text:
        break;
    }
    return QStringLiteral("text");
}

// Dates and times in ISO form, which other programs read without guessing.
QString xmlValue(const QVariant &v)
{
    // Date-times have no fraction or time zone. Every other value goes through `displayText`, so
    // doubles come out in the C locale.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return displayText(v);
    }
}

// <table><columns><column type="...">caption</column>...</columns><row><cell>...</cell>...</row>
// ...</table>; a null value is an empty cell marked null="true".
class XmlWriter : public TextFileWriter
{
public:
    using TextFileWriter::TextFileWriter;

    void begin(const QList<ExportColumn> &columns) override
    {
        m_columns = columns;
        put(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n<columns>\n"));
        for (const ExportColumn &c : columns)
            put(QStringLiteral("<column type=\"%1\">%2</column>\n")
                    .arg(xmlType(c.type), xmlEscaped(c.caption)));
        put(QStringLiteral("</columns>\n"));
    }

    void writeRow(const QVariantList &values, RowKind kind) override
    {
        put(kind == RowKind::Footer ? QStringLiteral("<row kind=\"footer\">") : QStringLiteral("<row>"));
        for (int i = 0; i < m_columns.size(); ++i) {
            const QVariant v = values.value(i);
            // Only a null value gets the `null` marker; an empty string is written as an empty
            // `<cell></cell>`.
            if (v.isNull())
                put(QStringLiteral("<cell null=\"true\"/>"));
            else
                put(QStringLiteral("<cell>") + xmlEscaped(xmlValue(v)) + QStringLiteral("</cell>"));
        }
        put(QStringLiteral("</row>\n"));
    }

protected:
    void writeEnd() override { put(QStringLiteral("</table>\n")); }
};

} // namespace

// Maps a value's meta type to a column type. Bool is not listed, so a bool column is Text.
ColumnType columnTypeOf(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Number;
    case QMetaType::QDate:
        return ColumnType::Date;
    case QMetaType::QTime:
        return ColumnType::Time;
    case QMetaType::QDateTime:
        return ColumnType::DateTime;
    default:
        return ColumnType::Text;
    }
}

// Bool counts as a number here, so HTML right-aligns it and the XLS writer stores it as 1 or 0.
// Char and UChar do not count.
bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Null stays null. A date that is not ISO, or a date-time that fits neither pattern, also becomes
// null. A time that fails keeps its text: "123:45:00" gives "123:45:0" after `left(8)`, which does
// not parse, so the string is returned. Integer, Number and Text stay strings; the writers treat
// numbers themselves.
QVariant typedValue(ColumnType type, const QVariant &text)
{
    if (text.isNull()) return QVariant();
    const QString s = text.toString();
    switch (type) {
    case ColumnType::Date: {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::DateTime: {
        // "yyyy-MM-dd hh:mm:ss", maybe with a fraction of a second.
        QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The fallback accepts the ISO form with a 'T' between date and time; `left(19)` drops any
        // fraction of a second in both forms.
        if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnType::Time: {
        const QTime t = QTime::fromString(s.left(8), QStringLiteral("hh:mm:ss"));
        // The length check and the colon at index 2 accept only texts that begin with a two-digit
        // hour.
        return t.isValid() && s.size() >= 8 && s.at(2) == u':' ? QVariant(t) : QVariant(s);
    }
    default:
        return s;
    }
}

// Turns a value into the text shown to users. Dates use day.month.year, and doubles use the C
// locale with 15 significant digits, so 0.1 + 0.2 shows as 0.3. A null value of any other type
// gives an empty string.
QString displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

// Returns nullptr for a value outside the enum.
std::unique_ptr<TableWriter> createWriter(ExportFormat format, const QString &path)
{
    switch (format) {
    case ExportFormat::Xls:
        return std::make_unique<XlsWriter>(path);
    case ExportFormat::Html:
        return std::make_unique<HtmlWriter>(path);
    case ExportFormat::Text:
        return std::make_unique<TextWriter>(path);
    case ExportFormat::Xml:
        return std::make_unique<XmlWriter>(path);
    }
    return nullptr;
}

QString formatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Xml:
        return QStringLiteral("xml");
    }
    return QString();
}

// Example: in "a.b/c" the last dot (index 1) lies before the last slash (index 3), giving
// "a.b/c.html". In ".bashrc" the dot is at 0, which is not past slash + 1 = 0, so the whole name
// is kept and becomes ".bashrc.txt". Only '/' counts as a separator.
QString withExtension(const QString &path, const QString &extension)
{
    // Only the file name's last extension goes; a dot in a folder name is not one.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + u'.' + extension;
}

// All rows are written as Data, and the same `row` object is reused for each. `progress` runs
// every 1000 rows and once after the last. Returning -1 before `finish` means the writer never
// commits.
qint64 writeAll(RowSource &source, TableWriter &writer, const std::function<bool(qint64 rows)> &progress)
{
    writer.begin(source.columns());
    QVariantList row;
    qint64 n = 0;
    while (source.next(row)) {
        writer.writeRow(row);
        ++n;
        if (progress && n % 1000 == 0 && !progress(n)) return -1;
    }
    if (progress && !progress(n)) return -1;
    writer.finish();
    return n;
}

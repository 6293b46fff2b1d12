/*
 * Wraps the MySQL C client's prepared-statement calls for repeated execution. The constructor
 * takes the client handle from the Qt connection, prepares the text, sizes one bind slot per "?"
 * mark and binds every result column to a text buffer. exec binds the values into storage kept in
 * Private, executes, and stores the whole result on the client. next fetches rows into the buffers
 * and fetches again any column that did not fit. The accessors read those buffers, and they act as
 * if the column were null while no row is current.
 */
#include "statement.h"

#include "sql.h"

#include <QSqlDriver>
#include <algorithm>
#include <mysql.h>
#include <vector>

struct Statement::Private {
    MYSQL *mysql = nullptr;
    MYSQL_STMT *stmt = nullptr;
    unsigned long paramCount = 0;
    bool hasRows = false; // a result is stored and not yet freed
    // True only after next has returned a row, until the rows end or exec runs again; isNull and
    // the accessors check it.
    bool onRow = false;

    // buffer receives the text, and length is the full length the server reported, which exceeds
    // the buffer when a value was cut. isNull and error are filled by the client on every fetch.
    struct Column {
        QByteArray buffer;
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
    };
    std::vector<Column> columns;
    std::vector<MYSQL_BIND> resultBinds;
    std::vector<MYSQL_BIND> paramBinds;
    // Bound values live here until the execution is done.
    std::vector<long long> integers;
    std::vector<QByteArray> texts;
    std::vector<my_bool> nulls;

    [[noreturn]] void fail(const QString &sql, const char *what) const
    {
        // The error is taken from the statement when one exists, otherwise from the connection,
        // for example when mysql_stmt_init fails. The message starts with the step, as in "Unable
        // to execute statement: ...".
        const unsigned int code = stmt ? mysql_stmt_errno(stmt) : mysql_errno(mysql);
        const char *text = stmt ? mysql_stmt_error(stmt) : mysql_error(mysql);
        throw SqlError(QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(text), sql,
                       int(code));
    }
};

MYSQL *Statement::handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver registers the handle's type under the structure's name or the typedef's.
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    // The QVariant holds a MYSQL pointer, and constData points at that pointer.
    return *static_cast<MYSQL *const *>(h.constData());
}

Statement::Statement(const QSqlDatabase &db, const QString &sql) : d(std::make_unique<Private>()), m_sql(sql)
{
    d->mysql = handleOf(db);
    // Code 2006, so connectionLost() reports it as a lost link.
    if (!d->mysql) throw SqlError(QStringLiteral("Veritabanı bağlantısı açık değil"), sql, 2006);
    d->stmt = mysql_stmt_init(d->mysql);
    if (!d->stmt) d->fail(sql, "Unable to prepare statement");
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(d->stmt, text.constData(), text.size()) != 0) {
        const QString message = QString::fromUtf8(mysql_stmt_error(d->stmt));
        const int code = int(mysql_stmt_errno(d->stmt));
        // The statement is closed here because the destructor does not run for a constructor that
        // throws.
        mysql_stmt_close(d->stmt);
        d->stmt = nullptr;
        throw SqlError(QStringLiteral("Unable to prepare statement: ") + message, sql, code);
    }
    d->paramCount = mysql_stmt_param_count(d->stmt);
    d->paramBinds.resize(d->paramCount);
    d->integers.resize(d->paramCount);
    d->texts.resize(d->paramCount);
    d->nulls.resize(d->paramCount);
    // A statement with no result set, such as an insert or an update, has no metadata. columns
    // then stays empty, and exec skips binding and storing a result.
    if (MYSQL_RES *meta = mysql_stmt_result_metadata(d->stmt)) {
        const unsigned int n = mysql_num_fields(meta);
        const MYSQL_FIELD *fields = mysql_fetch_fields(meta);
        d->columns.resize(n);
        d->resultBinds.assign(n, MYSQL_BIND{});
        for (unsigned int i = 0; i < n; ++i) {
            // Every column is read as text; the buffer fits the column's widest value, so only
            // long texts and blobs need a second fetch.
            const unsigned long width = std::clamp<unsigned long>(fields[i].length + 1, 32, 1024);
            Private::Column &c = d->columns[i];
            c.buffer.resize(width);
            MYSQL_BIND &b = d->resultBinds[i];
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.buffer.data();
            b.buffer_length = width;
            b.length = &c.length;
            b.is_null = &c.isNull;
            b.error = &c.error;
        }
        mysql_free_result(meta);
    }
}

Statement::~Statement()
{
    if (d->stmt) mysql_stmt_close(d->stmt);
}

int Statement::columnCount() const
{
    return int(d->columns.size());
}

MYSQL *Statement::handle() const
{
    return d->mysql;
}

bool Statement::isAttached() const
{
    // Closing a client handle detaches its statements (a new handle may even reuse its address).
    return d->stmt && d->mysql && d->stmt->mysql == d->mysql;
}

void Statement::exec(const QVariantList &values)
{
    if (d->hasRows) {
        // The rows stored by the previous execution are released before the statement runs again.
        mysql_stmt_free_result(d->stmt);
        d->hasRows = false;
    }
    d->onRow = false;
    // A wrong count is refused before anything is bound, with code 0.
    if (qsizetype(d->paramCount) != values.size())
        throw SqlError(QStringLiteral("%1 values bound to a statement with %2 marks")
                           .arg(values.size())
                           .arg(d->paramCount),
                       m_sql);
    auto &integers = d->integers;
    auto &texts = d->texts;
    auto &nulls = d->nulls;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        MYSQL_BIND &b = d->paramBinds[i];
        // Each slot is reset because it can switch between integer and text from one execution to
        // the next, and a stale buffer_length must not remain.
        b = MYSQL_BIND{};
        nulls[i] = v.isNull();
        b.is_null = &nulls[i];
        // Integral and bool values are bound as 64-bit integers. Every other type, doubles and
        // dates included, is sent as its toString text. A null value still takes a branch, but
        // is_null keeps its buffer from being read.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            integers[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
            break;
        default:
            texts[i] = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[i].data();
            b.buffer_length = texts[i].size();
            break;
        }
    }
    if (d->paramCount > 0 && mysql_stmt_bind_param(d->stmt, d->paramBinds.data()) != 0)
        d->fail(m_sql, "Unable to bind value");
    if (mysql_stmt_execute(d->stmt) != 0) d->fail(m_sql, "Unable to execute statement");
    // store_result brings the whole result to the client before the first fetch.
    if (!d->columns.empty()) {
        if (mysql_stmt_bind_result(d->stmt, d->resultBinds.data()) != 0)
            d->fail(m_sql, "Unable to bind result");
        if (mysql_stmt_store_result(d->stmt) != 0) d->fail(m_sql, "Unable to store result");
        d->hasRows = true;
    }
}

bool Statement::next()
{
    if (!d->hasRows) return false;
    // 0 is a row, MYSQL_NO_DATA the end, 1 an error, and MYSQL_DATA_TRUNCATED a row where some
    // column was longer than its buffer.
    const int r = mysql_stmt_fetch(d->stmt);
    if (r == MYSQL_NO_DATA) {
        d->onRow = false;
        return false;
    }
    if (r == 1) d->fail(m_sql, "Unable to fetch row");
    // Each cut column is read again from offset 0 into a buffer grown to length + 1. A 3000-byte
    // text in a 1024-byte buffer grows it to 3001, and the larger buffer stays for later rows.
    if (r == MYSQL_DATA_TRUNCATED) {
        for (size_t i = 0; i < d->columns.size(); ++i) {
            Private::Column &c = d->columns[i];
            if (!c.error) continue;
            c.buffer.resize(c.length + 1);
            MYSQL_BIND b{};
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.buffer.data();
            b.buffer_length = c.buffer.size();
            if (mysql_stmt_fetch_column(d->stmt, &b, unsigned(i), 0) != 0)
                d->fail(m_sql, "Unable to fetch column");
            // The next row is fetched into the bound buffer again, which may have moved.
            d->resultBinds[i].buffer = c.buffer.data();
            d->resultBinds[i].buffer_length = c.buffer.size();
            c.error = 0;
        }
        // Binding again makes later fetches write into the grown buffers.
        mysql_stmt_bind_result(d->stmt, d->resultBinds.data());
    }
    d->onRow = true;
    return true;
}

bool Statement::isNull(int column) const
{
    // A column out of range, or no current row, counts as null, so text, integer and bytes then
    // give an empty value or 0.
    if (!d->onRow || column < 0 || size_t(column) >= d->columns.size()) return true;
    return d->columns[column].isNull;
}

QString Statement::text(int column) const
{
    if (isNull(column)) return QString();
    const Private::Column &c = d->columns[column];
    // The minimum keeps the read inside the buffer even if the reported length is larger.
    return QString::fromUtf8(c.buffer.constData(),
                             qsizetype(std::min<unsigned long>(c.length, c.buffer.size())));
}

qint64 Statement::integer(int column) const
{
    if (isNull(column)) return 0;
    const Private::Column &c = d->columns[column];
    // fromRawData does not copy. v is used only within this call, while the buffer is unchanged.
    const QByteArray v = QByteArray::fromRawData(
        c.buffer.constData(), qsizetype(std::min<unsigned long>(c.length, c.buffer.size())));
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) n = qint64(v.toDouble()); // sums arrive as decimals
    return n;
}

QByteArray Statement::bytes(int column) const
{
    if (isNull(column)) return QByteArray();
    const Private::Column &c = d->columns[column];
    return QByteArray(c.buffer.constData(), qsizetype(std::min<unsigned long>(c.length, c.buffer.size())));
}

quint64 Statement::lastInsertId() const
{
    // Both counts refer to the last execution of this statement.
    return mysql_stmt_insert_id(d->stmt);
}

quint64 Statement::affectedRows() const
{
    return mysql_stmt_affected_rows(d->stmt);
}

/*
 * Gives one raw MySQL client connection, held behind a private handle, for statements typed by an
 * administrator. open sets the timeout, character set, collation and SQL mode, and any failure
 * leaves the session closed. run sends one statement and streams the first result's rows to the
 * callbacks with mysql_use_result, then drains and drops any further results. interruptQuery stops
 * a running statement from a different connection by the server thread id that threadId reports.
 */
#include "querysession.h"

#include <mysql.h>

namespace
{

// Types not listed here, such as blobs, BIT and JSON, are described as QString. The values
// themselves still arrive as raw bytes; this type only tells the caller how to read them.
QMetaType::Type fieldType(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return QMetaType::LongLong;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    case MYSQL_TYPE_TIME:
        return QMetaType::QTime;
    default:
        return QMetaType::QString;
    }
}

} // namespace

struct QuerySession::Private {
    MYSQL *mysql = nullptr;

    [[noreturn]] void fail(const QString &sql) const
    {
        throw SqlError(QString::fromUtf8(mysql_error(mysql)), sql, int(mysql_errno(mysql)));
    }
};

QuerySession::QuerySession() : d(std::make_unique<Private>()) {}

QuerySession::~QuerySession()
{
    close();
}

bool QuerySession::open(const ConnectionSettings &s, QString *error)
{
    // Any earlier connection is closed first, so reopening a session is allowed.
    close();
    d->mysql = mysql_init(nullptr);
    if (!d->mysql) {
        if (error) *error = QStringLiteral("mysql_init");
        return false;
    }
    const unsigned int timeout = 5;
    mysql_options(d->mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(d->mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = s.host.toUtf8(), user = s.user.toUtf8(), password = s.password.toUtf8(),
                     database = s.database.toUtf8(), socket = s.socket.toUtf8();
    // As for every connection: the socket only when the server is the local one.
    const bool useSocket = !s.socket.isEmpty() && s.host == QLatin1String("localhost");
    // CLIENT_MULTI_RESULTS lets a procedure call return results. If the connect or either session
    // statement fails, the message is kept and the handle closed, so isOpen is false afterwards.
    if (!mysql_real_connect(d->mysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), unsigned(s.port),
                            useSocket ? socket.constData() : nullptr, CLIENT_MULTI_RESULTS) ||
        mysql_query(d->mysql, "SET NAMES utf8mb4 COLLATE utf8mb4_turkish_ci") != 0 ||
        mysql_query(d->mysql, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'") != 0) {
        if (error) *error = QString::fromUtf8(mysql_error(d->mysql));
        close();
        return false;
    }
    return true;
}

void QuerySession::close()
{
    if (d->mysql) mysql_close(d->mysql);
    d->mysql = nullptr;
}

bool QuerySession::isOpen() const
{
    return d->mysql != nullptr;
}

quint64 QuerySession::threadId() const
{
    // A closed session gives 0, which interruptQuery treats as nothing to stop.
    return d->mysql ? mysql_thread_id(d->mysql) : 0;
}

QuerySession::Result QuerySession::run(const QString &sql, const FieldsHandler &fields, const RowHandler &row)
{
    if (!d->mysql) throw SqlError(QStringLiteral("Veritabanı bağlantısı açık değil"), sql, 2006);
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(d->mysql, text.constData(), text.size()) != 0) d->fail(sql);

    Result result;
    // Only the first result's fields and rows are handed over, and only its affected count is
    // kept.
    bool first = true;
    for (;;) {
        // Rows are read as they come, never stored by the client library.
        if (MYSQL_RES *res = mysql_use_result(d->mysql)) {
            const unsigned int n = mysql_num_fields(res);
            if (first) {
                result.hasRows = true;
                QList<QueryField> list;
                const MYSQL_FIELD *f = mysql_fetch_fields(res);
                for (unsigned int i = 0; i < n; ++i)
                    list.append({QString::fromUtf8(f[i].name, f[i].name_length), fieldType(f[i])});
                if (fields) fields(list);
            }
            QVector<QByteArray> values(n);
            while (MYSQL_ROW r = mysql_fetch_row(res)) {
                // Rows of later results are still fetched, since the connection cannot take its
                // next statement until every result is read.
                if (!first || result.stopped) continue;
                const unsigned long *lengths = mysql_fetch_lengths(res);
                for (unsigned int i = 0; i < n; ++i)
                    values[i] = r[i] ? QByteArray(r[i], qsizetype(lengths[i])) : QByteArray();
                ++result.rows;
                if (row && !row(values)) {
                    result.stopped = true;
                    break;
                }
            }
            // An error after a stop by the handler is ignored. The error is also captured before
            // freeing, because freeing reads on and could replace it.
            const bool failed = !result.stopped && mysql_errno(d->mysql) != 0;
            const SqlError error(QString::fromUtf8(mysql_error(d->mysql)), sql, int(mysql_errno(d->mysql)));
            // Freeing an unfinished result reads what is left of it.
            mysql_free_result(res);
            if (failed) throw error;
        } else if (mysql_field_count(d->mysql) != 0) {
            d->fail(sql);
        } else if (first) {
            result.affected = mysql_affected_rows(d->mysql);
        }
        first = false;
        if (!mysql_more_results(d->mysql)) break;
        // A return of 0 means another result follows, -1 means none, and a positive value means an
        // error.
        const int next = mysql_next_result(d->mysql);
        if (next > 0) d->fail(sql);
        if (next < 0) break;
    }
    return result;
}

void interruptQuery(const QSqlDatabase &db, quint64 threadId)
{
    if (threadId == 0) return;
    try {
        execSql(db, QStringLiteral("KILL QUERY ") + QString::number(threadId));
    } catch (const SqlError &e) {
        // ER_NO_SUCH_THREAD: the statement's connection is gone, so is the statement.
        if (e.nativeCode() != 1094) throw;
    }
}

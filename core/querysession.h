#pragma once

#include "sql.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

// A field of a result as the server describes it; the type is the Qt type its values stand for
// (LongLong, Double, QDate, QDateTime, QTime or QString).
struct QueryField {
    QString name;
    QMetaType::Type type = QMetaType::QString;
};

// A connection of its own for statements an administrator writes (the SQL console). It runs one
// statement at a time and hands the rows of a query over as the server sends them, so a result
// of any length passes through without being held; another connection can interrupt the
// statement by this connection's thread id (interruptQuery).
//
// A session is used by one thread at a time. Errors are thrown as SqlError with the server's
// message.
class QuerySession
{
public:
    QuerySession();
    ~QuerySession();
    QuerySession(const QuerySession &) = delete;
    QuerySession &operator=(const QuerySession &) = delete;

    // Connects with the session settings of every connection of the system. False with the
    // reason in `error` when the server cannot be reached or refuses the login.
    bool open(const ConnectionSettings &settings, QString *error = nullptr);
    void close();
    bool isOpen() const;
    // The server's id of this connection, for KILL QUERY; 0 when closed.
    quint64 threadId() const;

    struct Result {
        bool hasRows = false; // the statement returned rows
        quint64 rows = 0;     // rows read
        quint64 affected = 0; // rows a statement without rows changed
        bool stopped = false; // the row handler stopped the reading
    };
    using FieldsHandler = std::function<void(const QList<QueryField> &fields)>;
    // One row's values as the server wrote them (null QByteArray for NULL); false stops reading.
    using RowHandler = std::function<bool(const QVector<QByteArray> &values)>;

    // Runs one statement. When it returns rows, `fields` is called once and `row` with each row
    // (further results of a procedure call are read and dropped).
    Result run(const QString &sql, const FieldsHandler &fields, const RowHandler &row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Interrupts the statement running on the connection with this thread id (KILL QUERY), from
// the connection `db`. A connection that has gone is no error.
void interruptQuery(const QSqlDatabase &db, quint64 threadId);

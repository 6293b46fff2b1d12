#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

struct st_mysql;
struct st_mysql_stmt;

// A statement prepared once on the server and executed many times with bound values, for the
// statements that run on every card. Each execution is one round trip: Qt's own prepared queries
// also reset the statement on the server before every execution, which doubles the cost of the
// short statements of a decision.
//
// The statement belongs to the connection handle it was prepared on; after a reconnection it must
// be prepared again (see handleOf). Database errors are thrown as SqlError.
class Statement
{
public:
    Statement(const QSqlDatabase &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Runs the statement with these values for its "?" marks: integers, texts (UTF-8) or null.
    // A select keeps its rows until the next execution.
    void exec(const QVariantList &values = {});
    // Moves to the next row of the result; false after the last.
    bool next();
    bool isNull(int column) const;
    // Column of the current row as text (empty for null) or integer (0 for null or non-numeric).
    QString text(int column) const;
    qint64 integer(int column) const;
    // The column's bytes as the server sent them (binary columns).
    QByteArray bytes(int column) const;
    int columnCount() const;
    quint64 lastInsertId() const;
    quint64 affectedRows() const;

    QString sql() const { return m_sql; }
    st_mysql *handle() const;
    // False once the client handle it was prepared on has been closed (a reconnection): the
    // statement must then be prepared again on the new handle.
    bool isAttached() const;

    // The client handle behind a Qt connection of the QMYSQL driver; null when the connection is
    // closed or of another driver.
    static st_mysql *handleOf(const QSqlDatabase &db);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_sql;
};

#pragma once

#include "fonksiyonlar.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <stdexcept>

class IniFile;

// A failed statement: the server's message and the SQL text that failed.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, const QString &sql, int nativeCode = 0);
    // An operation stopped by a check that has already told the user why: nobody shows it again.
    static SqlError silent(const QString &reason);
    bool isSilent() const { return m_silent; }
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    // The server's error number (for example 1062 duplicate key, 2006 gone away); 0 when unknown.
    int nativeCode() const { return m_code; }
    // True for errors that mean the link to the server is gone rather than a fault of the statement.
    bool connectionLost() const;

private:
    QString m_message;
    QString m_sql;
    int m_code;
    bool m_silent = false;
};

// Where the database server is: section `login` of the settings, plus the optional `port` and
// `socket` for a server that is not the machine's default one.
struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
    QString user = QStringLiteral("root");
    QString password = QStringLiteral("vuk");
    QString database;
    int port = 3306;
    QString socket;

    static ConnectionSettings fromIni(const IniFile &ini, Program program);
};

// Opens a MySQL/MariaDB connection under `connectionName` with the session settings every
// connection of the system needs (non-strict SQL mode, utf8mb4). Returns false with the reason in
// `error` when the server cannot be reached or refuses the login.
bool openConnection(QSqlDatabase &db, const ConnectionSettings &settings, const QString &connectionName,
                    QString *error = nullptr);

// Runs one statement with bound values; throws SqlError on failure. The query is positioned
// before its first row.
QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Runs a query and returns the first column of its first row (an invalid QVariant when empty).
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Splits an SQL script into statements at ";" outside quotes and comments.
QStringList splitSqlScript(const QString &script);
// Runs every statement of a script; throws SqlError at the first failure.
void runSqlScript(const QSqlDatabase &db, const QString &script);

#pragma once

#include "fonksiyonlar.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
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

// The engines the system creates its tables with: MyISAM as sites have them, or InnoDB for
// transactions and replication. Returns the engine's name as the server spells it, or an empty
// text for any other value.
QString tableEngine(const QString &text);

// A create statement (or a script of them) with the engine clause `ENGINE=MyISAM` set to
// `engine`.
QString withTableEngine(const QString &sql, const QString &engine);

// Where the database server is: section `login` of the settings, plus the optional `port` and
// `socket` for a server that is not the machine's default one, and `engine`, the engine of the
// tables the programs create.
struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
    QString user = QStringLiteral("root");
    QString password = QStringLiteral("vuk");
    QString database;
    int port = 3306;
    QString socket;
    // As written in the settings; engine() gives the checked name.
    QString engineSetting = QStringLiteral("MyISAM");
    // Seconds the client waits for the connection and for an answer of the server; a statement that runs
    // longer is stopped by the server after `statementTimeout` seconds (0: no limit of the server's own).
    int connectTimeout = 5;
    int readTimeout = 30;
    int statementTimeout = 0;

    // "MyISAM" or "InnoDB"; empty when the setting names anything else (no connection is opened
    // then).
    QString engine() const { return tableEngine(engineSetting); }
    // With InnoDB tables, the writes of one pass are one transaction.
    bool transactions() const { return engine() == QLatin1String("InnoDB"); }

    static ConnectionSettings fromIni(const IniFile &ini, Program program);
    // Writes the settings to section `login`, as fromIni reads them.
    void toIni(IniFile &ini) const;
};

// Opens a MySQL/MariaDB connection under `connectionName` with the session settings every
// connection of the system needs (non-strict SQL mode, utf8mb4). Returns false with the reason in
// `error` when the server cannot be reached or refuses the login, or when the settings name a
// table engine the system does not use.
bool openConnection(QSqlDatabase &db, const ConnectionSettings &settings, const QString &connectionName,
                    QString *error = nullptr);

// For a worker thread: opens a connection of its own under `connectionName`, hands it to `work`,
// then closes and removes it. The failure to connect, or the SqlError `work` throws, is returned;
// other exceptions pass through after the connection is removed.
std::optional<SqlError> withOwnConnection(const ConnectionSettings &settings, const QString &connectionName,
                                          const std::function<void(QSqlDatabase &)> &work);

// Runs one statement with bound values; throws SqlError on failure. The query is positioned
// before its first row.
QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Runs a query and returns the first column of its first row (an invalid QVariant when empty).
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Splits an SQL script into statements at ";" outside quotes and comments.
QStringList splitSqlScript(const QString &script);
// Runs every statement of a script; throws SqlError at the first failure.
void runSqlScript(const QSqlDatabase &db, const QString &script);

// The tables of the base schema (sql/schema.sql, built into the library), created with `engine`
// where they are missing. Throws SqlError.
void createBaseTables(const QSqlDatabase &db, const QString &engine);
// The tables of the connection's current database, by name.
QStringList tableNames(const QSqlDatabase &db);

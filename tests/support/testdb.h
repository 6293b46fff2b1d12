#pragma once

#include "sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A fresh database of its own on the private test server, dropped again at the end, with a
// program folder holding a settings file that points at it. Its tables and the settings' `engine`
// follow engine(). A missing server fails the test
// loudly (QFAIL through the constructor's caller checking ok()).
class TestDatabase
{
public:
    enum Schema { Empty, Base };
    explicit TestDatabase(Schema schema = Base);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    // The program folder (also set as YEMEKHANE_HOME) and its settings file.
    QString home() const { return m_home.path(); }
    QString iniPath() const;
    // A connection of the test's own to the database.
    QSqlDatabase db() const { return m_db; }
    ConnectionSettings settings() const { return m_settings; }

    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const
    {
        return execSql(m_db, sql, values);
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        return ::scalar(m_db, sql, values);
    }
    void runFile(const QString &path) const;

    // Settings of the private server itself (from the file scripts/test writes).
    static ConnectionSettings serverSettings();
    static QString serverIniPath();
    // The engine the test databases are made with: $YEMEKHANE_TEST_ENGINE (MyISAM or InnoDB; the
    // test suite registers each database test once per engine), MyISAM when it is not set.
    static QString engine();
    // Path of a file of the source tree.
    static QString sourcePath(const QString &relative);

private:
    bool m_ok = false;
    QString m_error;
    QString m_name;
    QTemporaryDir m_home;
    ConnectionSettings m_settings;
    QSqlDatabase m_db;
    QString m_connection;
};

// Fails the current test function when the database could not be made.
#define REQUIRE_DB(t)                                                                                        \
    do {                                                                                                     \
        if (!(t).ok()) QFAIL(qPrintable(QStringLiteral("test database unavailable: ") + (t).error()));       \
    } while (0)

// Fails the current test function unless the fixture `f` has its database (member `t`) and its
// start(...) succeeds.
#define START(f, ...)                                                                                        \
    do {                                                                                                     \
        REQUIRE_DB((f).t);                                                                                   \
        QVERIFY((f).start(__VA_ARGS__));                                                                     \
    } while (0)

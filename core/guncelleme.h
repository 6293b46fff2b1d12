#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One statement of the schema upgrade that the server refused.
struct UpgradeFailure {
    int step;
    QString statement;
    QString error; // the server's message
};

// What an upgrade did: the steps run, in order, and the statements that failed.
struct UpgradeLog {
    QList<int> steps;
    QList<UpgradeFailure> failures;
};

// The schema upgrade of the management program: brings a site's database from the stored version
// to the current one in numbered steps. Each step checks before it alters (a table, column or
// index that is there is left alone), so running a step again changes nothing. A statement the
// server refuses does not stop the upgrade: it is recorded with the server's message and the
// remaining statements and steps still run.
class SchemaUpgrade
{
public:
    // `engine` is the engine of the tables the steps create (see tableEngine).
    SchemaUpgrade(const QSqlDatabase &db, UpgradeLog &log, const QString &engine)
        : m_db(db), m_log(log), m_engine(engine)
    {
    }

    // Reads the stored version and runs the steps it lacks.
    void run();
    static constexpr int lastStep = 8;
    // The level of a stored version: 0 and 1 run every step, 2..8 the steps from there, 9 none.
    static int level(int v1, int v2, int v3, int v4);
    void fromLevel(int level);
    void step(int step);

    bool tableExists(const QString &table) const;
    bool columnExists(const QString &table, const QString &column) const;
    bool indexExists(const QString &table, const QString &index) const;
    // The declared length of a text column; 0 when the column is missing.
    int columnLength(const QString &table, const QString &column) const;
    // The stored version as "a.b.c.d"; empty when there is none.
    QString storedVersion() const;

private:
    void exec(const QString &sql);
    void createTable(const QString &table, const char *sql);
    void addColumn(const QString &table, const QString &column, const QString &definition);
    void addIndex(const QString &table, const QString &index, const QString &columns);
    void setVersion(int v1, int v2, int v3, int v4);

    QSqlDatabase m_db;
    UpgradeLog &m_log;
    QString m_engine;
    int m_step = 0;
};

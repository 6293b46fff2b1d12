#pragma once

#include "sql.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// What every benchmark shares: its output, its command line and the server it makes its sites on.

// A line on standard output at once.
void out(const QString &line);
// An error as one JSON object on standard output; the benchmark ends with status 1.
[[noreturn]] void die(const QString &message);
// The p-th quantile (0 < p <= 1) by nearest rank.
double percentile(std::vector<double> values, double p);

// The command line: --ini PATH (the private server's settings file, required), then the bench's own
// options: those named in `withValue` take one value, those in `flags` none. Anything else, a
// missing value or a missing settings file ends the benchmark with the usage.
class BenchArgs
{
public:
    BenchArgs(const QStringList &arguments, const QString &usage, const QStringList &withValue,
              const QStringList &flags = {});

    QString ini;
    QString text(const QString &option, const QString &fallback) const { return m_values.value(option, fallback); }
    qint64 number(const QString &option, qint64 fallback) const;
    bool flag(const QString &option) const { return m_flags.contains(option); }

private:
    QString m_usage;
    QHash<QString, QString> m_values;
    QStringList m_flags;
};

// A connection to the server of the settings file, without a database; `*settings` gets the
// settings as `program` reads them. Ends the benchmark when the server cannot be reached.
QSqlDatabase serverConnection(const QString &iniPath, Program program, const QString &name,
                              ConnectionSettings *settings = nullptr);
// Drops the database of that name if it is there and makes it anew, empty.
void freshDatabase(const QSqlDatabase &server, const QString &database);

/*
 * Holds the helpers every benchmark shares: printing and failing with a JSON error, a nearest-rank
 * percentile, command-line parsing, and the server where sites are made. A BenchArgs is built once
 * from the arguments, and its lookups read what the constructor stored. serverConnection reads the
 * settings file once and hands the caller a copy. It then connects without a database, so
 * freshDatabase can drop and recreate one.
 */
#include "benchortak.h"

#include "inifile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void die(const QString &message)
{
    out(QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact));
    std::exit(1);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Rank is ceil(p·n), e.g. p=0.99 over 5 values gives ceil(4.95)=5, the largest; p=0.5 over 4
    // gives 2, the second smallest. The clamp turns a rank of 0 (very small p) into 1.
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

BenchArgs::BenchArgs(const QStringList &arguments, const QString &usage, const QStringList &withValue,
                     const QStringList &flags)
    : m_usage(usage)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // An option that needs a value but comes last falls through to the usage error below.
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--ini" && hasValue)
            ini = arguments[++i];
        else if (withValue.contains(a) && hasValue)
            m_values.insert(a, arguments[++i]);
        else if (flags.contains(a))
            m_flags << a;
        else
            die("usage: " + usage);
    }
    if (ini.isEmpty() || !QFile::exists(ini)) die("--ini PATH names the private server's settings file");
}

qint64 BenchArgs::number(const QString &option, qint64 fallback) const
{
    if (!m_values.contains(option)) return fallback;
    bool ok = false;
    const qint64 n = m_values.value(option).toLongLong(&ok);
    if (!ok) die(option + " takes a whole number; usage: " + m_usage);
    return n;
}

QSqlDatabase serverConnection(const QString &iniPath, Program program, const QString &name,
                              ConnectionSettings *settings)
{
    const ConnectionSettings read = ConnectionSettings::fromIni(IniFile(iniPath), program);
    // The caller sees the database name as read, before it is cleared for the server connection.
    if (settings) *settings = read;
    ConnectionSettings server = read;
    server.database.clear();
    // Building a large site takes statements far longer than a window's.
    server.readTimeout = 600;
    QSqlDatabase db;
    QString error;
    if (!openConnection(db, server, name, &error)) die("cannot connect to the server: " + error);
    return db;
}

void freshDatabase(const QSqlDatabase &server, const QString &database)
{
    execSql(server, "drop database if exists `" + database + "`");
    execSql(server, "create database `" + database + "` character set utf8mb4 collate utf8mb4_turkish_ci");
}

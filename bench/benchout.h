#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A line of the benchmark's report, written at once.
inline void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Ends the benchmark with one JSON object holding the error.
[[noreturn]] inline void die(const QString &message)
{
    out(QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact));
    std::exit(1);
}

#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

// What the benchmarks print: lines on standard output at once, and an error as one JSON object.
inline void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] inline void die(const QString &message)
{
    out(QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact));
    std::exit(1);
}

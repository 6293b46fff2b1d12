// yemekhane-cli: operations on a site's database from the command line, for support and tests.
// Every command prints JSON on standard output; an error is one object with "error" and a
// non-zero exit status.
#include "datalar.h"
#include "inifile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace
{

void printJson(const QJsonObject &o)
{
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString &message)
{
    printJson(QJsonObject{{QStringLiteral("error"), message}});
    return 1;
}

const char *const usage = "usage: yemekhane-cli upgrade --ini PATH";

// Connects as the management program does (schema upgrade, first user of an empty `users`
// table), without emptying the movement list.
int upgrade(const QString &iniPath)
{
    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    QString error;
    if (!datalar.baglan(&error)) return fail(QStringLiteral("cannot connect to the database: ") + error);
    try {
        datalar.Guncelle();
        datalar.ilkKullanici();
    } catch (const SqlError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    QJsonArray steps;
    for (int s : datalar.stepsRun())
        steps.append(s);
    printJson(
        QJsonObject{{QStringLiteral("steps"), steps}, {QStringLiteral("version"), datalar.storedVersion()}});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return fail(QString::fromLatin1(usage));
    const QString command = args.takeFirst();
    QString iniPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ini") && i + 1 < args.size())
            iniPath = args[++i];
        else
            return fail(QStringLiteral("unknown argument: ") + args[i]);
    }
    if (iniPath.isEmpty()) return fail(QStringLiteral("--ini PATH is required"));
    if (!QFileInfo::exists(iniPath)) return fail(QStringLiteral("settings file not found: ") + iniPath);
    if (command == QLatin1String("upgrade")) return upgrade(iniPath);
    return fail(QString::fromLatin1(usage));
}

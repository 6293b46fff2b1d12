/*
 * Formats command results as compact single-line JSON on standard output and gathers the option
 * handling that the subcommands share. fail prints an {"error": ...} object and returns 1, so
 * callers can hand its result straight back as their exit status. altKomutuOku uses fail for each
 * parse error and returns a value whenever the command must stop. decisionJson flattens a Decision
 * and its checks into one object. tarihOku and komutSatiriKullanicisi are small helpers that the
 * commands call before doing their work.
 */
#include "output.h"

#include "denetim.h"
#include "kartkontrol.h"
#include "version.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

void printJson(const QJsonObject &o)
{
    // Compact output has no line breaks, so each call emits exactly one line. The flush lets a
    // reader on a pipe see it at once.
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString &message)
{
    printJson(QJsonObject{{QStringLiteral("error"), message}});
    return 1;
}

QJsonObject decisionJson(const Decision &k, bool recorded)
{
    QJsonArray checks;
    // Each check becomes {check, passed, detail}, in the Decision's order. The name is converted
    // from Latin-1 bytes.
    for (const Check &c : k.checks)
        checks.append(QJsonObject{{QStringLiteral("check"), QString::fromLatin1(c.name)},
                                  {QStringLiteral("passed"), c.passed},
                                  {QStringLiteral("detail"), c.detail}});
    // Qt gives an empty string for an invalid date or time, so those fields are empty rather than
    // missing.
    return QJsonObject{
        {QStringLiteral("verdict"), k.gecisdurum},
        {QStringLiteral("reason"), k.durummesaj},
        {QStringLiteral("reason_text"), durummesajmetni(k.durummesaj)},
        {QStringLiteral("period"), k.ogun_id},
        {QStringLiteral("kalan"), k.kalan},
        {QStringLiteral("card"), k.kartno},
        {QStringLiteral("name"), k.isim},
        {QStringLiteral("holder_id"), k.personelId},
        {QStringLiteral("device"), k.cihaz},
        {QStringLiteral("outcome"), outcomeName(k.outcome)},
        {QStringLiteral("date"), k.date.toString(Qt::ISODate)},
        {QStringLiteral("time"), k.time.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("recorded"), recorded},
        {QStringLiteral("checks"), checks},
    };
}

void komutSatiriKullanicisi(Denetim &denetim)
{
    QString login = qEnvironmentVariable("USER");
    // Falls back to LOGNAME when USER is unset or empty. If both are empty, the user is just
    // "cli:".
    if (login.isEmpty()) login = qEnvironmentVariable("LOGNAME");
    denetim.setKullanici(QStringLiteral("cli:") + login);
    denetim.setProgram(QStringLiteral("yemekhane-cli"));
}

bool tarihOku(const QCommandLineParser &p, const QCommandLineOption &o, QDate *tarih, QString *hata)
{
    // An option that was not given leaves *tarih as the caller set it and still succeeds.
    if (!p.isSet(o)) return true;
    *tarih = QDate::fromString(p.value(o), QStringLiteral("yyyy-MM-dd"));
    if (tarih->isValid()) return true;
    *hata = QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(o.names().first());
    return false;
}

std::optional<int> altKomutuOku(QCommandLineParser &parser, const QString &name, const QStringList &args,
                                const QCommandLineOption &ini, QString *iniPath)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The subcommand name goes first because parse() takes the first element as the program name
    // and skips it.
    if (!parser.parse(QStringList{name} + args)) return fail(parser.errorText());
    if (parser.isSet(help)) {
        // Help and version print plain text, not JSON, and end the command with status 0.
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        // String literal concatenation, so YEMEKHANE_VERSION has to expand to a string literal.
        std::fputs("yemekhane-cli " YEMEKHANE_VERSION "\n", stdout);
        return 0;
    }
    // Any bare argument is rejected, and only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unknown argument: ") + parser.positionalArguments().first());
    *iniPath = parser.value(ini);
    if (iniPath->isEmpty()) return fail(QStringLiteral("--ini PATH is required"));
    // Only existence is checked here. Whether the file is readable shows up later.
    if (!QFileInfo::exists(*iniPath)) return fail(QStringLiteral("settings file not found: ") + *iniPath);
    return std::nullopt;
}

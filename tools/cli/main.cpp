// yemekhane-cli: operations on a site's database from the command line, for support and tests.
// Every command prints JSON on standard output; an error is one object with "error" and a
// non-zero exit status.
#include "datalar.h"
#include "denetim.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "output.h"
#include "pdks.h"
#include "report.h"
#include "serve.h"
#include "store/cihazlar.h"
#include "store/degisiklikler.h"
#include "toplu.h"
#include "veriaktarimi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

// Printed through fail() when no command or an unknown command is given, so it comes back as the
// error string with a non-zero exit.
const char *const usage =
    "usage: yemekhane-cli create --ini PATH\n"
    "       yemekhane-cli upgrade --ini PATH\n"
    "       yemekhane-cli decide --ini PATH [--program manager|panel] [--family N] [--dry-run]\n"
    "       yemekhane-cli serve --family 1|2 --ini PATH\n"
    "       yemekhane-cli transfer --ini PATH [--device N ...]\n"
    "       yemekhane-cli rights grant|withdraw --ini PATH SELECTION --from D --to D --period ID\n"
    "                     [--amount N]\n"
    "       yemekhane-cli credits load|withdraw --ini PATH SELECTION --date D --amount N\n"
    "       yemekhane-cli report --ini PATH --report 1..6 [--from D --to D] [--periods ID,...] [SELECTION] --out "
    "FILE.csv|.xls|.xlsx|.pdf [--chart FILE.png]\n"
    "       (SELECTION: --all, or any of --cards FROM-TO, --company ID, --department ID, --section ID)\n"
    "       yemekhane-cli audit --ini PATH [--since YYYY-MM-DD] [--card N]\n"
    "       yemekhane-cli pdks --ini PATH [--source kartno|sicilno|unvani]";

// A new site's database: the database of the settings (when missing) and the base tables that
// are missing, with the engine of the settings. The schema upgrade does the rest.
int create(const QString &iniPath)
{
    IniFile ini(iniPath);
    ConnectionSettings settings = ConnectionSettings::fromIni(ini, Program::Manager);
    // The name is saved and cleared so the connection goes to the server alone, because the named
    // database may not exist yet.
    const QString database = settings.database;
    settings.database.clear();
    QSqlDatabase db;
    QString error;
    if (!openConnection(db, settings, QStringLiteral("create"), &error))
        return fail(QStringLiteral("cannot connect to the database server: ") + error);
    QJsonArray created;
    try {
        QString name = database;
        // Backticks are doubled so the name stays one quoted identifier; for example, a`b becomes
        // `a``b`.
        name.replace(u'`', QLatin1String("``"));
        // IF NOT EXISTS makes create repeatable on an existing database; the utf8mb4 Turkish
        // collation only applies when the database is created here.
        execSql(db, QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE "
                                   "utf8mb4_turkish_ci")
                        .arg(name));
        execSql(db, QStringLiteral("USE `%1`").arg(name));
        // The table names before and after createBaseTables are compared, so created lists only
        // the tables this run added, and is empty on a complete database.
        const QStringList before = tableNames(db);
        createBaseTables(db, settings.engine());
        for (const QString &table : tableNames(db))
            if (!before.contains(table)) created.append(table);
    } catch (const SqlError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    printJson(QJsonObject{{QStringLiteral("database"), database},
                          {QStringLiteral("engine"), settings.engine()},
                          {QStringLiteral("created"), created}});
    return 0;
}

// Connects as the management program does (schema upgrade, first user of an empty `users`
// table), without emptying the movement list.
int upgrade(const QString &iniPath)
{
    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    QString error;
    if (!datalar.baglan(&error))
        return fail(QStringLiteral("cannot connect to the database: ") + error);
    try {
        datalar.Guncelle();
        datalar.ilkKullanici();
    } catch (const SqlError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    QJsonArray steps;
    // stepsRun gives the step numbers applied by this run; storedVersion gives the version
    // recorded afterwards.
    for (int s : datalar.stepsRun())
        steps.append(s);
    // Statements the server refused do not stop the upgrade; they are listed with its message.
    QJsonArray failed;
    for (const UpgradeFailure &f : datalar.upgradeFailures())
        failed.append(QJsonObject{{QStringLiteral("step"), f.step},
                                  {QStringLiteral("statement"), f.statement},
                                  {QStringLiteral("error"), f.error}});
    printJson(QJsonObject{{QStringLiteral("steps"), steps},
                          {QStringLiteral("version"), datalar.storedVersion()},
                          {QStringLiteral("failed"), failed}});
    return 0;
}

// Decides the cards of standard input ("CARD DEVICE [YYYY-MM-DD HH:MM:SS]" per line) with the
// program's own decision; the repeat suppression lives for the run. With `dryRun` nothing is
// written. Never upgrades the schema and never empties the movement list.
int decideCards(const QString &iniPath, Program program, int family, bool dryRun)
{
    IniFile ini(iniPath);
    // Tdatalar is given this FixedClock, so each line is decided at its own moment rather than at
    // the wall time.
    FixedClock clock;
    Tdatalar datalar(program, &ini, &clock);
    // -1 means no --family was given, so the family from the settings is kept; a value from 0 to
    // 255 overrides it for this run only.
    if (family >= 0) datalar.ayarlar.cihazmodel = family;
    QString error;
    // A connection failure ends the command before any input is read.
    if (!datalar.baglan(&error)) return fail(QStringLiteral("cannot connect to the database: ") + error);
    int status = 0;
    QTextStream in(stdin);
    int lineNo = 0;
    QString line;
    // The same Tdatalar serves every line, which keeps the repeat suppression alive from one line
    // to the next.
    while (in.readLineInto(&line)) {
        ++lineNo;
        if (line.trimmed().isEmpty()) continue;
        // simplified() collapses runs of whitespace, so "00011   1" still splits into two fields.
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        bool deviceOk = false;
        const int device = parts.size() >= 2 ? parts[1].toInt(&deviceOk) : 0;
        QDateTime moment = QDateTime::currentDateTime();
        // Only two fields (card and device, decided now) or four (with date and time) are
        // accepted; three fields or a non-numeric device make the line bad.
        bool ok = deviceOk && (parts.size() == 2 || parts.size() == 4);
        if (ok && parts.size() == 4) {
            // For example, "00011 1 2024-13-07 12:00:00" has four fields, but month 13 gives an
            // invalid QDateTime, so the line is reported as bad.
            moment = QDateTime::fromString(parts[2] + u' ' + parts[3], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            ok = moment.isValid();
        }
        if (!ok) {
            printJson(
                QJsonObject{{QStringLiteral("error"), QStringLiteral("bad line %1: expected CARD DEVICE "
                                                                     "[YYYY-MM-DD HH:MM:SS]")
                                                          .arg(lineNo)}});
            // A bad line marks the run as failed, but the loop goes on with the next line.
            status = 1;
            continue;
        }
        // The clock is set before deciding, so both the decision and the record see the line's
        // moment.
        clock.set(moment);
        try {
            Decision k = kararver(datalar, parts[0], device);
            // A suppressed repeat produces only the flag; it is neither recorded nor described.
            if (k.suppressed()) {
                printJson(QJsonObject{{QStringLiteral("suppressed"), true}});
                continue;
            }
            // The decision is made the same way in both modes. dryRun only skips record(), and the
            // flag passed to decisionJson becomes the line's recorded value.
            if (!dryRun) record(datalar, k);
            printJson(decisionJson(k, !dryRun));
        } catch (const SqlError &e) {
            printJson(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())},
                                  {QStringLiteral("line"), lineNo}});
            status = 1;
        }
    }
    return status;
}

// Turns the transfer summary into the keys a scheduler reads: rejections grouped by error code
// with their text, skips by kind, one object per device, and the step timings.
QJsonObject ozetJson(const AktarimOzeti &o)
{
    QJsonArray reasons;
    for (auto it = o.reddedilen.cbegin(); it != o.reddedilen.cend(); ++it)
        reasons.append(QJsonObject{{QStringLiteral("hata"), it.key()},
                                   {QStringLiteral("reason"), VeriAktarimi::hataMetni(it.key())},
                                   {QStringLiteral("count"), it.value()}});
    QJsonArray devices;
    for (const CihazSonucu &c : o.cihazlar) {
        QJsonObject d{{QStringLiteral("device"), c.cihazno},
                      {QStringLiteral("connected"), c.bagli},
                      {QStringLiteral("count"), c.toplam},
                      {QStringLiteral("fetched"), c.okunan},
                      {QStringLiteral("written"), c.yazilan},
                      {QStringLiteral("complete"), c.tamam},
                      {QStringLiteral("cleared"), c.temizlendi}};
        // The error key appears in a device object only when that device has a message.
        if (!c.hata.isEmpty()) d.insert(QStringLiteral("error"), c.hata);
        devices.append(d);
    }
    return QJsonObject{
        {QStringLiteral("fetched"), o.okunan},
        {QStringLiteral("loaded"), o.yuklenen},
        {QStringLiteral("written"), o.yazilan},
        {QStringLiteral("rejected"), QJsonObject{{QStringLiteral("total"), o.reddedilenToplam()},
                                                 {QStringLiteral("by_reason"), reasons}}},
        {QStringLiteral("skipped"), QJsonObject{{QStringLiteral("total"), o.atlanan()},
                                                {QStringLiteral("log"), o.atlananLog},
                                                {QStringLiteral("buffer"), o.atlananTampon},
                                                {QStringLiteral("passes"), o.atlananGecis}}},
        {QStringLiteral("left"), o.kalan},
        {QStringLiteral("devices"), devices},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(o.uyarilar)},
        {QStringLiteral("timing_ms"), QJsonObject{{QStringLiteral("fetch"), o.fetchMs},
                                                  {QStringLiteral("merge"), o.mergeMs},
                                                  {QStringLiteral("load"), o.loadMs},
                                                  {QStringLiteral("evaluation"), o.evalMs}}},
    };
}

// The offline log transfer without its window: fetches the active readers (or the ones named,
// whatever their `aktif`), loads and evaluates, and prints the summary. The program folder is the
// folder of the settings file. Exit status 2 when a reader could not be fetched completely.
int transfer(const QString &iniPath, const QList<int> &devices)
{
    IniFile ini(iniPath);
    const QString folder = QFileInfo(iniPath).absolutePath();
    QSqlDatabase db;
    QString error;
    // The connection is named so it can be removed by that name at the end.
    const QString connection = QStringLiteral("cli-transfer");
    if (!openConnection(db, ConnectionSettings::fromIni(ini, Program::Manager), connection, &error))
        return fail(QStringLiteral("cannot connect to the database: ") + error);
    int status = 0;
    try {
        QVector<AktarimCihazi> cihazlar;
        // Each row returned for the device list becomes one AktarimCihazi.
        QSqlQuery q = execSql(db, store::cihazlar::selectText(devices));
        while (q.next()) {
            AktarimCihazi c = AktarimCihazi::fromRecord(q.record());
            if (!devices.isEmpty()) c.aktif = true;
            cihazlar << c;
        }
        // Every named number must come back as a row. The first missing one ends the command
        // before anything is fetched; for example, --device 9 on an empty table gives "no device 9
        // in cihazlar".
        for (int d : devices)
            if (std::none_of(cihazlar.cbegin(), cihazlar.cend(),
                             [d](const AktarimCihazi &c) { return c.cihazno == d; }))
                return fail(QStringLiteral("no device %1 in cihazlar").arg(d));
        SystemClock clock;
        VeriAktarimi aktarim(db, VeriAktarimi::ayarlariOku(ini, folder), clock);
        const AktarimOzeti ozet = aktarim.aktar(cihazlar);
        // mesgul means another transfer holds this database, so the command fails instead of
        // printing a summary.
        if (ozet.mesgul) return fail(QStringLiteral("another transfer is running on this database"));
        printJson(ozetJson(ozet));
        // The summary is printed first; then any device that was not read completely sets the exit
        // status to 2.
        for (const CihazSonucu &c : ozet.cihazlar)
            if (!c.tamam) status = 2;
    } catch (const SqlError &e) {
        // status takes fail()'s return value, so the connection cleanup below still runs.
        status = fail(QString::fromUtf8(e.what()));
    }
    // The handle is released first, because removeDatabase expects no QSqlDatabase object to still
    // use the connection.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    return status;
}

// The trail of administrative changes from `since` on (every row without it), for one card or
// all, oldest first: one JSON object per row.
int audit(const QString &iniPath, const QDate &since, const QString &card)
{
    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    QString error;
    if (!datalar.baglan(&error)) return fail(QStringLiteral("cannot connect to the database: ") + error);
    try {
        // A schema without the trail table gets a message pointing to upgrade instead of an SQL
        // error.
        if (!datalar.TabloVarmi(QStringLiteral("degisiklikler")))
            return fail(QStringLiteral("this database has no change trail yet: run yemekhane-cli upgrade"));
        store::degisiklikler::Suzgec s;
        s.baslangic = since;
        s.kartno = card;
        // Rows come oldest first; secimDegerleri supplies the bound values that go with the text
        // built from the same filter.
        QSqlQuery q = execSql(datalar.baglanti, store::degisiklikler::secimMetni(s, Qt::AscendingOrder),
                              store::degisiklikler::secimDegerleri(s));
        // Columns are read by position in the order of the select. A NULL row id or card becomes
        // JSON null, and values is parsed from stored text, giving an empty object when that text
        // is not a JSON object.
        while (q.next())
            printJson(QJsonObject{
                {QStringLiteral("id"), q.value(0).toLongLong()},
                {QStringLiteral("time"), q.value(1).toDateTime().toString(Qt::ISODate)},
                {QStringLiteral("user"), q.value(2).toString()},
                {QStringLiteral("program"), q.value(3).toString()},
                {QStringLiteral("table"), q.value(4).toString()},
                {QStringLiteral("row"), q.value(5).isNull() ? QJsonValue() : QJsonValue(q.value(5).toLongLong())},
                {QStringLiteral("card"), q.value(6).isNull() ? QJsonValue() : QJsonValue(q.value(6).toString())},
                {QStringLiteral("kind"), q.value(7).toString()},
                {QStringLiteral("values"), QJsonDocument::fromJson(q.value(8).toByteArray()).object()}});
    } catch (const SqlError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

// The PDKS synchronisation without its window (for a scheduler): copies the attendance
// database's new cards with the source column given, or the one stored in `[personelesitle]
// kartno`, and prints the counts.
int pdks(const QString &iniPath, const QString &source)
{
    IniFile ini(iniPath);
    // pdksKaynakYok means no source is chosen. --source maps kartno, sicilno and unvani to 0, 1
    // and 2 by their place in the list, and an unknown name gives -1 and an error.
    int kaynak = pdksKaynakYok;
    if (!source.isEmpty()) {
        kaynak = QStringList{QStringLiteral("kartno"), QStringLiteral("sicilno"), QStringLiteral("unvani")}.indexOf(source);
        if (kaynak < 0) return fail(QStringLiteral("--source is kartno, sicilno or unvani"));
    } else if (const std::optional<int> stored = pdksKaynakAyari(ini)) {
        kaynak = *stored;
    }
    if (kaynak == pdksKaynakYok)
        return fail(QStringLiteral("no source column chosen: [personelesitle] kartno is not 0, 1 or 2; give --source"));
    const QString yerelAd = QStringLiteral("cli-pdks-yerel"), pdksAd = QStringLiteral("cli-pdks");
    int status = 0;
    {
        // The handles live inside this block, so they are destroyed before removeDatabase is
        // called below.
        QSqlDatabase yerel, kaynakDb;
        QString error;
        if (!openConnection(yerel, ConnectionSettings::fromIni(ini, Program::Manager), yerelAd, &error))
            return fail(QStringLiteral("cannot connect to the database: ") + error);
        // When the PDKS server cannot be reached, the local connection is still removed on the
        // common exit path.
        if (!openConnection(kaynakDb, PdksAyarlari::oku(ini).baglanti(), pdksAd, &error)) {
            status = fail(QStringLiteral("cannot connect to the PDKS database: ") + error);
        } else {
            // Today's date goes to the synchronisation. r.hata makes the exit 1, but the counts
            // are still recorded and printed.
            const PdksSonucu r = pdksEsitle(yerel, kaynakDb, kaynak, QDate::currentDate());
            QJsonObject o = pdksOzeti(r);
            if (r.hata) status = 1;
            // One summary row in the change trail, as the window leaves.
            SystemClock clock;
            // The trail row is written through the local connection and attributed to the user
            // that komutSatiriKullanicisi sets.
            Denetim denetim(&yerel, &clock, QString());
            komutSatiriKullanicisi(denetim);
            // The trail copy also names the command and the source; the printed object does not.
            QJsonObject ozet = o;
            ozet.insert(QStringLiteral("command"), QStringLiteral("pdks"));
            ozet.insert(QStringLiteral("source"), kaynak);
            try {
                denetim.toplu(QStringLiteral("personel_kartlari"), ozet);
            } catch (const SqlError &e) {
                // A failed trail write is added to the printed summary rather than replacing it.
                o.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
                status = 1;
            }
            printJson(o);
        }
    }
    // Both connection names are removed, even when only the local one was opened.
    QSqlDatabase::removeDatabase(yerelAd);
    QSqlDatabase::removeDatabase(pdksAd);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // report gets the raw argc and argv and is handled before any QCoreApplication is created.
    if (argc > 1 && qstrcmp(argv[1], "report") == 0) return report(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fail(QString::fromLatin1(usage));
    // serve, rights and credits parse their remaining arguments themselves; the options below only
    // apply to the other commands.
    const QString command = args.takeFirst();
    if (command == QLatin1String("serve"))
        return serve(args);
    if (command == QLatin1String("rights"))
        return rights(args);
    if (command == QLatin1String("credits"))
        return credits(args);
    QString iniPath;
    Program program = Program::Manager;
    int family = -1;
    bool dryRun = false;
    QList<int> devices;
    const bool decide = command == QLatin1String("decide");
    const bool transferCommand = command == QLatin1String("transfer");
    const bool auditCommand = command == QLatin1String("audit");
    QDate since;
    QString card;
    const bool pdksCommand = command == QLatin1String("pdks");
    QString source;
    // Each option is accepted only for its own command, and only with a value where it needs one.
    // Anything else, such as --dry-run on transfer or a trailing --ini with no path, is reported
    // as an unknown argument.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ini") && i + 1 < args.size()) {
            iniPath = args[++i];
        } else if (decide && args[i] == QLatin1String("--program") && i + 1 < args.size()) {
            const QString p = args[++i];
            if (p == QLatin1String("panel"))
                program = Program::Panel;
            else if (p != QLatin1String("manager"))
                return fail(QStringLiteral("--program is manager or panel"));
        } else if (decide && args[i] == QLatin1String("--family") && i + 1 < args.size()) {
            bool ok = false;
            family = args[++i].toInt(&ok);
            // The family must fit 0 to 255, so --family 300 fails; -1 stays as the unset value.
            if (!ok || family < 0 || family > 255)
                return fail(QStringLiteral("--family takes a number from 0 to 255"));
        } else if (decide && args[i] == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (transferCommand && args[i] == QLatin1String("--device") && i + 1 < args.size()) {
            bool ok = false;
            const int device = args[++i].toInt(&ok);
            if (!ok) return fail(QStringLiteral("--device takes a device number"));
            // Repeated --device options build a list, and duplicates are kept.
            devices << device;
        } else if (auditCommand && args[i] == QLatin1String("--since") && i + 1 < args.size()) {
            since = QDate::fromString(args[++i], Qt::ISODate);
            if (!since.isValid()) return fail(QStringLiteral("--since takes a date as YYYY-MM-DD"));
        } else if (auditCommand && args[i] == QLatin1String("--card") && i + 1 < args.size()) {
            card = args[++i];
        } else if (pdksCommand && args[i] == QLatin1String("--source") && i + 1 < args.size()) {
            source = args[++i];
        } else {
            return fail(QStringLiteral("unknown argument: ") + args[i]);
        }
    }
    // Every remaining command needs an existing settings file, checked before the command is
    // chosen, so an unknown command with a valid --ini still ends in the usage text.
    if (iniPath.isEmpty())
        return fail(QStringLiteral("--ini PATH is required"));
    if (!QFileInfo::exists(iniPath))
        return fail(QStringLiteral("settings file not found: ") + iniPath);
    if (command == QLatin1String("create")) return create(iniPath);
    if (command == QLatin1String("upgrade"))
        return upgrade(iniPath);
    if (decide)
        return decideCards(iniPath, program, family, dryRun);
    if (transferCommand)
        return transfer(iniPath, devices);
    if (auditCommand) return audit(iniPath, since, card);
    if (pdksCommand) return pdks(iniPath, source);
    return fail(QString::fromLatin1(usage));
}

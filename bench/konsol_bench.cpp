// The SQL console with a result of a million rows: the time to show it beside the bare SQL (the
// server's rows read and dropped on a connection of the same kind), the memory it takes while
// showing it, the time to read rows where the grid scrolls, and the time and size of its .xls
// and .txt exports.
//
// Runs the console's own logic (SqlIslemleri) against a database of its own on the private server
// (dropped at the end). Prints a table and, as its last line, one JSON object with every figure.
#include "benchortak.h"
#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "querysession.h"
#include "sonucmodeli.h"
#include "sqlislemleri.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace
{

// The process's peak resident memory so far, in MB.
double peakMb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double round2(double v)
{
    return qRound(v * 100) / 100.0;
}

// Runs until the console's statement or export has ended.
void waitForEnd(SqlIslemleri &k)
{
    if (!k.calisiyor()) return;
    QEventLoop loop;
    QObject::connect(&k, &SqlIslemleri::isBitti, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    if (k.calisiyor()) die("the console did not finish within ten minutes");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchArgs args(app.arguments().mid(1), "yemekhane-konsol-bench --ini PATH [--rows N] [--database NAME]",
                         {"--rows", "--database"});
    const QString database = args.text("--database", "yemekhane_konsol_bench");
    const qint64 rows = args.number("--rows", 1000000);
    if (rows < 1) die("--rows takes a positive count");

    ConnectionSettings server;
    QSqlDatabase admin = serverConnection(args.ini, Program::Manager, "konsol-bench-admin", &server);
    QString error;
    QTemporaryDir home;
    freshDatabase(admin, database);
    {
        IniFile site(home.filePath("dodorodir.ini"));
        site.writeString("login", "server", server.host);
        site.writeString("login", "port", QString::number(server.port));
        site.writeString("login", "socket", server.socket);
        site.writeString("login", "user", server.user);
        site.writeString("login", "password", server.password);
        site.writeString("login", "database", database);
    }
    IniFile ini(home.filePath("dodorodir.ini"));
    QJsonObject result{{"rows", rows}};
    {
        Tdatalar datalar(Program::Manager, &ini);
        if (!datalar.baglan(&error)) die("cannot connect to the bench database: " + error);
        const QString sql = QString("select seq as id, concat('Personel Adı ', seq) as ad, "
                                    "'2024-01-01' + interval (seq mod 366) day as tarih, seq * 1.25 as tutar "
                                    "from seq_1_to_%1")
                                .arg(rows);

        // The floor: the same rows read and dropped.
        QuerySession bare;
        ConnectionSettings s = server;
        s.database = database;
        if (!bare.open(s, &error)) die(error);
        QElapsedTimer t;
        t.start();
        bare.run(sql, {}, [](const QVector<QByteArray> &) { return true; });
        const double bareS = t.nsecsElapsed() / 1e9;

        ScriptedDialogs dialogs;
        SqlIslemleri k(datalar, dialogs, home.path());
        const double before = peakMb();
        t.start();
        k.RUN(sql, "No,Adı Soyadı,Tarih,Tutar");
        waitForEnd(k);
        const double shownS = t.nsecsElapsed() / 1e9;
        if (k.sonuc()->rowCount() != rows) die("the console showed " + k.mesaj());
        const double after = peakMb();

        // Rows where a grid scrolls to: a page of 30 rows at 1,000 places.
        t.start();
        QRandomGenerator random(7);
        qint64 cells = 0;
        for (int i = 0; i < 1000; ++i) {
            const int first = random.bounded(int(std::max<qint64>(rows - 30, 1)));
            for (int r = first; r < std::min<qint64>(first + 30, rows); ++r)
                for (int c = 0; c < 4; ++c)
                    cells += k.sonuc()->index(r, c).data().toString().size();
        }
        const double scrollMs = t.nsecsElapsed() / 1e6 / 1000;

        out(QString("%1 rows: bare SQL %2 s, shown by the console in %3 s")
                .arg(rows)
                .arg(bareS, 0, 'f', 2)
                .arg(shownS, 0, 'f', 2));
        out(QString("peak memory %1 MB before the query, %2 MB after it")
                .arg(before, 0, 'f', 1)
                .arg(after, 0, 'f', 1));
        out(QString("a page of 30 rows read where the grid scrolls in %1 ms").arg(scrollMs, 0, 'f', 3));
        result.insert("bare_sql_s", round2(bareS));
        result.insert("shown_s", round2(shownS));
        result.insert("peak_mb_before", round2(before));
        result.insert("peak_mb_after", round2(after));
        result.insert("page_ms", round2(scrollMs));

        for (const auto &[tur, ad] : {std::pair{0, QString("xls")}, std::pair{2, QString("txt")}}) {
            const QString path = home.filePath("Documents/aktarim." + ad);
            QDir(home.path()).mkpath("Documents");
            dialogs.fileNames << path;
            t.start();
            k.Dosyayaaktar(SqlIslemleri::Kaynak::Sonuc, tur);
            waitForEnd(k);
            const double s = t.nsecsElapsed() / 1e9;
            const double mb = QFileInfo(path).size() / 1048576.0;
            if (mb <= 0) die("the ." + ad + " export failed: " + k.mesaj());
            out(QString(".%1 export: %2 s, %3 MB, peak memory %4 MB")
                    .arg(ad)
                    .arg(s, 0, 'f', 2)
                    .arg(mb, 0, 'f', 1)
                    .arg(peakMb(), 0, 'f', 1));
            result.insert(ad + "_export_s", round2(s));
            result.insert(ad + "_mb", round2(mb));
        }
        result.insert("peak_mb_end", round2(peakMb()));
    }
    execSql(admin, "drop database if exists `" + database + "`");
    out(QJsonDocument(result).toJson(QJsonDocument::Compact));
    return 0;
}

// Decision latency against pass histories of growing size.
//
// Builds one site of 10,000 card holders per history size, each in a database of its own on a
// private server, with its pass history (personel_giriscikis) generated in bulk, and times the
// panel program's access decision for three kinds of presentation: an allowed credit pass, an
// allowed rights pass and a refused pass (rights used up). Beside each decision it times the
// floor: as many round trips of "DO 1" on the same connection as the decision makes, counted by
// the server (a holder limited to granted readers takes one look more than one who may pass at
// every reader). The sizes are measured in turn, decision by decision, so that a busy machine
// weighs on all of them alike, and every decision and every floor finds its connection idle, as a
// card does. The movement list of each panel holds 100,000 rows and is kept current after every
// decision.
//
// Prints a table per size and, as its last line, one JSON object with every figure.
#include "datalar.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "readerlink.h"
#include "sql.h"
#include "statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const int holders = 10000;
const int movements = 100000;
const QDate today(2025, 6, 2);
const QTime lunch(12, 15, 30);

// Holders 1-4000 eat on credits, 4001-8000 on rights, 8001-10000 have used up their lunch right.
struct Kind {
    const char *name;
    const char *outcome;
    int first;
    int count;
};
const Kind kinds[] = {{"credit", "A1", 1, 4000}, {"rights", "A2", 4001, 4000}, {"refused", "R8", 8001, 2000}};

void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void die(const QString &message)
{
    out(QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact));
    std::exit(1);
}

struct NullLink : ReaderLink {
    int passes = 0;
    void cihazagonder(const Pass &) override { ++passes; }
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// Commands the server answered on this session: every one is a round trip.
qint64 serverCommands(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(db, "show session status where Variable_name in ('Questions', 'Com_stmt_prepare', "
                              "'Com_stmt_reset')");
    qint64 n = 0;
    while (q.next())
        n += q.value(1).toLongLong();
    return n;
}

// One site: its database, its history size and the panel's data module connected to it.
class Site
{
public:
    Site(QSqlDatabase admin, const ConnectionSettings &server, const QString &database, qint64 history)
        : m_admin(admin), m_settings(server), m_history(history)
    {
        m_settings.database = database;
    }

    qint64 history() const { return m_history; }
    QString database() const { return m_settings.database; }

    // Tables, holders, periods, rights, readers and the movement list. Returns seconds taken.
    double create()
    {
        QElapsedTimer t;
        t.start();
        const QString db = m_settings.database;
        sql("drop database if exists `" + db + "`");
        sql("create database `" + db + "` character set utf8mb4 collate utf8mb4_turkish_ci");
        sql("use `" + db + "`");
        createBaseTables(m_admin, m_settings.engine());
        sql("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values "
            "(1, 'Kahvaltı', '07:00:00', '09:30:00', 1), (2, 'Öğle', '11:30:00', '14:00:00', 2), "
            "(3, 'Akşam', '17:30:00', '20:00:00', 3)");
        sql("insert into cihazlar (cihazadi, cihazno, ipadres) values ('Kapı 1', 1, '10.0.0.1'), "
            "('Kapı 2', 2, '10.0.0.2'), ('Kapı 3', 3, '10.0.0.3'), ('Kapı 4', 4, '10.0.0.4')");
        // Every second holder passes only at the readers granted to him.
        sql(QString("insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, giristarihi, "
                    "kalankontor, yemek_tip, kapiyetki, AzamiHak) "
                    "select seq, lpad(seq, 5, '0'), concat('Ad', seq), concat('Soyad', seq), 1 + seq mod 3, "
                    "'2020-01-01', if(seq <= 4000, 1000000000, 0), if(seq <= 4000, 1, 0), seq mod 2, 1000 "
                    "from seq_1_to_%1")
                .arg(holders));
        sql("insert into kapiyetkileri (personel_id, cihazno, yetki) "
            "select p.seq, d.seq, 1 from seq_2_to_10000_step_2 as p, seq_1_to_4 as d");
        sql("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) "
            "select p.seq, '2025-01-01', '2025-12-31', o.seq, if(p.seq <= 8000, 1000000, 1) "
            "from seq_4001_to_10000 as p, seq_1_to_3 as o");
        sql(QString(
                "insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, ogun_id) "
                "select lpad(1 + seq mod %1, 5, '0'), concat('Ad', seq mod %1, ' Soyad'), "
                "date_sub('%2', interval 1 + seq div 2000 day), "
                "sec_to_time(41400 + (seq * 37) mod 9000 div 60 * 60), "
                "1 + seq mod 4, 1 + (seq mod 7 = 0), if(seq mod 7 = 0, 2, 1), 2 "
                "from seq_1_to_%3")
                .arg(holders)
                .arg(today.toString(Qt::ISODate))
                .arg(movements));
        // The history: one pass a day per holder in one of the three periods, going back in time;
        // the keys are built once at the end (repair by sort).
        sql("set session myisam_sort_buffer_size = 268435456");
        sql("alter table personel_giriscikis disable keys");
        sql(QString("insert into personel_giriscikis (personel_id, tarih, giris_saat, ellegiris, giris_izin, "
                    "ogun_id, cihaz, mesaj) "
                    "select 1 + (seq - 1) mod %1, date_sub('%2', interval 1 + (seq - 1) div %1 day), "
                    "sec_to_time(elt(1 + (seq - 1) mod 3, 27000, 43200, 64800) + (seq * 37) mod 60 * 60), "
                    "0, 1, 1 + (seq - 1) mod 3, 1 + seq mod 4, 1 "
                    "from seq_1_to_%3")
                .arg(holders)
                .arg(today.toString(Qt::ISODate))
                .arg(m_history));
        // Holders who used up their lunch right today.
        sql(QString("insert into personel_giriscikis (personel_id, tarih, giris_saat, ellegiris, giris_izin, "
                    "ogun_id, cihaz, mesaj) "
                    "select seq, '%1', '11:45:00', 0, 1, 2, 1, 1 from seq_8001_to_10000")
                .arg(today.toString(Qt::ISODate)));
        sql("alter table personel_giriscikis enable keys");
        return t.elapsed() / 1000.0;
    }

    void connect()
    {
        m_datalar = std::make_unique<Tdatalar>(Program::Panel, nullptr, &m_clock);
        m_datalar->connection = m_settings;
        m_datalar->setReaderLink(&m_link);
        if (!m_datalar->baglantikur()) die("the data module cannot connect to " + m_settings.database);
        m_do1 = std::make_unique<Statement>(m_datalar->baglanti, "DO 1");
    }

    // One decision of a kind; checks its outcome.
    void decide(const Kind &kind, int i)
    {
        const QString card = QString::number(holderOf(kind, i)).rightJustified(5, u'0');
        const Decision k = kartkontrol(*m_datalar, card, 1 + i % 4);
        if (outcomeName(k.outcome) != QLatin1String(kind.outcome))
            die(QString("card %1 gave %2, expected %3").arg(card, outcomeName(k.outcome), kind.outcome));
    }
    static int holderOf(const Kind &kind, int i) { return kind.first + i % kind.count; }
    // Odd holders pass at every reader; even ones at the readers granted to them, which takes
    // one more look.
    static int doorClass(const Kind &kind, int i) { return holderOf(kind, i) % 2; }

    void floor(int roundTrips)
    {
        for (int r = 0; r < roundTrips; ++r)
            m_do1->exec();
    }

    // Round trips of one decision, as the server counts the commands it answered.
    int roundTrips(const Kind &kind, int i)
    {
        const QSqlDatabase &db = m_datalar->baglanti;
        const qint64 a = serverCommands(db);
        const qint64 b = serverCommands(db);
        decide(kind, i);
        const qint64 c = serverCommands(db);
        return int(c - b - (b - a));
    }

    // The counting is checked on the floor itself.
    void checkCounting()
    {
        const QSqlDatabase &db = m_datalar->baglanti;
        const qint64 a = serverCommands(db), b = serverCommands(db);
        floor(5);
        if (serverCommands(db) - b - (b - a) != 5)
            die("the server's command count does not match five round trips of DO 1");
    }

    qint64 passRows()
    {
        return scalar(m_datalar->baglanti, "select count(*) from personel_giriscikis").toLongLong();
    }
    int movementRows() const { return m_datalar->harekettable.count(); }

    std::vector<double> took[3], base[3];
    int trips[3][2] = {};

private:
    void sql(const QString &text) { execSql(m_admin, text); }

    QSqlDatabase m_admin;
    ConnectionSettings m_settings;
    qint64 m_history;
    FixedClock m_clock{QDateTime(today, lunch)};
    NullLink m_link;
    std::unique_ptr<Tdatalar> m_datalar;
    std::unique_ptr<Statement> m_do1;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString iniPath, database = "yemekhane_bench";
    QList<qint64> sizes{100000, 1000000, 10000000};
    int decisions = 3000;
    bool keep = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--ini" && hasValue) {
            iniPath = args[++i];
        } else if (a == "--database" && hasValue) {
            database = args[++i];
        } else if (a == "--decisions" && hasValue) {
            decisions = args[++i].toInt();
        } else if (a == "--sizes" && hasValue) {
            sizes.clear();
            for (const QString &s : args[++i].split(','))
                sizes << s.toLongLong();
        } else if (a == "--keep") {
            keep = true;
        } else {
            die("usage: yemekhane-bench --ini PATH [--database PREFIX] [--sizes N,N,...] [--decisions N] "
                "[--keep]");
        }
    }
    if (iniPath.isEmpty() || !QFile::exists(iniPath))
        die("--ini PATH names the private server's settings file");
    if (decisions < 100 || sizes.isEmpty() ||
        std::any_of(sizes.begin(), sizes.end(), [](qint64 s) { return s < 1; }))
        die("--decisions takes 100 or more, --sizes positive row counts");
    std::sort(sizes.begin(), sizes.end());

    IniFile ini(iniPath);
    const ConnectionSettings server = ConnectionSettings::fromIni(ini, Program::Panel);
    ConnectionSettings adminSettings = server;
    adminSettings.database.clear();
    QSqlDatabase admin;
    QString error;
    if (!openConnection(admin, adminSettings, "bench-admin", &error))
        die("cannot connect to the server: " + error);

    std::vector<std::unique_ptr<Site>> sites;
    QJsonArray results;
    try {
        for (qint64 size : sizes) {
            sites.push_back(
                std::make_unique<Site>(admin, server, QString("%1_%2").arg(database).arg(size), size));
            const double made = sites.back()->create();
            out(QString("site with %1 history rows made in %2 s (%3 holders, %4 movement rows)")
                    .arg(size)
                    .arg(made, 0, 'f', 1)
                    .arg(holders)
                    .arg(movements));
            results.append(QJsonObject{{"history_rows", size}, {"generated_s", round1(made)}});
        }
        for (auto &site : sites) {
            site->connect();
            site->checkCounting();
        }
        // Warm-up, then the round trips of each kind, the same on every site.
        for (int i = 0; i < 300; ++i)
            for (auto &site : sites)
                for (const Kind &kind : kinds)
                    site->decide(kind, i);
        int next = 300;
        for (auto &site : sites) {
            for (int k = 0; k < 3; ++k) {
                for (int i = next; i < next + 4; ++i) {
                    const int n = site->roundTrips(kinds[k], i);
                    int &t = site->trips[k][Site::doorClass(kinds[k], i)];
                    if ((t != 0 && n != t) ||
                        (site != sites.front() && n != sites.front()->trips[k][Site::doorClass(kinds[k], i)]))
                        die(QString("%1 decisions do not make a constant number of round trips")
                                .arg(kinds[k].name));
                    t = n;
                }
            }
        }
        next += 4;

        // A card finds its connection idle, so decisions and floors are timed alike: first one
        // decision on every site, then one floor on every site, each after the others' turns.
        QElapsedTimer t;
        for (int i = 0; i < decisions; ++i) {
            for (int k = 0; k < 3; ++k) {
                for (auto &site : sites) {
                    t.start();
                    site->decide(kinds[k], next + i);
                    site->took[k].push_back(t.nsecsElapsed() / 1000.0);
                }
                for (auto &site : sites) {
                    t.start();
                    site->floor(site->trips[k][Site::doorClass(kinds[k], next + i)]);
                    site->base[k].push_back(t.nsecsElapsed() / 1000.0);
                }
            }
        }

        for (size_t s = 0; s < sites.size(); ++s) {
            Site &site = *sites[s];
            QJsonObject result = results[int(s)].toObject();
            const qint64 rows = site.passRows();
            out(QString("history %1 rows (personel_giriscikis %2, movement list %3 rows held), %4 decisions "
                        "per kind")
                    .arg(site.history())
                    .arg(rows)
                    .arg(site.movementRows())
                    .arg(decisions));
            out("  kind     trips   p50 us   p99 us   floor p50   floor p99   p50/floor   p99/floor");
            result["personel_giriscikis_rows"] = rows;
            result["movement_list_rows"] = site.movementRows();
            result["decisions_per_kind"] = decisions;
            for (int k = 0; k < 3; ++k) {
                const double p50 = percentile(site.took[k], 0.5), p99 = percentile(site.took[k], 0.99);
                const double f50 = percentile(site.base[k], 0.5), f99 = percentile(site.base[k], 0.99);
                out(QString("  %1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(QString::fromLatin1(kinds[k].name), -8)
                        .arg(QString("%1/%2").arg(site.trips[k][1]).arg(site.trips[k][0]), 5)
                        .arg(p50, 8, 'f', 1)
                        .arg(p99, 8, 'f', 1)
                        .arg(f50, 11, 'f', 1)
                        .arg(f99, 11, 'f', 1)
                        .arg(p50 / f50, 11, 'f', 2)
                        .arg(p99 / f99, 11, 'f', 2));
                result[kinds[k].name] = QJsonObject{{"outcome", kinds[k].outcome},
                                                    {"round_trips_every_reader", site.trips[k][1]},
                                                    {"round_trips_granted_reader", site.trips[k][0]},
                                                    {"p50_us", round1(p50)},
                                                    {"p99_us", round1(p99)},
                                                    {"floor_p50_us", round1(f50)},
                                                    {"floor_p99_us", round1(f99)},
                                                    {"p50_ratio", std::round(p50 / f50 * 100) / 100},
                                                    {"p99_ratio", std::round(p99 / f99 * 100) / 100}};
            }
            results[int(s)] = result;
        }
    } catch (const SqlError &e) {
        die(QString::fromUtf8(e.what()));
    }

    // Goals: each p99 within 3x its floor; each median at the largest history within 1.25x of
    // its value at the smallest.
    bool p99Met = true, growthMet = true;
    QJsonObject growth;
    const QJsonObject smallest = results.first().toObject(), largest = results.last().toObject();
    for (const Kind &kind : kinds) {
        for (const QJsonValue &r : std::as_const(results))
            p99Met = p99Met && r.toObject()[kind.name].toObject()["p99_ratio"].toDouble() <= 3.0;
        const double g = largest[kind.name].toObject()["p50_us"].toDouble() /
                         smallest[kind.name].toObject()["p50_us"].toDouble();
        growth[kind.name] = std::round(g * 100) / 100;
        growthMet = growthMet && g <= 1.25;
    }
    out(QString(
            "goals: p99 within 3x the floor: %1; median at %2 rows within 1.25x of %3 rows: %4 (credit %5, "
            "rights %6, refused %7)")
            .arg(p99Met ? "met" : "NOT met")
            .arg(largest["history_rows"].toInteger())
            .arg(smallest["history_rows"].toInteger())
            .arg(growthMet ? "met" : "NOT met")
            .arg(growth["credit"].toDouble())
            .arg(growth["rights"].toDouble())
            .arg(growth["refused"].toDouble()));
    sites.clear();
    if (!keep)
        for (qint64 size : sizes)
            execSql(admin, QString("drop database if exists `%1_%2`").arg(database).arg(size));
    out(QJsonDocument(QJsonObject{{"sizes", results},
                                  {"median_growth", growth},
                                  {"goal_p99_within_3x_floor", p99Met},
                                  {"goal_median_within_1_25x", growthMet}})
            .toJson(QJsonDocument::Compact));
    return p99Met && growthMet ? 0 : 2;
}

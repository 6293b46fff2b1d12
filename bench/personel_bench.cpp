// The personnel window against a large site.
//
// Builds a site of 10,000 card holders, each with about a year of passes (2.5 million
// personel_giriscikis rows by default, generated in bulk), meal rights, credit grants and door
// permissions, and times on an offscreen display: opening the window (each showing re-reads the
// holder list and the current holder's four detail lists), moving to another holder (the four
// detail lists, the views and the photograph), and one keystroke of the search. Each figure
// includes the window's own drawing of the change.
//
// Prints the medians and 90th percentiles and, as its last line, one JSON object with every figure.
#include "datalar.h"
#include "datasetgrid.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelkartlari.h"
#include "sql.h"
#include "tpersonelform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// The fixed day the passes count back from; the window's clock is also pinned to it at 12:15, so
// every run sees the same "now".
const QDate today(2025, 6, 2);

// Flushes after each line so the progress lines and the final JSON appear at once even when stdout
// is a pipe.
void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Failures also end in one JSON object, {"error": ...}, with exit status 1.
[[noreturn]] void die(const QString &message)
{
    out(QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact));
    std::exit(1);
}

// Nearest-rank percentile on a copy, so the caller's order is kept. With 200 values and p = 0.9,
// the rank is ceil(180) = 180, which gives v[179]. With 51 values and p = 0.5, the rank is
// ceil(25.5) = 26, which gives v[25], the middle one. The clamp keeps the rank at least 1 when p
// is 0.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Nanoseconds to fractional milliseconds.
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The site: holders 1-4000 eat on credits, the others on rights; every second holder passes only
// at the doors granted to him.
double createSite(const QSqlDatabase &admin, const QString &db, const QString &engine, int holders, qint64 passes)
{
    // Returns the seconds taken to build the whole site.
    QElapsedTimer t;
    t.start();
    auto sql = [&](const QString &text) { execSql(admin, text); };
    // Dropping first lets a rerun start from an empty database of the same name.
    sql("drop database if exists `" + db + "`");
    sql("create database `" + db + "` character set utf8mb4 collate utf8mb4_turkish_ci");
    sql("use `" + db + "`");
    // Runs after the use statement, so the base tables land in the bench database.
    createBaseTables(admin, engine);
    sql("insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu Gıda'), (2, 'Ege Tekstil'), (3, "
        "'Marmara')");
    sql("insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values "
        "(1, 'Kahvaltı', '07:00:00', '09:30:00', 1), (2, 'Öğle', '11:30:00', '14:00:00', 2), "
        "(3, 'Akşam', '17:30:00', '20:00:00', 3)");
    sql("insert into cihazlar (cihazadi, cihazno) values ('Kapı 1', 1), ('Kapı 2', 2), ('Kapı 3', 3), "
        "('Kapı 4', 4)");
    // Ids come from the seq_1_to_N sequence table. Card numbers are zero-padded to five digits
    // (123 becomes '00123'). For seq 9 the first name is elt(2) 'Mehmet' and the surname is elt(1
    // + 1) 'Kaya' plus the id, 'Kaya9'. Holders up to 4000 get 50 credits and yemek_tip 1.
    // kapiyetki is seq mod 2.
    sql(QString(
            "insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, giristarihi, kalankontor, "
            "yemek_tip, kapiyetki) select seq, lpad(seq, 5, '0'), "
            "elt(1 + seq mod 8, 'Ayşe', 'Mehmet', 'İsmail', 'Işıl', 'Zeynep', 'Ömer', 'Çağrı', 'Gül'), "
            "concat(elt(1 + seq div 8 mod 6, 'Yılmaz', 'Kaya', 'Demir', 'Şahin', 'Öztürk', 'Irmak'), seq), "
            "1 + seq mod 3, '2020-01-01', if(seq <= 4000, 50, 0), if(seq <= 4000, 1, 0), seq mod 2 "
            "from seq_1_to_%1")
            .arg(holders));
    // Even holders get one row for each of the four doors; yetki is 1 on doors 1 and 3.
    sql(QString("insert into kapiyetkileri (personel_id, cihazno, yetki) "
                "select p.seq, d.seq, d.seq mod 2 from seq_2_to_%1_step_2 as p, seq_1_to_4 as d")
            .arg(holders));
    // Meal rights for holders 4001 up to N, three meals each, for all of 2025. The sequence needs
    // N of at least 4001, which main checks.
    sql(QString(
            "insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) "
            "select p.seq, '2025-01-01', '2025-12-31', o.seq, 1 from seq_4001_to_%1 as p, seq_1_to_3 as o")
            .arg(holders));
    // Twelve grants of 20 for each of holders 1-4000, on the first of each month from 2025-06-01
    // back to 2024-07-01.
    sql("insert into yemek_kontur (personel_id, tarih, miktar) "
        "select p.seq, date_sub('2025-06-01', interval m.seq month), 20 from seq_1_to_4000 as p, seq_0_to_11 "
        "as m");
    // A 256 MiB sort buffer for the single index rebuild that enable keys performs.
    sql("set session myisam_sort_buffer_size = 268435456");
    // With keys disabled, the non-unique indexes are built once, after the bulk insert, instead of
    // row by row.
    sql("alter table personel_giriscikis disable keys");
    // Consecutive rows cycle through the holders, and each block of N rows goes one day further
    // back, so 2.5 million rows over 10,000 holders cover 250 days. Meal and base time follow (seq
    // - 1) mod 3, plus (seq * 37) mod 60 minutes. Seq 1 gives holder 1 on 2025-06-01 at 27000 +
    // 2220 s = 08:07, meal 1, door 2.
    sql(QString("insert into personel_giriscikis (personel_id, tarih, giris_saat, ellegiris, giris_izin, "
                "ogun_id, cihaz, mesaj) "
                "select 1 + (seq - 1) mod %1, date_sub('%2', interval 1 + (seq - 1) div %1 day), "
                "sec_to_time(elt(1 + (seq - 1) mod 3, 27000, 43200, 64800) + (seq * 37) mod 60 * 60), "
                "0, 1, 1 + (seq - 1) mod 3, 1 + seq mod 4, 1 from seq_1_to_%3")
            .arg(holders)
            .arg(today.toString(Qt::ISODate))
            .arg(passes));
    sql("alter table personel_giriscikis enable keys");
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    // An offscreen display unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString iniPath, database = "yemekhane_personel_bench";
    int holders = 10000, rounds = 200;
    qint64 passes = 2500000;
    bool keep = false;
    // Options that take a value need one after them. Anything else, including such an option given
    // last, ends with the usage message.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--ini" && hasValue)
            iniPath = args[++i];
        else if (a == "--database" && hasValue)
            database = args[++i];
        else if (a == "--holders" && hasValue)
            holders = args[++i].toInt();
        else if (a == "--passes" && hasValue)
            passes = args[++i].toLongLong();
        else if (a == "--rounds" && hasValue)
            rounds = args[++i].toInt();
        else if (a == "--keep")
            keep = true;
        else
            die("usage: yemekhane-personel-bench --ini PATH [--database NAME] [--holders N] [--passes N] "
                "[--rounds N] [--keep]");
    }
    if (iniPath.isEmpty() || !QFile::exists(iniPath))
        die("--ini PATH names the private server's settings file");
    // Holders must exceed 4000 because meal rights start at holder 4001.
    if (holders < 4001 || passes < 1 || rounds < 10)
        die("--holders takes 4001 or more, --passes a positive row count, --rounds 10 or more");

    IniFile ini(iniPath);
    ConnectionSettings server = ConnectionSettings::fromIni(ini, Program::Manager);
    // The admin connection has no database selected, since the bench database is dropped and
    // re-created through it.
    ConnectionSettings adminSettings = server;
    adminSettings.database.clear();
    QSqlDatabase admin;
    QString error;
    if (!openConnection(admin, adminSettings, "bench-admin", &error))
        die("cannot connect to the server: " + error);

    QJsonObject result;
    try {
        const double made = createSite(admin, database, server.engine(), holders, passes);
        out(QString("site of %1 holders and %2 pass rows made in %3 s")
                .arg(holders)
                .arg(passes)
                .arg(made, 0, 'f', 1));
        // From here on the data module uses the freshly built database.
        server.database = database;
        FixedClock clock{QDateTime(today, QTime(12, 15))};
        Tdatalar datalar(Program::Manager, nullptr, &clock);
        datalar.connection = server;
        if (!datalar.baglantikur()) die("the data module cannot connect to " + database);
        ScriptedDialogs dialogs;
        Tpersonelform form(datalar, dialogs);
        form.personel()->setHazir([] { return true; });
        // A fixed size keeps the drawing work the same from run to run.
        form.resize(1000, 620);
        // Moving to a holder is done by changing this dataset's current row.
        Dataset &kartlar = datalar.PersonelTable;
        std::vector<double> opening, moving, searching;
        QElapsedTimer t;
        // Runs the queued events, including the redraw, so they fall inside the timed span.
        auto settle = [] { QCoreApplication::processEvents(); };

        // Opening: each showing re-reads the list and the current holder's rows.
        for (int r = 0; r < rounds / 4 + 1; ++r) {
            // rounds / 4 + 1 showings, 51 for 200 rounds. Hiding and settling happen outside the
            // timer, so each timing starts from a hidden window.
            t.start();
            form.show();
            settle();
            opening.push_back(ms(t));
            form.hide();
            settle();
        }
        // The window stays shown for the moving and search timings.
        form.show();
        settle();
        // Moving to holders picked at random.
        QRandomGenerator random(11);
        for (int r = 0; r < rounds; ++r) {
            // The generator's fixed seed makes every run visit the same rows.
            const int row = int(random.bounded(kartlar.count()));
            t.start();
            kartlar.setCurrentRow(row);
            settle();
            moving.push_back(ms(t));
        }
        // Search keystrokes: card numbers and names typed a letter at a time, the box emptied in between.
        const QStringList typed{"0123", "Işı", "İsm", "Yılm", "Öztü", "Zeyn", "0999", "Ça"};
        // Whole words are typed, so the count can pass rounds. Each cycle of the eight words is 28
        // keystrokes; for 200 rounds, 7 cycles give 196 and "0123" brings the count to 200.
        for (int r = 0; searching.size() < size_t(rounds); ++r) {
            for (const QChar c : typed[r % typed.size()]) {
                t.start();
                form.aratext->insert(QString(c));
                settle();
                searching.push_back(ms(t));
            }
            // Emptying the box is not timed.
            form.aratext->clear();
            settle();
        }
        // Any box that was shown fails the run, since its figures would include waiting on it.
        if (!dialogs.shown.isEmpty()) die("a box was shown: " + dialogs.texts().join(" / "));

        // The pass count is read back from the database, not taken from --passes.
        const qint64 rows = scalar(datalar.baglanti, "select count(*) from personel_giriscikis").toLongLong();
        out(QString("holders %1, pass rows %2; times in ms").arg(kartlar.count()).arg(rows));
        out("  action                  runs    p50      p90      max");
        QJsonObject figures;
        bool met = true;
        for (const auto &[name, took] :
             {std::pair{"opening the window", &opening}, std::pair{"moving to a holder", &moving},
              std::pair{"a search keystroke", &searching}}) {
            const double p50 = percentile(*took, 0.5), p90 = percentile(*took, 0.9);
            const double max = *std::max_element(took->begin(), took->end());
            // A negative width pads the action name on the right, to 22 characters.
            out(QString("  %1 %2 %3 %4 %5")
                    .arg(QString::fromLatin1(name), -22)
                    .arg(took->size(), 5)
                    .arg(p50, 8, 'f', 1)
                    .arg(p90, 8, 'f', 1)
                    .arg(max, 8, 'f', 1));
            // Keys become e.g. "opening_the_window"; times are rounded to 0.1 ms.
            figures[QString::fromLatin1(name).replace(' ', '_')] =
                QJsonObject{{"runs", int(took->size())},
                            {"p50_ms", std::round(p50 * 10) / 10},
                            {"p90_ms", std::round(p90 * 10) / 10},
                            {"max_ms", std::round(max * 10) / 10}};
            // Only the medians count toward the goal, and all three must be under 100 ms.
            met = met && p50 < 100;
        }
        out(QString("goal: every median below 100 ms: %1").arg(met ? "met" : "NOT met"));
        result = QJsonObject{{"holders", holders},
                             {"pass_rows", rows},
                             {"generated_s", std::round(made * 10) / 10},
                             {"figures", figures},
                             {"goal_median_below_100ms", met}};
    } catch (const SqlError &e) {
        // An SQL failure anywhere exits with status 1 and leaves the bench database in place.
        die(QString::fromUtf8(e.what()));
    }
    if (!keep) execSql(admin, QString("drop database if exists `%1`").arg(database));
    out(QJsonDocument(result).toJson(QJsonDocument::Compact));
    // Exit status 0 when the goal is met and 2 when it is not; die uses 1.
    return result["goal_median_below_100ms"].toBool() ? 0 : 2;
}

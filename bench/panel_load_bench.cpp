// The panel under load: N simulated network readers (the project's reader simulator on 127.0.0.1)
// served by the headless panel program (Gecitmatik -platform offscreen), cards presented at a
// steady rate spread over the readers for a given time, every card of a registered credit holder.
//
// Prints cards presented, rows written, replies, lost and doubled replies, the reply time (from the
// card command to the reader's voice, p50 and p99), the panel's resident memory once every reader
// is served and at the end, the time from the program's start to its first served reader, and the
// time to decide the first card, presented at the first reader the moment it is served (while the
// others are still reporting their states). The last line is one JSON object with every figure.
//
// The database is one of its own on the private server (dropped at the end unless --keep);
// --movements N fills the movement table with N rows first, to show that start-up and memory do
// not follow its size.
#include "benchortak.h"
#include "inifile.h"
#include "sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>

namespace
{

const int holders = 2000;

qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchArgs args(app.arguments().mid(1),
                         "yemekhane-panel-load-bench --ini PATH [--database NAME] [--readers N] [--rate "
                         "CARDS_PER_S] [--duration S] [--movements N] [--keep]",
                         {"--database", "--readers", "--rate", "--duration", "--movements"}, {"--keep"});
    const QString database = args.text("--database", "yemekhane_panel_load");
    const int readers = int(args.number("--readers", 64)), duration = int(args.number("--duration", 180));
    const double rate = args.text("--rate", "20").toDouble();
    const qint64 movements = args.number("--movements", 0);
    const bool keep = args.flag("--keep");
    if (readers < 1 || readers > 127 || rate <= 0 || duration < 1)
        die("--readers takes 1 to 127, --rate and --duration more than 0");

    ConnectionSettings server;
    QSqlDatabase db = serverConnection(args.ini, Program::Manager, "panel-load-bench", &server);

    // The site: one period over the whole day, credit holders who may pass at every reader.
    freshDatabase(db, database);
    execSql(db, "use `" + database + "`");
    QFile schema(QStringLiteral(YEMEKHANE_SOURCE_DIR "/sql/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) die("cannot read sql/schema.sql");
    runSqlScript(db, QString::fromUtf8(schema.readAll()));
    execSql(db, "insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Gün', '00:00:00', "
                "'23:59:59', 1)");
    execSql(db, QString("insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor, "
                        "kapiyetki) select seq, lpad(seq, 5, '0'), concat('Ad', seq), 'Soyad', 1, 1000000, 1 "
                        "from seq_1_to_%1")
                    .arg(holders));
    if (movements > 0)
        execSql(db,
                QString("insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, "
                        "ogun_id) select lpad(1 + seq mod %1, 5, '0'), 'Ad Soyad', date_sub(curdate(), "
                        "interval 1 + seq div 100000 day), '12:00:00', 1, 1, 1, 1 from seq_1_to_%2")
                    .arg(holders)
                    .arg(movements));

    // The readers.
    QStringList simArgs;
    for (int r = 1; r <= readers; ++r)
        simArgs << "--reader" << QString("%1=127.0.0.1:0").arg(r);
    QProcess sim;
    sim.setProgram(QStringLiteral(READER_SIM_PATH));
    sim.setArguments(simArgs);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    if (!sim.waitForStarted(10000)) die("reader-sim did not start");
    QHash<int, int> ports;
    {
        QElapsedTimer t;
        t.start();
        bool ready = false;
        while (!ready && t.elapsed() < 30000) {
            while (sim.canReadLine()) {
                const QJsonObject o = QJsonDocument::fromJson(sim.readLine()).object();
                if (o.value("event").toString() == "listening")
                    ports.insert(o.value("device").toInt(), o.value("port").toInt());
                if (o.value("event").toString() == "ready") ready = true;
            }
            if (!ready) sim.waitForReadyRead(100);
        }
        if (!ready) die("reader-sim not ready");
    }
    for (int r = 1; r <= readers; ++r)
        execSql(db,
                "insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, portno, baudrate, "
                "ipadres, ipport, durum) values (?, ?, 1, 1, 1, 1, 1, '127.0.0.1', ?, 0)",
                {QString("Kapı %1").arg(r), r, ports.value(r)});

    // The panel's program folder.
    QTemporaryDir home;
    {
        ConnectionSettings site = server;
        site.database = database;
        IniFile ini(QDir(home.path()).filePath("Dodorodir.ini"));
        site.toIni(ini);
        ini.writeString("ayarlar", "kontoryaz", "1");
        ini.writeString("ayarlar", "okumaaraligi", "5");
    }

    // Reply bookkeeping: per reader, the times its cards were presented, oldest first.
    QElapsedTimer clock;
    clock.start();
    QHash<int, std::deque<qint64>> waiting;
    QList<double> replyMs;
    int presented = 0, replies = 0, doubled = 0, registered = 0;
    qint64 firstServedMs = -1, firstDecidedMs = -1, allServedMs = -1, firstCardAt = -1;
    QByteArray buffer;
    auto present = [&](int device, int holder) {
        waiting[device].push_back(clock.elapsed());
        sim.write(QString("card %1 %2\n").arg(device).arg(holder).toLatin1());
        ++presented;
    };
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] {
        buffer += sim.readAllStandardOutput();
        qsizetype nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QJsonObject o = QJsonDocument::fromJson(buffer.left(nl)).object();
            buffer.remove(0, nl + 1);
            const QString event = o.value("event").toString();
            const int device = o.value("device").toInt();
            if (event == "registered") {
                if (++registered == 1) {
                    firstServedMs = clock.elapsed();
                    // The first card, at the first reader served, while the others report.
                    firstCardAt = clock.elapsed();
                    present(device, 1);
                }
                if (registered == readers) allServedMs = clock.elapsed();
            } else if (event == "voice") {
                std::deque<qint64> &q = waiting[device];
                if (q.empty()) {
                    ++doubled;
                    continue;
                }
                const qint64 at = q.front();
                q.pop_front();
                ++replies;
                if (at == firstCardAt && firstDecidedMs < 0)
                    firstDecidedMs = clock.elapsed() - at;
                else
                    replyMs.append(double(clock.elapsed() - at));
            }
        }
    });

    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("YEMEKHANE_HOME", home.path());
    env.insert("QT_LOGGING_RULES", "yemekhane.panel.info=false\nyemekhane.database.info=false");
    panel.setProcessEnvironment(env);
    panel.setProcessChannelMode(QProcess::ForwardedChannels);
    const qint64 panelStart = clock.elapsed();
    panel.start(QStringLiteral(GECITMATIK_PATH), {"-platform", "offscreen", "load"});
    if (!panel.waitForStarted(10000)) die("the panel did not start");
    const qint64 pid = panel.processId();

    auto runFor = [&](qint64 ms, const std::function<bool()> &until) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !(until && until())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            sim.waitForReadyRead(5);
        }
    };
    runFor(60000, [&] { return registered == readers && firstDecidedMs >= 0; });
    if (registered < readers) die(QString("only %1 of %2 readers were served").arg(registered).arg(readers));
    if (firstDecidedMs < 0) die("the first card was not answered");
    runFor(1000, {}); // the start-up state writes settle
    const qint64 rssStart = residentKb(pid);

    // The load: one card every 1/rate s, round the readers, round the holders (a holder comes back
    // only after 100 s at 20 cards/s, well past the repeat suppression).
    const qint64 cards = qint64(rate * duration);
    const qint64 loadStart = clock.elapsed();
    for (qint64 i = 0; i < cards; ++i) {
        const qint64 due = loadStart + qint64(double(i) * 1000.0 / rate);
        runFor(std::max<qint64>(due - clock.elapsed(), 0), {});
        present(int(i % readers) + 1, int(2 + i % (holders - 1)));
    }
    runFor(15000, [&] { return replies + doubled >= presented; });
    const qint64 rssEnd = residentKb(pid);
    int lost = 0;
    for (const std::deque<qint64> &q : std::as_const(waiting))
        lost += int(q.size());

    ::kill(pid_t(pid), SIGTERM);
    if (!panel.waitForFinished(30000)) panel.kill();
    sim.closeWriteChannel();
    if (!sim.waitForFinished(10000)) sim.kill();

    const int movementRows = scalar(db, "select count(*) from hareketler").toInt() - int(movements);
    const int consumptionRows = scalar(db, "select count(*) from personel_giriscikis").toInt();
    const qint64 charged =
        qint64(holders) * 1000000 - scalar(db, "select sum(kalankontor) from personel_kartlari").toLongLong();
    if (!keep) execSql(db, "drop database if exists `" + database + "`");

    const double p50 = percentile({replyMs.begin(), replyMs.end()}, 0.50), p99 = percentile({replyMs.begin(), replyMs.end()}, 0.99);
    out(QString("readers %1, %2 cards/s for %3 s, movement table before: %4 rows")
            .arg(readers)
            .arg(rate)
            .arg(duration)
            .arg(movements));
    out(QString("first reader served %1 ms after start, all %2 after %3 ms; first card decided in %4 ms")
            .arg(firstServedMs - panelStart)
            .arg(readers)
            .arg(allServedMs - panelStart)
            .arg(firstDecidedMs));
    out(QString("cards presented %1, replies %2, lost %3, doubled %4")
            .arg(presented)
            .arg(replies)
            .arg(lost)
            .arg(doubled));
    out(QString("rows written: hareketler %1, personel_giriscikis %2, credits taken %3")
            .arg(movementRows)
            .arg(consumptionRows)
            .arg(charged));
    out(QString("reply p50 %1 ms, p99 %2 ms").arg(p50).arg(p99));
    out(QString("resident memory: %1 kB with every reader served, %2 kB at the end")
            .arg(rssStart)
            .arg(rssEnd));
    out(QJsonDocument(QJsonObject{{"readers", readers},
                                  {"rate", rate},
                                  {"duration_s", duration},
                                  {"movements_before", double(movements)},
                                  {"presented", presented},
                                  {"replies", replies},
                                  {"lost", lost},
                                  {"doubled", doubled},
                                  {"hareketler_rows", movementRows},
                                  {"personel_giriscikis_rows", consumptionRows},
                                  {"credits_taken", double(charged)},
                                  {"reply_p50_ms", p50},
                                  {"reply_p99_ms", p99},
                                  {"rss_start_kb", double(rssStart)},
                                  {"rss_end_kb", double(rssEnd)},
                                  {"first_served_ms", double(firstServedMs - panelStart)},
                                  {"all_served_ms", double(allServedMs - panelStart)},
                                  {"first_card_decided_ms", double(firstDecidedMs)}})
            .toJson(QJsonDocument::Compact));
    return lost == 0 && doubled == 0 ? 0 : 1;
}

// The offline log transfer at volume: 100,000 records (by default) from four simulated readers,
// fetched, merged into the log file with a backup per reader, loaded into the buffer and evaluated
// against 2,000 card holders with a pass history, as the window and `yemekhane-cli transfer` do.
//
// The readers are the project's reader simulator on 127.0.0.1; the database is one of its own on
// the private server (dropped at the end unless --keep). Prints the time of each step (fetch,
// merge, load, evaluation), how often the progress moved, the counts, and as its last line one
// JSON object with every figure. The goal is a whole transfer under 30 s.
#include "benchortak.h"
#include "clock.h"
#include "inifile.h"
#include "sql.h"
#include "store/cihazlar.h"
#include "veriaktarimi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

namespace
{

const int holders = 2000;
const int readers = 4;
const QDateTime moment(QDate(2024, 6, 1), QTime(10, 0));

// The reader simulator, its output drained as it comes.
class Simulator
{
public:
    Simulator()
    {
        QStringList args;
        for (int r = 1; r <= readers; ++r)
            args << "--reader" << QString("%1=127.0.0.1:0").arg(r);
        m_process.setProgram(QStringLiteral(READER_SIM_PATH));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000)) die("reader-sim did not start");
        if (!waitFor("\"ready\"")) die("reader-sim not ready");
    }
    ~Simulator()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }

    void send(const QByteArray &commands) { m_process.write(commands); }
    // Waits until everything sent has been done.
    bool sync()
    {
        m_process.write("ping\n");
        return waitFor("\"pong\"");
    }
    int port(int device) const { return m_ports.value(device); }

private:
    bool waitFor(const QByteArray &what)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300000) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.value("event").toString() == "listening")
                    m_ports.insert(o.value("device").toInt(), o.value("port").toInt());
                if (line.contains(what)) return true;
            }
            if (m_process.state() == QProcess::NotRunning) return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    QProcess m_process;
    QMap<int, int> m_ports;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchArgs args(app.arguments().mid(1),
                         "yemekhane-transfer-bench --ini PATH [--database NAME] [--records N] [--keep]",
                         {"--database", "--records"}, {"--keep"});
    const QString database = args.text("--database", "yemekhane_transfer_bench");
    const int records = int(args.number("--records", 100000));
    const bool keep = args.flag("--keep");
    if (records < readers) die("--records takes at least one record per reader");

    QSqlDatabase db = serverConnection(args.ini, Program::Manager, "transfer-bench");
    QTemporaryDir home;
    QJsonObject result;
    try {
        // The site: three periods, holders with a right in each for the first half of the year,
        // and a pass history of one pass a day each over the year before.
        freshDatabase(db, database);
        execSql(db, "use `" + database + "`");
        QFile schema(QStringLiteral(YEMEKHANE_SOURCE_DIR "/sql/schema.sql"));
        if (!schema.open(QIODevice::ReadOnly)) die("cannot read sql/schema.sql");
        runSqlScript(db, QString::fromUtf8(schema.readAll()));
        execSql(db, "insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Kahvaltı', "
                    "'07:00:00', '09:30:00', 1), (2, 'Öğle', '11:30:00', '14:00:00', 2), (3, 'Akşam', "
                    "'17:30:00', '20:00:00', 3)");
        execSql(
            db,
            QString("insert into personel_kartlari (id, kartno, adi, giristarihi, ucret1, ucret2, ucret3) "
                    "select seq, lpad(seq, 5, '0'), concat('Ad', seq), '2020-01-01', 1, 2, 3 "
                    "from seq_1_to_%1")
                .arg(holders));
        execSql(db, QString("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) "
                            "select p.seq, '2024-01-01', '2024-06-30', o.seq, 1 from seq_1_to_%1 as p, "
                            "seq_1_to_3 as o")
                        .arg(holders));
        execSql(db, QString("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, "
                            "ogun_id, cihaz, mesaj) select 1 + (seq - 1) mod %1, date_sub('2024-01-01', "
                            "interval 1 + (seq - 1) div %1 day), '12:30:00', 1, 2, 1, 1 from seq_1_to_%2")
                        .arg(holders)
                        .arg(holders * 365));

        // The readers' logs: every holder at most once a day at lunch, one record in twenty of an
        // unknown card, spread over the four readers.
        Simulator sim;
        const int perReader = records / readers;
        for (int r = 1; r <= readers; ++r) {
            QByteArray commands;
            for (int j = 0; j < perReader; ++j) {
                const int i = (r - 1) * perReader + j;
                const int holder = 1 + i % holders;
                const QDate day = QDate(2024, 1, 1).addDays(i / holders % 150);
                const bool unknown = i % 20 == 19;
                commands += QString("log %1 %2 0 %3 12:%4\n")
                                .arg(r)
                                .arg(unknown ? 90000 + holder : holder)
                                .arg(day.toString(Qt::ISODate))
                                .arg(i * 7 % 60, 2, 10, QChar('0'))
                                .toLatin1();
            }
            sim.send(commands);
        }
        if (!sim.sync()) die("reader-sim did not take the records");
        for (int r = 1; r <= readers; ++r)
            execSql(
                db,
                "insert into cihazlar (cihazadi, cihazno, baglantitipi, ipadres, ipport, makineno) values "
                "(?, ?, 1, '127.0.0.1', ?, 1)",
                {QString("Kapı %1").arg(r), r, sim.port(r)});

        QVector<AktarimCihazi> cihazlar;
        QSqlQuery q = execSql(db, store::cihazlar::selectText());
        while (q.next())
            cihazlar << AktarimCihazi::fromRecord(q.record());
        VeriAktarimi::Ayarlar ayar;
        ayar.programKlasoru = home.path();
        ayar.FileName = ayar.KayitYeri = QDir(home.path()).filePath("tr500.txt");
        ayar.Offline_HakKontrol = true;
        std::atomic<int> fetchSteps = 0, evalSteps = 0; // reported from the fetching threads too
        VeriAktarimi::Izleyici iz;
        iz.cihazIlerleme = [&](int, int) { ++fetchSteps; };
        iz.degerlendirmeIlerleme = [&](int) { ++evalSteps; };
        FixedClock clock(moment);
        VeriAktarimi aktarim(db, ayar, clock, iz);
        QElapsedTimer total;
        total.start();
        const AktarimOzeti o = aktarim.aktar(cihazlar);
        const qint64 totalMs = total.elapsed();
        for (const CihazSonucu &c : o.cihazlar)
            if (!c.tamam) die(QString("reader %1 was not fetched: %2").arg(c.cihazno).arg(c.hata));

        out(QString("%1 records from %2 readers, %3 holders").arg(records).arg(readers).arg(holders));
        out(QString("  fetch       %1 ms").arg(o.fetchMs, 8));
        out(QString("  merge       %1 ms").arg(o.mergeMs, 8));
        out(QString("  load        %1 ms").arg(o.loadMs, 8));
        out(QString("  evaluation  %1 ms").arg(o.evalMs, 8));
        out(QString("  total       %1 ms (goal: under 30000)").arg(totalMs, 8));
        out(QString("  progress moved %1 times while fetching, %2 times while evaluating")
                .arg(fetchSteps.load())
                .arg(evalSteps.load()));
        out(QString("  fetched %1, written %2, rejected %3, skipped %4")
                .arg(o.okunan)
                .arg(o.yazilan)
                .arg(o.reddedilenToplam())
                .arg(o.atlanan()));
        result = QJsonObject{{"records", records},
                             {"readers", readers},
                             {"fetch_ms", o.fetchMs},
                             {"merge_ms", o.mergeMs},
                             {"load_ms", o.loadMs},
                             {"evaluation_ms", o.evalMs},
                             {"total_ms", totalMs},
                             {"fetch_progress_steps", fetchSteps.load()},
                             {"evaluation_progress_steps", evalSteps.load()},
                             {"fetched", o.okunan},
                             {"written", o.yazilan},
                             {"rejected", o.reddedilenToplam()},
                             {"skipped", o.atlanan()}};
    } catch (const SqlError &e) {
        die(QString::fromUtf8(e.what()));
    }
    if (!keep) execSql(db, "drop database if exists `" + database + "`");
    out(QJsonDocument(result).toJson(QJsonDocument::Compact));
    return 0;
}

// The bulk window's runs on a large site: one month of meal rights for one period granted to every
// rights holder (5,000 by default) and withdrawn again, then credits loaded for every credit holder
// and withdrawn again. Each run goes in steps from the event loop as in the window; besides its
// time, the longest the event loop had to wait for its turn (a timer that fires whenever it may)
// shows how long the window thread was held at most.
//
// Runs the window's own logic (TopluIslem) against a database of its own on the private server
// (dropped at the end). Prints a table and, as its last line, one JSON object with every figure.
#include "benchortak.h"
#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "topluislem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

namespace
{

using Sekme = TopluIslem::Sekme;

struct Olcum {
    double saniye = 0;
    double enUzunBeklemeMs = 0; // the longest the event loop waited for its turn
    int adim = 0;               // turns the event loop got during the run
    TopluIslem::Ozet ozet;
};

Olcum olc(TopluIslem &islem, Sekme sekme)
{
    Olcum o;
    QElapsedTimer sure, nabiz;
    QTimer kalp;
    kalp.setInterval(0);
    QObject::connect(&kalp, &QTimer::timeout, [&] {
        o.enUzunBeklemeMs = std::max(o.enUzunBeklemeMs, nabiz.nsecsElapsed() / 1e6);
        ++o.adim;
        nabiz.restart();
    });
    QEventLoop loop;
    QObject::connect(&islem, &TopluIslem::bitti, &loop, &QEventLoop::quit);
    sure.start();
    nabiz.start();
    if (!islem.islembutonClick(sekme)) die("the run did not start");
    kalp.start();
    loop.exec();
    kalp.stop();
    o.saniye = sure.nsecsElapsed() / 1e9;
    o.ozet = islem.ozet();
    if (!o.ozet.hata.isEmpty()) die("the run stopped: " + o.ozet.hata);
    return o;
}

double yuvarla(double v)
{
    return qRound(v * 100) / 100.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString iniPath, database = "yemekhane_toplu_bench";
    int kisiler = 5000, kontorluler = 500;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--ini" && hasValue)
            iniPath = args[++i];
        else if (args[i] == "--persons" && hasValue)
            kisiler = args[++i].toInt();
        else if (args[i] == "--credit-persons" && hasValue)
            kontorluler = args[++i].toInt();
        else if (args[i] == "--database" && hasValue)
            database = args[++i];
        else
            die("usage: yemekhane-toplu-bench --ini PATH [--persons N] [--credit-persons N] [--database NAME]");
    }
    if (iniPath.isEmpty() || !QFile::exists(iniPath)) die("--ini PATH names the private server's settings file");
    if (kisiler < 1 || kontorluler < 0) die("--persons takes a positive count, --credit-persons a count");

    ConnectionSettings server = ConnectionSettings::fromIni(IniFile(iniPath), Program::Manager);
    server.database.clear();
    QSqlDatabase admin;
    QString error;
    if (!openConnection(admin, server, "toplu-bench-admin", &error)) die("cannot connect to the server: " + error);
    QTemporaryDir home;
    execSql(admin, QString("DROP DATABASE IF EXISTS `%1`").arg(database));
    execSql(admin, QString("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci").arg(database));
    execSql(admin, QString("USE `%1`").arg(database));
    createBaseTables(admin, server.engine());
    execSql(admin, "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (1, 'Kahvaltı', '07:00', '09:30'), "
                   "(2, 'Öğle', '11:30', '14:00')");
    // Rights holders, a tenth of them employed for part of the month; then the credit holders.
    execSql(admin, QString("insert into personel_kartlari (kartno, adi, soyadi, giristarihi, cikistarihi, yemek_tip) "
                           "select lpad(seq, 6, '0'), 'Ad', 'Soyad', if(seq mod 10 = 0, '2025-03-10', '2020-01-01'), "
                           "if(seq mod 20 = 0, '2025-03-20', null), 0 from seq_1_to_%1")
                       .arg(kisiler));
    if (kontorluler > 0)
        execSql(admin, QString("insert into personel_kartlari (kartno, adi, soyadi, giristarihi, yemek_tip) "
                               "select concat('K', lpad(seq, 6, '0')), 'Ad', 'Soyad', '2020-01-01', 1 "
                               "from seq_1_to_%1")
                           .arg(kontorluler));
    {
        IniFile site(home.filePath("dodorodir.ini"));
        site.writeString("login", "server", server.host);
        site.writeString("login", "port", QString::number(server.port));
        site.writeString("login", "socket", server.socket);
        site.writeString("login", "user", server.user);
        site.writeString("login", "password", server.password);
        site.writeString("login", "database", database);
        site.writeString("login", "engine", server.engine());
    }
    IniFile ini(home.filePath("dodorodir.ini"));
    QJsonObject result{{"persons", kisiler}, {"credit_persons", kontorluler}};
    {
        Tdatalar datalar(Program::Manager, &ini);
        if (!datalar.baglantikur(&error)) die("cannot connect to the bench database: " + error);
        ScriptedDialogs dialogs;
        TopluIslem islem(datalar, dialogs, nullptr);
        islem.setTumPersonel(true);
        TopluIslem::Girdiler &g = islem.girdiler();
        g.tarihinden = g.silTarihinden = QDate(2025, 3, 1);
        g.tarihine = g.silTarihine = QDate(2025, 3, 31);
        g.ogun = g.silOgun = 2;
        g.miktar = "1";
        g.tarih = g.kontorSilTarih = QDate(2025, 3, 3);
        g.kontor = "20";
        g.kontorSilMiktar = "5";

        const std::pair<Sekme, const char *> calismalar[] = {{Sekme::HakVer, "grant"},
                                                             {Sekme::HakSil, "withdraw"},
                                                             {Sekme::KontorYukle, "credit_load"},
                                                             {Sekme::KontorSil, "credit_withdraw"}};
        for (const auto &[sekme, ad] : calismalar) {
            if ((sekme == Sekme::KontorYukle || sekme == Sekme::KontorSil) && kontorluler == 0) continue;
            const Olcum o = olc(islem, sekme);
            if (!dialogs.shown.isEmpty()) die("the run showed: " + dialogs.texts().join(" / "));
            out(QString("%1: %2 persons in %3 s (%4 ms a person), rows +%5 ~%6 -%7; event loop turns %8, "
                        "longest wait %9 ms")
                    .arg(QString::fromLatin1(ad), -15)
                    .arg(o.ozet.kisi)
                    .arg(o.saniye, 0, 'f', 2)
                    .arg(o.saniye * 1000 / std::max(o.ozet.kisi, 1), 0, 'f', 2)
                    .arg(o.ozet.eklenen)
                    .arg(o.ozet.degisen)
                    .arg(o.ozet.silinen)
                    .arg(o.adim)
                    .arg(o.enUzunBeklemeMs, 0, 'f', 1));
            const QString k = QString::fromLatin1(ad);
            result.insert(k + "_s", yuvarla(o.saniye));
            result.insert(k + "_longest_wait_ms", yuvarla(o.enUzunBeklemeMs));
            result.insert(k + "_turns", o.adim);
            result.insert(k + "_rows", qint64(o.ozet.eklenen + o.ozet.degisen + o.ozet.silinen));
        }
        const int kalan = scalar(datalar.baglanti, "select count(*) from yemek_haklari").toInt();
        if (kalan != 0) die(QString("%1 rights left after the withdrawal").arg(kalan));
    }
    execSql(admin, QString("DROP DATABASE IF EXISTS `%1`").arg(database));
    out(QJsonDocument(result).toJson(QJsonDocument::Compact));
    return 0;
}

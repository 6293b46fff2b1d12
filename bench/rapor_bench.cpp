// The reports window on a large site: 5,000 persons (--persons) with a year of passes (lunch every
// day, breakfast every other day, dinner every fourth: about 3.2 million `personel_giriscikis`
// rows). Timed through the window (Traporform on an offscreen display, "Tüm Personel", "Rapor
// Çıkar" until the grid has drawn):
//   - price stamping plus report 1 for the whole year and every person, first when every price
//     is rewritten, then again when the prices are already right, then with the last day's
//     passes unpriced as the readers write them;
//   - report 5 for one month (about 270,000 rows);
//   - the .xlsx export of that report;
//   - the longest the window thread went without serving events meanwhile;
// each beside the time of the bare SQL on the same data (the price update and the report as single
// statements, read to the last row). Prints a table and, as its last line, one JSON object.
#include "benchortak.h"
#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "inifile.h"
#include "raporyazici.h"
#include "store/raporlar.h"
#include "traporform.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace
{

double saniye(const QElapsedTimer &t)
{
    return qRound(t.nsecsElapsed() / 1e6) / 1000.0;
}

// The bare query read to its last row.
double sorguSuresi(const QSqlDatabase &db, const QString &sql, const QVariantList &degerler, qint64 *satir)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = execSql(db, sql, degerler);
    *satir = 0;
    while (q.next())
        ++*satir;
    return saniye(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArgs args(app.arguments().mid(1),
                         "usage: yemekhane-rapor-bench --ini PATH [--persons N] [--database NAME] [--keep]",
                         {"--persons", "--database"}, {"--keep"});
    const qint64 kisiler = args.number("--persons", 5000);
    const QString database = args.text("--database", "yemekhane_rapor_bench");
    if (kisiler < 1) die("--persons takes a positive count");
    ConnectionSettings server;
    QSqlDatabase admin = serverConnection(args.ini, Program::Manager, "rapor-bench-admin", &server);
    freshDatabase(admin, database);
    execSql(admin, QString("USE `%1`").arg(database));
    createBaseTables(admin, server.engine());
    out(QString("building %1 persons with a year of passes ...").arg(kisiler));
    QElapsedTimer kurulum;
    kurulum.start();
    execSql(admin, "insert into yemek_ogun (id, ogun_adi, ucret) values (1, 'Kahvaltı', 1), (2, 'Öğle', 2), "
                   "(3, 'Akşam', null)");
    execSql(admin, "insert into kodlar_sirket (id, aciklama) values (1, 'Anadolu'), (2, 'Ege')");
    execSql(admin, "insert into cihazlar (cihazadi, cihazno) values ('Giriş', 1), ('Salon', 2)");
    execSql(admin,
            QString("insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, ucret1, ucret2) "
                    "select seq, lpad(seq, 6, '0'), 'Ad', 'Soyad', 1 + seq mod 2, 4.5, 7.25 "
                    "from seq_1_to_%1")
                .arg(kisiler));
    const QString gunler = "seq_0_to_364";
    const struct {
        int ogun;
        const char *saat;
        int bolen;
    } ogunler[] = {{2, "12:15:00", 1}, {1, "08:05:00", 2}, {3, "19:10:00", 4}};
    for (const auto &o : ogunler)
        execSql(
            admin,
            QString("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, "
                    "cihaz, mesaj, ucret) select p.id, '2025-01-01' + interval d.seq day, '%1', 1, %2, "
                    "1 + p.id mod 2, 1, 0 from personel_kartlari p, %3 d where (p.id + d.seq) mod %4 = 0")
                .arg(o.saat)
                .arg(o.ogun)
                .arg(gunler)
                .arg(o.bolen));
    const qint64 gecis = scalar(admin, "select count(*) from personel_giriscikis").toLongLong();
    out(QString("%1 passes in %2 s").arg(gecis).arg(saniye(kurulum)));

    QTemporaryDir home;
    {
        IniFile site(home.filePath("dodorodir.ini"));
        site.writeString("login", "server", server.host);
        site.writeString("login", "port", QString::number(server.port));
        site.writeString("login", "socket", server.socket);
        site.writeString("login", "user", server.user);
        site.writeString("login", "password", server.password);
        site.writeString("login", "database", database);
        site.writeString("login", "engine", server.engine());
        site.writeString("ayarlar", "ucretgoster", "1");
        site.writeString("ayarlar", "toplamucretgoster", "1");
    }
    IniFile ini(home.filePath("dodorodir.ini"));
    QJsonObject sonuc{{"persons", kisiler}, {"passes", gecis}};
    {
        Tdatalar datalar(Program::Manager, &ini);
        QString error;
        if (!datalar.baglantikur(&error)) die("cannot connect to the bench database: " + error);
        ScriptedDialogs dialogs;
        Traporform f(datalar, dialogs);
        f.show();
        f.tumpersonel->click();
        // The longest the window thread went without serving its events while a report ran.
        qint64 enUzunBekleme = 0;
        QElapsedTimer sonTik;
        QTimer tik;
        QObject::connect(&tik, &QTimer::timeout, [&] {
            enUzunBekleme = std::max(enUzunBekleme, sonTik.restart());
        });
        tik.start(5);
        auto rapor = [&](int no, const QDate &ilk, const QDate &son, qint64 *satir) {
            f.raporbox->setCurrentRow(no - 1);
            f.tarihinden->setNullableDate(ilk);
            f.tarihine->setNullableDate(son);
            QEventLoop gosterildi;
            QObject::connect(f.raporlar(), &Raporlar::raporHazir, &gosterildi, &QEventLoop::quit);
            QObject::connect(f.raporlar(), &Raporlar::raporBitti, &gosterildi, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            sonTik.start();
            f.raporcikar_buton->click();
            gosterildi.exec();
            f.grid()->viewport()->grab(); // drawn
            const double sure = saniye(t);
            f.raporlar()->bekle(); // and the chart
            if (!dialogs.shown.isEmpty()) die("the report showed: " + dialogs.texts().join(" / "));
            *satir = f.raporlar()->sonuc().satirSayisi();
            return sure;
        };
        const QDate yilBasi(2025, 1, 1), yilSonu(2025, 12, 31), ayBasi(2025, 3, 1), aySonu(2025, 3, 31);
        const QList<qint64> hepsi = store::raporlar::tumKisiler(datalar.baglanti);
        const QVariantList yil{yilBasi.toString(Qt::ISODate), yilSonu.toString(Qt::ISODate)};
        const QVariantList ay{ayBasi.toString(Qt::ISODate), aySonu.toString(Qt::ISODate)};

        qint64 satir = 0, ciplakSatir = 0;
        const double ilkRapor1 = rapor(1, yilBasi, yilSonu, &satir);
        const double tekrarRapor1 = rapor(1, yilBasi, yilSonu, &satir);
        // The usual case: the last day's passes came in unpriced, as the readers write them.
        execSql(datalar.baglanti, "update personel_giriscikis set ucret = 0 where tarih = ?",
                {yilSonu.toString(Qt::ISODate)});
        const double gunlukRapor1 = rapor(1, yilBasi, yilSonu, &satir);
        // The bare SQL: the price update as one plain statement (rewriting every price, as at the
        // first run, after the prices are zeroed; then again with every price right), and the
        // report as one statement, read through. The update goes a month per statement, as a year
        // in one would pass the connection's read timeout.
        auto aylik = [&](const char *sql) {
            for (QDate ilk = yilBasi; ilk <= yilSonu; ilk = ilk.addMonths(1))
                execSql(datalar.baglanti, QLatin1String(sql),
                        {ilk.toString(Qt::ISODate), ilk.addMonths(1).addDays(-1).toString(Qt::ISODate)});
        };
        auto tekDamga = [&] {
            QElapsedTimer t;
            t.start();
            aylik("update personel_giriscikis as g join personel_kartlari as p on g.personel_id=p.id "
                  "join yemek_ogun as y on y.id=g.ogun_id set g.ucret=(CASE y.ucret WHEN 2 THEN "
                  "p.ucret2 WHEN 3 THEN p.ucret3 WHEN 4 THEN p.ucret4 WHEN 5 THEN p.ucret5 ELSE "
                  "p.ucret1 END) where g.tarih between ? and ?");
            return saniye(t);
        };
        aylik("update personel_giriscikis set ucret = 0 where tarih between ? and ?");
        const double ciplakDamga = tekDamga();
        const double ciplakDamgaTekrar = tekDamga();
        const double ciplakRapor1 =
            sorguSuresi(datalar.baglanti, store::raporlar::tekSorgu(1, hepsi, {}), yil, &ciplakSatir);
        out(QString("report 1, a year, every person (%1 rows): %2 s with every price rewritten, %3 s again, "
                    "%4 s with a day unpriced; bare SQL: stamping %5 s (again %6 s) + query %7 s")
                .arg(satir)
                .arg(ilkRapor1)
                .arg(tekrarRapor1)
                .arg(gunlukRapor1)
                .arg(ciplakDamga)
                .arg(ciplakDamgaTekrar)
                .arg(ciplakRapor1));
        sonuc["report1_year_day_unpriced_s"] = gunlukRapor1;
        sonuc["report1_year_s"] = ilkRapor1;
        sonuc["report1_year_again_s"] = tekrarRapor1;
        sonuc["report1_rows"] = satir;
        sonuc["bare_stamping_year_s"] = ciplakDamga;
        sonuc["bare_stamping_year_again_s"] = ciplakDamgaTekrar;
        sonuc["bare_report1_year_s"] = ciplakRapor1;

        const double rapor5 = rapor(5, ayBasi, aySonu, &satir);
        const double ciplakRapor5 =
            sorguSuresi(datalar.baglanti, store::raporlar::tekSorgu(5, hepsi, {}), ay, &ciplakSatir);
        out(QString("report 5, a month (%1 rows): %2 s shown; bare SQL %3 s")
                .arg(satir)
                .arg(rapor5)
                .arg(ciplakRapor5));
        sonuc["report5_month_s"] = rapor5;
        sonuc["report5_rows"] = satir;
        sonuc["bare_report5_month_s"] = ciplakRapor5;

        out(QString("longest hold of the window thread during the reports: %1 ms").arg(enUzunBekleme));
        sonuc["window_thread_longest_hold_ms"] = double(enUzunBekleme);

        QElapsedTimer t;
        t.start();
        raporyazici::yaz(f.raporlar()->sonuc(), home.filePath("rapor5.xlsx"));
        const double xlsx = saniye(t);
        t.restart();
        raporyazici::yaz(f.raporlar()->sonuc(), home.filePath("rapor5.xls"));
        const double xls = saniye(t);
        out(QString("report 5 written: .xlsx %1 s, .xls %2 s").arg(xlsx).arg(xls));
        sonuc["report5_xlsx_s"] = xlsx;
        sonuc["report5_xls_s"] = xls;
    }
    if (!args.flag("--keep")) execSql(admin, QString("DROP DATABASE `%1`").arg(database));
    out(QJsonDocument(sonuc).toJson(QJsonDocument::Compact));
    return 0;
}

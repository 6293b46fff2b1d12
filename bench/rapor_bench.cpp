// The reports window on a large site: 5,000 persons (--persons) with a year of passes (lunch every
// day, breakfast every other day, dinner every fourth: about 3.2 million `personel_giriscikis`
// rows). Timed through the window (Traporform on an offscreen display, "Tüm Personel", "Rapor
// Çıkar" until the grid has drawn):
//   - price stamping plus report 1 for the whole year and every person, first when every price
//     is rewritten, then again when the prices are already right;
//   - report 5 for one month (about 270,000 rows);
//   - the .xlsx export of that report;
// each beside the time of the bare SQL on the same data (the stamping statement and the report's
// query read to the last row). Prints a table and, as its last line, one JSON object.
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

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
        auto rapor = [&](int no, const QDate &ilk, const QDate &son, qint64 *satir) {
            f.raporbox->setCurrentRow(no - 1);
            f.tarihinden->setNullableDate(ilk);
            f.tarihine->setNullableDate(son);
            QElapsedTimer t;
            t.start();
            f.raporcikar_buton->click();
            f.grid()->viewport()->grab(); // drawn
            if (!dialogs.shown.isEmpty()) die("the report showed: " + dialogs.texts().join(" / "));
            *satir = f.raporlar()->sonuc().satirSayisi();
            return saniye(t);
        };
        const QDate yilBasi(2025, 1, 1), yilSonu(2025, 12, 31), ayBasi(2025, 3, 1), aySonu(2025, 3, 31);
        const QList<qint64> hepsi = store::raporlar::tumKisiler(datalar.baglanti);
        const QVariantList yil{yilBasi.toString(Qt::ISODate), yilSonu.toString(Qt::ISODate)};
        const QVariantList ay{ayBasi.toString(Qt::ISODate), aySonu.toString(Qt::ISODate)};

        qint64 satir = 0, ciplakSatir = 0;
        const double ilkRapor1 = rapor(1, yilBasi, yilSonu, &satir);
        const double tekrarRapor1 = rapor(1, yilBasi, yilSonu, &satir);
        // The bare SQL: the stamping statement once more (rewriting every price, as at the first
        // run, after the prices are zeroed), the report query read through.
        execSql(datalar.baglanti, "update personel_giriscikis set ucret = 0");
        QElapsedTimer t;
        t.start();
        store::raporlar::ucretleriGuncelle(datalar.baglanti, {}, yilBasi, yilSonu);
        const double ciplakDamga = saniye(t);
        t.restart();
        store::raporlar::ucretleriGuncelle(datalar.baglanti, {}, yilBasi, yilSonu);
        const double ciplakDamgaTekrar = saniye(t);
        const double ciplakRapor1 =
            sorguSuresi(datalar.baglanti, store::raporlar::sorgu(1, hepsi, {}), yil, &ciplakSatir);
        out(QString("report 1, a year, every person (%1 rows): %2 s with every price rewritten, %3 s again; "
                    "bare SQL: stamping %4 s (again %5 s) + query %6 s")
                .arg(satir)
                .arg(ilkRapor1)
                .arg(tekrarRapor1)
                .arg(ciplakDamga)
                .arg(ciplakDamgaTekrar)
                .arg(ciplakRapor1));
        sonuc["report1_year_s"] = ilkRapor1;
        sonuc["report1_year_again_s"] = tekrarRapor1;
        sonuc["report1_rows"] = satir;
        sonuc["bare_stamping_year_s"] = ciplakDamga;
        sonuc["bare_stamping_year_again_s"] = ciplakDamgaTekrar;
        sonuc["bare_report1_year_s"] = ciplakRapor1;

        const double rapor5 = rapor(5, ayBasi, aySonu, &satir);
        const double ciplakRapor5 =
            sorguSuresi(datalar.baglanti, store::raporlar::sorgu(5, hepsi, {}), ay, &ciplakSatir);
        out(QString("report 5, a month (%1 rows): %2 s shown; bare SQL %3 s")
                .arg(satir)
                .arg(rapor5)
                .arg(ciplakRapor5));
        sonuc["report5_month_s"] = rapor5;
        sonuc["report5_rows"] = satir;
        sonuc["bare_report5_month_s"] = ciplakRapor5;

        t.restart();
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

/*
 * Runs one report of the reports window without a screen. It checks every option first, then
 * connects to the database named by the settings file. It then drives Raporlar as the window
 * would: it opens the datasets, shows the form, sets the selection, meal periods, report number
 * and dates, presses the build button and waits. KomutDialogs collects the messages the window
 * would show in dialogs, and the first one becomes the JSON error. The result is written with
 * raporyazici, optionally with a chart, and a one-line JSON summary is printed.
 */
#include "report.h"

#include "datalar.h"
#include "inifile.h"
#include "komutdialogs.h"
#include "output.h"
#include "raporgrafik.h"
#include "raporlar.h"
#include "raporyazici.h"
#include "secim.h"
#include "store/personel_kartlari.h"
#include "tablewriter.h"


#include <QApplication>
#include <QChart>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonObject>

namespace
{

// args no longer hold the program or subcommand name; altKomutuOku puts the name back for parsing.
int calistir(const QStringList &args)
{
    SecimSecenekleri secim;
    const QCommandLineOption ini{QStringLiteral("ini"), QStringLiteral("The site's settings file."),
                                 QStringLiteral("PATH")};
    const QCommandLineOption rapor{QStringLiteral("report"),
                                   QStringLiteral("The report, 1 to 6, in the order of the reports window."),
                                   QStringLiteral("N")};
    const QCommandLineOption from{QStringLiteral("from"), QStringLiteral("First day."),
                                  QStringLiteral("YYYY-MM-DD")};
    const QCommandLineOption to{QStringLiteral("to"), QStringLiteral("Last day."),
                                QStringLiteral("YYYY-MM-DD")};
    const QCommandLineOption periods{
        QStringLiteral("periods"),
        QStringLiteral("Meal period ids, separated by commas (all when not given)."),
        QStringLiteral("ID,...")};
    const QCommandLineOption out{
        QStringLiteral("out"),
        QStringLiteral("The file; its extension names the format: .csv, .xls, .xlsx or .pdf."),
        QStringLiteral("FILE")};
    const QCommandLineOption chart{
        QStringLiteral("chart"),
        QStringLiteral("Also a picture of the meals per day, stacked by meal period."),
        QStringLiteral("FILE.png")};
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("yemekhane-cli report: a report of the \"Raporlar\" window for the persons selected "
                       "as in \"Personel Seçimi\" "
                       "(--all, or --cards, --company, --department, --section together), with the prices "
                       "stamped first as the "
                       "window does. Prints one JSON summary line."));
    parser.addOptions({ini, rapor, from, to, periods, out, chart});
    // All options must be added before altKomutuOku parses, or they would be reported as unknown.
    secim.ekle(parser);
    QString iniPath;
    if (const auto son = altKomutuOku(parser, QStringLiteral("yemekhane-cli report"), args, ini, &iniPath))
        return *son;
    bool ok = false;
    // An unset --report gives an empty value that toInt rejects, so a missing option gets the same
    // message.
    const int no = parser.value(rapor).toInt(&ok);
    if (!ok || no < 1 || no > 6) return fail(QStringLiteral("--report takes a number from 1 to 6"));
    const QString dosya = parser.value(out);
    if (dosya.isEmpty()) return fail(QStringLiteral("--out FILE is required"));
    // Lowercased, so "Out.PDF" passes. suffix() is the text after the last dot.
    const QString uzanti = QFileInfo(dosya).suffix().toLower();
    if (!QStringList{"csv", "xls", "xlsx", "pdf"}.contains(uzanti))
        return fail(QStringLiteral("--out: the file name ends in .csv, .xls, .xlsx or .pdf"));
    // Rejected up front, before the database is touched, together with the other option errors.
    if (parser.isSet(chart) && no == 6)
        return fail(QStringLiteral("--chart: \"Personel Listesi\" has no meals"));
    QString hata;
    if (!secim.denetle(parser, &hata)) return fail(hata);
    QDate tarihinden, tarihine;
    // Evaluation stops at the first failure, so hata holds only that reason. Dates that were not
    // given stay invalid QDates.
    if (!tarihOku(parser, from, &tarihinden, &hata) || !tarihOku(parser, to, &tarihine, &hata))
        return fail(hata);
    QList<qint64> ogunIds;
    // An unset --periods yields an empty list. SkipEmptyParts and trimmed() accept "3, 5," as 3
    // and 5.
    for (const QString &p : parser.value(periods).split(u',', Qt::SkipEmptyParts)) {
        const qint64 id = p.trimmed().toLongLong(&ok);
        if (!ok) return fail(QStringLiteral("--periods takes meal period ids separated by commas"));
        ogunIds << id;
    }

    IniFile ayarlar(iniPath);
    Tdatalar datalar(Program::Manager, &ayarlar);
    if (!datalar.baglan(&hata)) return fail(QStringLiteral("cannot connect to the database: ") + hata);
    KomutDialogs dialogs;
    Raporlar raporlar(datalar, dialogs);
    // SqlError from opening the datasets or building the selection becomes a JSON error instead of
    // escaping.
    try {
        // What the management program has open when the window runs.
        datalar.PersonelTable.setSql(store::personel_kartlari::selectText());
        for (Dataset *d : {&datalar.PersonelTable, &datalar.oguntable, &datalar.sirkettable,
                           &datalar.departmantable, &datalar.bolumtable})
            d->open();
        datalar.ayarlar.readReportKeys(ayarlar);
        // FormShow comes before the selection setters so they act on the shown form.
        raporlar.FormShow();
        // With neither --all nor a selection option, no selection is set and the form's state
        // after FormShow stands.
        if (secim.tum(parser)) {
            raporlar.setTumPersonel(true);
        } else if (secim.secimVar(parser)) {
            QString metin;
            if (!secim.secimlistesi(datalar, parser, &metin, &hata)) return fail(hata);
            raporlar.setSecimlistesi(metin);
        }
    } catch (const SqlError &e) {
        return fail(e.message());
    }
    // Each id is found by a linear search through ogunler(), and its index is ticked. An id given
    // twice ticks the same period again, and an unknown id fails.
    for (qint64 id : ogunIds) {
        int i = 0;
        while (i < raporlar.ogunler().size() && raporlar.ogunler()[i].id != id)
            ++i;
        if (i == raporlar.ogunler().size())
            return fail(QStringLiteral("--periods: no meal period %1").arg(id));
        raporlar.setOgunIsaretli(i, true);
    }
    raporlar.setSecilenRapor(no);
    raporlar.tarihinden = tarihinden;
    raporlar.tarihine = tarihine;
    // A false result with no collected message is reported as the reversed-date case.
    if (!raporlar.raporcikarButonClick()) {
        if (!dialogs.mesajlar.isEmpty()) return fail(dialogs.mesajlar.first());
        return fail(QStringLiteral("the last day is before the first"));
    }
    // A message collected during the build fails the command even when bekle() succeeded.
    if (!raporlar.bekle() || !dialogs.mesajlar.isEmpty())
        return fail(dialogs.mesajlar.value(0, QStringLiteral("the report was not built")));
    // A reference into raporlar, which lives until the function returns.
    const RaporSonucu &r = raporlar.sonuc();
    try {
        raporyazici::yaz(r, dosya);
    } catch (const ExportError &e) {
        return fail(e.message());
    }
    if (parser.isSet(chart)) {
        // The unique_ptr owns the returned chart and frees it on every return path.
        std::unique_ptr<QChart> grafik(
            raporgrafik::olustur(raporlar.istek(), raporlar.gunlukSayilar(), r.ogunAdlari()));
        if (!raporgrafik::kaydet(grafik.get(), parser.value(chart)))
            return fail(QStringLiteral("%1: cannot be written").arg(parser.value(chart)));
    }
    QJsonObject sonuc{{QStringLiteral("report"), no},
                      {QStringLiteral("name"), r.ad()},
                      {QStringLiteral("caption"), r.baslik()},
                      {QStringLiteral("rows"), r.satirSayisi()},
                      {QStringLiteral("out"), QFileInfo(dosya).absoluteFilePath()}};
    // Quantity is reported only when the result's quantity column is visible.
    if (r.sutunlar()[int(RaporSutunu::Miktar)].gorunur)
        sonuc.insert(QStringLiteral("quantity"), r.miktarToplami());
    // Report 6 gets no total, matching the rule that it has no meals.
    if (no != 6) sonuc.insert(QStringLiteral("total"), r.ucretToplami());
    printJson(sonuc);
    return 0;
}

} // namespace

int report(int argc, char **argv)
{
    // No display is needed: the PDF is drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return calistir(app.arguments().mid(2));
}

/*
 * Runs the rights and credits subcommands through the bulk window's TopluIslem. calistir maps the
 * group word and the operation word to a tab (Sekme), registers only the options that tab takes,
 * and fills TopluIslem::Girdiler from them. Then it connects to the database, opens the tables the
 * window would have open, applies the person selection, runs the tab and prints ozetJson as one
 * JSON line. KomutDialogs collects the messages the run would otherwise show. Its first message,
 * or the summary's hata, becomes the "error" field and gives exit status 1.
 */
#include "toplu.h"

#include "datalar.h"
#include "komutdialogs.h"
#include "inifile.h"
#include "output.h"
#include "secim.h"
#include "store/personel_kartlari.h"
#include "topluislem.h"


#include <QCommandLineParser>
#include <QJsonObject>

namespace
{

using Sekme = TopluIslem::Sekme;

// Holds every option the two groups can take; each operation adds only its own, so --date, for
// example, is an unknown option for rights.
struct Secenekler {
    SecimSecenekleri secim;
    QCommandLineOption ini{QStringLiteral("ini"), QStringLiteral("The site's settings file."), QStringLiteral("PATH")};
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("First day of the range."),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("Last day of the range."), QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption period{QStringLiteral("period"), QStringLiteral("The meal period's id (yemek_ogun)."),
                              QStringLiteral("ID")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("The day of the load or withdrawal."),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption amount{QStringLiteral("amount"),
                              QStringLiteral("Meals a day (rights grant) or credits (credits load and withdraw)."),
                              QStringLiteral("N")};
};

int calistir(const QString &komut, const QStringList &arguments)
{
    // komut is "rights" or "credits", and section keeps the word before the first space.
    const QString grup = komut.section(u' ', 0, 0);
    QStringList args = arguments;
    // The operation must be the first word: "rights --all", or no words at all, prints the group's
    // usage.
    if (args.isEmpty() || args.first().startsWith(u'-'))
        return fail(grup == QLatin1String("rights") ? QStringLiteral("usage: yemekhane-cli rights grant|withdraw ...")
                                                    : QStringLiteral("usage: yemekhane-cli credits load|withdraw ..."));
    const QString islem = args.takeFirst();
    Sekme sekme;
    if (grup == QLatin1String("rights") && islem == QLatin1String("grant"))
        sekme = Sekme::HakVer;
    else if (grup == QLatin1String("rights") && islem == QLatin1String("withdraw"))
        sekme = Sekme::HakSil;
    else if (grup == QLatin1String("credits") && islem == QLatin1String("load"))
        sekme = Sekme::KontorYukle;
    else if (grup == QLatin1String("credits") && islem == QLatin1String("withdraw"))
        sekme = Sekme::KontorSil;
    else
        return fail(QStringLiteral("unknown command: %1 %2").arg(grup, islem));
    // Rights operations take a date range and a meal period; credits operations take a single day.
    const bool haklar = sekme == Sekme::HakVer || sekme == Sekme::HakSil;

    Secenekler s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("yemekhane-cli %1 %2: the bulk operation of the \"Toplu işlemler\" window over the persons "
                       "selected as in \"Personel Seçimi\" (--all, or --cards, --company, --department, "
                       "--section together). Prints one JSON summary line.")
            .arg(grup, islem));
    parser.addOption(s.ini);
    s.secim.ekle(parser);
    if (haklar) parser.addOptions({s.from, s.to, s.period});
    else parser.addOption(s.date);
    // Only rights withdraw goes without --amount; there, --amount is an unknown option.
    if (sekme != Sekme::HakSil) parser.addOption(s.amount);
    QString iniPath;
    // When a status comes back (help shown, or a parse error), the command ends with it; otherwise
    // iniPath holds --ini.
    if (const auto son = altKomutuOku(parser, QStringLiteral("yemekhane-cli %1 %2").arg(grup, islem), args, s.ini,
                                      &iniPath))
        return *son;

    QString hata;
    // denetle checks the selection options against the combinations the selection dialog allows;
    // hata says what is wrong.
    if (!s.secim.denetle(parser, &hata)) return fail(hata);
    TopluIslem::Girdiler g;
    if (haklar) {
        if (!tarihOku(parser, s.from, &g.tarihinden, &hata) || !tarihOku(parser, s.to, &g.tarihine, &hata))
            return fail(hata);
        // --period is optional; without it, g.ogun keeps its default.
        if (parser.isSet(s.period)) {
            bool ok = false;
            g.ogun = parser.value(s.period).toLongLong(&ok);
            if (!ok) return fail(QStringLiteral("--period takes the id of a meal period"));
        }
        // The sil* fields get the same range and period, so one set of options fills the inputs of
        // either rights tab.
        g.silTarihinden = g.tarihinden;
        g.silTarihine = g.tarihine;
        g.silOgun = g.ogun;
    } else {
        if (!tarihOku(parser, s.date, &g.tarih, &hata)) return fail(hata);
        // Likewise, the withdrawal day is the same as the load day.
        g.kontorSilTarih = g.tarih;
    }
    // As typed in the window: a text that is no integer counts as 0.
    if (parser.isSet(s.amount)) g.miktar = g.kontor = g.kontorSilMiktar = parser.value(s.amount);

    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    if (!datalar.baglan(&hata)) return fail(QStringLiteral("cannot connect to the database: ") + hata);
    komutSatiriKullanicisi(*datalar.denetim());
    KomutDialogs dialogs;
    // nullptr: there is no parent window.
    TopluIslem toplu(datalar, dialogs, nullptr);
    try {
        // What the management program has open when the window runs; the movement list is left alone.
        datalar.PersonelTable.setSql(store::personel_kartlari::selectText());
        for (Dataset *d : {&datalar.PersonelTable, &datalar.konturtable, &datalar.yemekplantable,
                           &datalar.oguntable, &datalar.sirkettable, &datalar.departmantable, &datalar.bolumtable})
            d->open();
        datalar.ayarlar.readReportKeys(ini);
        // With neither --all nor any selection option, neither setter is called and TopluIslem
        // keeps its own default.
        if (s.secim.tum(parser)) {
            toplu.setTumPersonel(true);
        } else if (s.secim.secimVar(parser)) {
            QString secim;
            // secimlistesi builds the selection text from the options, using the tables opened
            // above; on failure, hata says why.
            if (!s.secim.secimlistesi(datalar, parser, &secim, &hata)) return fail(hata);
            toplu.setSecimlistesi(secim);
        }
    } catch (const SqlError &e) {
        return fail(e.message());
    }
    // The inputs are assigned last, just before the run, replacing whatever TopluIslem held.
    toplu.girdiler() = g;
    const bool calisti = toplu.calistir(sekme);
    QJsonObject sonuc = toplu.ozetJson();
    if (!calisti && !dialogs.mesajlar.isEmpty()) {
        // Refused by a check or stopped by the database before the first person: nothing changed.
        sonuc.insert(QStringLiteral("error"), dialogs.mesajlar.first());
        printJson(sonuc);
        return 1;
    }
    // A database error that stopped the run, or the change trail that could not be written.
    const QString sorun = !toplu.ozet().hata.isEmpty() ? toplu.ozet().hata : dialogs.mesajlar.value(0);
    // The summary's hata wins over a collected message. value(0) is empty when there are no
    // messages, so a clean run prints the summary with no "error" field and exits 0.
    if (!sorun.isEmpty()) {
        sonuc.insert(QStringLiteral("error"), sorun);
        printJson(sonuc);
        return 1;
    }
    printJson(sonuc);
    return 0;
}

} // namespace

int rights(const QStringList &arguments)
{
    return calistir(QStringLiteral("rights"), arguments);
}

int credits(const QStringList &arguments)
{
    return calistir(QStringLiteral("credits"), arguments);
}

#include "toplu.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "output.h"
#include "personelsecim.h"
#include "store/personel_kartlari.h"
#include "topluislem.h"

#include "version.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

namespace
{

using Sekme = TopluIslem::Sekme;
using Liste = PersonelSecim::Liste;

// The window's boxes, kept to be reported: the first is the reason a run did not start or stopped.
class KomutDialogs : public Dialogs
{
public:
    QStringList mesajlar;
    void message(QWidget *, const QString &, const QString &text, Icon) override { mesajlar << text; }
    bool question(QWidget *, const QString &, const QString &text, Icon) override
    {
        mesajlar << text;
        return false;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int exec(QDialog *) override { return 0; }
};

QString komutAdi(Sekme sekme)
{
    switch (sekme) {
    case Sekme::HakVer:
        return QStringLiteral("rights grant");
    case Sekme::HakSil:
        return QStringLiteral("rights withdraw");
    case Sekme::KontorYukle:
        return QStringLiteral("credits load");
    case Sekme::KontorSil:
        break;
    }
    return QStringLiteral("credits withdraw");
}

QJsonObject ozetJson(const TopluIslem::Ozet &o)
{
    return QJsonObject{{QStringLiteral("command"), komutAdi(o.sekme)},
                       {QStringLiteral("persons"), o.kisi},
                       {QStringLiteral("handled"), o.islenen},
                       {QStringLiteral("touched"), o.degistirilen},
                       {QStringLiteral("skipped"), o.atlanan},
                       {QStringLiteral("added"), qint64(o.eklenen)},
                       {QStringLiteral("changed"), qint64(o.degisen)},
                       {QStringLiteral("removed"), qint64(o.silinen)}};
}

struct Secenekler {
    QCommandLineOption ini{QStringLiteral("ini"), QStringLiteral("The site's settings file."), QStringLiteral("PATH")};
    QCommandLineOption all{QStringLiteral("all"),
                           QStringLiteral("Every person of the operation's kind (\"Tüm Personel\").")};
    QCommandLineOption cards{QStringLiteral("cards"),
                             QStringLiteral("Card numbers from FROM to TO, compared as texts."),
                             QStringLiteral("FROM-TO")};
    QCommandLineOption company{QStringLiteral("company"),
                               QStringLiteral("A company code (repeat, or separate with commas, for several)."),
                               QStringLiteral("ID")};
    QCommandLineOption department{QStringLiteral("department"), QStringLiteral("A department code (as --company)."),
                                  QStringLiteral("ID")};
    QCommandLineOption section{QStringLiteral("section"), QStringLiteral("A section code (as --company)."),
                               QStringLiteral("ID")};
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

// A date option: invalid when not given; false for a text that is no date.
bool tarihOku(const QCommandLineParser &p, const QCommandLineOption &o, QDate *tarih, QString *hata)
{
    if (!p.isSet(o)) return true;
    *tarih = QDate::fromString(p.value(o), QStringLiteral("yyyy-MM-dd"));
    if (tarih->isValid()) return true;
    *hata = QStringLiteral("--%1 takes a date as YYYY-MM-DD").arg(o.names().first());
    return false;
}

int calistir(const QString &komut, const QStringList &arguments)
{
    const QString grup = komut.section(u' ', 0, 0);
    QStringList args = arguments;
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
    const bool haklar = sekme == Sekme::HakVer || sekme == Sekme::HakSil;

    Secenekler s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("yemekhane-cli %1 %2: the bulk operation of the \"Toplu işlemler\" window over the persons "
                       "selected as in \"Personel Seçimi\" (--all, or --cards, --company, --department, "
                       "--section together). Prints one JSON summary line.")
            .arg(grup, islem));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({s.ini, s.all, s.cards, s.company, s.department, s.section});
    if (haklar) parser.addOptions({s.from, s.to, s.period});
    else parser.addOption(s.date);
    if (sekme != Sekme::HakSil) parser.addOption(s.amount);
    if (!parser.parse(QStringList{QStringLiteral("yemekhane-cli %1 %2").arg(grup, islem)} + args))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("yemekhane-cli " YEMEKHANE_VERSION "\n", stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unknown argument: ") + parser.positionalArguments().first());
    const QString iniPath = parser.value(s.ini);
    if (iniPath.isEmpty()) return fail(QStringLiteral("--ini PATH is required"));
    if (!QFileInfo::exists(iniPath)) return fail(QStringLiteral("settings file not found: ") + iniPath);

    const bool secimVar = parser.isSet(s.cards) || parser.isSet(s.company) || parser.isSet(s.department) ||
                          parser.isSet(s.section);
    if (parser.isSet(s.all) && secimVar)
        return fail(QStringLiteral("--all takes every person; it is not combined with --cards, --company, "
                                   "--department or --section"));
    QString kartindan, kartina;
    if (parser.isSet(s.cards)) {
        const QStringList uclar = parser.value(s.cards).split(u'-');
        if (uclar.size() != 2 || uclar[0].isEmpty() || uclar[1].isEmpty())
            return fail(QStringLiteral("--cards takes FROM-TO, two card numbers"));
        kartindan = uclar[0];
        kartina = uclar[1];
    }
    TopluIslem::Girdiler g;
    QString hata;
    if (haklar) {
        if (!tarihOku(parser, s.from, &g.tarihinden, &hata) || !tarihOku(parser, s.to, &g.tarihine, &hata))
            return fail(hata);
        if (parser.isSet(s.period)) {
            bool ok = false;
            g.ogun = parser.value(s.period).toLongLong(&ok);
            if (!ok) return fail(QStringLiteral("--period takes the id of a meal period"));
        }
        g.silTarihinden = g.tarihinden;
        g.silTarihine = g.tarihine;
        g.silOgun = g.ogun;
    } else {
        if (!tarihOku(parser, s.date, &g.tarih, &hata)) return fail(hata);
        g.kontorSilTarih = g.tarih;
    }
    // As typed in the window: a text that is no integer counts as 0.
    if (parser.isSet(s.amount)) g.miktar = g.kontor = g.kontorSilMiktar = parser.value(s.amount);

    IniFile ini(iniPath);
    Tdatalar datalar(Program::Manager, &ini);
    if (!datalar.baglan(&hata)) return fail(QStringLiteral("cannot connect to the database: ") + hata);
    KomutDialogs dialogs;
    TopluIslem toplu(datalar, dialogs, nullptr);
    try {
        // What the management program has open when the window runs; the movement list is left alone.
        datalar.PersonelTable.setSql(store::personel_kartlari::selectText());
        for (Dataset *d : {&datalar.PersonelTable, &datalar.konturtable, &datalar.yemekplantable,
                           &datalar.oguntable, &datalar.sirkettable, &datalar.departmantable, &datalar.bolumtable})
            d->open();
        datalar.ayarlar.readReportKeys(ini);
        if (parser.isSet(s.all)) {
            toplu.setTumPersonel(true);
        } else if (secimVar) {
            PersonelSecim secim(datalar);
            secim.FormShow();
            secim.setKartindan(kartindan);
            secim.setKartina(kartina);
            const std::pair<const QCommandLineOption *, Liste> kodlar[] = {
                {&s.company, Liste::Sirket}, {&s.department, Liste::Departman}, {&s.section, Liste::Bolum}};
            for (const auto &[o, liste] : kodlar) {
                QStringList degerler;
                for (const QString &v : parser.values(*o))
                    degerler += v.split(u',', Qt::SkipEmptyParts);
                if (!secim.isaretle(liste, degerler))
                    return fail(QStringLiteral("--%1: no such code among %2").arg(o->names().first(), degerler.join(u',')));
            }
            secim.BitBtn1Click({});
            toplu.setSecimlistesi(secim.secimlistesi());
        }
    } catch (const SqlError &e) {
        return fail(e.message());
    }
    toplu.girdiler() = g;
    const bool calisti = toplu.calistir(sekme);
    QJsonObject sonuc = ozetJson(toplu.ozet());
    if (!calisti && !dialogs.mesajlar.isEmpty()) {
        // Refused by a check or stopped by the database before the first person: nothing changed.
        sonuc.insert(QStringLiteral("error"), dialogs.mesajlar.first());
        printJson(sonuc);
        return 1;
    }
    if (!toplu.ozet().hata.isEmpty()) {
        sonuc.insert(QStringLiteral("error"), toplu.ozet().hata);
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

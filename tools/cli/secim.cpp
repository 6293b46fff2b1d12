/*
 * Implements SecimSecenekleri. ekle registers the five selection options, and denetle checks them
 * before anything opens the database. secimlistesi replays them on a PersonelSecim form to get its
 * selection text. tum and secimVar let callers choose between all persons, a selection, or
 * neither.
 */
#include "secim.h"

#include "datalar.h"
#include "personelsecim.h"

#include <QCommandLineParser>

using Liste = PersonelSecim::Liste;

void SecimSecenekleri::ekle(QCommandLineParser &parser) const
{
    parser.addOptions({all, cards, company, department, section});
}

bool SecimSecenekleri::tum(const QCommandLineParser &parser) const
{
    return parser.isSet(all);
}

bool SecimSecenekleri::secimVar(const QCommandLineParser &parser) const
{
    return parser.isSet(cards) || parser.isSet(company) || parser.isSet(department) || parser.isSet(section);
}

bool SecimSecenekleri::denetle(const QCommandLineParser &parser, QString *hata) const
{
    // --all excludes every other selection option.
    if (parser.isSet(all) && secimVar(parser)) {
        *hata = QStringLiteral("--all takes every person; it is not combined with --cards, --company, "
                               "--department or --section");
        return false;
    }
    if (parser.isSet(cards)) {
        // Exactly one dash with text on both sides: "100-200" passes, while "100", "1-2-3" and
        // "-5" fail. A card number containing a dash therefore cannot be given.
        const QStringList uclar = parser.value(cards).split(u'-');
        if (uclar.size() != 2 || uclar[0].isEmpty() || uclar[1].isEmpty()) {
            *hata = QStringLiteral("--cards takes FROM-TO, two card numbers");
            return false;
        }
    }
    return true;
}

bool SecimSecenekleri::secimlistesi(Tdatalar &datalar, const QCommandLineParser &parser, QString *secim,
                                    QString *hata) const
{
    PersonelSecim s(datalar);
    s.FormShow();
    if (parser.isSet(cards)) {
        // The same split as in denetle, which has already ensured there are two parts.
        const QStringList uclar = parser.value(cards).split(u'-');
        s.setKartindan(uclar.value(0));
        s.setKartina(uclar.value(1));
    }
    const std::pair<const QCommandLineOption *, Liste> kodlar[] = {
        {&company, Liste::Sirket}, {&department, Liste::Departman}, {&section, Liste::Bolum}};
    // Company, department and section are marked in that order. isaretle is also called with an
    // empty list for options that were not given.
    for (const auto &[o, liste] : kodlar) {
        QStringList degerler;
        // Repeats and commas combine, so "--company 1,2 --company 3" gives 1, 2, 3.
        for (const QString &v : parser.values(*o))
            degerler += v.split(u',', Qt::SkipEmptyParts);
        if (!s.isaretle(liste, degerler)) {
            *hata =
                QStringLiteral("--%1: no such code among %2").arg(o->names().first(), degerler.join(u','));
            return false;
        }
    }
    // The text is read only after the button handler has run.
    s.BitBtn1Click({});
    *secim = s.secimlistesi();
    return true;
}

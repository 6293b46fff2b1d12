/*
 * Locates layout report files, reads their settings and builds the report query from their
 * fragments. listele and oku read the files through IniFile, and degerListesi turns the Var keys
 * into values in placeholder order. birlestir fills the Row fragments with those values, either
 * written into the text (sorguMetni) or bound as "?" (bagliSorgu). Both forms come from the same
 * walk, so their texts differ only where a bound value stands.
 */
#include "duzenraporu.h"

#include "inifile.h"

#include <QDir>
#include <QFileInfo>

namespace duzenraporu
{

QString klasorBul(const QString &ust, const QString &ad)
{
    const QDir dir(ust);
    // The exact spelling is tried first. Otherwise every folder, hidden ones included, is compared
    // ignoring case, and the first match in listing order wins.
    if (QFileInfo(dir.filePath(ad)).isDir()) return dir.filePath(ad);
    for (const QString &e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (e.compare(ad, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

QList<Dosya> listele(const QString &programKlasoru)
{
    QList<Dosya> liste;
    const QString klasor = klasorBul(programKlasoru, QStringLiteral("Reports"));
    if (klasor.isEmpty()) return liste;
    // Hidden files are left out, folders too; the order is the file system's own.
    const QDir dir(klasor);
    for (const QString &ad : dir.entryList(QDir::Files, QDir::Unsorted)) {
        const QString yol = dir.filePath(ad);
        const QString baslik =
            IniFile(yol).readString(QStringLiteral("Report"), QStringLiteral("Caption"), {});
        // A file with no [Report] Caption, or one that does not read as a settings file, is not
        // listed.
        if (!baslik.isEmpty()) liste << Dosya{baslik, yol};
    }
    return liste;
}

QList<Deger> degerListesi(const QStringList &varlar, const Secenekler &s)
{
    QList<Deger> d;
    for (const QString &v : varlar) {
        const QString k = v.trimmed().toLower();
        if (k == QLatin1String("tarihinden"))
            d << Deger{s.tarihinden.toString(Qt::ISODate), true};
        else if (k == QLatin1String("tarihine"))
            d << Deger{s.tarihine.toString(Qt::ISODate), true};
        else if (k == QLatin1String("plist"))
            d << Deger{s.plist, false};
        else if (k == QLatin1String("_ogunfiltre"))
            d << Deger{s.ogunFiltresi.isEmpty() ? QString()
                                                : QStringLiteral(" Where y.id in (") + s.ogunFiltresi + u')',
                       false};
        else if (k == QLatin1String("ogun_filtre"))
            d << Deger{s.ogunFiltresi.isEmpty()
                           ? QString()
                           : QStringLiteral(" and (g.ogun_id in (") + s.ogunFiltresi + QStringLiteral("))"),
                       false};
    }
    return d;
}

namespace
{

// Both forms from one walk over the fragments, so the blanks are the same in each.
Sorgu birlestir(const QStringList &satirlar, const QList<Deger> &degerler, bool bagla)
{
    Sorgu s;
    // sira runs across all fragments, so the values are used in order over the whole query, not
    // per row.
    int sira = 0;
    for (const QString &satir : satirlar) {
        const QString parca = satir.trimmed();
        if (parca.isEmpty()) continue;
        // The two trailing blanks go in before the split, so they follow the last piece.
        const QStringList parcalar = (parca + QStringLiteral("  ")).split(QStringLiteral("%s"));
        s.metin += u' ' + parcalar[0];
        for (int i = 1; i < parcalar.size(); ++i) {
            QString sonraki = parcalar[i];
            // Once the values run out, a placeholder adds nothing, but the text after it is still
            // appended.
            if (sira < degerler.size()) {
                const Deger &d = degerler[sira++];
                if (bagla && d.bagli) {
                    // '%s' or "%s": the quotes belong to the value, which is bound as it is.
                    const QString &onceki = parcalar[i - 1];
                    const QChar tirnak = onceki.isEmpty() ? QChar() : onceki.back();
                    if ((tirnak == u'\'' || tirnak == u'"') && sonraki.startsWith(tirnak)) {
                        // The quote is the last character appended so far, so chop removes exactly
                        // that one. Example: "between '%s' and" becomes "between  ?  and".
                        s.metin.chop(1);
                        sonraki.remove(0, 1);
                    }
                    s.metin += QStringLiteral(" ?");
                    s.degerler << d.metin;
                } else {
                    s.metin += u' ' + d.metin;
                }
            }
            s.metin += u' ' + sonraki;
        }
    }
    return s;
}

} // namespace

QString sorguMetni(const QStringList &satirlar, const QList<Deger> &degerler)
{
    return birlestir(satirlar, degerler, false).metin;
}

Sorgu bagliSorgu(const QStringList &satirlar, const QList<Deger> &degerler)
{
    return birlestir(satirlar, degerler, true);
}

Tanim oku(const QString &yol)
{
    const IniFile ini(yol);
    Tanim t;
    t.baslik = ini.readString(QStringLiteral("Report"), QStringLiteral("Caption"), {});
    const QString bolum = QStringLiteral("TableText_1");
    // Always twenty entries in each list; a missing key reads as an empty one.
    for (int i = 1; i <= 20; ++i) {
        t.varlar << ini.readString(bolum, QStringLiteral("Var%1").arg(i), {});
        t.satirlar << ini.readString(bolum, QStringLiteral("Row%1").arg(i), {});
    }
    const QString gorunur = ini.readString(QStringLiteral("view"), QStringLiteral("visible"), {});
    for (const QString &ad : gorunur.split(u','))
        if (!ad.trimmed().isEmpty()) t.gorunur << ad.trimmed();
    return t;
}

} // namespace duzenraporu

/*
 * Holds the person selection state: the Sirket, Departman and Bolum code lists loaded from their
 * tables, the persons with their card numbers and codes, and a card number range. FormShow loads
 * everything, and FormClose empties everything but the persons. Each change to the ticks or the
 * range reruns DoFilter, which recomputes one visibility flag per person and emits filtreDegisti.
 * BuildList turns the visible persons into a quoted id list, and kimlikler parses such a list
 * back.
 */
#include "personelsecim.h"

#include "datalar.h"
#include "fonksiyonlar.h"

#include <QRegularExpression>
#include <algorithm>

// Shown when nothing in a list is ticked, and read by kodUyar as no filter on that list.
const QString PersonelSecim::farketmez = QStringLiteral("Farketmez");

namespace
{

const QString ayrac = QStringLiteral(",");

QString kodMetni(const QVariant &kod)
{
    // A null code becomes an empty text rather than the text of a null value.
    return kod.isNull() ? QString() : kod.toString();
}

} // namespace

PersonelSecim::PersonelSecim(Tdatalar &datalar, QObject *parent) : QObject(parent), m_datalar(datalar) {}

QList<PersonelSecim::Secenek> &PersonelSecim::secenekListesi(Liste liste)
{
    switch (liste) {
    case Liste::Sirket:
        return m_sirketler;
    case Liste::Departman:
        return m_departmanlar;
    case Liste::Bolum:
        break;
    }
    // Bolum, like any value outside the switch, falls through to the Bolum list.
    return m_bolumler;
}

const QList<PersonelSecim::Secenek> &PersonelSecim::secenekler(Liste liste) const
{
    // The const_cast only reuses the selector; the list handed back is const.
    return const_cast<PersonelSecim *>(this)->secenekListesi(liste);
}

QString PersonelSecim::etiket(Liste liste) const
{
    const Ayarlar &a = m_datalar.ayarlar;
    const QString ad = liste == Liste::Sirket ? a.sirket : liste == Liste::Departman ? a.departman : a.bolum;
    // The label is the settings' name for the list, indented by four spaces.
    return QStringLiteral("    ") + ad;
}

void PersonelSecim::FormShow()
{
    const std::pair<Liste, Dataset *> tablolar[] = {{Liste::Sirket, &m_datalar.sirkettable},
                                                    {Liste::Departman, &m_datalar.departmantable},
                                                    {Liste::Bolum, &m_datalar.bolumtable}};
    for (const auto &[liste, tablo] : tablolar) {
        // Each list is rebuilt from its table, with aciklama as the long text and id as the short
        // code, all unticked.
        QList<Secenek> &s = secenekListesi(liste);
        s.clear();
        for (int r = 0; r < tablo->count(); ++r)
            s.append(Secenek{tablo->value(r, QStringLiteral("aciklama")).toString(),
                             kodMetni(tablo->value(r, QStringLiteral("id"))), false});
    }
    const Dataset &kartlar = m_datalar.PersonelTable;
    m_kisiler.clear();
    m_kisiler.reserve(kartlar.count());
    for (int r = 0; r < kartlar.count(); ++r)
        m_kisiler.append(Kisi{kartlar.value(r, QStringLiteral("id")), kartlar.value(r, QStringLiteral("kartno")).toString(),
                              kartlar.value(r, QStringLiteral("adi")).toString(),
                              kartlar.value(r, QStringLiteral("soyadi")).toString(),
                              kartlar.value(r, QStringLiteral("sirket_kod")),
                              kartlar.value(r, QStringLiteral("departman_kod")),
                              kartlar.value(r, QStringLiteral("bolum_kod"))});
    // yenilendi goes out before the filter runs, so listeners rebuild their lists before
    // filtreDegisti arrives.
    emit yenilendi();
    DoFilter();
}

void PersonelSecim::FormClose()
{
    m_kartindan.clear();
    m_kartina.clear();
    m_sirketler.clear();
    m_departmanlar.clear();
    m_bolumler.clear();
    // The persons stay loaded; with the range and the code lists emptied, the filter that follows
    // shows every person.
    emit kartlarDegisti();
    emit yenilendi();
    DoFilter();
}

QString PersonelSecim::metin(Liste liste) const
{
    QStringList kodlar;
    for (const Secenek &s : secenekler(liste))
        if (s.isaretli) kodlar << s.kisa;
    return kodlar.isEmpty() ? farketmez : kodlar.join(ayrac);
}

void PersonelSecim::setIsaretli(Liste liste, int secenek, bool isaretli)
{
    QList<Secenek> &s = secenekListesi(liste);
    // Out-of-range indexes and unchanged ticks do nothing and do not rerun the filter.
    if (secenek < 0 || secenek >= s.size() || s[secenek].isaretli == isaretli) return;
    s[secenek].isaretli = isaretli;
    DoFilter();
}

bool PersonelSecim::isaretle(Liste liste, const QStringList &kodlar)
{
    QList<Secenek> &s = secenekListesi(liste);
    QList<int> bulunan;
    for (const QString &kod : kodlar) {
        // All or nothing: if any code is missing, false is returned before anything is ticked.
        // Example: codes 3 and 9 with only 3 in the list tick neither. Ticks that were already set
        // are kept.
        const auto it = std::find_if(s.cbegin(), s.cend(), [&](const Secenek &e) { return e.kisa == kod; });
        if (it == s.cend()) return false;
        bulunan << int(it - s.cbegin());
    }
    for (int i : bulunan)
        s[i].isaretli = true;
    DoFilter();
    return true;
}

void PersonelSecim::setKartindan(const QString &kartno)
{
    if (kartno == m_kartindan) return;
    m_kartindan = kartno;
    DoFilter();
}

void PersonelSecim::setKartina(const QString &kartno)
{
    if (kartno == m_kartina) return;
    m_kartina = kartno;
    DoFilter();
}

QStringList PersonelSecim::kartNumaralari() const
{
    QStringList kartlar;
    kartlar.reserve(m_kisiler.size());
    for (const Kisi &k : m_kisiler)
        kartlar << k.kartno;
    return kartlar;
}

QList<int> PersonelSecim::gorunenler() const
{
    QList<int> satirlar;
    for (int r = 0; r < m_gorunur.size(); ++r)
        if (m_gorunur[r]) satirlar << r;
    return satirlar;
}

bool PersonelSecim::kodUyar(Liste liste, const QVariant &kod) const
{
    const QString m = metin(liste);
    // Example: with codes 3 and 7 ticked the text is "3,7"; a person coded 7 passes, while one
    // coded 5 or with a null code does not.
    if (m == farketmez) return true;
    if (kod.isNull()) return false;
    const QString k = kodMetni(kod);
    for (int i = 0, n = parcasay(m, ayrac); i < n; ++i)
        if (parcaal(m, ayrac, i) == k) return true;
    return false;
}

void PersonelSecim::DoFilter()
{
    // Card numbers compare as texts, both ends included; an empty end means no range.
    const bool aralik = !m_kartindan.isEmpty() && !m_kartina.isEmpty();
    m_gorunur.resize(m_kisiler.size());
    for (int r = 0; r < m_kisiler.size(); ++r) {
        const Kisi &k = m_kisiler[r];
        // Because the comparison is on text, a range from "1" to "2" lets card "100" through,
        // since it sorts between them.
        m_gorunur[r] = (!aralik || (k.kartno >= m_kartindan && k.kartno <= m_kartina)) &&
                       kodUyar(Liste::Departman, k.departman) && kodUyar(Liste::Sirket, k.sirket) &&
                       kodUyar(Liste::Bolum, k.bolum);
    }
    emit filtreDegisti();
}

void PersonelSecim::personellistDblClick(int satir)
{
    if (satir < 0 || satir >= m_kisiler.size()) return;
    const QString kartno = m_kisiler[satir].kartno;
    // Double-clicking a card that is already the whole range clears the range; otherwise the range
    // becomes that single card.
    if (m_kartindan == kartno && m_kartina == kartno)
        m_kartindan = m_kartina = QString();
    else
        m_kartindan = m_kartina = kartno;
    emit kartlarDegisti();
    DoFilter();
}

QString PersonelSecim::BuildList(const QList<int> &seciliSatirlar)
{
    // With one selected row or none, the filter's visibility is left as it is.
    if (seciliSatirlar.size() > 1) {
        // The rows picked by hand replace the range and the codes: the list shows exactly them.
        QSet<QString> kartlar;
        for (int r : seciliSatirlar)
            if (r >= 0 && r < m_kisiler.size()) kartlar.insert(m_kisiler[r].kartno);
        // Relies on m_gorunur holding one flag per person, as DoFilter leaves it; persons sharing
        // a selected card number are shown too.
        for (int r = 0; r < m_kisiler.size(); ++r)
            m_gorunur[r] = kartlar.contains(m_kisiler[r].kartno);
        emit filtreDegisti();
    }
    QList<qint64> ids;
    for (int r : gorunenler())
        ids << m_kisiler[r].id.toLongLong();
    return listeMetni(ids);
}

void PersonelSecim::BitBtn1Click(const QList<int> &seciliSatirlar)
{
    m_secimlistesi = BuildList(seciliSatirlar);
}

QString PersonelSecim::listeMetni(const QList<qint64> &ids)
{
    // An empty selection still yields a non-empty list text, which kimlikler reads back as an
    // empty list.
    if (ids.isEmpty()) return QStringLiteral("(\"\")");
    QStringList parcalar;
    parcalar.reserve(ids.size());
    for (qint64 id : ids)
        parcalar << u'"' + QString::number(id) + u'"';
    // Example: ids 5 and 12 give ("5","12").
    return u'(' + parcalar.join(u',') + u')';
}

std::optional<QList<qint64>> PersonelSecim::kimlikler(const QString &secim)
{
    if (secim == QLatin1String("(\"\")")) return QList<qint64>();
    // Each id is limited to 18 digits, so every matched number fits in a qint64, whose largest
    // value has 19 digits.
    static const QRegularExpression bicim(QStringLiteral("^\\(\"\\d{1,18}\"(,\"\\d{1,18}\")*\\)$"));
    if (!bicim.match(secim).hasMatch()) return std::nullopt;
    QList<qint64> ids;
    // Drops the parentheses, splits at the commas and strips each id's quotes, so ("5","12") gives
    // 5 and 12.
    for (const QString &p : secim.mid(1, secim.size() - 2).split(u','))
        ids << p.mid(1, p.size() - 2).toLongLong();
    return ids;
}

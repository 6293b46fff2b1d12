/*
 * Guards deletes in the three code tables. The constructor hooks a before-delete check onto each
 * table's dataset, and the check counts the personnel cards that still carry the code being
 * deleted. With no such card the delete goes ahead. Otherwise the user is asked, and a refusal
 * throws a silent SqlError that stops the delete.
 */
#include "kodtablolari.h"

#include "datalar.h"
#include "dialogs.h"
#include "store/personel_kartlari.h"

#include <QWidget>

KodTablolari::KodTablolari(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere)
    : QObject(pencere), m_datalar(datalar), m_dialogs(dialogs), m_pencere(pencere)
{
    // Each table gets its own hook, and the captured t tells silmedenOnce which card column to
    // count.
    for (KodTablosu t : {KodTablosu::Sirket, KodTablosu::Departman, KodTablosu::Bolum})
        veri(datalar, t).beforeDelete.add(this, [this, t](Dataset &d) { silmedenOnce(t, d); });
}

QString KodTablolari::baslik(const Ayarlar &ayarlar, KodTablosu tablo)
{
    // Any value other than Sirket or Departman falls to the bolum name. left(20) keeps the caption
    // short: a 25-character name keeps its first 20 characters.
    const QString &ad = tablo == KodTablosu::Sirket      ? ayarlar.sirket
                        : tablo == KodTablosu::Departman ? ayarlar.departman
                                                         : ayarlar.bolum;
    return ad.left(20) + QStringLiteral(" Kodları");
}

Dataset &KodTablolari::veri(Tdatalar &datalar, KodTablosu tablo)
{
    // Bolum breaks out of the switch, so the function still returns bolumtable after it, even for
    // a value outside the three enumerators.
    switch (tablo) {
    case KodTablosu::Sirket:
        return datalar.sirkettable;
    case KodTablosu::Departman:
        return datalar.departmantable;
    case KodTablosu::Bolum:
        break;
    }
    return datalar.bolumtable;
}

void KodTablolari::silmedenOnce(KodTablosu tablo, Dataset &kod)
{
    using store::personel_kartlari::Kod;
    const Kod sutun = tablo == KodTablosu::Sirket      ? Kod::Sirket
                      : tablo == KodTablosu::Departman ? Kod::Departman
                                                       : Kod::Bolum;
    const int kartlar =
        store::personel_kartlari::kodKullanan(m_datalar.baglanti, sutun, kod.value(QStringLiteral("id")));
    // No card carries the code, so the delete goes ahead without a question.
    if (kartlar == 0) return;
    const QString soru =
        QStringLiteral("Bu kod %1 personel kartında kayıtlı; silinirse bu kartlarda boş görünür. "
                       "Yine de silinsin mi?")
            .arg(kartlar);
    // Declining throws a silent SqlError, which abandons the delete. Accepting returns, and the
    // delete goes on.
    if (!m_dialogs.question(m_pencere, QStringLiteral("UYARI"), soru, Dialogs::Icon::Warning))
        throw SqlError::silent(soru);
}

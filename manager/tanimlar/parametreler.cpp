/*
 * Holds the meal-period checks and the always-pass setting behind the parameter window. The
 * constructor hooks a before-post and a before-delete check onto oguntable. Each check returns
 * quietly when there is nothing to warn about and asks the user otherwise. A refusal throws a
 * silent SqlError, so the post or delete is abandoned. The always-pass box shows the inverse of
 * herzamangec, and a click writes the new value both in memory and to the settings file.
 */
#include "parametreler.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "store/yemek_haklari.h"
#include "valuelist.h"

#include <QTime>
#include <QWidget>

Parametreler::Parametreler(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere)
    : QObject(pencere), m_datalar(datalar), m_dialogs(dialogs), m_pencere(pencere)
{
    datalar.oguntable.beforePost.add(this, [this](Dataset &d) { kaydetmedenOnce(d); });
    datalar.oguntable.beforeDelete.add(this, [this](Dataset &d) { silmedenOnce(d); });
}

bool Parametreler::herzamangecKutusu() const
{
    // The box reads as the inverse: herzamangec true shows unticked, and false shows ticked.
    return !m_datalar.ayarlar.herzamangec;
}

void Parametreler::herzamangecKutusuTiklandi(bool isaretli)
{
    // A tick stores herzamangec false and writes "0". An untick stores true and writes "1". With
    // no settings file, only memory changes.
    m_datalar.ayarlar.herzamangec = !isaretli;
    if (IniFile *ini = m_datalar.settings())
        ini->writeString(QStringLiteral("ayarlar"), QStringLiteral("herzamangec"),
                         isaretli ? QStringLiteral("0") : QStringLiteral("1"));
}

void Parametreler::kaydetmedenOnce(Dataset &ogun)
{
    // Only a change to either time is judged, so saving other fields of an existing inverted row
    // asks nothing.
    if (!ogun.isModified(QStringLiteral("basla")) && !ogun.isModified(QStringLiteral("bitis"))) return;
    const QTime basla = ogun.value(QStringLiteral("basla")).toTime();
    const QTime bitis = ogun.value(QStringLiteral("bitis")).toTime();
    // A period still being filled in is not judged yet.
    if (!basla.isValid() || !bitis.isValid() || basla < bitis) return;
    // Reached when both times are set and the start equals or follows the end, e.g. 14:00 to
    // 12:00, or 12:00 to 12:00.
    const QString soru =
        QStringLiteral("Öğünün başlama saati (%1) bitiş saatinden (%2) önce değil: geçişler yalnızca "
                       "başlama ile bitiş saati arasında bu öğüne sayılır. Yine de kaydedilsin mi?")
            .arg(basla.toString(QStringLiteral("HH:mm")), bitis.toString(QStringLiteral("HH:mm")));
    if (!m_dialogs.question(m_pencere, QStringLiteral("UYARI"), soru, Dialogs::Icon::Warning))
        throw SqlError::silent(soru);
}

void Parametreler::silmedenOnce(Dataset &ogun)
{
    const int haklar =
        store::yemek_haklari::ogunKullanan(m_datalar.baglanti, ogun.value(QStringLiteral("id")));
    // No meal right names the period, so it is deleted without asking.
    if (haklar == 0) return;
    const QString soru = QStringLiteral("Bu öğün %1 yemek hakkında kullanılıyor; silinirse bu haklar hiçbir "
                                        "öğüne bağlı kalmaz. Yine de silinsin mi?")
                             .arg(haklar);
    if (!m_dialogs.question(m_pencere, QStringLiteral("UYARI"), soru, Dialogs::Icon::Warning))
        throw SqlError::silent(soru);
}

const ValueList &ucretListesi()
{
    // A function-local static, built at the first call and returned by reference to every caller
    // after that.
    static const ValueList list{
        {1, QStringLiteral("Ücret1")}, {2, QStringLiteral("Ücret2")}, {3, QStringLiteral("Ücret3")},
        {4, QStringLiteral("Ücret4")}, {5, QStringLiteral("Ücret5")},
    };
    return list;
}

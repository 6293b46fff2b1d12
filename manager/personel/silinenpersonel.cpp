/*
 * Carries out restore and purge of archived card holders on the data module's connection, passing
 * the step hook to the store functions. SQL errors are shown through Dialogs, and the affected
 * datasets are read again. Both actions work on the archive's current row.
 */
#include "silinenpersonel.h"

#include "datalar.h"
#include "dialogs.h"

SilinenPersoneller::SilinenPersoneller(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere)
    : QObject(pencere), m_datalar(datalar), m_dialogs(dialogs), m_pencere(pencere)
{
}

QString SilinenPersoneller::temizlemeSorusu()
{
    return QStringLiteral("Bu personelin bilgilerini tamamen silmek üzeresiniz...\n"
                          "Bu işlem sonucu seçili personel'e ait tüm kayıtlar geri alınamayacak şekilde "
                          "silinecektir.  \n\n"
                          "Personelin kaydını silmek istediğinize emin misiniz?");
}

bool SilinenPersoneller::gerial()
{
    Dataset &arsiv = m_datalar.SilinenPersonelTable;
    // With no archived row selected, nothing is touched and false is returned.
    if (arsiv.isEmpty() || arsiv.currentRow() < 0) return false;
    const qint64 id = arsiv.value(QStringLiteral("id")).toLongLong();
    bool tamam = true;
    try {
        store::silinen_personel::geriAl(m_datalar.baglanti, id, m_kanca);
    } catch (const SqlError &e) {
        hataGoster(e);
        tamam = false;
    }
    yenile();
    // The card list is moved to the restored holder by the same id he had in the archive.
    if (tamam) m_datalar.PersonelTable.locate(QStringLiteral("id"), id);
    return tamam;
}

void SilinenPersoneller::yenile()
{
    Tdatalar &d = m_datalar;
    try {
        // Only open datasets are refreshed. An error stops the loop, so the datasets after the
        // failing one are not read again.
        for (Dataset *veri : {&d.PersonelTable, &d.GirisCikisTable, &d.kapiyetkitable, &d.yemekplantable,
                              &d.konturtable, &d.SilinenPersonelTable})
            if (veri->isOpen()) veri->refresh();
    } catch (const SqlError &e) {
        hataGoster(e);
    }
}

bool SilinenPersoneller::temizle()
{
    Dataset &arsiv = m_datalar.SilinenPersonelTable;
    if (arsiv.isEmpty() || arsiv.currentRow() < 0) return false;
    // A No answer returns false before any statement runs.
    if (!m_dialogs.question(m_pencere, QStringLiteral("UYARI"), temizlemeSorusu(), Dialogs::Icon::Warning))
        return false;
    try {
        store::silinen_personel::satirlariSil(m_datalar.baglanti,
                                              arsiv.value(QStringLiteral("id")).toLongLong(), m_kanca);
        // The card goes last: until then the holder stays listed and can be purged again.
        arsiv.deleteCurrent();
        return true;
    } catch (const SqlError &e) {
        hataGoster(e);
        return false;
    }
}

// Returns true for Delete whatever temizle reports, so the navigator's own delete never runs on
// the archive.
bool SilinenPersoneller::navigatorDugmesi(DatasetNavigator::Button dugme)
{
    if (dugme != DatasetNavigator::Delete) return false;
    temizle();
    return true;
}

void SilinenPersoneller::hataGoster(const SqlError &e)
{
    m_dialogs.sqlError(m_pencere, e);
}

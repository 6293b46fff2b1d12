#pragma once

#include "datasetnavigator.h"
#include "store/silinen_personel.h"

#include <QObject>

class Dialogs;
class QWidget;
class SqlError;
class Tdatalar;

// The archive of deleted card holders without its window: the list is the data module's
// `SilinenPersonelTable`; restore (`gerial`) moves the selected holder back with every row and
// the same ids, purge (the navigator's Delete, after its question) removes him for good.
//
// Decided here:
// - restore and purge are ordered so that a statement that fails leaves every row of the holder
//   live or archived (store::silinen_personel), and running them again finishes the work;
// - a purge is refused while the same card is also live (an operation that stopped half-way),
//   since rows that exist only in the archive would be lost; restoring finishes that operation;
// - after a restore, failed or not, the personnel datasets and the archive are read again, so
//   that both windows show where the holder stands.
class SilinenPersoneller : public QObject
{
    Q_OBJECT
public:
    SilinenPersoneller(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere);

    Tdatalar &datalar() const { return m_datalar; }

    // Restores the selected archived holder, without a question; nothing when the list is empty.
    // False when a statement failed (the error shown).
    bool gerial();
    // Purges the selected archived holder after the three-part question. False when nothing was
    // purged (No, an empty list, or an error shown).
    bool temizle();
    // The navigator's buttons: Delete purges and is always taken over; the others do their
    // ordinary action.
    bool navigatorDugmesi(DatasetNavigator::Button dugme);

    // Called before each statement of a restore or a purge (tests stop the work there).
    void setAdimKancasi(store::silinen_personel::AdimKancasi kanca) { m_kanca = std::move(kanca); }

    void hataGoster(const SqlError &e);

    static QString temizlemeSorusu();

private:
    void yenile();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QWidget *m_pencere;
    store::silinen_personel::AdimKancasi m_kanca;
};

#pragma once

#include "dataset.h"
#include "store/degisiklikler.h"

#include <QObject>

class Clock;
class Dialogs;
class QWidget;
class Tdatalar;

// The change trail ("Değişiklik Kayıtları") without its window: the list of administrative
// changes filtered by a date range, user, table and card number, and its export to a spreadsheet.
// Read-only: nothing here changes the trail.
class DegisiklikKayitlari : public QObject
{
    Q_OBJECT
public:
    DegisiklikKayitlari(Tdatalar &datalar, Dialogs &dialogs, Clock &clock, QObject *parent = nullptr);

    // The window the dialogs belong to.
    void setPencere(QWidget *pencere) { m_pencere = pencere; }

    // Each showing: the filter lists read again; the first showing also sets the range to the
    // last 30 days and lists.
    void FormShow();
    // "Listele": the rows of the filter, newest first. A range whose start is after its end is
    // refused with a message and lists nothing; false then.
    bool Listele();
    // "Excel'e Aktar": the listed rows to a chosen .xls file; false when nothing was written.
    bool ExceleAktar();

    store::degisiklikler::Suzgec suzgec;
    QStringList kullanicilar() const { return m_kullanicilar; }
    QStringList tablolar() const { return m_tablolar; }
    Dataset liste{QStringLiteral("degisiklikliste")};

    // The changes of a row as one line: "ucret2: 4.5 → 6.25; sifre: değişti".
    static QString degisiklikMetni(const QString &json);
    // "insert" -> "Ekleme" and so on.
    static QString islemAdi(const QString &islem);

signals:
    void listelendi();
    void listelerDegisti();

private:
    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    Clock &m_clock;
    QWidget *m_pencere = nullptr;
    bool m_gosterildi = false;
    QStringList m_kullanicilar, m_tablolar;
};

#pragma once

#include <QObject>

class Dataset;
class Dialogs;
class QWidget;
class Tdatalar;
struct Ayarlar;

// The three code tables a card carries codes of.
enum class KodTablosu { Sirket, Departman, Bolum };

// The code tables (`sirkettable`, `departmantable`, `bolumtable`) without their window.
//
// Decided here: deleting a code that cards still carry asks first (the cards would show an
// empty entry); it is never refused.
class KodTablolari : public QObject
{
    Q_OBJECT
public:
    // `pencere` parents the boxes and owns the checks.
    KodTablolari(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere);

    // The configured name of the concept (at most 20 characters) and " Kodları".
    static QString baslik(const Ayarlar &ayarlar, KodTablosu tablo);
    static Dataset &veri(Tdatalar &datalar, KodTablosu tablo);

private:
    void silmedenOnce(KodTablosu tablo, Dataset &kod);

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QWidget *m_pencere;
};

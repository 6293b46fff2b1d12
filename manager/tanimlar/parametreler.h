#pragma once

#include <QObject>

class Dataset;
class Dialogs;
class QWidget;
class Tdatalar;
class ValueList;

// The meal periods (`oguntable`) without their window: the hidden always-pass box and the checks
// the window adds to the period dataset while it lives.
//
// Decided here: a period whose start is not before its end, and a period that meal rights still
// name, are warned about with a question, never refused outright; sites may hold such rows and
// they must still open and save.
class Parametreler : public QObject
{
    Q_OBJECT
public:
    // `pencere` parents the boxes and owns the checks.
    Parametreler(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere);

    // "Yemek hakkı yoksa geçiş izni verme": ticked when `herzamangec` is off.
    bool herzamangecKutusu() const;
    // A click sets `herzamangec` to the opposite of the tick, in memory and in the settings file.
    void herzamangecKutusuTiklandi(bool isaretli);

private:
    void kaydetmedenOnce(Dataset &ogun);
    void silmedenOnce(Dataset &ogun);

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QWidget *m_pencere;
};

// A period's price index: 1 "Ücret1" ... 5 "Ücret5".
const ValueList &ucretListesi();

#pragma once

#include "kapiayar.h"
#include "mwfamily.h"

class LineChannel;
class Tdatalar;

// The logic of the MW reader window `Tmw_kapiayarform`: the port opened at creation and
// "Güncelle"; polling itself runs in MwFamily. (Device numbers above 999, which no three-character
// answer could reach, are refused with every number outside 1..127 by the data module.)
class MwKapiAyar : public KapiAyar
{
    Q_OBJECT
public:
    // Opens the line; "Comm Port açılamadı" when it stays closed.
    MwKapiAyar(Tdatalar &datalar, Dialogs &dialogs, LineChannel &line, QObject *parent = nullptr);
    // Closes the line.
    ~MwKapiAyar() override;

    MwFamily &aile() { return m_aile; }
    MwLink &link() { return m_aile.link(); }

    // "Güncelle" (also after the login of a user with program rights).
    void guncelbutonClick();

signals:
    // The grid is painted again after the device list was read.
    void listeYenilendi();

private:
    MwFamily m_aile;
};

#pragma once

#include "kapiayar.h"
#include "mwfamily.h"

class LineChannel;
class Tdatalar;

// The logic of the MW reader window `Tmw_kapiayarform`: the port opened at creation, "Güncelle",
// and the check that keeps device numbers within the three digits of an MW address; polling
// itself runs in MwFamily.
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

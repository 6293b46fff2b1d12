#pragma once

#include "cihazpenceresi.h"

class MwKapiAyar;
class Tdatalar;

// "Kapı / Cihaz Ayarları" of MW readers: the device rows with their "Aktif" box, and "Güncelle",
// which reloads them and restarts polling. Its logic is MwKapiAyar.
class Tmw_kapiayarform : public CihazPenceresi
{
    Q_OBJECT
public:
    Tmw_kapiayarform(MwKapiAyar &mantik, Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    QPushButton *guncelbuton = nullptr; // "Güncelle"
};

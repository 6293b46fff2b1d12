#pragma once

#include "cihazpenceresi.h"

class EgsKapiAyar;
class Tdatalar;
class Thesapform;

// "Kapı / Cihaz  Ayarları" of EGS readers: the device rows with their bus addresses, automatic
// addressing with the progress window, the delete question. Its logic is EgsKapiAyar.
class Tegs_kapiayarform : public CihazPenceresi
{
    Q_OBJECT
public:
    Tegs_kapiayarform(EgsKapiAyar &mantik, Tdatalar &datalar, Dialogs &dialogs, Thesapform *hesapform,
                      QWidget *parent = nullptr);

    QPushButton *baglanbuton = nullptr; // "Otomatik Adresle"
};

#pragma once

#include "egsfamily.h"
#include "kapiayar.h"

class LineChannel;
class Tdatalar;

// The logic of the EGS reader window `Tegs_kapiayarform`: the start-up after login, "Otomatik
// Adresle" with its question and progress window, the end of the search, the failures of the port,
// the delete question; the line itself runs in EgsFamily.
class EgsKapiAyar : public KapiAyar
{
    Q_OBJECT
public:
    EgsKapiAyar(Tdatalar &datalar, Dialogs &dialogs, LineChannel &line, QObject *parent = nullptr);

    EgsFamily &aile() { return m_aile; }
    EgsLink &link() { return m_aile.link(); }

    // After the login of a user with program rights.
    void baslat();
    // "Otomatik Adresle".
    void baglanbutonClick();
    // The navigator's delete: asks, and on Yes deletes the current device row (SqlError when it
    // cannot be deleted).
    void kapinavSil();

signals:
    // The progress window comes up with the caption "Cihazlar adresleniyor" and its bar hidden.
    void adreslemeBasladi();
    // Its bar is visible again and it closes.
    void adreslemeBitti();
    // The port cannot be opened: after the message the program ends.
    void programSonlanmali();

private:
    EgsFamily m_aile;
};

#pragma once

#include <QString>
#include <array>

class TCZKEM;

// What the programs make of an SDK reader's card event, and the reply they send back for a
// decided pass. The panel's reply threads and the management program's door window share it.

// The card text of a card event: the enrolment number with exactly 5 digits, zero-filled, a longer
// number keeping its last 5; "?????" for a negative number (a card the reader could not read).
QString sdkKartMetni(qint64 EnrollNumber);
// The same for the text card event; a text that is not a whole number counts as -1.
QString sdkKartMetni(const QString &EnrollNumber);

// What the reply needs of the settings; read once at start.
struct YanitAyarlari {
    int tetiksuresi = 30;
    int izinlisesi = 0;
    int izinsizsesi = 2;
    bool kontoryaz = false;
};

// The reply to one decided pass: door release and voice, then the four display lines.
struct SdkYanit {
    enum class Bicim {
        // The panel: a refused pass shows its lines whatever `kontoryaz` says, an allowed one only
        // with it; the display is cleared and written whenever it takes text.
        Panel,
        // The management program's door window: the lines of either verdict only with
        // `kontoryaz` (a holder without credit reads "Yeter.Kontor yok"); without it the display
        // is not touched at all; display mode 1 right before the clear and after the last line.
        KapiAyar,
    };

    Bicim bicim = Bicim::Panel;
    int gecisdurum = 2; // 1 allowed
    QString kartno;     // as shown: the caller cuts it where its program does
    QString isim;
    int kalan = 0;

    std::array<QString, 4> satirlar(bool kontoryaz) const;
    // Sends the reply in one session of the component, so that the lines of two replies to the
    // same reader never mix. The answers of the door, voice and display calls are not looked at.
    void gonder(TCZKEM &reader, const YanitAyarlari &ayarlar) const;

    // The name with (16 - length) / 2 blanks in front when it is shorter than 15 characters.
    static QString ortala(const QString &isim);
};

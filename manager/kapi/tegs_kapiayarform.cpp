/*
 * Builds the EGS readers' settings window on the shared device-window base: three `cihaztable`
 * columns with widths of 25, 45 and 30, and an action button named "baglanbuton" with the caption
 * "Otomatik Adresle", which is wired to EgsKapiAyar. The navigator's delete goes to the logic.
 * When a progress window is given, the logic's addressing start and end signals open and close it.
 */
#include "tegs_kapiayarform.h"

#include "datalar.h"
#include "datasetnavigator.h"
#include "egskapiayar.h"
#include "thesapform.h"

#include <QProgressBar>
#include <QPushButton>

Tegs_kapiayarform::Tegs_kapiayarform(EgsKapiAyar &mantik, Tdatalar &datalar, Dialogs &dialogs,
                                     Thesapform *hesapform, QWidget *parent)
    : CihazPenceresi(
          mantik, datalar.cihaztable, dialogs,
          {{QStringLiteral("cihazno"), QStringLiteral("Cihaz No"), DatasetColumns::Editor::Integer},
           {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı"), DatasetColumns::Editor::Text},
           {QStringLiteral("cihazadres"), QStringLiteral("Cihaz Adresi"), DatasetColumns::Editor::Integer}},
          {25, 45, 30}, QStringLiteral("baglanbuton"), QStringLiteral("Otomatik Adresle"), parent)
{
    setObjectName(QStringLiteral("egs_kapiayarform"));
    setWindowTitle(QStringLiteral("Kapı / Cihaz  Ayarları"));
    baglanbuton = eylemDugmesi;
    // The navigator's own delete is not done: the window asks its question first.
    kapinav->onButtonClick = [&mantik](DatasetNavigator::Button b) {
        // Returning false leaves every button other than Delete to the navigator's own handling.
        // Returning true tells the navigator the click is taken.
        if (b != DatasetNavigator::Delete) return false;
        mantik.kapinavSil();
        return true;
    };
    connect(baglanbuton, &QPushButton::clicked, &mantik, &EgsKapiAyar::baglanbutonClick);
    // Without a progress window, the addressing signals are simply left unconnected.
    if (!hesapform) return;
    // The progress window stays up, its bar hidden, until the search for readers is over.
    connect(&mantik, &EgsKapiAyar::adreslemeBasladi, hesapform, [hesapform] {
        hesapform->setWindowTitle(QStringLiteral("Cihazlar adresleniyor"));
        hesapform->ProgressBar1->hide();
        hesapform->open();
    });
    connect(&mantik, &EgsKapiAyar::adreslemeBitti, hesapform, [hesapform] {
        hesapform->ProgressBar1->show();
        hesapform->close();
    });
}

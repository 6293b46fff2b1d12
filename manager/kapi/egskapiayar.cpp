/*
 * Turns the EgsFamily's signals into message boxes. Each box is queued through sonra, so it opens
 * only after the family's handler has returned. The user's actions become calls on the family.
 * After the port-failure box comes programSonlanmali. After the count box that ends an addressing
 * comes adreslemeBitti.
 */
#include "egskapiayar.h"

#include "datalar.h"
#include "dialogs.h"

EgsKapiAyar::EgsKapiAyar(Tdatalar &datalar, Dialogs &dialogs, LineChannel &line, QObject *parent)
    : KapiAyar(dialogs, parent), m_aile(datalar, line)
{
    aileBagla(m_aile);
    connect(&m_aile, &EgsFamily::adreslemeBitti, this, [this](int count) {
        sonra([this, count] {
            m_dialogs.message(
                pencere(), QStringLiteral("UYARI"),
                QStringLiteral("Otomatik Adresleme sonucunda %1 adet cihaz bulunmuştur. ").arg(count),
                Dialogs::Icon::Warning);
            // Emitted after the box closes, so the progress window stays until the user has read
            // the count.
            emit adreslemeBitti();
        });
    });
    connect(&m_aile, &SerialFamily::hatAcilamadi, this, [this] {
        sonra([this] {
            m_dialogs.message(
                pencere(), QStringLiteral("UYARI:Comport ile bağlantı kurulamadı."),
                QStringLiteral("Comportu kullanan başka bir program açık olabilir yada dodorodir.ini "
                               "dosyasında yanlış comport seçilmiş olabilir."),
                Dialogs::Icon::Warning);
            emit programSonlanmali();
        });
    });
}

void EgsKapiAyar::baslat()
{
    m_aile.baslat();
}

void EgsKapiAyar::baglanbutonClick()
{
    if (!m_dialogs.question(
            pencere(), QStringLiteral("UYARI"),
            QStringLiteral("Cihazları otomatik olarak adreslemek istediğinizden eminmisiniz?"),
            Dialogs::Icon::Warning))
        return;
    try {
        m_aile.adresle();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(pencere(), e);
    }
    // Emitted even when adresle threw and its error was shown.
    emit adreslemeBasladi();
}

void EgsKapiAyar::kapinavSil()
{
    Tdatalar *d = m_aile.datalar();
    // Does nothing without a data module or a current row.
    if (!d || d->cihaztable.currentRow() < 0) return;
    if (m_dialogs.question(pencere(), QString(),
                           QStringLiteral("Bu cihazı silmek istediğinizden emin misiniz? "),
                           Dialogs::Icon::Warning))
        d->cihaztable.deleteCurrent();
}

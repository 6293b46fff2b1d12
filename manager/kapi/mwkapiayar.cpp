/*
 * Opens the MwFamily's line at construction and warns when it stays closed. It stops the link
 * before closing the line. "Güncelle" restarts the family and asks for the grid to be repainted.
 */
#include "mwkapiayar.h"

#include "datalar.h"
#include "dialogs.h"

MwKapiAyar::MwKapiAyar(Tdatalar &datalar, Dialogs &dialogs, LineChannel &line, QObject *parent)
    : KapiAyar(dialogs, parent), m_aile(datalar, line)
{
    aileBagla(m_aile);
    connect(&m_aile, &SerialFamily::hatAcilamadi, this, [this] {
        m_dialogs.message(pencere(), QStringLiteral("Uyarı"), QStringLiteral("Comm Port açılamadı"),
                          Dialogs::Icon::Warning);
    });
    m_aile.hattiAc();
}

MwKapiAyar::~MwKapiAyar()
{
    m_aile.link().durdur();
    m_aile.line().close();
}

void MwKapiAyar::guncelbutonClick()
{
    try {
        m_aile.baslat();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(pencere(), e);
    }
    // Emitted even after an SqlError was shown.
    emit listeYenilendi();
}

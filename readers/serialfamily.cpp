/*
 * Binds a serial reader family to the data module: the constructor makes it the module's reader
 * link, the destructor clears that link only while it is still this one, olustur picks EGS or MW
 * by model, and each card read goes to kartkontrol.
 */
#include "serialfamily.h"

#include "datalar.h"
#include "egsfamily.h"
#include "mwfamily.h"
#include "kartkontrol.h"

SerialFamily::SerialFamily(Tdatalar &datalar, LineChannel &line, QObject *parent)
    : QObject(parent), m_datalar(&datalar), m_line(line)
{
    datalar.setReaderLink(this);
}

std::unique_ptr<SerialFamily> SerialFamily::olustur(int cihazmodel, Tdatalar &datalar, LineChannel &line)
{
    if (cihazmodel == 1) return std::make_unique<EgsFamily>(datalar, line);
    if (cihazmodel == 2) return std::make_unique<MwFamily>(datalar, line);
    return nullptr;
}

LineSettings SerialFamily::hatAyarlari(int cihazmodel)
{
    return cihazmodel == 2 ? LineSettings::mw() : LineSettings::egs();
}

SerialFamily::~SerialFamily()
{
    if (m_datalar && m_datalar->readerLink() == this) m_datalar->setReaderLink(nullptr);
}

bool SerialFamily::bagli() const
{
    return m_datalar && m_datalar->baglanti.isOpen();
}

void SerialFamily::kartOkundu(const QString &kart, int cihazno)
{
    if (!m_datalar) return;
    try {
        const Decision k = kartkontrol(*m_datalar, kart, cihazno);
        // A suppressed decision emits nothing; an SqlError becomes veritabaniHatasi instead of
        // leaving the caller.
        if (!k.suppressed()) emit karar(k);
    } catch (const SqlError &e) {
        emit veritabaniHatasi(e.message());
    }
}

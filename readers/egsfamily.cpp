/*
 * Connects the EGS line state machine to the data module: `EgsLink`'s host calls are answered from
 * `cihaztable` and the database connection, and its events become this class's signals. The table
 * is refreshed after each change, so the window shows the devices as they are found.
 */
#include "egsfamily.h"

#include "datalar.h"
#include "store/cihazlar.h"

EgsFamily::EgsFamily(Tdatalar &datalar, LineChannel &line, QObject *parent)
    : SerialFamily(datalar, line, parent), m_link(line, *this)
{
}

void EgsFamily::baslat()
{
    m_link.baslat();
}

void EgsFamily::adresle()
{
    m_link.adreslemeyiBaslat();
    if (!m_datalar) return;
    // The sequence is already running when the rows are removed, so a throw from here leaves it
    // going.
    store::cihazlar::bosalt(m_datalar->baglanti);
    m_datalar->cihaztable.refresh();
}

void EgsFamily::cihazagonder(const Pass &pass)
{
    m_link.cihazagonder(pass.cihaz, pass.gecisdurum);
}

bool EgsFamily::connected() const
{
    return bagli();
}

// Read from the rows the dataset holds, without moving its cursor under the user of the window.
QList<EgsLink::Device> EgsFamily::devices()
{
    QList<EgsLink::Device> list;
    if (!m_datalar) return list;
    const Dataset &t = m_datalar->cihaztable;
    // An empty `cihazadres` reads as 0 through `toInt`.
    for (int row = 0; row < t.count(); ++row)
        list.append({t.value(row, QStringLiteral("cihazadres")).toInt(),
                     t.value(row, QStringLiteral("cihazno")).toInt()});
    return list;
}

int EgsFamily::deviceCount()
{
    return m_datalar ? m_datalar->cihaztable.count() : 0;
}

void EgsFamily::card(const QString &cardText, int device)
{
    kartOkundu(cardText, device);
}

void EgsFamily::present(int n, int address)
{
    if (!m_datalar) return;
    try {
        store::cihazlar::egsCihaziEkle(m_datalar->baglanti, n, address);
        m_datalar->cihaztable.refresh();
    } catch (const SqlError &e) {
        emit veritabaniHatasi(e.message());
    }
}

void EgsFamily::addressingEnded(int count)
{
    emit adreslemeBitti(count);
}

void EgsFamily::lineFailed(const QString &error, bool fatal)
{
    // Non-fatal failures come from the resets during programming, which continues.
    if (fatal)
        emit hatAcilamadi(error);
    else
        emit rapor(
            QStringLiteral("Cihazlar programlanırken comport açılamadı (%1); programlamaya devam ediliyor.")
                .arg(error));
}

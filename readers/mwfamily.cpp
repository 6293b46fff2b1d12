/*
 * Ties the MW readers to the data module. baslat reads the device table and hands MwLink the
 * cihazno of each row whose aktif is 1. MwLink reports cards back through card(), and cihazagonder
 * passes a decided verdict on to the link.
 */
#include "mwfamily.h"

#include "datalar.h"

MwFamily::MwFamily(Tdatalar &datalar, LineChannel &line, QObject *parent)
    : SerialFamily(datalar, line, parent), m_link(line, *this)
{
    connect(&datalar, &Tdatalar::mwPollDurdurIstendi, this, [this] { m_link.durdur(); });
    connect(&datalar, &Tdatalar::mwGuncelleIstendi, this, [this] {
        // The request arrives through a signal, so a SqlError is turned into veritabaniHatasi here
        // instead of leaving the slot.
        try {
            baslat();
        } catch (const SqlError &e) {
            emit veritabaniHatasi(e.message());
        }
    });
}

void MwFamily::hattiAc()
{
    if (!m_line.open()) emit hatAcilamadi(m_line.errorString());
}

void MwFamily::baslat()
{
    // With no data module there is no table to read, and polling is not started.
    if (!m_datalar) return;
    Dataset &t = m_datalar->cihaztable;
    t.refresh();
    QList<int> devices;
    for (int row = 0; row < t.count(); ++row)
        if (t.value(row, QStringLiteral("aktif")).toInt() == 1)
            devices.append(t.value(row, QStringLiteral("cihazno")).toInt());
    m_link.setDevices(devices);
    m_link.baslat();
}

void MwFamily::cihazagonder(const Pass &pass)
{
    m_link.cihazagonder(pass.cihaz, pass.gecisdurum);
}

bool MwFamily::hasDeviceRows() const
{
    return m_datalar && m_datalar->cihaztable.count() > 0;
}

void MwFamily::card(const QString &cardText, int device)
{
    kartOkundu(cardText, device);
}

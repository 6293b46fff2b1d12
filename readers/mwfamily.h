#pragma once

#include "mwlink.h"
#include "serialfamily.h"

// MW readers driven with the data module: the active rows of `cihaztable` are polled, card
// answers decided, replies sent. The data module's requests (a device row saved or deleted)
// reload the poll table.
class MwFamily : public SerialFamily, private MwLink::Host
{
    Q_OBJECT
public:
    MwFamily(Tdatalar &datalar, LineChannel &line, QObject *parent = nullptr);

    MwLink &link() { return m_link; }
    LineProtocol &protocol() override { return m_link; }
    // The line is opened when the family is created; hatAcilamadi when it cannot be.
    void hattiAc() override;
    // "Güncelle": the device list read again, the poll table rebuilt from its active rows, polling
    // (re)started. Throws SqlError when the list cannot be read.
    void baslat() override;

    void cihazagonder(const Pass &pass) override;

private:
    bool hasDeviceRows() const override;
    void card(const QString &cardText, int device) override;

    MwLink m_link;
};

#pragma once

#include "egslink.h"
#include "serialfamily.h"

// EGS readers driven with the data module: the device rows of `cihaztable` are the readers to
// program, addressing stores the readers found, card frames are decided, verdicts answered.
class EgsFamily : public SerialFamily, private EgsLink::Host
{
    Q_OBJECT
public:
    EgsFamily(Tdatalar &datalar, LineChannel &line, QObject *parent = nullptr);

    EgsLink &link() { return m_link; }
    LineProtocol &protocol() override { return m_link; }
    // The start-up of the readers (step 1485 on).
    void baslat() override;
    // Automatic addressing, once confirmed: the sequence from step 0, every device row removed.
    // Throws SqlError when the rows cannot be removed (the sequence runs all the same).
    void adresle();

    void cihazagonder(const Pass &pass) override;
    bool dsrIzler() const override { return true; }

signals:
    // The search for readers is over, `count` found; programming follows. (A line reset of the
    // addressing or the start-up that cannot open the port is hatAcilamadi: the sequence stopped.)
    void adreslemeBitti(int count);

private:
    bool connected() const override;
    QList<EgsLink::Device> devices() override;
    int deviceCount() override;
    void card(const QString &cardText, int device) override;
    void present(int n, int address) override;
    void addressingEnded(int count) override;
    void lineFailed(const QString &error, bool fatal) override;

    EgsLink m_link;
};

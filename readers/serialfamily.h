#pragma once

#include "datalar.h"
#include "linechannel.h"
#include "readerlink.h"
#include "serialdriver.h"

#include <QObject>
#include <QPointer>
#include <memory>

struct Decision;

// What the serial reader families (EGS and MW) share once their line protocol is bound to the data
// module: each card read goes to the access decision, and the decided pass comes back through the
// program's reader link to be answered on the line. The reader windows and the headless service
// (`yemekhane-cli serve`) both drive the readers through one of these.
class SerialFamily : public QObject, public ReaderLink
{
    Q_OBJECT
public:
    // Becomes the data module's reader link for as long as it lives.
    SerialFamily(Tdatalar &datalar, LineChannel &line, QObject *parent = nullptr);
    ~SerialFamily() override;

    // The family of `cihazmodel` 1 (EGS) or 2 (MW) on `line`; null for the other families.
    static std::unique_ptr<SerialFamily> olustur(int cihazmodel, Tdatalar &datalar, LineChannel &line);
    // The line settings of `cihazmodel` 1 or 2.
    static LineSettings hatAyarlari(int cihazmodel);

    // The protocol the line drives.
    virtual LineProtocol &protocol() = 0;
    // Opens the line where the family keeps it open from the start (MW); EGS lines are opened by
    // their first reset.
    virtual void hattiAc() {}
    // Starts the readers: after login, and again when a lost line is back.
    virtual void baslat() = 0;
    // The family watches DSR (EGS readers start again when it comes on).
    virtual bool dsrIzler() const { return false; }

    Tdatalar *datalar() const { return m_datalar; }
    LineChannel &line() const { return m_line; }

signals:
    // A card was decided (and recorded, and answered).
    void karar(const Decision &decision);
    // A card could not be decided or a device row not stored: the database's message. The next
    // card tries again.
    void veritabaniHatasi(const QString &message);
    // What the people watching the line should know; the line goes on.
    void rapor(const QString &text);
    // The port could not be opened where the family cannot go on without it.
    void hatAcilamadi(const QString &error);

protected:
    // The database connection is open.
    bool bagli() const;
    // The access decision for a card read on the line; errors become veritabaniHatasi.
    void kartOkundu(const QString &kart, int cihazno);

    QPointer<Tdatalar> m_datalar;
    LineChannel &m_line;
};

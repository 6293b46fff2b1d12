#include "kapiayar.h"

#include "datalar.h"
#include "dialogs.h"
#include "serialfamily.h"
#include "sql.h"

#include <QTime>

KapiAyar::KapiAyar(Dialogs &dialogs, QObject *parent) : QObject(parent), m_dialogs(dialogs) {}

void KapiAyar::aileBagla(SerialFamily &aile)
{
    m_aile = &aile;
    connect(&aile, &SerialFamily::rapor, this, &KapiAyar::mesajYaz);
    connect(&aile, &SerialFamily::veritabaniHatasi, this, &KapiAyar::veritabaniHatasi);
}

void KapiAyar::mesajYaz(const QString &text)
{
    const Tdatalar *d = m_aile ? m_aile->datalar() : nullptr;
    const QTime now = d ? d->clock()->now().time() : QTime::currentTime();
    const QString line = now.toString(QStringLiteral("HH:mm:ss ")) + text;
    m_mesajlar.append(line);
    if (m_mesajlar.size() > 200) m_mesajlar.removeFirst();
    emit mesajEklendi(line);
}

void KapiAyar::sonra(std::function<void()> islem)
{
    QMetaObject::invokeMethod(this, std::move(islem), Qt::QueuedConnection);
}

// A reader keeps sending while the box waits for the user: the errors meanwhile go to the
// message area instead of piling boxes on each other.
void KapiAyar::veritabaniHatasi(const QString &message)
{
    mesajYaz(QStringLiteral("Veritabanı hatası: ") + message);
    if (m_hataKutusuAcik) return;
    m_hataKutusuAcik = true;
    sonra([this, message] {
        m_dialogs.sqlError(m_pencere, SqlError(message, QString()));
        m_hataKutusuAcik = false;
    });
}

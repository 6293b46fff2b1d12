#include "tekkopya.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

// The key may be any text (the panel's instance name comes from its command line): the local
// socket and lock file are named after its hash, per user, so that no text can reach a path.
TekKopya::TekKopya(const QString &anahtar, QObject *parent)
    : QObject(parent),
      m_anahtar(QStringLiteral("yemekhane-")
                + QString::fromLatin1(QCryptographicHash::hash((anahtar + u'|' + QDir::homePath()).toUtf8(),
                                                               QCryptographicHash::Sha1)
                                          .toHex()
                                          .left(20)))
{
}

QString TekKopya::programAnahtari()
{
    const QByteArray kullanici = qgetenv("USER") + '|' + QDir::homePath().toUtf8();
    return QStringLiteral("ZanoliraDodorodirSistemi-") +
           QString::fromLatin1(
               QCryptographicHash::hash(kullanici, QCryptographicHash::Sha1).toHex().left(12));
}

bool TekKopya::baskaKopyaVar()
{
    // Two copies started at the same moment must not both decide to be the first.
    QLockFile kilit(QDir::temp().filePath(m_anahtar + QStringLiteral(".lock")));
    kilit.tryLock(5000);

    QLocalSocket soket;
    soket.connectToServer(m_anahtar);
    if (soket.waitForConnected(1000)) {
        // The connection itself is the request; nothing is read from it.
        soket.disconnectFromServer();
        return true;
    }
    // A socket left behind by a copy that did not end normally.
    QLocalServer::removeServer(m_anahtar);
    m_sunucu = new QLocalServer(this);
    m_sunucu->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_sunucu->listen(m_anahtar))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_anahtar),
                 qPrintable(m_sunucu->errorString()));
    connect(m_sunucu, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_sunucu->nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
        emit oneGetirIstendi();
    });
    return false;
}

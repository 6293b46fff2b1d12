#pragma once

#include <QObject>

class QLocalServer;

// One running copy per user and desktop: the first copy listens under a key; a later copy finds
// it there, asks it to come forward and ends.
class TekKopya : public QObject
{
    Q_OBJECT
public:
    explicit TekKopya(const QString &anahtar, QObject *parent = nullptr);

    // True when another copy runs (it has been asked to come forward and this copy must end);
    // otherwise this copy becomes the one that listens.
    bool baskaKopyaVar();

    // The key of the management program: its application title, per user.
    static QString programAnahtari();

signals:
    // A later copy asked this one to come forward.
    void oneGetirIstendi();

private:
    QString m_anahtar;
    QLocalServer *m_sunucu = nullptr;
};

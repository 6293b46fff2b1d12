#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QString>

class Clock;
class Dataset;
class QSqlDatabase;

// The trail of administrative changes (table `degisiklikler`): for every row a followed dataset
// inserts, changes or deletes, who did it, when, with which program, and the values of the columns
// that changed before and after; bulk operations add one summary row per run. Passwords, tokens
// and pictures never enter it: a changed password is written as changed, without its values.
//
// The rows are written after the operation; a row that cannot be written is reported to the
// caller of the operation as SqlError (the change itself stays made).
class Denetim : public QObject
{
    Q_OBJECT
public:
    Denetim(const QSqlDatabase *db, Clock *clock, const QString &program, QObject *parent = nullptr);

    // Who the rows are written for: the user logged in, or the command line's user.
    void setKullanici(const QString &kullanici) { m_kullanici = kullanici; }
    QString kullanici() const { return m_kullanici; }
    // The program the rows name ("yemekhane" unless the command line says otherwise).
    void setProgram(const QString &program) { m_program = program; }

    // While suspended the followed datasets write no rows (a bulk run writes its summary instead).
    void setAskida(bool askida) { m_askida = askida; }

    // Follows the posts and deletions of the dataset from now on.
    void izle(Dataset &dataset);

    // One row for a bulk run on `tablo`: its selection, range and counts as `ozet`.
    void toplu(const QString &tablo, const QJsonObject &ozet);

    // The columns whose values never enter the trail.
    static bool gizli(const QString &column);
    // The changed columns of a row as the trail writes them: {"column": {"old": .., "new": ..}},
    // "old" left out for an insert and "new" for a delete; a secret column as {"changed": true};
    // `id` left out (the trail keeps it as the row's id).
    static QJsonObject farklar(const QSqlRecord &eski, const QSqlRecord &yeni);

private:
    struct Bekleyen {
        QSqlRecord eski;
        QString kartno;
        bool ekleme = false;
    };
    void onceYaz(Dataset &d);
    void sonraYaz(Dataset &d);
    void onceSil(Dataset &d);
    void sonraSil(Dataset &d);
    QString kartnosu(const QSqlRecord &r) const;
    void yaz(const QString &tablo, const QVariant &id, const QString &kartno, const QString &islem,
             const QJsonObject &degerler);

    const QSqlDatabase *m_db;
    Clock *m_clock;
    QString m_program;
    QString m_kullanici;
    QHash<Dataset *, Bekleyen> m_bekleyen;
    bool m_askida = false;
};

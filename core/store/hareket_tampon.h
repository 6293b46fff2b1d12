#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The SQL of the buffer `hareket_tampon`: the reader log records of an offline transfer, kept
// there until they are written as passes; rejected records stay with their reason in `hata`.
namespace store::hareket_tampon
{

struct Satir {
    qint64 id = 0;
    QString kartno;
    QString tarih; // "yyyy-mm-dd" as stored ("0000-00-00" for no date)
    QString saat;  // "hh:mm:ss" as stored; empty for null
    int cihaz = 0;
    int hata = 0;
};

// The list of the transfer window: every row by date and time.
QString selectText();
// Every row in the order of the list.
QVector<Satir> hepsi(const QSqlDatabase &db);
// The rows numbered after `id`, in the order they were added.
QVector<Satir> sonrakiler(const QSqlDatabase &db, qint64 id);
// Adds rows (kartno, tarih, saat, cihaz; `hata` takes its default 0), many in one statement.
void ekle(const QSqlDatabase &db, const QVector<Satir> &satirlar);
// Sets `hata` of the rows with these ids.
void hataYaz(const QSqlDatabase &db, int hata, const QList<qint64> &ids);
void sil(const QSqlDatabase &db, const QList<qint64> &ids);
// Empties the buffer ("Tüm Hatalı Kayıtları Sil").
void hepsiniSil(const QSqlDatabase &db);
int sayi(const QSqlDatabase &db);

// One transfer at a time per database, from whichever program: a lock of the server held by the
// connection (it goes with the connection, should the program end). False when another
// connection holds it.
bool kilitle(const QSqlDatabase &db);
void kilidiBirak(const QSqlDatabase &db);

} // namespace store::hareket_tampon

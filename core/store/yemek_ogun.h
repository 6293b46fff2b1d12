#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The SQL of the meal periods `yemek_ogun`.
namespace store::yemek_ogun
{

struct Ogun {
    qint64 id = 0;
    QString basla; // "hh:mm:ss"; empty for null
    QString bitis;
    bool ucretVar = false; // `ucret` is not null
    int ucret = 0;         // which of the holder's prices a meal costs
};

// Every period, in the server's order.
QVector<Ogun> hepsi(const QSqlDatabase &db);

// Whether a period with this id exists.
bool var(const QSqlDatabase &db, qint64 id);

} // namespace store::yemek_ogun

#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QVector>
#include <memory>

class Statement;

// The SQL of the credit grants `yemek_kontur`. A single grant is written through the data
// module's credit dataset, whose rule recounts the holder's remaining credit.
namespace store::yemek_kontur
{

struct Yukleme {
    qint64 id = 0;
    qint64 miktar = 0;
};

// A holder's grants of one date, in the server's order, with one statement prepared once.
class GunBulucu
{
public:
    explicit GunBulucu(const QSqlDatabase &db);
    ~GunBulucu();
    QVector<Yukleme> bul(qint64 personelId, const QDate &tarih);

private:
    std::unique_ptr<Statement> m_st;
};

// Removes the grants of amount 0 of every holder; returns how many went.
quint64 sifirlariSil(const QSqlDatabase &db);

} // namespace store::yemek_kontur

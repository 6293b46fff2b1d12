#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <memory>

class Statement;

// The SQL of the meal rights `yemek_haklari`.
namespace store::yemek_haklari
{

struct Hak {
    qint64 ogun = 0; // `ogun_adi`: the period's id
    qint64 miktar = 0;
    QString tarihinden; // "yyyy-mm-dd" as stored
    QString tarihine;
};

// A holder's rights rows, with one statement prepared once.
class HakBulucu
{
public:
    explicit HakBulucu(const QSqlDatabase &db);
    ~HakBulucu();
    QVector<Hak> kisinin(qint64 personelId);

private:
    std::unique_ptr<Statement> m_st;
};

} // namespace store::yemek_haklari

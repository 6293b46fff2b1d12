#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class Statement;

// The SQL of the meal-rights table `yemek_haklari`.
namespace store::yemek_haklari
{

// Number of meal rights given for this meal period.
int ogunKullanan(const QSqlDatabase &db, const QVariant &ogunId);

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

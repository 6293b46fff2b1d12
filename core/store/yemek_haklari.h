#pragma once

#include <QDate>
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

// The statements of granting and withdrawing rights in bulk, each prepared once for a run.
class HakYazici
{
public:
    explicit HakYazici(const QSqlDatabase &db);
    ~HakYazici();

    // Rows a statement added, changed and removed.
    struct Degisiklik {
        quint64 eklenen = 0, degisen = 0, silinen = 0;
        bool bos() const { return eklenen + degisen + silinen == 0; }
    };

    // One right of `miktar` meals a day in period `ogun` from `tarihinden` to `tarihine`.
    void ekle(qint64 personelId, const QDate &tarihinden, const QDate &tarihine, qint64 ogun, qint64 miktar);
    // Takes the right of period `ogun` away from the person on every day from `tarihinden` to
    // `tarihine` and leaves every other day as it was: rights inside the range go, rights reaching
    // into it are cut back to its edge, and a right enclosing it is split into the part before and
    // the part after.
    Degisiklik geriAl(qint64 personelId, const QDate &tarihinden, const QDate &tarihine, qint64 ogun);

private:
    struct Komutlar;
    std::unique_ptr<Komutlar> m;
};

} // namespace store::yemek_haklari

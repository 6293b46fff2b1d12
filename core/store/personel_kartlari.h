#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <memory>
#include <optional>

class Statement;

// The SQL of the card table `personel_kartlari`.
namespace store::personel_kartlari
{

// The card list of the personnel dataset: every column but the photograph, in card-number
// order. Photographs are read one holder at a time (resim): a list of ten thousand holders with
// their pictures would be read again after every save.
QString selectText();

// Ids of the holders whose card number, first name or surname begins with `text`, letter case
// ignored as the columns' collation compares (Turkish in the databases the project creates).
QSet<qulonglong> ara(const QSqlDatabase &db, const QString &text);

// The holder's photograph; empty when there is none.
QByteArray resim(const QSqlDatabase &db, const QVariant &id);
// The most bytes the photograph column holds (65,535 for a BLOB).
qint64 resimSiniri(const QSqlDatabase &db);
// Stores the holder's photograph (empty removes it). A picture larger than the column holds is
// refused with SqlError before anything is written: the server would cut it into a broken one.
void resimYaz(const QSqlDatabase &db, const QVariant &id, const QByteArray &resim);

// The code columns of a card.
enum class Kod { Sirket, Departman, Bolum };
// Number of cards that carry this code.
int kodKullanan(const QSqlDatabase &db, Kod kod, const QVariant &id);

// A person of a bulk run of meal rights or credits.
struct TopluKisi {
    qint64 id = 0;
    QString kartno;
    QDate giristarihi; // invalid for a zero date
    QDate cikistarihi; // invalid when he has not left
};

// The persons of a bulk run, in card-number order: those eating on meal rights (`yemekTip` 0) or
// on credits (1); all of them, or those of `ids` when given (an empty list gives nobody).
QVector<TopluKisi> topluKisiler(const QSqlDatabase &db, int yemekTip, const std::optional<QList<qint64>> &ids);

// What the offline transfer needs of a holder.
struct AktarimKarti {
    qint64 id = 0;
    QString giristarihi; // "yyyy-mm-dd"; empty for null
    QString cikistarihi;
    std::array<double, 5> ucret{}; // ucret1 ... ucret5, null read as 0
};

// Looks holders up by card number, with one statement prepared once.
class KartBulucu
{
public:
    explicit KartBulucu(const QSqlDatabase &db);
    ~KartBulucu();
    // The holder whose `kartno` equals the text as the server compares it; none when there is none.
    std::optional<AktarimKarti> bul(const QString &kartno);

private:
    std::unique_ptr<Statement> m_st;
};

} // namespace store::personel_kartlari

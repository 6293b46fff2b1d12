#pragma once

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class Statement;

// The SQL of the card holders `personel_kartlari`.
namespace store::personel_kartlari
{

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

#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// The SQL of the change trail `degisiklikler`: one row per administrative change (who, when, with
// which program, which row of which table, what kind, and the values before and after as JSON).
namespace store::degisiklikler
{

// The create statement of the upgrade (MyISAM; the settings' engine takes its place).
extern const char *const createText;

struct Kayit {
    QDateTime zaman;
    QString kullanici;
    QString program;
    QString tablo;
    QVariant kayitId; // the row's id; null for a bulk run
    QString kartno;   // the card of the person the row belongs to, where there is one
    QString islem;    // "insert", "update", "delete" or "bulk"
    QString degerler; // JSON text
};

void ekle(const QSqlDatabase &db, const Kayit &kayit);

// What the trail is read by; an empty or null field does not filter.
struct Suzgec {
    QDate baslangic;
    QDate bitis; // inclusive
    QString kullanici;
    QString tablo;
    QString kartno;
};
// The select of the list (newest first unless asked otherwise) and its bound values, for a dataset
// or a query.
QString secimMetni(const Suzgec &s, Qt::SortOrder order = Qt::DescendingOrder);
QVariantList secimDegerleri(const Suzgec &s);

// The users and the tables the trail names, sorted, for the filter lists.
QStringList kullanicilar(const QSqlDatabase &db);
QStringList tablolar(const QSqlDatabase &db);

// The card number of a person by id; empty when there is none.
QString kartnosu(const QSqlDatabase &db, const QVariant &personelId);

} // namespace store::degisiklikler

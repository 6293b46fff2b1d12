#pragma once

#include <QSqlDatabase>
#include <QVariant>

// The SQL of the meal-rights table `yemek_haklari`.
namespace store::yemek_haklari
{

// Number of meal rights given for this meal period.
int ogunKullanan(const QSqlDatabase &db, const QVariant &ogunId);

} // namespace store::yemek_haklari

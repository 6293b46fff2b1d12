#pragma once

#include <QSqlDatabase>

// The SQL of the door permissions `kapiyetkileri` (which holder may pass which reader).
namespace store::kapiyetkileri
{

// Removes every permission for the device (the device is being deleted).
void cihazinYetkileriniSil(const QSqlDatabase &db, int cihazno);

} // namespace store::kapiyetkileri

/*
 * Deletes every door permission row of one device number.
 */
#include "kapiyetkileri.h"

#include "sql.h"

namespace store::kapiyetkileri
{

void cihazinYetkileriniSil(const QSqlDatabase &db, int cihazno)
{
    execSql(db, QStringLiteral("delete from kapiyetkileri where cihazno = ?"), {cihazno});
}

} // namespace store::kapiyetkileri

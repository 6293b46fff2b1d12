/*
 * Brings the database schema up to its newest layout in numbered steps. run reads the four-part
 * version stored in row 1 of `version`. level turns that version into the first step still to run,
 * and fromLevel runs every step from there to lastStep in order. Each step adds only the tables,
 * columns and indexes it finds missing, then stores the version that marks it done, so a rerun
 * skips what already exists. Statements the server refuses do not stop the run: exec records them
 * in m_log.failures with their step, and the later steps still run.
 */
#include "guncelleme.h"

#include "kullanicilar.h"
#include "logging.h"
#include "sql.h"
#include "store/degisiklikler.h"

#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Create statements of the upgrade, written for MyISAM (current servers know the clause only as
// ENGINE=); the engine of the settings takes its place when they run.
const char *const createHareketTampon =
    "CREATE TABLE `hareket_tampon` (  `id` int(11) unsigned NOT NULL auto_increment,  `kartno` char(16) "
    "default NULL,  `tarih` date NOT NULL default \"0000-00-00\",  `saat` time default NULL,  `cihaz` "
    "tinyint(4) default NULL,  `hata` tinyint(4) default \"0\",  PRIMARY KEY  (`id`)) ENGINE=MyISAM";
// The version table keeps one row, id 1, whose v1..v4 form the stored version that run and
// storedVersion read.
const char *const createVersion =
    "CREATE TABLE `version` (`id` int(11) unsigned NOT NULL auto_increment, `v1` tinyint(4) default \"0\",  "
    "`v2` tinyint(4) default \"0\",  `v3` tinyint(4) default \"0\",  `v4` tinyint(4) default \"0\",  PRIMARY "
    "KEY  (`id`)) ENGINE=MyISAM";
const char *const createUsers =
    "CREATE TABLE `users` (`id` int(11) unsigned NOT NULL auto_increment,   `kullanici` varchar(20) default "
    "NULL,   `sifre` varchar(20) default NULL,   `yetki` tinyint(4) unsigned default \"0\",   "
    "`programyetkisi` tinyint(4) unsigned default \"1\",   PRIMARY KEY  (`id`) ) ENGINE=MyISAM";
const char *const createSilinenPersonelKartlari =
    "CREATE TABLE `silinen_personel_kartlari` (`id` int(11) unsigned NOT NULL auto_increment, `kartno` "
    "varchar(16) NOT NULL default '', `adi` varchar(20) default NULL, `soyadi` varchar(20) default NULL, "
    "`sirket_kod` tinyint(4) unsigned default NULL, `departman_kod` tinyint(4) unsigned default NULL, "
    "`bolum_kod` tinyint(4) unsigned default NULL, `unvani` varchar(30) default NULL, `ucret1` float(12,5) "
    "default NULL, `ucret2` float(12,5) default NULL, `ucret3` float(12,5) default NULL, `ucret4` "
    "float(12,5) default NULL, `ucret5` float(12,5) default NULL, `durumkodu` tinyint(4) unsigned default "
    "'0', `giristarihi` date NOT NULL default '2000-01-01', `cikistarihi` date default NULL, `kalankontor` "
    "int(11) NOT NULL default '0', `toplamkontor` int(11) NOT NULL default '0', `personelresmi` blob, "
    "`yemek_tip` tinyint(4) NOT NULL default '0', `kapiyetki` tinyint(4) default '1', `AzamiHak` int(11) "
    "default '0', PRIMARY KEY  (`id`), UNIQUE KEY `kartno` (`kartno`), UNIQUE KEY `personelno` (`kartno`)) "
    "ENGINE=MyISAM ";
const char *const createSilinenPersonelGiriscikis =
    "CREATE TABLE `silinen_personel_giriscikis` (`id` int(11) unsigned NOT NULL auto_increment, "
    "`personel_id` int(11) unsigned NOT NULL default '0', `tarih` date NOT NULL default '0000-00-00', "
    "`giris_saat` time default NULL, `ellegiris` tinyint(1) default '0', `giris_izin` tinyint(1) default "
    "'0', `ogun_id` tinyint(4) default NULL, `cihaz` tinyint(4) default NULL, `mesaj` tinyint(4) default "
    "'0', `ucret` float(12,5) default '0.00000', `SensorDurum` tinyint(4) default '1', PRIMARY KEY  (`id`)) "
    "ENGINE=MyISAM ";
const char *const createSilinenYemekHaklari =
    "CREATE TABLE `silinen_yemek_haklari` (`id` int(11) unsigned NOT NULL auto_increment, `personel_id` "
    "int(11) default NULL, `tarihinden` date NOT NULL default '0000-00-00', `tarihine` date NOT NULL default "
    "'0000-00-00', `ogun_adi` int(11) default '0', `miktar` int(11) unsigned default '0', PRIMARY KEY  "
    "(`id`)) ENGINE=MyISAM ";
const char *const createSilinenYemekKontur =
    "CREATE TABLE `silinen_yemek_kontur` (`id` int(11) unsigned NOT NULL auto_increment, `personel_id` "
    "int(11) default NULL, `tarih` date NOT NULL default '0000-00-00', `miktar` int(11) unsigned default "
    "'0',  PRIMARY KEY  (`id`)) ENGINE=MyISAM ";
const char *const createSilinenKapiyetkileri =
    "CREATE TABLE `silinen_kapiyetkileri` (`id` int(11) unsigned NOT NULL auto_increment, `personel_id` "
    "int(11) unsigned NOT NULL default '0', `cihazno` int(11) NOT NULL default '1', `yetki` tinyint(4) "
    "default '0', PRIMARY KEY  (`id`)) ENGINE=MyISAM ";

} // namespace

void SchemaUpgrade::run()
{
    QSqlQuery q(m_db);
    // A version table that cannot be read, or that has no row 1, counts as level 0, so the upgrade
    // starts at step 1.
    if (!q.exec(QStringLiteral("select v1, v2, v3, v4 from version where id = 1")) || !q.next()) {
        fromLevel(0);
        return;
    }
    fromLevel(level(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()));
}

int SchemaUpgrade::level(int v1, int v2, int v3, int v4)
{
    struct Target {
        int v[4];
        int level;
    };
    static const Target targets[] = {{{4, 3, 0, 21}, 9}, {{4, 3, 0, 20}, 8}, {{4, 3, 0, 19}, 7},
                                     {{4, 3, 0, 18}, 6}, {{4, 3, 0, 15}, 5}, {{4, 3, 0, 14}, 4},
                                     {{4, 2, 0, 9}, 3},  {{4, 2, 0, 1}, 2}};
    const int s[4] = {v1, v2, v3, v4};
    for (const Target &t : targets)
        if (!std::lexicographical_compare(s, s + 4, t.v, t.v + 4)) return t.level;
    return 0;
}

void SchemaUpgrade::fromLevel(int level)
{
    // Levels outside 0..lastStep run nothing; levels 0 and 1 both start at step 1.
    if (level < 0 || level > lastStep) return;
    for (int s = std::max(level, 1); s <= lastStep; ++s)
        step(s);
}

void SchemaUpgrade::step(int step)
{
    if (step < 1 || step > lastStep) return;
    // The current step is kept so that exec can tag each failure with it.
    m_step = step;
    m_log.steps << step;
    qCInfo(lcUpgrade) << "adım" << step;
    switch (step) {
    case 1:
        addColumn(QStringLiteral("cihazlar"), QStringLiteral("aktif"),
                  QStringLiteral("tinyint(4) default \"1\""));
        addColumn(QStringLiteral("cihazlar"), QStringLiteral("denemesayisi"),
                  QStringLiteral("smallint(6) default \"0\""));
        createTable(QStringLiteral("hareket_tampon"), createHareketTampon);
        createTable(QStringLiteral("version"), createVersion);
        // Each step ends by storing the version that level maps to the next step. A later run
        // therefore starts after the last step whose version was stored, even if some of that
        // step's statements were refused.
        setVersion(4, 2, 0, 1);
        break;
    case 2:
        addColumn(QStringLiteral("personel_kartlari"), QStringLiteral("AzamiHak"),
                  QStringLiteral("int(11) default \"0\""));
        setVersion(4, 2, 0, 9);
        break;
    case 3:
        addColumn(QStringLiteral("personel_giriscikis"), QStringLiteral("SensorDurum"),
                  QStringLiteral("tinyint(4) default \"1\""));
        setVersion(4, 3, 0, 14);
        break;
    case 4:
        createTable(QStringLiteral("users"), createUsers);
        // A users table that already exists without programyetkisi gets the column here; a newly
        // created one has it from its create statement.
        addColumn(QStringLiteral("users"), QStringLiteral("programyetkisi"),
                  QStringLiteral("tinyint(4) unsigned default \"1\""));
        setVersion(4, 3, 0, 15);
        break;
    case 5:
        createTable(QStringLiteral("silinen_personel_kartlari"), createSilinenPersonelKartlari);
        createTable(QStringLiteral("silinen_personel_giriscikis"), createSilinenPersonelGiriscikis);
        createTable(QStringLiteral("silinen_yemek_haklari"), createSilinenYemekHaklari);
        createTable(QStringLiteral("silinen_yemek_kontur"), createSilinenYemekKontur);
        createTable(QStringLiteral("silinen_kapiyetkileri"), createSilinenKapiyetkileri);
        setVersion(4, 3, 0, 18);
        break;
    case 6:
        // Passwords are kept as argon2id hashes, which need a wider column, and a remembered login
        // as the hash of a token. The plain passwords are hashed once the column can hold them.
        if (columnLength(QStringLiteral("users"), QStringLiteral("sifre")) < 255)
            exec(QStringLiteral("alter table users modify `sifre` varchar(255) default NULL"));
        addColumn(QStringLiteral("users"), QStringLiteral("jetonozeti"),
                  QStringLiteral("char(64) default NULL"));
        // A hashing error is recorded as a failure of this step, like a refused statement, so the
        // indexes below are still added and the version is still stored.
        try {
            duzSifreleriOzetle(m_db);
        } catch (const SqlError &e) {
            m_log.failures << UpgradeFailure{m_step, e.sql(), e.message()};
        }
        // The indexes the access decision and the lists read by: without them every card scans
        // the whole pass history.
        addIndex(QStringLiteral("personel_giriscikis"), QStringLiteral("personel_tarih"),
                 QStringLiteral("`personel_id`, `tarih`, `giris_izin`"));
        addIndex(QStringLiteral("personel_giriscikis"), QStringLiteral("tarih"),
                 QStringLiteral("`tarih`, `giris_saat`"));
        addIndex(QStringLiteral("yemek_haklari"), QStringLiteral("personel_ogun"),
                 QStringLiteral("`personel_id`, `ogun_adi`, `tarihinden`"));
        addIndex(QStringLiteral("yemek_kontur"), QStringLiteral("personel_id"),
                 QStringLiteral("`personel_id`"));
        addIndex(QStringLiteral("kapiyetkileri"), QStringLiteral("personel_cihaz"),
                 QStringLiteral("`personel_id`, `cihazno`"));
        addIndex(QStringLiteral("hareketler"), QStringLiteral("tarih_saat"),
                 QStringLiteral("`tarih`, `saat`"));
        addIndex(QStringLiteral("cihazlar"), QStringLiteral("cihazno"), QStringLiteral("`cihazno`"));
        setVersion(4, 3, 0, 19);
        break;
    case 7:
        // The trail of administrative changes.
        createTable(QStringLiteral("degisiklikler"), store::degisiklikler::createText);
        setVersion(4, 3, 0, 20);
        break;
    case 8:
        // The price update before every report compares one entry per person, meal period and
        // price; this index hands them over without grouping every pass of the range.
        addIndex(QStringLiteral("personel_giriscikis"), QStringLiteral("fiyat_denetimi"),
                 QStringLiteral("`personel_id`, `ogun_id`, `ucret`, `tarih`"));
        setVersion(4, 3, 0, 21);
        break;
    }
}

// A refused statement is logged and recorded, never thrown, so it cannot stop its step or the
// steps after it.
void SchemaUpgrade::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    qCDebug(lcUpgrade).noquote() << sql;
    if (!q.exec(sql)) {
        qCInfo(lcUpgrade).noquote() << "adım" << m_step << "reddedildi:" << sql << "--"
                                    << q.lastError().databaseText();
        m_log.failures << UpgradeFailure{m_step, sql, q.lastError().databaseText()};
    }
}

void SchemaUpgrade::createTable(const QString &table, const char *sql)
{
    // An existing table is left untouched, even when its columns differ from the create statement.
    if (!tableExists(table)) exec(withTableEngine(QString::fromLatin1(sql), m_engine));
}

// A column is matched by name only; an existing column keeps its type and default.
void SchemaUpgrade::addColumn(const QString &table, const QString &column, const QString &definition)
{
    // A table that is missing altogether is reported by the server on the alter.
    if (!columnExists(table, column))
        exec(QStringLiteral("alter table `%1` add `%2` %3").arg(table, column, definition));
}

void SchemaUpgrade::addIndex(const QString &table, const QString &index, const QString &columns)
{
    // An index is matched by name only, whatever columns it covers.
    if (!indexExists(table, index))
        exec(QStringLiteral("alter table `%1` add index `%2` (%3)").arg(table, index, columns));
}

void SchemaUpgrade::setVersion(int v1, int v2, int v3, int v4)
{
    // Truncating before the insert keeps one row, id 1. If the insert is refused, the table is
    // left empty and the next run starts again from step 1.
    exec(QStringLiteral("truncate version"));
    exec(QStringLiteral("insert into version (id, v1, v2, v3, v4) values (1, %1, %2, %3, %4)")
             .arg(v1)
             .arg(v2)
             .arg(v3)
             .arg(v4));
}

bool SchemaUpgrade::tableExists(const QString &table) const
{
    // Each information_schema query looks only at the connection's current database, through
    // database().
    return scalar(m_db,
                  QStringLiteral(
                      "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() "
                      "and TABLE_NAME = ?"),
                  {table})
               .toInt() > 0;
}

bool SchemaUpgrade::columnExists(const QString &table, const QString &column) const
{
    return scalar(m_db,
                  QStringLiteral(
                      "select count(*) from information_schema.COLUMNS where TABLE_SCHEMA = database() "
                      "and TABLE_NAME = ? and COLUMN_NAME = ?"),
                  {table, column})
               .toInt() > 0;
}

int SchemaUpgrade::columnLength(const QString &table, const QString &column) const
{
    // Gives the declared character length of a column; step 6 widens sifre when this is below 255.
    return scalar(m_db,
                  QStringLiteral("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                                 "TABLE_SCHEMA = database() and TABLE_NAME = ? and COLUMN_NAME = ?"),
                  {table, column})
        .toInt();
}

bool SchemaUpgrade::indexExists(const QString &table, const QString &index) const
{
    return scalar(m_db,
                  QStringLiteral("select count(*) from information_schema.STATISTICS where TABLE_SCHEMA = "
                                 "database() and TABLE_NAME = ? and INDEX_NAME = ?"),
                  {table, index})
               .toInt() > 0;
}

QString SchemaUpgrade::storedVersion() const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select v1, v2, v3, v4 from version where id = 1")) || !q.next())
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(q.value(0).toInt())
        .arg(q.value(1).toInt())
        .arg(q.value(2).toInt())
        .arg(q.value(3).toInt());
}

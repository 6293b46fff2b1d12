#include "datalar.h"

#include "inifile.h"
#include "kullanicilar.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QAtomicInt connectionCounter;

// Create statements of the upgrade. The tables are MyISAM (current servers know the clause only as
// ENGINE=).
const char *const createHareketTampon =
    "CREATE TABLE `hareket_tampon` (  `id` int(11) unsigned NOT NULL auto_increment,  `kartno` char(16) "
    "default NULL,  `tarih` date NOT NULL default \"0000-00-00\",  `saat` time default NULL,  `cihaz` "
    "tinyint(4) default NULL,  `hata` tinyint(4) default \"0\",  PRIMARY KEY  (`id`)) ENGINE=MyISAM";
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

QString versionInsert(int v1, int v2, int v3, int v4)
{
    return QStringLiteral("insert into version (id, v1,v2,v3,v4) values (\"1\", \"%1\",\"%2\",\"%3\",\"%4\") ")
        .arg(v1)
        .arg(v2)
        .arg(v3)
        .arg(v4);
}

} // namespace

Tdatalar::Tdatalar(Program program, IniFile *settings, Clock *clock, QObject *parent)
    : QObject(parent), m_program(program), m_settings(settings), m_clock(clock)
{
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    m_connectionName = QStringLiteral("datalar-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    for (Dataset *d : allDatasets())
        d->setParent(this);
    for (Dataset *d : {&islemtable, &islem2table, &FormIslemTable, &walker})
        d->setReadOnly(true);
    const std::pair<Dataset *, const char *> statements[] = {
        {&PersonelTable, "select * from personel_kartlari order by kartno"},
        {&GirisCikisTable, "select * from personel_giriscikis order by tarih, giris_saat, id"},
        {&yemekplantable, "select * from yemek_haklari"},
        {&konturtable, "select * from yemek_kontur"},
        {&kapiyetkitable, "select * from kapiyetkileri"},
        {&harekettable, "select * from hareketler order by tarih, saat"},
        {&oguntable, "select * from yemek_ogun"},
        {&sirkettable, "select * from kodlar_sirket"},
        {&departmantable, "select * from kodlar_departman"},
        {&bolumtable, "select * from kodlar_bolum"},
        {&usertable, "select * from users"},
        {&cihaztable, "select * from cihazlar order by cihazno"},
        {&cihazkontrol, "select * from cihazlar order by cihazno"},
        {&SilinenPersonelTable, "select * from silinen_personel_kartlari order by kartno"},
    };
    for (const auto &[dataset, sql] : statements)
        dataset->setSql(QString::fromLatin1(sql));
    GirisCikisTable.setMaster(&PersonelTable);
    yemekplantable.setMaster(&PersonelTable);
    konturtable.setMaster(&PersonelTable);
    kapiyetkitable.setMaster(&PersonelTable);
    bindRules();
    DataModuleCreate();
}

Tdatalar::~Tdatalar()
{
    emit birakiliyor();
    m_statements.clear();
    // Every copy of the connection goes before the connection is removed.
    for (Dataset *d : allDatasets()) {
        d->close();
        d->setDatabase(QSqlDatabase());
    }
    baglanti = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QList<Dataset *> Tdatalar::allDatasets()
{
    return {&islemtable,      &islem2table,    &FormIslemTable, &walker,     &PersonelTable,
            &GirisCikisTable, &yemekplantable, &konturtable,    &kapiyetkitable, &harekettable,
            &oguntable,       &sirkettable,    &departmantable, &bolumtable, &usertable,
            &cihaztable,      &cihazkontrol,   &SilinenPersonelTable};
}

void Tdatalar::DataModuleCreate()
{
    sonkart.clear();
    sonzaman = QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    // The panel window reads its settings itself; reading them here too gives the same values.
    if (m_settings)
        ayarlar.readBehaviour(*m_settings, programFolder());
}

bool Tdatalar::baglan(QString *error)
{
    if (m_settings)
        connection = ConnectionSettings::fromIni(*m_settings, m_program);
    return yenidenbaglan(error);
}

bool Tdatalar::yenidenbaglan(QString *error)
{
    // Statements belong to the client handle that the reconnection replaces.
    m_statements.clear();
    if (!openConnection(baglanti, connection, m_connectionName, error))
        return false;
    for (Dataset *d : allDatasets())
        d->setDatabase(baglanti);
    m_baglantiKoptu = false;
    return true;
}

Statement &Tdatalar::hazirla(const char *sql)
{
    // Keyed by the text's address: callers pass literals of their own.
    std::shared_ptr<Statement> &s = m_statements[sql];
    if (!s || !s->isAttached())
        s = std::make_shared<Statement>(baglanti, QString::fromUtf8(sql));
    return *s;
}

bool Tdatalar::baglantikur(QString *error)
{
    if (!baglan(error))
        return false;
    if (m_program == Program::Panel) {
        cihazlistesiac();
        harekettable.setSql(QStringLiteral("select * from hareketler order by tarih, saat"));
        harekettable.open();
        return true;
    }
    Guncelle();
    ilkKullanici();
    cihazlistesiac();
    PersonelTable.setSql(QStringLiteral("select * from personel_kartlari order by kartno"));
    PersonelTable.open();
    GirisCikisTable.setSql(QStringLiteral("select * from personel_giriscikis order by tarih, giris_saat, id"));
    GirisCikisTable.open();
    sirkettable.open();
    departmantable.open();
    bolumtable.open();
    oguntable.open();
    konturtable.open();
    yemekplantable.open();
    execSql(baglanti, QStringLiteral("truncate hareketler"));
    harekettable.setSql(QStringLiteral("select * from hareketler order by tarih, saat"));
    harekettable.open();
    SilinenPersonelTable.setSql(QStringLiteral("select * from silinen_personel_kartlari order by kartno"));
    SilinenPersonelTable.open();
    if (m_settings)
        ayarlar.readReportKeys(*m_settings);
    kapiyetkitable.setSql(QStringLiteral("select * from kapiyetkileri"));
    kapiyetkitable.open();
    return true;
}

void Tdatalar::cihazlistesiac()
{
    cihaztable.setSql(QStringLiteral("select * from cihazlar order by cihazno"));
    cihaztable.open();
    if (m_program == Program::Manager)
        cihazkontrol.open();
}

void Tdatalar::ilkKullanici()
{
    usertable.close();
    usertable.open();
    if (!usertable.isEmpty())
        return;
    usertable.append();
    usertable.setValue(QStringLiteral("kullanici"), connection.user);
    // Hashed whenever the column can hold the hash; a narrow column of an unfinished upgrade keeps
    // the plain text, which the first login then verifies and hashes.
    usertable.setValue(QStringLiteral("sifre"),
                       sifreSutunuYeterli(baglanti) ? sifreOzeti(connection.password) : connection.password);
    usertable.setValue(QStringLiteral("programyetkisi"), 1);
    usertable.post();
}

bool Tdatalar::sqlcalistir(const QString &sql)
{
    QSqlQuery q(baglanti);
    return q.exec(sql);
}

void Tdatalar::Guncelle()
{
    QSqlQuery q(baglanti);
    if (!q.exec(QStringLiteral("select * from version where id=\"1\"")) || !q.next()) {
        V_Update(0);
        return;
    }
    const QSqlRecord r = q.record();
    V_Update(VersiyonKontrol(r.value(QStringLiteral("v1")).toInt(), r.value(QStringLiteral("v2")).toInt(),
                             r.value(QStringLiteral("v3")).toInt(), r.value(QStringLiteral("v4")).toInt()));
}

int Tdatalar::VersiyonKontrol(int v1, int v2, int v3, int v4) const
{
    struct Target
    {
        int v[4];
        int level;
    };
    static const Target targets[] = {{{4, 3, 0, 19}, 7}, {{4, 3, 0, 18}, 6}, {{4, 3, 0, 15}, 5},
                                     {{4, 3, 0, 14}, 4}, {{4, 2, 0, 9}, 3},   {{4, 2, 0, 1}, 2}};
    const int s[4] = {v1, v2, v3, v4};
    for (const Target &t : targets)
        if (std::lexicographical_compare(s, s + 4, t.v, t.v + 4) == false)
            return t.level;
    return 0;
}

void Tdatalar::V_Update(int level)
{
    int first;
    switch (level) {
    case 0:
    case 1:
        first = 1;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        first = level;
        break;
    default:
        return;
    }
    for (int step = first; step <= 6; ++step)
        VeritabaniUpdate(step);
}

void Tdatalar::VeritabaniUpdate(int step)
{
    QStringList statements;
    switch (step) {
    case 1:
        statements << QStringLiteral("alter table cihazlar add aktif tinyint(4) default \"1\" ")
                   << QStringLiteral("alter table cihazlar add denemesayisi smallint(6) default \"0\" ")
                   << QLatin1String(createHareketTampon) << QLatin1String(createVersion)
                   << QStringLiteral("truncate version") << versionInsert(4, 2, 0, 1);
        break;
    case 2:
        statements << QStringLiteral("alter table personel_kartlari add   `AzamiHak` int(11) default \"0\" ")
                   << QStringLiteral("truncate version") << versionInsert(4, 2, 0, 9);
        break;
    case 3:
        statements << QStringLiteral("alter table personel_giriscikis add `SensorDurum` tinyint(4) default \"1\" ")
                   << QStringLiteral("truncate version") << versionInsert(4, 3, 0, 14);
        break;
    case 4:
        if (!TabloVarmi(QStringLiteral("users")))
            statements << QLatin1String(createUsers);
        statements << QStringLiteral("alter table users add `programyetkisi` tinyint(4) unsigned default \"1\"")
                   << QStringLiteral("truncate version") << versionInsert(4, 3, 0, 15);
        break;
    case 5:
        statements << QLatin1String(createSilinenPersonelKartlari) << QLatin1String(createSilinenPersonelGiriscikis)
                   << QLatin1String(createSilinenYemekHaklari) << QLatin1String(createSilinenYemekKontur)
                   << QLatin1String(createSilinenKapiyetkileri) << QStringLiteral("truncate version")
                   << versionInsert(4, 3, 0, 18);
        break;
    case 6:
        // Passwords are kept as argon2id hashes, which need a wider column, and a remembered login
        // as the hash of a token. The plain passwords are hashed once the column can hold them.
        m_stepsRun << step;
        sqlcalistir(QStringLiteral("alter table users modify `sifre` varchar(255) default NULL"));
        sqlcalistir(QStringLiteral("alter table users add `jetonozeti` char(64) default NULL"));
        try {
            duzSifreleriOzetle(baglanti);
        } catch (const SqlError &) {
            // Upgrade statements never stop the upgrade.
        }
        // The indexes the access decision and the lists read by: without them every card scans
        // the whole pass history. A site that has them already only meets ignored errors.
        for (const char *index :
             {"alter table personel_giriscikis add index `personel_tarih` (`personel_id`, `tarih`, `giris_izin`)",
              "alter table personel_giriscikis add index `tarih` (`tarih`, `giris_saat`)",
              "alter table yemek_haklari add index `personel_ogun` (`personel_id`, `ogun_adi`, `tarihinden`)",
              "alter table yemek_kontur add index `personel_id` (`personel_id`)",
              "alter table kapiyetkileri add index `personel_cihaz` (`personel_id`, `cihazno`)",
              "alter table hareketler add index `tarih_saat` (`tarih`, `saat`)",
              "alter table cihazlar add index `cihazno` (`cihazno`)"})
            sqlcalistir(QString::fromLatin1(index));
        sqlcalistir(QStringLiteral("truncate version"));
        sqlcalistir(versionInsert(4, 3, 0, 19));
        return;
    default:
        return;
    }
    m_stepsRun << step;
    for (const QString &s : std::as_const(statements))
        sqlcalistir(s);
}

bool Tdatalar::TabloVarmi(const QString &name)
{
    QSqlQuery q(baglanti);
    if (!q.exec(QStringLiteral("Show tables")))
        throw SqlError(q.lastError().text(), QStringLiteral("Show tables"));
    while (q.next())
        if (q.value(0).toString().toLower() == name.toLower())
            return true;
    return false;
}

QString Tdatalar::storedVersion()
{
    QSqlQuery q(baglanti);
    if (!q.exec(QStringLiteral("select v1, v2, v3, v4 from version where id=\"1\"")) || !q.next())
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(q.value(0).toInt())
        .arg(q.value(1).toInt())
        .arg(q.value(2).toInt())
        .arg(q.value(3).toInt());
}

void Tdatalar::bindRules()
{
    // Connected before any window listens: the rules run first.
    konturtable.listen(&Dataset::afterPost, this, [this](Dataset &d) { konturtableAfterPost(d); });
    konturtable.beforeDelete.addRule([this](Dataset &d) { konturtableBeforeDelete(d); });
    PersonelTable.listen(&Dataset::afterPost, this, [this](Dataset &d) { PersonelTableAfterPost(d); });
    PersonelTable.beforeDelete.addRule([this](Dataset &d) { PersonelTableBeforeDelete(d); });
    cihaztable.listen(&Dataset::newRecord, this, [this](Dataset &d) { cihaztableNewRecord(d); });
    cihaztable.listen(&Dataset::afterPost, this, [this](Dataset &d) { cihaztableAfterPost(d); });
    cihaztable.listen(&Dataset::afterCancel, this, [this](Dataset &d) { cihaztableAfterCancel(d); });
    cihaztable.listen(&Dataset::afterDelete, this, [this](Dataset &d) { cihaztableAfterDelete(d); });
}

void Tdatalar::konturtableAfterPost(Dataset &)
{
    const QVariant id = PersonelTable.value(QStringLiteral("id"));
    if (!id.isValid())
        return;
    const qlonglong granted =
        scalar(baglanti, QStringLiteral("select sum(miktar) as topmiktar from yemek_kontur where personel_id=?"), {id})
            .toLongLong();
    QString used = QStringLiteral("select count(*) from personel_giriscikis where (personel_id=?) and (giris_izin=\"1\")");
    if (ayarlar.SensorKontrol)
        used += QStringLiteral(" and (SensorDurum=\"1\") ");
    const qlonglong passes = scalar(baglanti, used, {id}).toLongLong();
    PersonelTable.edit();
    PersonelTable.setValue(QStringLiteral("kalankontor"), granted - passes);
    PersonelTable.post();
}

void Tdatalar::konturtableBeforeDelete(Dataset &d)
{
    if (!PersonelTable.value(QStringLiteral("id")).isValid())
        return;
    PersonelTable.edit();
    PersonelTable.setValue(QStringLiteral("kalankontor"),
                           PersonelTable.value(QStringLiteral("kalankontor")).toLongLong()
                               - d.value(QStringLiteral("miktar")).toLongLong());
    PersonelTable.post();
}

void Tdatalar::PersonelTableAfterPost(Dataset &d)
{
    d.refresh();
}

void Tdatalar::PersonelTableBeforeDelete(Dataset &d)
{
    const QVariant h = d.value(QStringLiteral("id"));
    static const char *const statements[] = {
        "insert into silinen_personel_kartlari  select * from personel_kartlari where personel_kartlari.id=?",
        "insert into silinen_personel_giriscikis  select * from personel_giriscikis where personel_id=?",
        "insert into silinen_kapiyetkileri  select * from kapiyetkileri where personel_id=?",
        "insert into silinen_yemek_haklari  select * from yemek_haklari where personel_id=?",
        "insert into silinen_yemek_kontur  select * from yemek_kontur where personel_id=?",
        "delete from personel_giriscikis where personel_id=?",
        "delete from kapiyetkileri where personel_id=?",
        "delete from yemek_haklari where personel_id=?",
        "delete from yemek_kontur where personel_id=?",
    };
    for (const char *s : statements)
        isci.execute(QString::fromLatin1(s), {h});
}

void Tdatalar::cihaztableNewRecord(Dataset &)
{
    m_cihazflag = 1;
}

void Tdatalar::cihaztableAfterPost(Dataset &)
{
    if (m_cihazflag == 1) {
        m_cihazflag = 3;
        if (ayarlar.cihazmodel == 2)
            emit mwGuncelleIstendi();
    } else {
        m_cihazflag = 0;
    }
}

void Tdatalar::cihaztableAfterCancel(Dataset &)
{
    m_cihazflag = 0;
}

void Tdatalar::cihaztableAfterDelete(Dataset &)
{
    m_cihazflag = 0;
    if (ayarlar.cihazmodel == 2) {
        emit mwPollDurdurIstendi();
        emit mwGuncelleIstendi();
    }
}

/*
 * Tdatalar owns one named database connection and all the datasets of both programs, bound to it.
 * The constructor gives each dataset its SQL, links the per-person tables to PersonelTable as
 * master and installs the rules, but opens nothing. baglantikur connects through baglan and
 * yenidenbaglan and then opens the panel's small set or, for the manager, upgrades the schema,
 * makes a first user and opens the full set. Prepared statements are cached by text and dropped on
 * every reconnection. The rules keep a person's kalankontor in step with credits and archive a
 * person's rows before deletion.
 */
#include "datalar.h"

#include "store/cihazlar.h"
#include "store/hareketler.h"
#include "store/personel_kartlari.h"

#include "guncelleme.h"
#include "inifile.h"
#include "kullanicilar.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// QSqlDatabase registers connections by name, so each instance takes the next number: the first is
// "datalar-0", the next "datalar-1", and two instances never replace each other's connection.
// Relaxed ordering is enough, as only uniqueness matters.
QAtomicInt connectionCounter;

} // namespace

Tdatalar::Tdatalar(Program program, IniFile *settings, Clock *clock, QObject *parent)
    : QObject(parent), m_program(program), m_settings(settings), m_clock(clock)
{
    // Without a clock passed in, a SystemClock is created and held by m_ownClock, so m_clock stays
    // valid as long as this object.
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
        {&GirisCikisTable, "select * from personel_giriscikis order by tarih, giris_saat, id"},
        {&yemekplantable, "select * from yemek_haklari"},
        {&konturtable, "select * from yemek_kontur"},
        {&kapiyetkitable, "select * from kapiyetkileri"},
        {&oguntable, "select * from yemek_ogun"},
        {&sirkettable, "select * from kodlar_sirket"},
        {&departmantable, "select * from kodlar_departman"},
        {&bolumtable, "select * from kodlar_bolum"},
        {&usertable, "select * from users"},
        {&SilinenPersonelTable, "select * from silinen_personel_kartlari order by kartno"},
    };
    // The SQL is set here only; nothing opens until baglantikur or cihazlistesiac runs.
    for (const auto &[dataset, sql] : statements)
        dataset->setSql(QString::fromLatin1(sql));
    PersonelTable.setSql(store::personel_kartlari::selectText());
    harekettable.setSql(store::hareketler::selectText());
    cihaztable.setSql(store::cihazlar::selectText());
    cihazkontrol.setSql(store::cihazlar::selectText());
    GirisCikisTable.setMaster(&PersonelTable);
    yemekplantable.setMaster(&PersonelTable);
    konturtable.setMaster(&PersonelTable);
    kapiyetkitable.setMaster(&PersonelTable);
    bindRules();
    DataModuleCreate();
}

Tdatalar::~Tdatalar()
{
    // The cached statements were built on baglanti, so they are released first, together with the
    // datasets below.
    m_statements.clear();
    // Every copy of the connection goes before the connection is removed.
    for (Dataset *d : allDatasets()) {
        d->close();
        d->setDatabase(QSqlDatabase());
    }
    baglanti = QSqlDatabase();
    // If the instance never connected, no connection of this name exists; database(name, false)
    // fetches it without trying to open it.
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
    cihazSonKart.clear();
    // The panel window reads its settings itself; reading them here too gives the same values.
    if (m_settings)
        ayarlar.readBehaviour(*m_settings, programFolder());
}

bool Tdatalar::baglan(QString *error)
{
    // baglan rereads the connection settings from the file; yenidenbaglan alone reconnects with
    // whatever connection already holds, and without settings baglan does the same.
    if (m_settings)
        connection = ConnectionSettings::fromIni(*m_settings, m_program);
    return yenidenbaglan(error);
}

bool Tdatalar::yenidenbaglan(QString *error)
{
    // Statements belong to the client handle that the reconnection replaces.
    m_statements.clear();
    // On failure the statements are already gone, the datasets stay bound to the previous baglanti
    // and m_baglantiKoptu keeps its value.
    if (!openConnection(baglanti, connection, m_connectionName, error))
        return false;
    for (Dataset *d : allDatasets())
        d->setDatabase(baglanti);
    m_baglantiKoptu = false;
    return true;
}

Statement &Tdatalar::hazirla(const char *sql)
{
    // Keyed by the text itself: the same text from two places is one statement, and a buffer
    // that is reused with another text is a new one.
    std::shared_ptr<Statement> &s = m_statements[QByteArray(sql)];
    // A missing or detached statement is rebuilt on the current baglanti. The returned reference
    // is only good until the next reconnection, whose clear destroys the cached statements.
    if (!s || !s->isAttached())
        s = std::make_shared<Statement>(baglanti, QString::fromUtf8(sql));
    return *s;
}

bool Tdatalar::baglantikur(QString *error)
{
    if (!baglan(error))
        return false;
    // The panel opens only the device list and harekettable: no schema upgrade, no first user and
    // no cleanup of hareketler.
    if (m_program == Program::Panel) {
        cihazlistesiac();
        harekettable.setSql(store::hareketler::selectText());
        harekettable.open();
        return true;
    }
    // The schema upgrade runs before any manager dataset is opened, so every open below reads the
    // tables as upgraded.
    Guncelle();
    ilkKullanici();
    cihazlistesiac();
    PersonelTable.setSql(store::personel_kartlari::selectText());
    PersonelTable.open();
    GirisCikisTable.setSql(QStringLiteral("select * from personel_giriscikis order by tarih, giris_saat, id"));
    GirisCikisTable.open();
    sirkettable.open();
    departmantable.open();
    bolumtable.open();
    oguntable.open();
    konturtable.open();
    yemekplantable.open();
    // The cleanup runs before harekettable opens, so the dataset loads the table as the cleanup
    // left it.
    store::hareketler::temizle(baglanti);
    harekettable.setSql(store::hareketler::selectText());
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
    cihaztable.setSql(store::cihazlar::selectText());
    cihaztable.open();
    // cihazkontrol shares cihaztable's SQL but is opened only for the manager.
    if (m_program == Program::Manager)
        cihazkontrol.open();
}

void Tdatalar::ilkKullanici()
{
    usertable.close();
    usertable.open();
    // Only an empty users table gets a row, made from the connection's own login with
    // programyetkisi 1; existing users are left untouched.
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

void Tdatalar::Guncelle()
{
    // Each of these calls builds a fresh SchemaUpgrade on the current connection, and all share
    // m_upgrade between calls.
    SchemaUpgrade(baglanti, m_upgrade, connection.engine()).run();
}

int Tdatalar::VersiyonKontrol(int v1, int v2, int v3, int v4) const
{
    return SchemaUpgrade::level(v1, v2, v3, v4);
}

void Tdatalar::V_Update(int level)
{
    SchemaUpgrade(baglanti, m_upgrade, connection.engine()).fromLevel(level);
}

void Tdatalar::VeritabaniUpdate(int step)
{
    SchemaUpgrade(baglanti, m_upgrade, connection.engine()).step(step);
}

bool Tdatalar::TabloVarmi(const QString &name)
{
    return SchemaUpgrade(baglanti, m_upgrade, connection.engine()).tableExists(name);
}

QString Tdatalar::storedVersion()
{
    return SchemaUpgrade(baglanti, m_upgrade, connection.engine()).storedVersion();
}

void Tdatalar::bindRules()
{
    // Connected before any window listens: the rules run first.
    konturtable.listen(&Dataset::afterPost, this, [this](Dataset &d) { konturtableAfterPost(d); });
    konturtable.beforeDelete.addRule([this](Dataset &d) { konturtableBeforeDelete(d); });
    PersonelTable.listen(&Dataset::afterPost, this, [this](Dataset &d) { PersonelTableAfterPost(d); });
    PersonelTable.beforeDelete.addRule([this](Dataset &d) { PersonelTableBeforeDelete(d); });
    // A code's description is a required field: a code without one stays in edit, unwritten.
    const std::pair<Dataset *, const char *> kodlar[] = {
        {&sirkettable, "Şirket"}, {&departmantable, "Departman"}, {&bolumtable, "Bölüm"}};
    for (const auto &[table, label] : kodlar)
        table->beforePost.addRule([label = QString::fromUtf8(label)](Dataset &d) {
            if (d.value(QStringLiteral("aciklama")).toString().trimmed().isEmpty())
                throw SqlError(label + QStringLiteral(" boş bırakılamaz"), d.sql());
        });
    cihaztable.beforePost.addRule([](Dataset &d) { cihaznoKontrol(d.value(QStringLiteral("cihazno"))); });
    cihaztable.listen(&Dataset::newRecord, this, [this](Dataset &d) { cihaztableNewRecord(d); });
    cihaztable.listen(&Dataset::afterPost, this, [this](Dataset &d) { cihaztableAfterPost(d); });
    cihaztable.listen(&Dataset::afterCancel, this, [this](Dataset &d) { cihaztableAfterCancel(d); });
    cihaztable.listen(&Dataset::afterDelete, this, [this](Dataset &d) { cihaztableAfterDelete(d); });
}

void Tdatalar::konturtableAfterPost(Dataset &)
{
    // The balance is recounted from scratch: all credits of the person minus the permitted passes,
    // and with SensorKontrol only those with SensorDurum 1. Credits 20 and 5 with 7 passes give
    // 18. With no credit rows the sum is null and reads as 0, so 3 passes give -3.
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

// The row is still present before deletion, so instead of a recount its miktar is taken from the
// stored balance: 18 with a row of 5 leaves 13.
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
    // The copies into the silinen_ tables run before the deletes in list order, since a deleted
    // row could no longer be copied. Only the dependent rows are deleted here; the person's own
    // row goes with the dataset's delete.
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

void cihaznoKontrol(const QVariant &cihazno)
{
    bool ok = false;
    const int n = cihazno.toInt(&ok);
    // A value that is not a number, or lies outside enKucukCihazno to enBuyukCihazno inclusive,
    // throws; as a beforePost rule this stops the post.
    if (!ok || n < enKucukCihazno || n > enBuyukCihazno)
        throw SqlError(QStringLiteral("Cihaz numarası %1 ile %2 arasında olmalıdır.")
                           .arg(enKucukCihazno)
                           .arg(enBuyukCihazno),
                       QString());
}

void Tdatalar::cihaztableNewRecord(Dataset &)
{
    // m_cihazflag is 1 after a new record, 3 once that record is posted, and 0 after any other
    // post, a cancel or a delete. Only a post following newRecord asks the main window to update,
    // and then only with cihazmodel 2.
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
    // With cihazmodel 2 the stop-polling request is emitted before the update request.
    if (ayarlar.cihazmodel == 2) {
        emit mwPollDurdurIstendi();
        emit mwGuncelleIstendi();
    }
}

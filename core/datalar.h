#pragma once

#include "ayarlar.h"
#include "clock.h"
#include "dataset.h"
#include "fonksiyonlar.h"
#include "guncelleme.h"
#include "sql.h"
#include "statement.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <memory>

class IniFile;
class ReaderLink;

// Runs write statements (insert, update, delete, DDL) on the data module's connection.
class SqlProcessor
{
public:
    explicit SqlProcessor(const QSqlDatabase *db) : m_db(db) {}
    // Throws SqlError when the statement fails.
    QSqlQuery execute(const QString &sql, const QVariantList &values = {}) const
    {
        return execSql(*m_db, sql, values);
    }

private:
    const QSqlDatabase *m_db;
};

// Device numbers are kept in one-byte columns of the pass records: a larger number would be
// stored as another reader's.
constexpr int enKucukCihazno = 1;
constexpr int enBuyukCihazno = 127;
// Throws SqlError with the message the windows show when `cihazno` is not a usable device number.
void cihaznoKontrol(const QVariant &cihazno);

// The data module of either program: owns the connection, the statement processors and every
// shared dataset; reads the behaviour settings at creation; upgrades the schema when the
// management program connects; carries the rules that run when datasets change.
class Tdatalar : public QObject
{
    Q_OBJECT
public:
    // `settings` is the program's settings file; it must outlive the data module.
    Tdatalar(Program program, IniFile *settings, Clock *clock = nullptr, QObject *parent = nullptr);
    ~Tdatalar() override;

    Program program() const { return m_program; }
    IniFile *settings() const { return m_settings; }
    Clock *clock() const { return m_clock; }

    // Runs at creation, before any connection: repeat-suppression state and behaviour settings.
    void DataModuleCreate();

    // Connects and prepares the datasets (the management program also upgrades the schema,
    // creates the first user and empties the movement list). False when the connection cannot
    // be opened; errors after that are thrown as SqlError.
    bool baglantikur(QString *error = nullptr);
    // Opens the connection only, with the settings of section `login`. False with the reason in
    // `error` when the server cannot be reached.
    bool baglan(QString *error = nullptr);
    // Opens the connection again after it was lost (server restarted, network cut): the
    // prepared statements are dropped and the datasets keep their rows on the new connection.
    bool yenidenbaglan(QString *error = nullptr);
    // Set when a statement met a lost connection; the next access decision reconnects first.
    bool baglantiKoptu() const { return m_baglantiKoptu; }
    void setBaglantiKoptu(bool lost) { m_baglantiKoptu = lost; }
    // A statement of the program's own text prepared once per connection (see Statement).
    Statement &hazirla(const char *sql);

    // The reply routine of the program's reader family; null hands over nothing.
    ReaderLink *readerLink() const { return m_readerLink; }
    void setReaderLink(ReaderLink *link) { m_readerLink = link; }

    // Schema upgrade.
    void Guncelle();
    int VersiyonKontrol(int v1, int v2, int v3, int v4) const;
    void V_Update(int level);
    void VeritabaniUpdate(int step);
    bool TabloVarmi(const QString &name);
    // Upgrade steps run since creation, in order (for the command-line tool and the tests).
    QList<int> stepsRun() const { return m_upgrade.steps; }
    // The upgrade statements the server refused, with its messages.
    QList<UpgradeFailure> upgradeFailures() const { return m_upgrade.failures; }
    // The stored schema version as "a.b.c.d"; empty when there is none.
    QString storedVersion();
    // Creates the first user from the connection's login when `users` is empty.
    void ilkKullanici();

    QSqlDatabase baglanti;
    ConnectionSettings connection;
    SqlProcessor isci{&baglanti};
    SqlProcessor FormSCR{&baglanti};
    SqlProcessor panelislem{&baglanti};

    // Scratch queries.
    Dataset islemtable{QStringLiteral("islemtable")};
    Dataset islem2table{QStringLiteral("islem2table")};
    Dataset FormIslemTable{QStringLiteral("FormIslemTable")};
    Dataset walker{QStringLiteral("walker")};
    // Shared datasets.
    Dataset PersonelTable{QStringLiteral("PersonelTable")};
    Dataset GirisCikisTable{QStringLiteral("GirisCikisTable")};
    Dataset yemekplantable{QStringLiteral("yemekplantable")};
    Dataset konturtable{QStringLiteral("konturtable")};
    Dataset kapiyetkitable{QStringLiteral("kapiyetkitable")};
    Dataset harekettable{QStringLiteral("harekettable")};
    Dataset oguntable{QStringLiteral("oguntable")};
    Dataset sirkettable{QStringLiteral("sirkettable")};
    Dataset departmantable{QStringLiteral("departmantable")};
    Dataset bolumtable{QStringLiteral("bolumtable")};
    Dataset usertable{QStringLiteral("usertable")};
    Dataset cihaztable{QStringLiteral("cihaztable")};
    Dataset cihazkontrol{QStringLiteral("cihazkontrol")};
    Dataset SilinenPersonelTable{QStringLiteral("SilinenPersonelTable")};

    Ayarlar ayarlar;
    // Repeat suppression of the access decision, shared by every reader of the program.
    QString sonkart;
    QDateTime sonzaman;
    // The same per reader (device number).
    struct SonKart {
        QString kart;
        QDateTime zaman;
    };
    QHash<int, SonKart> cihazSonKart;

    // Marks a new device row: 1 after a new record, 3 after its first save, 0 otherwise.
    int cihazflag() const { return m_cihazflag; }

signals:
    // The MW reader window reloads its device list and poll table ("Güncelle").
    void mwGuncelleIstendi();
    // The MW reader window stops its poll timer.
    void mwPollDurdurIstendi();

private:
    void bindRules();
    void cihazlistesiac();
    void konturtableAfterPost(Dataset &);
    void konturtableBeforeDelete(Dataset &);
    void PersonelTableAfterPost(Dataset &);
    void PersonelTableBeforeDelete(Dataset &);
    void cihaztableNewRecord(Dataset &);
    void cihaztableAfterPost(Dataset &);
    void cihaztableAfterCancel(Dataset &);
    void cihaztableAfterDelete(Dataset &);
    QList<Dataset *> allDatasets();

    Program m_program;
    IniFile *m_settings;
    std::unique_ptr<SystemClock> m_ownClock;
    Clock *m_clock;
    QString m_connectionName;
    UpgradeLog m_upgrade;
    int m_cihazflag = 0;
    bool m_baglantiKoptu = false;
    ReaderLink *m_readerLink = nullptr;
    QHash<QByteArray, std::shared_ptr<Statement>> m_statements;
};

/*
 * Builds and tears down the throwaway database behind TestDatabase. The constructor reads the
 * private server's settings, checks the engine, connects without a database, creates a uniquely
 * named one (with the base tables if asked), writes a settings file into a temporary home and
 * exports YEMEKHANE_HOME. Each early return leaves m_ok false with m_error set, so callers must
 * check ok() first. The destructor drops the database and unregisters the named connection.
 */
#include "testdb.h"

#include "inifile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

namespace
{
// Shared by the whole process. The atomic fetch gives each instance its own number.
QAtomicInt counter;
}

QString TestDatabase::serverIniPath()
{
    const QString path = qEnvironmentVariable("YEMEKHANE_TEST_INI");
    return path.isEmpty() ? QStringLiteral(YEMEKHANE_DEFAULT_TEST_INI) : path;
}

ConnectionSettings TestDatabase::serverSettings()
{
    IniFile ini(serverIniPath());
    return ConnectionSettings::fromIni(ini, Program::Manager);
}

QString TestDatabase::engine()
{
    const QString e = qEnvironmentVariable("YEMEKHANE_TEST_ENGINE");
    return e.isEmpty() ? QStringLiteral("MyISAM") : e;
}

QString TestDatabase::sourcePath(const QString &relative)
{
    return QStringLiteral(YEMEKHANE_SOURCE_DIR "/") + relative;
}

TestDatabase::TestDatabase(Schema schema)
{
    m_settings = serverSettings();
    m_settings.engineSetting = engine();
    // tableEngine returns an empty value here for an engine name it does not accept, and the test
    // stops before it touches the server.
    if (tableEngine(engine()).isEmpty()) {
        m_error = QStringLiteral("YEMEKHANE_TEST_ENGINE=%1 is neither MyISAM nor InnoDB").arg(engine());
        return;
    }
    if (!QFile::exists(serverIniPath())) {
        m_error = QStringLiteral("no test server settings; run scripts/test");
        return;
    }
    // The process id, a running counter and 8 hex digits of a UUID, for example t4242_0_1a2b3c4d,
    // keep names apart across instances and across parallel test processes.
    m_name = QStringLiteral("t%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    m_connection = QStringLiteral("testdb-") + m_name;
    ConnectionSettings server = m_settings;
    // The connection is made without a database, because the one to use does not exist yet.
    server.database.clear();
    QString error;
    if (!openConnection(m_db, server, m_connection, &error)) {
        m_error = error;
        return;
    }
    try {
        execSql(m_db, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci")
                          .arg(m_name));
        // The USE makes createBaseTables and later queries on m_db land in the new database.
        execSql(m_db, QStringLiteral("USE `%1`").arg(m_name));
        if (schema == Base) createBaseTables(m_db, engine());
    } catch (const SqlError &e) {
        m_error = QString::fromUtf8(e.what());
        return;
    }
    m_settings.database = m_name;
    IniFile ini(iniPath());
    ini.writeString(QStringLiteral("login"), QStringLiteral("server"), m_settings.host);
    ini.writeString(QStringLiteral("login"), QStringLiteral("port"), QString::number(m_settings.port));
    ini.writeString(QStringLiteral("login"), QStringLiteral("socket"), m_settings.socket);
    ini.writeString(QStringLiteral("login"), QStringLiteral("user"), m_settings.user);
    ini.writeString(QStringLiteral("login"), QStringLiteral("password"), m_settings.password);
    ini.writeString(QStringLiteral("login"), QStringLiteral("database"), m_name);
    ini.writeString(QStringLiteral("login"), QStringLiteral("engine"), engine());
    // Child processes inherit this variable, so a tool started from the test finds the same
    // settings file.
    qputenv("YEMEKHANE_HOME", m_home.path().toLocal8Bit());
    m_ok = true;
}

TestDatabase::~TestDatabase()
{
    if (m_db.isOpen() && !m_name.isEmpty()) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    }
    // The handle is released before removeDatabase so that the connection is no longer in use when
    // it is removed.
    m_db = QSqlDatabase();
    if (!m_connection.isEmpty()) QSqlDatabase::removeDatabase(m_connection);
}

QString TestDatabase::iniPath() const
{
    return m_home.filePath(QStringLiteral("dodorodir.ini"));
}

void TestDatabase::runFile(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SqlError(QStringLiteral("cannot read ") + path, QString());
    runSqlScript(m_db, QString::fromUtf8(f.readAll()));
}

/*
 * Connection and statement helpers over Qt's QMYSQL driver. ConnectionSettings is read from and
 * written to section login. openConnection opens or reuses a named connection with timeouts and
 * session settings, and withOwnConnection wraps it for a worker thread. execSql and scalar run
 * single statements and turn failures into SqlError carrying the server's error number, which
 * connectionLost sorts. splitSqlScript and runSqlScript feed createBaseTables the built-in schema,
 * after its engine clauses are rewritten.
 */
#include "sql.h"

#include "inifile.h"
#include "logging.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>

// what() joins the message and the SQL, as in "Table doesn't exist [select ...]"; message() and
// sql() keep the two apart.
SqlError::SqlError(const QString &message, const QString &sql, int nativeCode)
    : std::runtime_error((message + QStringLiteral(" [") + sql + u']').toStdString()), m_message(message),
      m_sql(sql), m_code(nativeCode)
{
}

// A silent error has no SQL text and code 0, so connectionLost() is false for it.
SqlError SqlError::silent(const QString &reason)
{
    SqlError e(reason, QString());
    e.m_silent = true;
    return e;
}

bool SqlError::connectionLost() const
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR,
    // ER_CONNECTION_KILLED, ER_SERVER_SHUTDOWN, and the client refusing to use a closed handle.
    switch (m_code) {
    case 2002:
    case 2003:
    case 2006:
    case 2013:
    case 2055:
    case 1927:
    case 1053:
        return true;
    default:
        return false;
    }
}

QString tableEngine(const QString &text)
{
    // Spaces and case are ignored: " innodb " gives "InnoDB". The canonical spelling from the list
    // is returned, not the input.
    const QString t = text.trimmed();
    for (const QString &engine : {QStringLiteral("MyISAM"), QStringLiteral("InnoDB")})
        if (t.compare(engine, Qt::CaseInsensitive) == 0) return engine;
    return QString();
}

QString withTableEngine(const QString &sql, const QString &engine)
{
    // Only MyISAM clauses are rewritten, with any case and any spacing around "=". The \b keeps a
    // longer word from matching, and a clause naming another engine stays as written.
    static const QRegularExpression clause(QStringLiteral("ENGINE\\s*=\\s*MyISAM\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(clause, QStringLiteral("ENGINE=") + engine);
}

ConnectionSettings ConnectionSettings::fromIni(const IniFile &ini, Program program)
{
    ConnectionSettings s;
    s.host = ini.readString(QStringLiteral("login"), QStringLiteral("server"), s.host);
    s.user = ini.readString(QStringLiteral("login"), QStringLiteral("user"), s.user);
    // The default database name depends on the program: Panel gets one name and every other
    // program the other.
    s.database =
        ini.readString(QStringLiteral("login"), QStringLiteral("database"),
                       program == Program::Panel ? QStringLiteral("dodorodir") : QStringLiteral("jcddfoa"));
    s.password = ini.readString(QStringLiteral("login"), QStringLiteral("password"), s.password);
    s.port = ini.readInteger(QStringLiteral("login"), QStringLiteral("port"), 3306);
    s.socket = ini.readString(QStringLiteral("login"), QStringLiteral("socket"), QString());
    s.engineSetting = ini.readString(QStringLiteral("login"), QStringLiteral("engine"), s.engineSetting);
    return s;
}

// engine() is written rather than engineSetting, so a setting other than MyISAM or InnoDB is
// written back as an empty text.
void ConnectionSettings::toIni(IniFile &ini) const
{
    const QString login = QStringLiteral("login");
    ini.writeString(login, QStringLiteral("server"), host);
    ini.writeString(login, QStringLiteral("port"), QString::number(port));
    ini.writeString(login, QStringLiteral("socket"), socket);
    ini.writeString(login, QStringLiteral("user"), user);
    ini.writeString(login, QStringLiteral("password"), password);
    ini.writeString(login, QStringLiteral("database"), database);
    ini.writeString(login, QStringLiteral("engine"), engine());
}

// A code the driver gives as non-numeric text, or as no text at all, becomes 0.
static int nativeCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

bool openConnection(QSqlDatabase &db, const ConnectionSettings &s, const QString &connectionName,
                    QString *error)
{
    if (s.engine().isEmpty()) {
        // Refused before anything is created with an engine nobody chose.
        if (error)
            *error =
                QStringLiteral("[login] engine=%1 is not a table engine of this system (MyISAM or InnoDB)")
                    .arg(s.engineSetting);
        return false;
    }
    // An existing name is reused without being opened. Closing it first makes the new host, user
    // and options take effect at the open below.
    if (QSqlDatabase::contains(connectionName))
        db = QSqlDatabase::database(connectionName, false);
    else
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (db.isOpen()) db.close();
    db.setHostName(s.host);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(s.database);
    db.setPort(s.port);
    // Both the read and the write timeout take readTimeout. The defaults give
    // "MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30".
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                     "MYSQL_OPT_WRITE_TIMEOUT=%2")
                          .arg(s.connectTimeout)
                          .arg(s.readTimeout);
    // The socket is used only when the server is the local one: "localhost" means the socket to
    // the client library, any other host a TCP connection.
    if (!s.socket.isEmpty() && s.host == QLatin1String("localhost"))
        options += QStringLiteral(";UNIX_SOCKET=") + s.socket;
    db.setConnectOptions(options);
    // Where to, never with the password.
    const QString where = QStringLiteral("%1@%2:%3/%4").arg(s.user, s.host).arg(s.port).arg(s.database);
    if (!db.open()) {
        qCDebug(lcDatabase).noquote() << "bağlanılamadı:" << where << db.lastError().text();
        if (error) *error = db.lastError().text();
        return false;
    }
    qCDebug(lcDatabase).noquote() << "bağlanıldı:" << where;
    // The session settings are applied after every open. statementTimeout sets three limits to the
    // same number of seconds. If any statement fails, the connection is closed and false is
    // returned, so the caller never holds an open connection that lacks these settings.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_turkish_ci")) ||
        !q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'")) ||
        (s.statementTimeout > 0 &&
         !q.exec(QStringLiteral("SET SESSION max_statement_time=%1, lock_wait_timeout=%1, "
                                "innodb_lock_wait_timeout=%1")
                     .arg(s.statementTimeout)))) {
        if (error) *error = q.lastError().text();
        db.close();
        return false;
    }
    return true;
}

std::optional<SqlError> withOwnConnection(const ConnectionSettings &settings, const QString &connectionName,
                                          const std::function<void(QSqlDatabase &)> &work)
{
    std::optional<SqlError> failure;
    // Removed however `work` ends, after `db` (declared later) has let the connection go.
    struct Remover {
        const QString &name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{connectionName};
    // Declared after remover so it is destroyed first: the connection is no longer referenced when
    // removeDatabase runs.
    QSqlDatabase db;
    QString error;
    if (!openConnection(db, settings, connectionName, &error)) {
        // A connection failure carries no SQL and code 0, so connectionLost() is false for it,
        // even when the server could not be reached.
        failure = SqlError(error, QString());
    } else {
        try {
            work(db);
        } catch (const SqlError &e) {
            // Only SqlError is caught. Other exceptions leave the function, and Remover still
            // removes the connection while the stack unwinds.
            failure = e;
        }
    }
    return failure;
}

QSqlQuery execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // The client library refuses an empty statement without a message of its own: the server's
    // is given.
    if (sql.trimmed().isEmpty()) throw SqlError(QStringLiteral("Query was empty"), sql, 1065);
    QSqlQuery q(db);
    // Forward-only: the rows can be read once, from the first to the last.
    q.setForwardOnly(true);
    bool ok;
    // Without values the text runs as it is. With values it is prepared, and the values fill the
    // "?" marks by position, in list order.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok) {
        // The text only: bound values may hold what a user typed.
        qCDebug(lcDatabase).noquote() << "komut başarısız:" << sql << "--" << q.lastError().text();
        throw SqlError(q.lastError().text(), sql, nativeCode(q.lastError()));
    }
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = execSql(db, sql, values);
    // A query with no rows gives an invalid QVariant. Any rows after the first are ignored.
    return q.next() ? q.value(0) : QVariant();
}

// Example: "insert into t values('a;b'); -- x;\nselect 1" gives "insert into t values('a;b')" and
// "select 1". The ";" inside the quotes and the one in the comment do not split.
QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    QChar quote;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        // Inside quotes every character is kept. A backslash also takes the next character, so \'
        // does not end the string. A doubled quote closes and at once reopens the string, with the
        // same result.
        if (!quote.isNull()) {
            current += c;
            if (c == u'\\' && i + 1 < n) {
                current += script[++i];
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            current += c;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            while (i < n && script[i] != u'\n')
                ++i;
        } else if (c == u'#') {
            while (i < n && script[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u';') {
            // Each statement is trimmed, and empty ones such as those between ";;" are dropped.
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

void runSqlScript(const QSqlDatabase &db, const QString &script)
{
    // Statements run in order, and those that ran before a failing one stay done.
    for (const QString &s : splitSqlScript(script))
        execSql(db, s);
}

void createBaseTables(const QSqlDatabase &db, const QString &engine)
{
    QFile f(QStringLiteral(":/yemekhane/sql/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("the base schema is not built in"), QString());
    // The engine is rewritten before the script is split, so every create statement in the script
    // gets it.
    runSqlScript(db, withTableEngine(QString::fromUtf8(f.readAll()), engine));
}

QStringList tableNames(const QSqlDatabase &db)
{
    QStringList tables;
    // Only the current database is listed, with names in ascending order.
    QSqlQuery q = execSql(db, QStringLiteral("select TABLE_NAME from information_schema.TABLES where "
                                             "TABLE_SCHEMA = database() order by TABLE_NAME"));
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

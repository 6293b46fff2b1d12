// A lost connection between two cards. The server is restarted, so this test runs a private
// server of its own (its own port and data directory, through scripts/db) and leaves the shared
// test server to the tests that run beside it.
#include "datalar.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "readerlink.h"
#include "testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// A port nothing listens on now, chosen by the kernel.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class PrivateServer
{
public:
    PrivateServer()
    {
        if (!m_dir.isValid()) return;
        IniFile ini(iniPath());
        ini.writeString("login", "server", "127.0.0.1");
        ini.writeString("login", "port", QString::number(freePort()));
        ini.writeString("login", "socket", m_dir.filePath("mysqld.sock"));
        ini.writeString("login", "user", "root");
        ini.writeString("login", "password", QUuid::createUuid().toString(QUuid::Id128).left(20));
        ini.writeString("login", "database", "yeniden");
        ini.writeString("login", "engine", TestDatabase::engine());
        ini.writeString("ayarlar", "cihazmodel", "0");
    }
    ~PrivateServer()
    {
        if (m_started) db("stop");
    }
    QString iniPath() const { return m_dir.filePath("dodorodir.ini"); }
    // scripts/db start|stop for this server; the error output when it fails.
    QString db(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", {TestDatabase::sourcePath("scripts/db"), command, "--ini", iniPath()});
        if (!p.waitForFinished(180000)) return "scripts/db " + command + " did not finish";
        if (command == "start") m_started = true;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString::fromUtf8(p.readAll());
        return QString();
    }
    // Creates the database with the base schema.
    QString createDatabase()
    {
        IniFile ini(iniPath());
        ConnectionSettings s = ConnectionSettings::fromIni(ini, Program::Manager);
        const QString name = s.database;
        s.database.clear();
        QSqlDatabase c;
        QString error;
        if (!openConnection(c, s, "yeniden-kurulum", &error)) return error;
        try {
            execSql(c, "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci");
            execSql(c, "USE `" + name + "`");
            createBaseTables(c, s.engine());
            execSql(c, "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (3, 'Öğle', '12:00:00', "
                       "'13:00:00')");
            execSql(c,
                    "insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values "
                    "(11, '00011', 'Ali', 'Kaya', 1, 10), (12, '00012', 'Ayşe', 'Ak', 1, 10)");
        } catch (const SqlError &e) {
            error = QString::fromUtf8(e.what());
        }
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("yeniden-kurulum");
        return error;
    }

private:
    QTemporaryDir m_dir;
    bool m_started = false;
};

struct RecordingLink : ReaderLink {
    QList<Pass> passes;
    void cihazagonder(const Pass &pass) override { passes.append(pass); }
};

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    void decisionsSurviveARestartedServer()
    {
        PrivateServer server;
        QCOMPARE(server.db("start"), QString());
        QCOMPARE(server.createDatabase(), QString());

        IniFile ini(server.iniPath());
        FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(12, 10)));
        Tdatalar datalar(Program::Manager, &ini, &clock);
        RecordingLink link;
        datalar.setReaderLink(&link);
        QVERIFY(datalar.baglantikur());
        auto decide = [&](const QString &card) {
            clock.advance(60000);
            return kartkontrol(datalar, card, 1);
        };
        auto count = [&](const char *sql) {
            return scalar(datalar.baglanti, QString::fromLatin1(sql)).toInt();
        };

        QCOMPARE(decide("00011").kalan, 9);

        // Restarted between two cards: the second card reconnects and is decided once.
        QCOMPARE(server.db("stop"), QString());
        QCOMPARE(server.db("start"), QString());
        QCOMPARE(decide("00012").kalan, 9);
        QCOMPARE(link.passes.size(), 2);
        QCOMPARE(datalar.harekettable.count(), 2);

        // While the server stays away the error reaches the caller and nothing is handed over;
        // the next card after its return is decided.
        QCOMPARE(server.db("stop"), QString());
        bool thrown = false;
        try {
            decide("00011");
        } catch (const SqlError &e) {
            thrown = e.connectionLost();
        }
        QVERIFY(thrown);
        QCOMPARE(link.passes.size(), 2);
        QCOMPARE(server.db("start"), QString());
        QCOMPARE(decide("00011").kalan, 8);

        // Lost after deciding, at the first write: not retried; the next card reconnects first.
        Decision pending = kararver(datalar, "00012", 1);
        QCOMPARE(pending.kalan, 8);
        QCOMPARE(server.db("stop"), QString());
        QCOMPARE(server.db("start"), QString());
        QVERIFY_THROWS_EXCEPTION(SqlError, record(datalar, pending));
        QVERIFY(datalar.baglantiKoptu());
        QCOMPARE(decide("00012").kalan, 8);

        QCOMPARE(count("select count(*) from personel_giriscikis"), 4);
        QCOMPARE(count("select count(*) from hareketler"), 4);
        QCOMPARE(count("select kalankontor from personel_kartlari where id=11"), 8);
        QCOMPARE(count("select kalankontor from personel_kartlari where id=12"), 8);
        QCOMPARE(link.passes.size(), 4);
        QCOMPARE(datalar.harekettable.count(), 4);
    }
};

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"

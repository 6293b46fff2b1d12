/*
 * Exercises IniFile against real files in a temporary folder: each test writes raw bytes, opens an
 * IniFile on the path, then checks typed reads, writes and the bytes left on disk. Every read
 * takes a section, a key and a default. The expectations are that sections and keys match
 * regardless of case and that missing or unreadable data gives the default. Writes are expected to
 * keep every other line, line ending and header spelling where it was. findFileNoCase and
 * Ayarlar::readBehaviour are checked on the same kind of files.
 */
#include "ayarlar.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace
{
void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The QFile closes when it leaves this scope, so the bytes are flushed before the caller opens
    // an IniFile on the path.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// The temporary folder lives as long as the test object, so all test functions share it and the
// one file name returned by path().
class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path() { return dir.filePath("dodorodir.ini"); }

private slots:
    // Qt Test calls init before every test function and every data row, so a file written by one
    // case never reaches the next.
    void init() { QFile::remove(path()); }

    void readings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // The first line lies outside any section and has no '=', so every row also checks that it
        // is passed over; the header is upper case while the reads ask for "ayarlar".
        const QByteArray base = "garbage line without equals\n"
                                "[AYARLAR]\n"
                                "okumaaraligi=300\n"
                                "offline=yes\n"
                                "Kontoryaz = 1 \n"
                                "tetiksuresi=abc\n"
                                "sirket=Şirket Adı=X\n"
                                "izinsizsesi=-1\n"
                                "\n"
                                "[login]\n"
                                "server=db.local\n";
        // 300 read as a byte is expected to wrap: 300 mod 256 = 44.
        QTest::newRow("byte modulo 256") << base << "okumaaraligi"
                                         << "byte"
                                         << "44";
        // "yes" does not count as true; readBool yields 0 here.
        QTest::newRow("yes is not an integer") << base << "offline"
                                               << "bool"
                                               << "0";
        // "Kontoryaz = 1 " is found under "kontoryaz", so key case and the blanks around key and
        // value play no part.
        QTest::newRow("key case and blanks") << base << "kontoryaz"
                                             << "bool"
                                             << "1";
        // "abc" is not an integer, so the default 30 comes back.
        QTest::newRow("non-integer default") << base << "tetiksuresi"
                                             << "int"
                                             << "30";
        // Only the first '=' splits key from value; the rest, second '=' included, is kept as
        // text.
        QTest::newRow("raw text after first =") << base << "sirket"
                                                << "string"
                                                << "Şirket Adı=X";
        // -1 read as a byte wraps to 255.
        QTest::newRow("negative byte") << base << "izinsizsesi"
                                       << "byte"
                                       << "255";
        QTest::newRow("missing key") << base << "beklemesuresi"
                                     << "int"
                                     << "30";
        // server sits under [login], so a read under ayarlar falls back to "def".
        QTest::newRow("key of another section") << base << "server"
                                                << "string"
                                                << "def";
    }
    void readings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        writeBytes(path(), file);
        IniFile ini(path());
        QString got;
        // kind picks the reader; the defaults 30, false and "def" are the same for every row.
        if (kind == "byte")
            got = QString::number(ini.readByte("ayarlar", key, 30));
        else if (kind == "bool")
            got = QString::number(ini.readBool("ayarlar", key, false));
        else if (kind == "int")
            got = QString::number(ini.readInteger("ayarlar", key, 30));
        else
            got = ini.readString("ayarlar", key, "def");
        QCOMPARE(got, expected);
    }

    void missingAndUnreadableFilesGiveDefaults()
    {
        // A file that does not exist gives the default for both string and integer reads.
        IniFile missing(dir.filePath("nope.ini"));
        QCOMPARE(missing.readString("login", "database", "jcddfoa"), QStringLiteral("jcddfoa"));
        QCOMPARE(missing.readInteger("ayarlar", "okumaaraligi", 5), 5);

        // A path that cannot be read as a file (root reads any file, so use a folder).
        QVERIFY(QDir(dir.path()).mkpath("folder.ini"));
        IniFile unreadable(dir.filePath("folder.ini"));
        QCOMPARE(unreadable.readString("login", "database", "dodorodir"), QStringLiteral("dodorodir"));
        // A write to a folder path reports false.
        QVERIFY(!unreadable.writeString("login", "database", "x"));
    }

    void turkishCodePageFallback()
    {
        // "Bölüm" in Windows-1254: ö = 0xF6, ü = 0xFC; not valid UTF-8.
        writeBytes(path(), "[ayarlar]\nbolum=B\xF6l\xFCm\r\nsirket=\xDE"
                           "irket\r\n");
        IniFile ini(path());
        // Bytes that are not valid UTF-8 are decoded as Windows-1254, and the \r of the CRLF
        // ending is not part of either value.
        QCOMPARE(ini.readString("ayarlar", "bolum", ""), QStringLiteral("Bölüm"));
        QCOMPARE(ini.readString("ayarlar", "sirket", ""), QStringLiteral("Şirket"));
    }

    void writesKeepTheRest()
    {
        const QByteArray original =
            "; comment\r\n[Ayarlar]\r\nkontoryaz=0\r\nsirket=Şirket\r\n\r\n[login]\r\nuser=u\r\n";
        writeBytes(path(), original);
        IniFile ini(path());
        // The existing line is rewritten in place, taking the key spelling of the call.
        QVERIFY(ini.writeString("ayarlar", "KONTORYAZ", "1"));            // existing key, other case
        // A new key goes after the last key of [Ayarlar], before that section's blank line.
        QVERIFY(ini.writeString("ayarlar", "sirketgoster", "0"));         // new key in existing section
        // A new section is appended after a blank line, with the file's CRLF endings.
        QVERIFY(ini.writeString("kullanicilar", "kullaniciadi", "ayşe")); // new section
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared as UTF-8 text: the comment, the header spelling and the order
        // of lines stay as they were.
        QCOMPARE(
            QString::fromUtf8(f.readAll()),
            QStringLiteral("; comment\r\n[Ayarlar]\r\nKONTORYAZ=1\r\nsirket=Şirket\r\nsirketgoster=0\r\n\r\n"
                           "[login]\r\nuser=u\r\n\r\n[kullanicilar]\r\nkullaniciadi=ayşe\r\n"));
        // A fresh IniFile rereads the file, so the written section is found again under a
        // different case.
        IniFile again(path());
        QCOMPARE(again.readString("KULLANICILAR", "kullaniciadi", ""), QStringLiteral("ayşe"));
        QCOMPARE(again.readBool("ayarlar", "kontoryaz", false), true);
    }

    void aSectionHeldTwiceCountsAsOne()
    {
        // Both spellings of the section, as files edited by hand over the years hold them.
        writeBytes(path(), "[ayarlar]\nkontoryaz=1\nsirket=A\n[login]\nuser=u\n"
                           "[Ayarlar]\nCihazlariKapat=1\nsirket=B\n");
        IniFile ini(path());
        Ayarlar a;
        // CihazlariKapat is held only under the second header, so reading it proves both headers
        // feed one section.
        a.readBehaviour(ini, dir.path());
        QVERIFY(a.CihazlariKapat);
        QCOMPARE(ini.readString("Ayarlar", "sirket", ""), QStringLiteral("A")); // first occurrence wins
        // The key exists only under the second header, yet the write adds it to the first, where
        // it shadows the older line on the next read.
        QVERIFY(ini.writeString("AYARLAR", "cihazlarikapat", "0"));             // into the first header
        IniFile again(path());
        QCOMPARE(again.readBool("ayarlar", "CihazlariKapat", true), false);
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("[ayarlar]\nkontoryaz=1\nsirket=A\ncihazlarikapat=0\n[login]"));
    }

    void createdFileIsOwnerOnly()
    {
        // init removed the file, so this write creates it.
        IniFile ini(path());
        QVERIFY(ini.writeString("kullanicilar", "parolahatirla", "0"));
        const auto p = QFile::permissions(path());
        QVERIFY(p.testFlag(QFileDevice::ReadOwner));
        QVERIFY(!p.testFlag(QFileDevice::ReadGroup));
        QVERIFY(!p.testFlag(QFileDevice::ReadOther));
    }

    void fileNameFoundWithoutCase()
    {
        writeBytes(dir.filePath("DodoroDir.INI"), "[login]\ndatabase=x\n");
        // For any case of the asked name, the existing file's own spelling is returned.
        QCOMPARE(findFileNoCase(dir.path(), "dodorodir.ini"), dir.filePath("DodoroDir.INI"));
        QCOMPARE(findFileNoCase(dir.path(), "Dodorodir.ini"), dir.filePath("DodoroDir.INI"));
        QFile::remove(dir.filePath("DodoroDir.INI"));
        // With no match on disk, the folder path joined with the name as asked is returned.
        QCOMPARE(findFileNoCase(dir.path(), "dodorodir.ini"), dir.filePath("dodorodir.ini"));
    }
};

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

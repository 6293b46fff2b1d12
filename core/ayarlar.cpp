/*
 * Reads the two groups of settings from the settings file into the Ayarlar fields and gives the
 * default reader log file. readBehaviour takes the start-up behaviour keys, most from the section
 * "ayarlar" and four sensor and device keys from the section spelled "Ayarlar"; readReportKeys
 * takes the report column switches, captions and script time limit. Each key falls back to the
 * default passed at its read, and these defaults equal the struct's initial values, except
 * FileName, whose default is built from the program folder.
 */
#include "ayarlar.h"

#include "inifile.h"

#include <QDir>
#include <algorithm>

QString varsayilanKayitDosyasi(const QString &programFolder)
{
    // The fetch and the load must meet in one file: a default without the extension, as the
    // fetch's own once was, would leave every fetched record unread.
    return QDir(programFolder).filePath(QStringLiteral("tr500.txt"));
}

void Ayarlar::readBehaviour(const IniFile &ini, const QString &folder)
{
    const QString a = QStringLiteral("ayarlar");
    cihazmodel = ini.readByte(a, QStringLiteral("cihazmodel"), 0);
    comport = ini.readString(a, QStringLiteral("comport"), QStringLiteral("1"));
    okumaaraligi = ini.readByte(a, QStringLiteral("okumaaraligi"), 5);
    tetiksuresi = ini.readInteger(a, QStringLiteral("tetiksuresi"), 30);
    izinlisesi = ini.readByte(a, QStringLiteral("izinlisesi"), 0);
    izinsizsesi = ini.readByte(a, QStringLiteral("izinsizsesi"), 2);
    kontoryaz = ini.readBool(a, QStringLiteral("kontoryaz"), false);
    denemesayisi = ini.readByte(a, QStringLiteral("denemesayisi"), 5);
    beklemesuresi = ini.readInteger(a, QStringLiteral("beklemesuresi"), 60);
    offline = ini.readBool(a, QStringLiteral("offline"), false);
    FileName = ini.readString(a, QStringLiteral("FileName"), varsayilanKayitDosyasi(folder));
    Offline_HakKontrol = ini.readBool(a, QStringLiteral("Offline_HakKontrol"), false);
    girisemudahale = ini.readByte(a, QStringLiteral("girisemudahale"), 0);
    HareketSilLimit = ini.readInteger(a, QStringLiteral("HareketSilLimit"), 500);
    HareketSilSayi = ini.readInteger(a, QStringLiteral("HareketSilSayi"), 100);
    // Only the stored integer 1 turns this on; 0, 2 or any other value reads as false.
    herzamangec = ini.readInteger(a, QStringLiteral("herzamangec"), 0) == 1;
    // Clamped to at least one second, so a stored 0 or a negative value never makes the wait
    // vanish: 0 becomes 1, while 7 stays 7. sorgusuresi below is clamped the same way.
    kartbekleme = std::max(ini.readInteger(a, QStringLiteral("kartbekleme"), 5), 1);
    sorgusuresi = std::max(ini.readInteger(a, QStringLiteral("sorgusuresi"), 3), 1);
    // These four keys are read under the section name with a capital A, not the lower-case
    // "ayarlar" used above.
    const QString A = QStringLiteral("Ayarlar");
    SensorKontrol = ini.readBool(A, QStringLiteral("SensorKontrol"), false);
    SensorSureAsimi = ini.readInteger(A, QStringLiteral("SensorSureAsimi"), 10);
    SensorAcik = ini.readByte(A, QStringLiteral("SensorAcik"), 1);
    CihazlariKapat = ini.readBool(A, QStringLiteral("CihazlariKapat"), false);
}

void Ayarlar::readReportKeys(const IniFile &ini)
{
    const QString a = QStringLiteral("ayarlar");
    sirketgoster = ini.readInteger(a, QStringLiteral("sirketgoster"), 1);
    departmangoster = ini.readInteger(a, QStringLiteral("departmangoster"), 1);
    bolumgoster = ini.readInteger(a, QStringLiteral("bolumgoster"), 1);
    unvangoster = ini.readInteger(a, QStringLiteral("unvangoster"), 0);
    ucretgoster = ini.readInteger(a, QStringLiteral("ucretgoster"), 0);
    toplamucretgoster = ini.readInteger(a, QStringLiteral("toplamucretgoster"), 0);
    phpzamanasimi = ini.readInteger(a, QStringLiteral("phpzamanasimi"), 60);
    // A caption longer than 20 characters keeps only its first 20, so a 25-character company
    // caption loses its last five; a missing key gives the default passed in.
    auto caption = [&](const char *key, const QString &def) {
        return ini.readString(a, QString::fromLatin1(key), def).left(20);
    };
    sirket = caption("sirket", QStringLiteral("Şirket"));
    departman = caption("departman", QStringLiteral("Departman"));
    bolum = caption("bolum", QStringLiteral("Bölüm"));
    unvan = caption("unvan", QStringLiteral("Ünvanı"));
    ucret = caption("ucret", QStringLiteral("Ücret"));
    toplamucret = caption("toplamucret", QStringLiteral("Top.Ücret"));
}

#pragma once

#include "fonksiyonlar.h"

#include <QString>

class IniFile;

// The reader log file of the offline transfer when the settings name none: program folder +
// "tr500.txt", for the fetch (`FileName`) and the load (`KayitYeri`) alike.
QString varsayilanKayitDosyasi(const QString &programFolder);

// The behaviour settings both programs read from the settings file at start-up, with the
// defaults of their reading call sites.
struct Ayarlar {
    int cihazmodel = 0;
    QString comport = QStringLiteral("1");
    int okumaaraligi = 5;
    int tetiksuresi = 30;
    int izinlisesi = 0;
    int izinsizsesi = 2;
    bool kontoryaz = false;
    int denemesayisi = 5;
    int beklemesuresi = 60;
    bool offline = false;
    // The reader log file of the offline transfer.
    QString FileName;
    bool Offline_HakKontrol = false;
    int girisemudahale = 0;
    int HareketSilLimit = 500;
    int HareketSilSayi = 100;
    bool SensorKontrol = false;
    int SensorSureAsimi = 10;
    int SensorAcik = 1;
    bool CihazlariKapat = false;
    bool herzamangec = false;
    // Panel: a card that waited longer than this many seconds for its decision (the database was
    // slow or away) is refused with "try again" and nothing is recorded.
    int kartbekleme = 5;
    // Panel: the longest a statement of its connection may take, in seconds.
    int sorgusuresi = 3;

    // Report columns and captions (read when the management program connects).
    int sirketgoster = 1, departmangoster = 1, bolumgoster = 1;
    int unvangoster = 0, ucretgoster = 0, toplamucretgoster = 0;
    QString sirket = QStringLiteral("Şirket");
    QString departman = QStringLiteral("Departman");
    QString bolum = QStringLiteral("Bölüm");
    QString unvan = QStringLiteral("Ünvanı");
    QString ucret = QStringLiteral("Ücret");
    QString toplamucret = QStringLiteral("Top.Ücret");
    // Seconds a report script may run before it is stopped.
    int phpzamanasimi = 60;

    // Behaviour keys (data module creation, main or panel window creation).
    void readBehaviour(const IniFile &ini, const QString &programFolder);
    // Report column keys and captions (database connection of the management program).
    void readReportKeys(const IniFile &ini);
};

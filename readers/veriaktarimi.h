#pragma once

#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

class Clock;
class IniFile;
class QSqlRecord;
class TCZKEM;
namespace store::hareket_tampon
{
struct Satir;
}

// A reader as the transfer sees it: one row of `cihazlar`.
struct AktarimCihazi {
    qint64 id = 0;
    bool aktif = true;
    QString cihazadi;
    int cihazno = 0;
    int makineno = 1;
    int baglantitipi = 1; // 1 network, anything else serial
    int portno = 0;
    int baudrate = 0; // speed code
    QString ipadres;
    int ipport = 0;

    static AktarimCihazi fromRecord(const QSqlRecord &r);
    // "IP Adres: ...   Port: ..." or "Mak.No: ...   /Port: COM...  /B.rate: ...".
    QString baglantisekli() const;
};

// The speed text of a `baudrate` code; empty for a code that names no speed.
QString baudMetni(int kod);

// What became of one reader in a transfer.
struct CihazSonucu {
    int cihazno = 0;
    bool bagli = false;
    int toplam = 0;  // the count the reader gave for its log
    int okunan = 0;  // records fetched (text records of no user included)
    int yazilan = 0; // records written to the log file
    // The whole log was fetched and is in the log file; otherwise nothing of this reader was kept
    // and its records stay on the reader.
    bool tamam = false;
    // The closing call cleared the fetched records on the reader.
    bool temizlendi = false;
    QString hata;
};

// Counts of one transfer.
struct AktarimOzeti {
    QVector<CihazSonucu> cihazlar;
    int okunan = 0;   // records fetched and written to the log file
    int yuklenen = 0; // log lines loaded into the buffer ("Okunan Kayıt Sayısı")
    int yazilan = 0;  // passes written
    // Records already present, skipped so that none is counted twice: in the log file, in the
    // buffer, in the passes.
    int atlananLog = 0, atlananTampon = 0, atlananGecis = 0;
    QMap<int, int> reddedilen; // rows rejected by this evaluation, per `hata`
    int kalan = 0;             // rows left in the buffer ("Hatalı Kayıt Sayısı")
    QStringList uyarilar;
    bool durduruldu = false;
    bool mesgul = false; // another transfer was running on the database: nothing was done
    // Milliseconds: from the start until the last reader was fetched (readers are fetched at
    // once), merging into the log file and the backups, loading, evaluating.
    qint64 fetchMs = 0, mergeMs = 0, loadMs = 0, evalMs = 0;

    int atlanan() const { return atlananLog + atlananTampon + atlananGecis; }
    int reddedilenToplam() const;
};

// The offline log transfer from SDK readers: fetches the records of every active reader into one
// log file in time order and a daily backup file per reader, loads the log into the buffer
// `hareket_tampon`, evaluates every buffered record against the card holders, their employment
// dates, the meal periods and the meal rights, writes every accepted record as a pass with its
// price and keeps every rejected one in the buffer with its reason.
//
// Nothing is lost and nothing counted twice: a reader's records are kept only when its whole log
// was fetched, and cleared on the reader (the closing call) only once they are safely in the log
// file; a reader that drops half-way keeps them all, and nothing of it reaches the database. A
// record already present in the log file, in the buffer or in the passes (same holder or card,
// date, time and device) is skipped and counted.
//
// Runs on whatever thread calls it, with a connection of that thread (the readers are fetched on
// threads of its own, which never touch the database); database errors are thrown as SqlError.
class VeriAktarimi
{
public:
    struct Ayarlar {
        QString programKlasoru;
        QString FileName;  // where the fetch writes (setting `FileName`)
        QString KayitYeri; // where the load reads (setting `KayitYeri`)
        bool Offline_HakKontrol = false;
    };

    // Called from the fetching threads as well as the caller's: the calls must be safe there.
    struct Izleyici {
        std::function<void(int sira, int durum)> cihazDurumu; // 1 connected, 2 not connected
        std::function<void(int sira, int yuzde)> cihazIlerleme;
        std::function<void(int toplam)> degerlendirmeBasladi;
        std::function<void(int islenen)> degerlendirmeIlerleme;
        std::function<void(const QString &metin)> uyari;
        // Set to stop at the next record: a reader being fetched keeps its records.
        const std::atomic<bool> *dur = nullptr;
    };

    // Reasons of rejection (`hata`); 0 is accepted.
    enum Hata {
        TanimsizKart = 1,
        IseBaslamadanOnce = 2,
        AyrildiktanSonra = 3,
        OgunYok = 4,
        HakYok = 5,
        IleriTarih = 6,
    };
    static QString hataMetni(int hata);
    // The message shown when the backup folder cannot be made.
    static QString yedekKlasoruMesaji();
    // The message shown when another program is transferring into the same database.
    static QString mesgulMesaji();

    // The log path of the fetch: `FileName`, or the program folder + "tr500.txt" when it names
    // no folder.
    static QString kayitDosyasi(const QString &fileName, const QString &programKlasoru);
    // The settings of a transfer from the settings file of a program folder.
    static Ayarlar ayarlariOku(const IniFile &ini, const QString &programKlasoru);

    VeriAktarimi(const QSqlDatabase &db, Ayarlar ayarlar, const Clock &clock, Izleyici izleyici);
    VeriAktarimi(const QSqlDatabase &db, Ayarlar ayarlar, const Clock &clock);

    // The whole transfer: every active reader, each on a component of its own and all at once
    // (readers sharing a link, a serial line or one reader listed twice, one after the other),
    // their records merged into the log file in list order; then the load and the evaluation.
    // One transfer at a time per database: while another runs, nothing is done. Throws SqlError
    // (what was done stays done).
    AktarimOzeti aktar(const QVector<AktarimCihazi> &cihazlar);

    // Fetches one connected reader into the log file and clears it on the reader (`sira` is its
    // place in the list, for the watcher).
    CihazSonucu bilgilerial(TCZKEM &zkem, const AktarimCihazi &cihaz, int sira);
    // Loads the log file into the buffer and evaluates every buffered record.
    void veritabaninaisle();

    const AktarimOzeti &ozet() const { return m_ozet; }

private:
    struct Kayit;
    struct Degerlendirme;
    struct Sira;
    bool durduruldu() const { return m_izleyici.dur && m_izleyici.dur->load(); }
    void uyar(const QString &metin);
    bool kayitlariYaz(const AktarimCihazi &cihaz, const QVector<Kayit> &kayitlar, CihazSonucu &s);
    void degerlendir(const QVector<store::hareket_tampon::Satir> &satirlar);

    QSqlDatabase m_db;
    Ayarlar m_ayarlar;
    const Clock &m_clock;
    Izleyici m_izleyici;
    QMutex m_mutex; // the summary, while readers are fetched at once
    Sira *m_sira = nullptr;
    AktarimOzeti m_ozet;
};

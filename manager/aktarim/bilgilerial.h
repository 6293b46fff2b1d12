#pragma once

#include "dataset.h"
#include "veriaktarimi.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <atomic>
#include <memory>

class Clock;
class Dialogs;
class QThread;
class Tdatalar;

// Carries the transfer's progress from its thread to the window's: signals emitted on the
// transfer's thread, received queued.
class AktarimAkisi : public QObject
{
    Q_OBJECT
signals:
    void cihazDurumu(int sira, int durum);
    void cihazIlerleme(int sira, int yuzde);
    void degerlendirmeBasladi(int toplam);
    void degerlendirmeIlerleme(int islenen);
    void uyari(const QString &metin);
};

// "Cihazdan Veri Transferi" without its window: the device list (a memory table filled from
// `cihazlar`, whose "Aktif" ticks hold for this window only), the buffer list `hareket_tampon`,
// the transfer and the deletion of the rejected records, with every rule and message.
//
// The transfer (fetch, log file, load, evaluation) runs on a thread of its own with a database
// connection of its own, so that the window stays responsive; its progress and messages arrive
// here on the window thread.
class Bilgilerial : public QObject
{
    Q_OBJECT
public:
    struct CihazSatiri {
        AktarimCihazi cihaz;
        int transferdurumu = 0; // per cent
        int durum = 0;          // 1 "Bağlantı Kuruldu", 2 "Bağlantı Kurulamadı"
    };

    Bilgilerial(Tdatalar &datalar, Dialogs &dialogs, const Clock &clock, QObject *parent = nullptr);
    ~Bilgilerial() override;

    // The window the messages belong to.
    void setPencere(QWidget *pencere) { m_pencere = pencere; }

    // The buffer list, by date and time.
    Dataset &tampontable() { return m_tampon; }
    const QVector<CihazSatiri> &cihazlar() const { return m_cihazlar; }
    void setAktif(int satir, bool aktif);

    // Resets the progress, opens the buffer list and fills the device list.
    void FormShow();
    // Starts the transfer and returns at once; false when one is running already.
    bool Button1Click();
    // "Tüm Hatalı Kayıtları Sil", after the user confirms it.
    void cxButton1Click();

    bool calisiyor() const { return m_thread != nullptr; }
    // Asks a running transfer to stop at the next record (a reader being fetched keeps its records).
    void durdur();
    // Before the data module goes: stops a running transfer and lets the buffer list go.
    void birak();

    int durumbarDeger() const { return m_durumbarDeger; }
    int durumbarUst() const { return m_durumbarUst; }
    // "Okunan Kayıt Sayısı : " and "Hatalı Kayıt Sayısı : " of the last transfer.
    int okunanKayit() const { return m_ozet.yuklenen; }
    int hataliKayit() const { return m_ozet.kalan; }
    const AktarimOzeti &sonOzet() const { return m_ozet; }

    static QString durumMetni(int durum);

signals:
    void cihazlarYenilendi();
    void cihazSatiriDegisti(int satir);
    void durumbarDegisti(int deger, int ust);
    void calismaDegisti(bool calisiyor);
    // The transfer ended (counts, buffer list and messages are up to date).
    void aktarimBitti();

private:
    struct Sonuc;
    void setDurumbar(int deger, int ust);
    void bitti();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    const Clock &m_clock;
    QPointer<QWidget> m_pencere;
    Dataset m_tampon{QStringLiteral("tampontable")};
    QVector<CihazSatiri> m_cihazlar;
    int m_durumbarDeger = 0, m_durumbarUst = 100;
    AktarimOzeti m_ozet;

    QThread *m_thread = nullptr;
    AktarimAkisi *m_akis = nullptr;
    std::shared_ptr<Sonuc> m_sonuc;
};

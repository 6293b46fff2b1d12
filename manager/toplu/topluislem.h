#pragma once

#include "store/personel_kartlari.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Dialogs;
class QWidget;
class Tdatalar;
namespace store::yemek_haklari
{
class HakYazici;
}
namespace store::yemek_kontur
{
class GunBulucu;
}

// The bulk meal rights and credits ("Toplu işlemler") without their window: the checks of
// "İşlemi Başlat", the persons of a run and what each tab does to them. The window and the
// command line (yemekhane-cli rights/credits) both run their operations through this class.
//
// A run works through its persons in steps from the event loop, each holding the window thread
// for a few tens of milliseconds at most, and reports every person handled; `calistir` runs the
// same steps to the end at once. Credits are written through the data module's credit dataset, so
// its rule recounts each holder's remaining credit; rights go through statements prepared once.
//
// Decided here:
// - a date range whose start is after its end is refused before anything runs;
// - period 0 (none chosen) or a period that `yemek_ogun` does not hold is refused before anything
//   runs, on the withdrawal tab too, with a message that says so;
// - the selection text is read back into ids and never pasted into a statement; a text of any
//   other form counts as no selection.
class TopluIslem : public QObject
{
    Q_OBJECT
public:
    enum class Sekme { HakVer, KontorYukle, HakSil, KontorSil };

    // The inputs of the four tabs as the window holds them. An invalid date is an empty editor;
    // a period of 0 is none chosen; amounts are texts.
    struct Girdiler {
        QDate tarihinden, tarihine;
        qint64 ogun = 0;
        QString miktar = QStringLiteral("0");
        QDate tarih;
        QString kontor = QStringLiteral("0");
        QDate silTarihinden, silTarihine;
        qint64 silOgun = 0;
        QDate kontorSilTarih;
        QString kontorSilMiktar = QStringLiteral("0");
    };

    // What a run did.
    struct Ozet {
        Sekme sekme = Sekme::HakVer;
        int kisi = 0;       // persons read
        int islenen = 0;    // persons handled so far, skipped ones included
        int degistirilen = 0; // persons whose rows changed
        int atlanan = 0;    // persons outside their employment dates
        quint64 eklenen = 0, degisen = 0, silinen = 0; // rows
        QString hata;       // the database error that stopped the run
    };

    // Persons handled in one step at most as long as this (milliseconds) before the event loop
    // runs again.
    static constexpr int adimSuresi = 30;

    // `pencere` parents the boxes.
    TopluIslem(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere, QObject *parent = nullptr);
    ~TopluIslem() override;

    Girdiler &girdiler() { return m_girdiler; }
    QString secimlistesi() const { return m_secim; }
    void setSecimlistesi(const QString &secim) { m_secim = secim; }
    bool tumPersonel() const { return m_tum; }
    void setTumPersonel(bool tum) { m_tum = tum; }

    // Opens the selection dialog (the window sets how); on "Tamam" its text becomes the selection
    // text, otherwise the selection text stays.
    void setSecimAcici(std::function<std::optional<QString>()> ac) { m_secimAcici = std::move(ac); }
    void cxButton1Click();

    // "İşlemi Başlat": the checks, then a run in steps from the event loop. False when nothing
    // started (a check refused, nobody to handle, or a run is going on).
    bool islembutonClick(Sekme sekme);
    // The same, run to its end before returning. False when nothing ran.
    bool calistir(Sekme sekme);
    bool calisiyor() const { return m_calisma != nullptr; }
    Ozet ozet() const { return m_ozet; }

signals:
    // A run starts with this many persons.
    void basladi(int toplam);
    // Persons handled so far.
    void ilerledi(int islenen);
    // The run has ended (completed, or stopped by a database error already shown).
    void bitti();
    // An amount input was set back to "0".
    void girdilerDegisti();

private:
    struct Calisma;

    bool hazirla(Sekme sekme);
    bool denetle(Sekme sekme);
    void uyar(const QString &metin);
    void adim();
    // Handles one person; throws SqlError.
    void kisiIsle(const store::personel_kartlari::TopluKisi &k);
    void hakVer(const store::personel_kartlari::TopluKisi &k);
    void kontorYukle(const store::personel_kartlari::TopluKisi &k);
    void hakSil(const store::personel_kartlari::TopluKisi &k);
    void kontorSil(const store::personel_kartlari::TopluKisi &k);
    void kisiyiBul(qint64 id);
    void sonlandir();
    void bitir(const QString &hata);

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QPointer<QWidget> m_pencere;
    Girdiler m_girdiler;
    QString m_secim;
    bool m_tum = false;
    std::function<std::optional<QString>()> m_secimAcici;
    std::unique_ptr<Calisma> m_calisma;
    Ozet m_ozet;
};

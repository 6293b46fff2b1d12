#pragma once

#include "ekraporlar.h"
#include "rapor.h"
#include "store/raporlar.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dialogs;
class QThread;
class QWidget;
class Tdatalar;

// The reports window ("Raporlar") without its widgets: the report list, the meal check list, the
// selection, the six column switches written back to the settings, the checks of "Rapor Çıkar"
// and its report, and "Excel'e Aktar". A report is built on a thread of its own with a connection
// of its own, telling its progress; the window stays free meanwhile.
class Raporlar : public QObject
{
    Q_OBJECT
public:
    struct Ogun {
        qint64 id = 0;
        QString ad;
        bool isaretli = false;
    };
    // The column switches, in the order of their check boxes.
    enum class Anahtar { Sirket, Departman, Bolum, Unvan, Ucret, ToplamUcret };
    static constexpr int anahtarSayisi = 6;

    static const QString farketmez;

    Raporlar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent = nullptr);
    ~Raporlar() override;

    // Each showing: the meal list rebuilt (nothing checked), the first report chosen, the layout
    // and script reports listed anew after the built-in ones.
    void FormShow();
    // Closing: the selection and "Tüm Personel" cleared.
    void FormClose();

    // The six built-in reports, then the layout captions, then the script names.
    QStringList raporAdlari() const { return RaporSonucu::adlar() + m_ek->adlar(); }
    static constexpr int yerlesikSayisi = 6;
    int secilenRapor() const { return m_rapor; } // from 1, in list order
    void setSecilenRapor(int rapor) { m_rapor = rapor; }

    const QList<Ogun> &ogunler() const { return m_ogunler; }
    void setOgunIsaretli(int i, bool isaretli);
    // "Farketmez", or the checked ids separated by ";".
    QString ogunMetni() const;
    // The checked ids, each in double quotes, separated by commas; empty for all.
    QString ogunFiltresi() const { return m_ogunFiltresi; }

    QString secimlistesi() const { return m_secim; }
    void setSecimlistesi(const QString &secim) { m_secim = secim; }
    bool tumPersonel() const { return m_tum; }
    void setTumPersonel(bool tum) { m_tum = tum; }
    // "Personel Seçimi" enabled.
    bool secimEtkin() const { return !m_tum; }
    // Opens the selection dialog; its text when confirmed.
    void setSecimAcici(std::function<std::optional<QString>()> ac) { m_secimAcici = std::move(ac); }
    void personelsecButonClick();

    QDate tarihinden, tarihine;

    // The label and state of a column switch.
    QString anahtarEtiketi(Anahtar a) const;
    bool anahtar(Anahtar a) const;
    // Stores the switch and writes it at once under its key of section `ayarlar`.
    void setAnahtar(Anahtar a, bool acik);
    // The grid column a switch shows.
    static RaporSutunu anahtarSutunu(Anahtar a);

    // "Rapor Çıkar": the checks, then the report is started. False when nothing was started (a
    // check said why, or a report is still running). The report ends in `raporBitti`: built
    // (`raporHazir` came first), stopped, or failed with the database's message shown.
    bool raporcikarButonClick(QWidget *parent = nullptr);
    // A report's thread or a report script is running.
    bool calisiyor() const { return m_thread != nullptr || m_ek->calisiyor(); }
    // The running report stops at its next step.
    void durdur();
    // The grid's caption: what is running, else the title of the report shown; empty for none.
    QString durumBasligi() const;
    // Waits, serving events, until the running report has ended; true when it was built. For the
    // command line and tests: the window listens to the signals instead.
    bool bekle();
    // A built-in or layout report is shown (sonuc), or a script's (betikSonucu).
    bool raporVar() const { return m_sonuc.has_value() || m_ek->betikSonucu().has_value(); }
    const RaporSonucu &sonuc() const { return *m_sonuc; }
    const std::optional<betikraporu::BetikSonucu> &betikSonucu() const { return m_ek->betikSonucu(); }
    // The layout and script reports, the script running and its output panel. A script report is
    // started by "Rapor Çıkar" once the prices are stamped and ends in EkRaporlar::betikBitti
    // (raporHazir first when it gave a report).
    EkRaporlar *ekRaporlar() const { return m_ek; }
    // The allowed passes per day and meal period of the report shown; empty for "Personel Listesi".
    const QList<store::raporlar::GunlukSayi> &gunlukSayilar() const { return m_gunluk; }
    // What the report shown was built from (persons, periods, range).
    const RaporIstegi &istek() const { return m_istek; }
    // A column switch applied to the report shown.
    void sutunuGoster(RaporSutunu s, bool gorunur);

    // "Excel'e Aktar": asks for a file name and writes the grid as .xls. The written path, or
    // empty when nothing was written.
    QString excelbutonClick(QWidget *parent = nullptr);

signals:
    void raporHazir();
    // The running report's progress, 0 to 100.
    void ilerleme(int yuzde);
    void calismaDegisti(bool calisiyor);
    void raporBitti(bool yapildi);

private:
    struct Calisma;
    void bitti();
    void birak();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    int m_rapor = 1;
    QList<Ogun> m_ogunler;
    QString m_ogunFiltresi;
    QString m_secim;
    bool m_tum = false;
    std::function<std::optional<QString>()> m_secimAcici;
    std::optional<RaporSonucu> m_sonuc;
    RaporIstegi m_istek;
    QList<store::raporlar::GunlukSayi> m_gunluk;
    QThread *m_thread = nullptr;
    std::shared_ptr<Calisma> m_calisma;
    QPointer<QWidget> m_pencere;
    EkRaporlar *m_ek;
};

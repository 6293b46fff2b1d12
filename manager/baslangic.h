#pragma once

#include <QString>
#include <memory>

class Bilgilerial;
class Dialogs;
class Tbilgilerialform;
class OkuyucuPenceresi;
class PdksBaglantisi;
class Tanaform;
class Tbolumform;
class Tpdksayarform;
class Thesapform;
class Tpersonelform;
class TSQLform;
class Traporform;
class Tkullaniciform;
class TekKopya;

// The management program's start-up after the single-copy check: splash, program folder,
// application title, the long-lived windows and the data module in their order, the reader
// family; then the main window is shown, and its first showing logs the user in.
class Baslangic
{
public:
    explicit Baslangic(Dialogs &dialogs);
    ~Baslangic();

    // Runs the start-up and shows the main window. Throws when a step fails, after the splash
    // is gone and the cursor is back.
    void calistir();
    // A later copy's request brings the main window forward.
    void tekKopyaBagla(TekKopya &tekKopya);

    QString programKlasoru() const { return m_klasor; }
    Tanaform *anaform() const { return m_anaform.get(); }
    Tpersonelform *personelform() const { return m_personelform; }
    Thesapform *hesapform() const { return m_hesapform; }
    Tbolumform *bolumform() const { return m_bolumform; }
    Tkullaniciform *kullaniciform() const { return m_kullaniciform; }
    PdksBaglantisi *pdks() const { return m_pdks; }
    Tpdksayarform *pdksayarform() const { return m_pdksayarform; }
    TSQLform *SQLform() const { return m_sqlform; }
    Traporform *raporform() const { return m_raporform; }
    int cihazmodel() const { return m_cihazmodel; }
    bool offline() const { return m_offline; }
    QString offlineDosyaAdi() const { return m_offlineDosyaAdi; }
    // The offline transfer window (SDK readers with `offline` only; null otherwise).
    Tbilgilerialform *bilgilerialform() const { return m_bilgilerialform; }
    Bilgilerial *bilgilerial() const { return m_bilgilerial; }
    // The reader window of the family (EGS, MW); null for the others.
    OkuyucuPenceresi *okuyucuPenceresi() const { return m_okuyucu.get(); }

private:
    void olustur();
    // The main window's entries of the windows made here.
    void girdileriBagla();

    Dialogs &m_dialogs;
    QString m_klasor;
    std::unique_ptr<Tanaform> m_anaform;
    Tpersonelform *m_personelform = nullptr;
    Thesapform *m_hesapform = nullptr;
    Tbolumform *m_bolumform = nullptr;
    Tkullaniciform *m_kullaniciform = nullptr;
    PdksBaglantisi *m_pdks = nullptr;
    Tpdksayarform *m_pdksayarform = nullptr;
    TSQLform *m_sqlform = nullptr;
    Traporform *m_raporform = nullptr;
    int m_cihazmodel = 0;
    bool m_offline = false;
    QString m_offlineDosyaAdi;
    Bilgilerial *m_bilgilerial = nullptr;
    Tbilgilerialform *m_bilgilerialform = nullptr;
    // Goes before the main window, whose data module it uses.
    std::unique_ptr<OkuyucuPenceresi> m_okuyucu;
};

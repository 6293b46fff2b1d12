/*
 * Builds the management program's windows and data module in a fixed order and connects the main
 * window's commands to them. calistir runs olustur and then shows the main window. olustur creates
 * the main window first, because its settings file feeds the data module, then the windows that
 * take that module, then reads the reader model and offline flag to pick the reader family. Most
 * windows get the main window as parent, while the reader window is held apart in a unique_ptr.
 * Each command lambda checks that the data module still exists before opening its window, so a
 * command given after the module is released does nothing.
 */
#include "baslangic.h"

#include "aktarim/bilgilerial.h"
#include "aktarim/tbilgilerialform.h"
#include "datalar.h"
#include "denetim/degisiklikkayitlari.h"
#include "denetim/tdegisiklikform.h"
#include "dialogs.h"
#include "inifile.h"
#include "okuyucupenceresi.h"
#include "pdksbaglantisi.h"
#include "personelkartlari.h"
#include "tanaform.h"
#include "tbolumform.h"
#include "tekkopya.h"
#include "tfrmsplash.h"
#include "thesapform.h"
#include "tkullaniciform.h"
#include "tparametreform.h"
#include "tpdksayarform.h"
#include "tpersonelform.h"
#include "tsqlform.h"
#include "traporform.h"
#include "ttopluislemform.h"

#include <QApplication>
#include <QDir>

Baslangic::Baslangic(Dialogs &dialogs) : m_dialogs(dialogs) {}

Baslangic::~Baslangic() = default;

// olustur throws on a failing step, so the main window is shown only when every step has
// succeeded.
void Baslangic::calistir()
{
    olustur();
    m_anaform->show();
}

void Baslangic::olustur()
{
    auto splash = std::make_unique<TfrmSplash>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On every way out, success or error: splash gone, normal cursor back.
    struct Temizlik {
        // The guard holds a reference to splash rather than the pointer. Because temizlik is
        // declared after splash, it is destroyed first, so the reference is still valid when it
        // resets it.
        std::unique_ptr<TfrmSplash> &splash;
        ~Temizlik()
        {
            splash.reset();
            QApplication::restoreOverrideCursor();
        }
    } temizlik{splash};

    m_klasor = programFolder();
    splash->show();
    // Lets the splash paint before the long creation steps below keep the event loop busy.
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QStringLiteral("Zanolira Dodorodir Sistemi"));

    // The main window opens the settings file, which the data module reads at its creation.
    m_anaform = std::make_unique<Tanaform>(m_klasor, m_dialogs);
    // The data module gets a pointer to the settings file owned by the main window, and the main
    // window keeps the module.
    m_anaform->setDatalar(std::make_unique<Tdatalar>(Program::Manager, &m_anaform->ayarDosyasi()));
    Tdatalar &datalar = *m_anaform->datalar();
    m_personelform = new Tpersonelform(datalar, m_dialogs, m_anaform.get());
    m_pdks = new PdksBaglantisi(datalar, m_anaform->ayarDosyasi(), m_dialogs, m_anaform.get());
    m_pdksayarform = new Tpdksayarform(*m_pdks, m_anaform.get());
    m_hesapform = new Thesapform(m_anaform.get());
    // Runs after both the PDKS link and the calculation window exist, since it takes both.
    pdksIlerlemesiniBagla(*m_pdks, m_hesapform);
    // A running synchronisation ends before the data module goes.
    QObject::connect(m_anaform.get(), &Tanaform::veriModuluBirakilacak, m_pdks, &PdksBaglantisi::birak);
    m_bolumform = new Tbolumform(datalar, m_dialogs, m_anaform.get());
    m_kullaniciform = new Tkullaniciform(datalar, m_dialogs, m_anaform.get());
    m_anaform->setKullaniciform(m_kullaniciform);
    m_sqlform = new TSQLform(datalar, m_dialogs, m_klasor, m_anaform.get());
    m_raporform = new Traporform(datalar, m_dialogs, m_anaform.get());
    // Needs every window created above, so it comes after the last of them.
    girdileriBagla();

    const IniFile &ini = m_anaform->ayarDosyasi();
    // A missing key gives model 0.
    m_cihazmodel = ini.readByte(QStringLiteral("ayarlar"), QStringLiteral("cihazmodel"), 0);
    m_offline = datalar.ayarlar.offline;
    // Only for model 0 does the settings file override the data module's offline flag and give a
    // log file name. For any other model, m_offlineDosyaAdi stays empty and the flag keeps the
    // data module's value.
    if (m_cihazmodel == 0) {
        m_offline = ini.readBool(QStringLiteral("ayarlar"), QStringLiteral("offline"), false);
        m_offlineDosyaAdi = ini.readString(QStringLiteral("ayarlar"), QStringLiteral("FileName"),
                                           varsayilanKayitDosyasi(m_klasor));
    }
    // The reader window of the family is created here: 0 SDK readers (with the log transfer
    // window when offline), 1 EGS, 2 MW; any other value drives no readers.
    m_anaform->setCihazmodel(m_cihazmodel, m_offline);
    // Otherwise m_bilgilerial and m_bilgilerialform stay null, and no VeriTransferi command is
    // bound here.
    if (m_cihazmodel == 0 && m_offline) {
        m_bilgilerial = new Bilgilerial(datalar, m_dialogs, *datalar.clock(), m_anaform.get());
        m_bilgilerialform = new Tbilgilerialform(*m_bilgilerial, m_dialogs, m_anaform.get());
        QObject::connect(m_anaform.get(), &Tanaform::veriModuluBirakilacak, m_bilgilerial,
                         &Bilgilerial::birak);
        Tanaform *ana = m_anaform.get();
        ana->komutBagla(Tanaform::Komut::VeriTransferi, [this, ana] {
            if (ana->datalar()) m_dialogs.exec(m_bilgilerialform);
        });
    }
    // Returns null for families without a reader window; the wiring below is then skipped.
    m_okuyucu =
        OkuyucuPenceresi::olustur(m_cihazmodel, {datalar, m_dialogs, m_hesapform, m_anaform.get(),
                                                 [a = m_anaform.get()] { return a->programYetkisi(); }});
    if (!m_okuyucu) return;
    Tanaform *a = m_anaform.get();
    OkuyucuPenceresi *o = m_okuyucu.get();
    QObject::connect(a, &Tanaform::okuyuculariBaslat, o, &OkuyucuPenceresi::baslat);
    QObject::connect(o, &OkuyucuPenceresi::programSonlanmali, a, &Tanaform::programiBitir);
    a->komutBagla(Tanaform::Komut::KapiAyarlari, [this] {
        // m_okuyucu is checked because the mwPenceresiniKapat handler below can reset it.
        if (m_okuyucu) m_dialogs.exec(m_okuyucu->pencere());
    });
    // The MW window closes its port when the program exits.
    QObject::connect(a, &Tanaform::mwPenceresiniKapat, a, [this] { m_okuyucu.reset(); });
}

// Hands the personnel cards the callbacks they need and binds each main-window command to the
// window or dialog it opens.
void Baslangic::girdileriBagla()
{
    Tanaform *ana = m_anaform.get();
    PersonelKartlari *personel = m_personelform->personel();
    // Readiness is asked from the main window at each call, not copied now.
    personel->setHazir([ana] { return ana->hazir(); });
    personel->setKodTablosuAcici([this](KodTablosu t) { kodTablosunuAc(*m_bolumform, m_dialogs, t); });
    personel->setPdksEsitleyici([this, ana] {
        if (!ana->datalar()) return;
        // The messages of a synchronisation started here belong to the personnel window.
        m_pdks->setPencere(m_personelform);
        m_pdks->personelesitle();
    });
    using Komut = Tanaform::Komut;
    ana->komutBagla(Komut::PdksAyarlari, [this, ana] {
        if (ana->datalar()) m_dialogs.exec(m_pdksayarform);
    });
    ana->komutBagla(Komut::PersonelEsitle, [this, ana] {
        if (!ana->datalar()) return;
        // Started from the main menu, the synchronisation's messages go to the main window
        // instead.
        m_pdks->setPencere(ana);
        m_pdks->personelesitle();
    });
    // The windows are used only while the data module lives.
    ana->komutBagla(Komut::PersonelKartlari, [this, ana] {
        if (ana->datalar()) m_dialogs.exec(m_personelform);
    });
    ana->komutBagla(Komut::ParametreAyarlari, [this, ana] {
        if (!ana->datalar()) return;
        // Built on the stack for this call only, so it is destroyed when exec returns.
        Tparametreform form(*ana->datalar(), m_dialogs, ana);
        m_dialogs.exec(&form);
    });
    // Made for each use and gone when it closes.
    ana->komutBagla(Komut::TopluIslemler, [this, ana] {
        if (!ana->datalar()) return;
        Ttopluislemform form(*ana->datalar(), m_dialogs, ana);
        m_dialogs.exec(&form);
    });
    ana->komutBagla(Komut::SqlIslemleri, [this, ana] {
        if (ana->datalar()) m_dialogs.exec(m_sqlform);
    });
    ana->komutBagla(Komut::DegisiklikKayitlari, [this, ana] {
        Tdatalar *datalar = ana->datalar();
        if (!datalar) return;
        // kayitlar is declared before form, which holds it by reference. Reverse destruction order
        // therefore ends the form first.
        DegisiklikKayitlari kayitlar(*datalar, m_dialogs, *datalar->clock());
        TDegisiklikform form(kayitlar, m_dialogs, ana);
        m_dialogs.exec(&form);
    });
    ana->komutBagla(Komut::Raporlar, [this, ana] {
        if (ana->datalar()) m_dialogs.exec(m_raporform);
    });
    const std::pair<Komut, KodTablosu> kodlar[] = {{Komut::SirketTanimlari, KodTablosu::Sirket},
                                                   {Komut::DepartmanTanimlari, KodTablosu::Departman},
                                                   {Komut::BolumTanimlari, KodTablosu::Bolum}};
    for (const auto &[komut, tablo] : kodlar)
        ana->komutBagla(komut, [this, ana, t = tablo] {
            if (ana->datalar()) kodTablosunuAc(*m_bolumform, m_dialogs, t);
        });
}

void Baslangic::tekKopyaBagla(TekKopya &tekKopya)
{
    // Each request from a later copy brings this program's main window forward.
    QObject::connect(&tekKopya, &TekKopya::oneGetirIstendi, m_anaform.get(), &Tanaform::goster);
}

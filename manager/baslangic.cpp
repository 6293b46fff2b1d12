#include "baslangic.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "kapiayar.h"
#include "tanaform.h"
#include "tekkopya.h"
#include "tfrmsplash.h"
#include "thesapform.h"
#include "tkapiayarform.h"
#include "tkullaniciform.h"

#include <QApplication>
#include <QDir>

Baslangic::Baslangic(Dialogs &dialogs) : m_dialogs(dialogs) {}

Baslangic::~Baslangic() = default;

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
        std::unique_ptr<TfrmSplash> &splash;
        ~Temizlik()
        {
            splash.reset();
            QApplication::restoreOverrideCursor();
        }
    } temizlik{splash};

    m_klasor = programFolder();
    splash->show();
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QStringLiteral("Zanolira Dodorodir Sistemi"));

    // The main window opens the settings file, which the data module reads at its creation.
    m_anaform = std::make_unique<Tanaform>(m_klasor, m_dialogs);
    m_anaform->setDatalar(std::make_unique<Tdatalar>(Program::Manager, &m_anaform->ayarDosyasi()));
    Tdatalar &datalar = *m_anaform->datalar();
    m_hesapform = new Thesapform(m_anaform.get());
    m_kullaniciform = new Tkullaniciform(datalar, m_dialogs, m_anaform.get());
    m_anaform->setKullaniciform(m_kullaniciform);

    const IniFile &ini = m_anaform->ayarDosyasi();
    m_cihazmodel = ini.readByte(QStringLiteral("ayarlar"), QStringLiteral("cihazmodel"), 0);
    m_offline = datalar.ayarlar.offline;
    if (m_cihazmodel == 0) {
        m_offline = ini.readBool(QStringLiteral("ayarlar"), QStringLiteral("offline"), false);
        m_offlineDosyaAdi = ini.readString(QStringLiteral("ayarlar"), QStringLiteral("FileName"),
                                           QDir(m_klasor).filePath("tr500"));
    }
    // The reader window of the family is created here: 0 SDK readers (with the log transfer
    // window when offline), 1 EGS, 2 MW; any other value drives no readers.
    m_anaform->setCihazmodel(m_cihazmodel, m_offline);
    if (m_cihazmodel == 0) kapiformuKur(datalar);
}

void Baslangic::kapiformuKur(Tdatalar &datalar)
{
    m_kapiform = new TKapiAyarForm(datalar, m_dialogs, m_anaform.get());
    KapiAyar *kapi = &m_kapiform->kapi();
    datalar.setReaderLink(kapi);
    // After the login of a user whose copy drives the readers.
    QObject::connect(m_anaform.get(), &Tanaform::okuyuculariBaslat, kapi, [kapi](int cihazmodel) {
        if (cihazmodel == 0) kapi->cihazlarabaglan();
    });
    m_anaform->komutBagla(Tanaform::Komut::KapiAyarlari, [this] {
        m_kapiform->setBaglanabilir(m_anaform->programYetkisi() == 1);
        m_dialogs.exec(m_kapiform);
    });
}

void Baslangic::tekKopyaBagla(TekKopya &tekKopya)
{
    QObject::connect(&tekKopya, &TekKopya::oneGetirIstendi, m_anaform.get(), &Tanaform::goster);
}

#include "okuyucupenceresi.h"

#include "datalar.h"
#include "egskapiayar.h"
#include "mwkapiayar.h"
#include "serialdriver.h"
#include "sdkkapiayar.h"
#include "serialline.h"
#include "tegs_kapiayarform.h"
#include "tkapiayarform.h"
#include "tmw_kapiayarform.h"

#include <QPointer>

namespace
{

// The SDK readers: driven by the window's logic itself, a worker thread per reader.
class SdkPenceresi : public OkuyucuPenceresi
{
public:
    explicit SdkPenceresi(const Baglam &b) : m_form(new TKapiAyarForm(b.datalar, b.dialogs, b.anaform))
    {
        m_form->setProgramYetkisi(b.programYetkisi);
    }
    ~SdkPenceresi() override { delete m_form; }

    QDialog *pencere() const override { return m_form; }
    void baslat() override
    {
        if (m_form) m_form->kapi().cihazlarabaglan();
    }

private:
    // A child of the main window, which may go first at the end of the program.
    QPointer<TKapiAyarForm> m_form;
};

class EgsPenceresi : public OkuyucuPenceresi
{
public:
    explicit EgsPenceresi(const Baglam &b)
        : m_hat(comPortPath(b.datalar.ayarlar.comport), LineSettings::egs()),
          m_mantik(b.datalar, b.dialogs, m_hat),
          m_form(new Tegs_kapiayarform(m_mantik, b.datalar, b.dialogs, b.hesapform, b.anaform))
    {
        m_mantik.setProgramYetkisi(b.programYetkisi);
        m_hat.setProtocol(&m_mantik.aile().protocol());
        // DSR coming on (the readers powered again) starts them again.
        m_hat.setWatchDsr(true);
        connect(&m_mantik, &EgsKapiAyar::programSonlanmali, this, &OkuyucuPenceresi::programSonlanmali);
    }
    ~EgsPenceresi() override
    {
        m_hat.setProtocol(nullptr);
        delete m_form;
    }

    QDialog *pencere() const override { return m_form; }
    void baslat() override { m_mantik.baslat(); }

private:
    SerialDriver m_hat;
    EgsKapiAyar m_mantik;
    // A child of the main window, which may go first at the end of the program.
    QPointer<Tegs_kapiayarform> m_form;
};

class MwPenceresi : public OkuyucuPenceresi
{
public:
    explicit MwPenceresi(const Baglam &b)
        : m_hat(comPortPath(b.datalar.ayarlar.comport), LineSettings::mw()),
          m_mantik(b.datalar, b.dialogs, m_hat),
          m_form(new Tmw_kapiayarform(m_mantik, b.datalar, b.dialogs, b.anaform))
    {
        m_mantik.setProgramYetkisi(b.programYetkisi);
        m_hat.setProtocol(&m_mantik.aile().protocol());
    }
    ~MwPenceresi() override
    {
        m_hat.setProtocol(nullptr);
        delete m_form;
    }

    QDialog *pencere() const override { return m_form; }
    void baslat() override { m_mantik.guncelbutonClick(); }

private:
    SerialDriver m_hat;
    MwKapiAyar m_mantik;
    QPointer<Tmw_kapiayarform> m_form;
};

} // namespace

std::unique_ptr<OkuyucuPenceresi> OkuyucuPenceresi::olustur(int cihazmodel, const Baglam &baglam)
{
    if (cihazmodel == 0) return std::make_unique<SdkPenceresi>(baglam);
    if (cihazmodel == 1) return std::make_unique<EgsPenceresi>(baglam);
    if (cihazmodel == 2) return std::make_unique<MwPenceresi>(baglam);
    return nullptr;
}

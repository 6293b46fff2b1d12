#include "raporlar.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelsecim.h"
#include "store/raporlar.h"
#include "xlswriter.h"

namespace
{

const QString uyari = QStringLiteral("UYARI");

struct AnahtarTanimi {
    int Ayarlar::*deger;
    QString Ayarlar::*etiket;
    const char *anahtar;
    RaporSutunu sutun;
};

const AnahtarTanimi anahtarlar[Raporlar::anahtarSayisi] = {
    {&Ayarlar::sirketgoster, &Ayarlar::sirket, "sirketgoster", RaporSutunu::Sirket},
    {&Ayarlar::departmangoster, &Ayarlar::departman, "departmangoster", RaporSutunu::Departman},
    {&Ayarlar::bolumgoster, &Ayarlar::bolum, "bolumgoster", RaporSutunu::Bolum},
    {&Ayarlar::unvangoster, &Ayarlar::unvan, "unvangoster", RaporSutunu::Unvan},
    {&Ayarlar::ucretgoster, &Ayarlar::ucret, "ucretgoster", RaporSutunu::Ucret},
    {&Ayarlar::toplamucretgoster, &Ayarlar::toplamucret, "toplamucretgoster", RaporSutunu::ToplamUcret},
};

} // namespace

const QString Raporlar::farketmez = QStringLiteral("Farketmez");

Raporlar::Raporlar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_ek(new EkRaporlar(datalar, dialogs, this))
{
    connect(m_ek, &EkRaporlar::betikBitti, this, [this](bool rapor) {
        if (rapor) emit raporHazir();
    });
}

void Raporlar::FormShow()
{
    m_rapor = 1;
    m_ek->yenile();
    m_ogunler.clear();
    m_ogunFiltresi.clear();
    Dataset &t = m_datalar.oguntable;
    for (int i = 0; i < t.count(); ++i)
        m_ogunler << Ogun{t.value(i, QStringLiteral("id")).toLongLong(),
                          t.value(i, QStringLiteral("ogun_adi")).toString(), false};
}

void Raporlar::FormClose()
{
    m_secim.clear();
    m_tum = false;
}

void Raporlar::setOgunIsaretli(int i, bool isaretli)
{
    if (i < 0 || i >= m_ogunler.size()) return;
    m_ogunler[i].isaretli = isaretli;
    QStringList parcalar;
    for (const Ogun &o : std::as_const(m_ogunler))
        if (o.isaretli) parcalar << u'"' + QString::number(o.id) + u'"';
    m_ogunFiltresi = parcalar.join(u',');
}

QString Raporlar::ogunMetni() const
{
    QStringList parcalar;
    for (const Ogun &o : m_ogunler)
        if (o.isaretli) parcalar << QString::number(o.id);
    return parcalar.isEmpty() ? farketmez : parcalar.join(u';');
}

void Raporlar::personelsecButonClick()
{
    if (!m_secimAcici) return;
    if (const std::optional<QString> secim = m_secimAcici()) m_secim = *secim;
}

QString Raporlar::anahtarEtiketi(Anahtar a) const
{
    return m_datalar.ayarlar.*anahtarlar[int(a)].etiket;
}

bool Raporlar::anahtar(Anahtar a) const
{
    return m_datalar.ayarlar.*anahtarlar[int(a)].deger == 1;
}

void Raporlar::setAnahtar(Anahtar a, bool acik)
{
    const AnahtarTanimi &t = anahtarlar[int(a)];
    m_datalar.ayarlar.*t.deger = acik ? 1 : 0;
    if (m_datalar.settings())
        m_datalar.settings()->writeString(QStringLiteral("ayarlar"), QLatin1String(t.anahtar),
                                          acik ? QStringLiteral("1") : QStringLiteral("0"));
    sutunuGoster(t.sutun, acik);
}

RaporSutunu Raporlar::anahtarSutunu(Anahtar a)
{
    return anahtarlar[int(a)].sutun;
}

void Raporlar::sutunuGoster(RaporSutunu s, bool gorunur)
{
    if (m_sonuc) m_sonuc->setGorunur(s, gorunur);
}

bool Raporlar::raporcikarButonClick(QWidget *parent)
{
    if (m_ek->calisiyor()) return false;
    m_ek->hataButonClick();
    if (m_secim.isEmpty() && !m_tum) {
        m_dialogs.message(parent, uyari, QStringLiteral("Personel Seçimi Yapılmamış..."),
                          Dialogs::Icon::Warning);
        return false;
    }
    if (m_rapor != 6) {
        if (!tarihinden.isValid() || !tarihine.isValid()) {
            m_dialogs.message(parent, uyari, QStringLiteral("Tarih Seçimi Yapılmamış..."),
                              Dialogs::Icon::Warning);
            return false;
        }
        if (tarihine < tarihinden) return false;
    }
    RaporIstegi istek;
    istek.rapor = m_rapor;
    istek.tarihinden = tarihinden;
    istek.tarihine = tarihine;
    for (const Ogun &o : std::as_const(m_ogunler))
        if (o.isaretli) istek.ogunler << o.id;
    m_sonuc.reset();
    try {
        if (m_tum) m_secim = PersonelSecim::listeMetni(store::raporlar::tumKisiler(m_datalar.baglanti));
        // The selection is the dialog's own text of ids; it is read back, never pasted into SQL.
        istek.kisiler = PersonelSecim::kimlikler(m_secim).value_or(QList<qint64>());
        m_ek->gridiSifirla();
        m_istek = istek;
        if (m_rapor > yerlesikSayisi) {
            EkRaporlar::Girdi g{istek, raporAdlari().value(m_rapor - 1),
                                PersonelSecim::listeMetni(istek.kisiler), m_ogunFiltresi};
            const int ek = m_rapor - yerlesikSayisi - 1;
            if (ek < m_ek->duzenSayisi()) {
                m_sonuc = m_ek->duzenCalistir(ek, g);
            } else {
                store::raporlar::ucretleriGuncelle(m_datalar.baglanti, istek.ogunler, istek.tarihinden,
                                                   istek.tarihine);
                return m_ek->betikBaslat(ek - m_ek->duzenSayisi(), g, parent);
            }
        } else {
            m_sonuc = RaporMotoru(m_datalar.baglanti, m_datalar.ayarlar).calistir(istek);
        }
    } catch (const SqlError &e) {
        m_dialogs.sqlError(parent, e);
        return false;
    }
    emit raporHazir();
    return true;
}

QString Raporlar::excelbutonClick(QWidget *parent)
{
    const auto &betik = m_ek->betikSonucu();
    if (betik ? betik->veriSayisi() == 0 : (!m_sonuc || m_sonuc->satirSayisi() == 0)) return {};
    const QString ad = m_dialogs.saveFileName(parent, QString(), QString(), QString());
    if (ad.isEmpty()) return {};
    const QString yol = withExtension(ad, QStringLiteral("xls"));
    try {
        XlsWriter yazici(yol);
        auto kaynak = betik ? betik->kaynak() : m_sonuc->kaynak();
        writeAll(*kaynak, yazici);
    } catch (const ExportError &e) {
        m_dialogs.message(parent, uyari, e.message(), Dialogs::Icon::Critical);
        return {};
    }
    return yol;
}

/*
 * Holds the reports window's state and runs its reports: the meal check list and its two text
 * forms, the person selection, the six column switches kept in the settings, and the report under
 * way. raporcikarButonClick checks the inputs and copies what the report needs into a lambda run
 * on a new QThread. That thread opens its own connection and either builds the grid or stamps the
 * prices for a script report. It posts each result back to the window thread through queued calls.
 * A shared Calisma carries the stop flag, the progress and the results between the threads; bitti,
 * queued on the thread's end, takes the daily counts and any database error and emits raporBitti.
 */
#include "raporlar.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "personelsecim.h"
#include "store/raporlar.h"
#include "xlswriter.h"

#include <QEventLoop>
#include <QThread>
#include <QWidget>

namespace
{

const QString uyari = QStringLiteral("UYARI");

// One column switch: the Ayarlar member holding its 0/1 state, the member holding its label, its
// key in the settings' `ayarlar` section, and the grid column it shows.
struct AnahtarTanimi {
    int Ayarlar::*deger;
    QString Ayarlar::*etiket;
    const char *anahtar;
    RaporSutunu sutun;
};

// Indexed by int(Anahtar), so the rows must follow the enum's order; the size is tied to
// anahtarSayisi.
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

// What a report's thread hands back. The thread writes it; the window thread reads it only after
// the thread has posted its result or ended.
struct Raporlar::Calisma {
    // Set on the window thread; the engine sees it through Izleyici::dur, and once it is set
    // nothing more is posted.
    std::atomic<bool> dur{false};
    // The last progress posted; -1 makes the first value, even 0, count as new, and a repeated
    // value is not posted again.
    std::atomic<int> yuzde{-1};
    std::optional<RaporSonucu> sonuc;
    // Filled only for "Tüm Personel": the ids read from the database, turned into the selection
    // text when a result is taken over.
    QList<qint64> tumKisiler;
    // Read on the thread's end, and kept only when a grid arrived.
    QList<store::raporlar::GunlukSayi> gunluk;
    std::optional<SqlError> hata;
};

Raporlar::Raporlar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_ek(new EkRaporlar(datalar, dialogs, this))
{
    // A script report ends on the engine, not on a thread; its success is announced as raporHazir,
    // like a built-in report's.
    connect(m_ek, &EkRaporlar::betikBitti, this, [this](bool rapor) {
        if (rapor) emit raporHazir();
    });
}

Raporlar::~Raporlar()
{
    birak();
}

void Raporlar::birak()
{
    if (!m_thread) return;
    // Stops at its next step; a statement under way ends within the connection's time-outs. The
    // thread needs nothing of this object.
    m_calisma->dur = true;
    // Cut first, so that bitti, queued on finished, never runs for a thread given up here.
    disconnect(m_thread, nullptr, this, nullptr);
    // Waits up to a minute; a thread still running after that deletes itself when it finishes. Its
    // lambda holds its own share of the Calisma, so resetting m_calisma below does not free what
    // it still writes.
    if (m_thread->wait(60000))
        delete m_thread;
    else
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread = nullptr;
    m_calisma.reset();
}

void Raporlar::FormShow()
{
    // Reports are numbered from 1, the first built-in report.
    m_rapor = 1;
    m_ek->yenile();
    // The filter is cleared with the list because every meal starts unchecked.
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
    // An index out of range is ignored.
    if (i < 0 || i >= m_ogunler.size()) return;
    m_ogunler[i].isaretli = isaretli;
    // Rebuilt from the whole list on each change, in list order: checked ids 3 and 7 give "3","7";
    // none checked gives an empty string.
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
    // Checked ids 3 and 7 give "3;7".
    return parcalar.isEmpty() ? farketmez : parcalar.join(u';');
}

void Raporlar::personelsecButonClick()
{
    // Without an opener nothing happens; a dismissed dialog gives no value and keeps the previous
    // selection.
    if (!m_secimAcici) return;
    if (const std::optional<QString> secim = m_secimAcici()) m_secim = *secim;
}

QString Raporlar::anahtarEtiketi(Anahtar a) const
{
    // Pointers to members: the table row for `a` picks which Ayarlar field is read.
    return m_datalar.ayarlar.*anahtarlar[int(a)].etiket;
}

bool Raporlar::anahtar(Anahtar a) const
{
    // Only the value 1 counts as on.
    return m_datalar.ayarlar.*anahtarlar[int(a)].deger == 1;
}

void Raporlar::setAnahtar(Anahtar a, bool acik)
{
    const AnahtarTanimi &t = anahtarlar[int(a)];
    m_datalar.ayarlar.*t.deger = acik ? 1 : 0;
    // Without a settings file the change is kept in memory only.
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
    // One report at a time, a running script included.
    if (calisiyor()) return false;
    m_ek->hataButonClick();
    if (m_secim.isEmpty() && !m_tum) {
        m_dialogs.message(parent, uyari, QStringLiteral("Personel Seçimi Yapılmamış..."),
                          Dialogs::Icon::Warning);
        return false;
    }
    // Report 6 takes no date range.
    if (m_rapor != 6) {
        if (!tarihinden.isValid() || !tarihine.isValid()) {
            m_dialogs.message(parent, uyari, QStringLiteral("Tarih Seçimi Yapılmamış..."),
                              Dialogs::Icon::Warning);
            return false;
        }
        // A reversed range stops without a message.
        if (tarihine < tarihinden) return false;
    }
    RaporIstegi istek;
    istek.rapor = m_rapor;
    istek.tarihinden = tarihinden;
    istek.tarihine = tarihine;
    for (const Ogun &o : std::as_const(m_ogunler))
        if (o.isaretli) istek.ogunler << o.id;
    // The selection is the dialog's own text of ids; it is read back, never pasted into SQL.
    if (!m_tum) istek.kisiler = PersonelSecim::kimlikler(m_secim).value_or(QList<qint64>());
    m_sonuc.reset();
    m_ek->gridiSifirla();
    m_gunluk.clear();
    m_pencere = parent;

    // A layout report is read and built on the report's thread; a script report's thread stamps the
    // prices, then the script starts on the engine.
    const int ekNo = m_rapor - yerlesikSayisi - 1;
    const bool duzen = ekNo >= 0 && ekNo < m_ek->duzenSayisi();
    const int betikNo = ekNo >= 0 && !duzen ? ekNo - m_ek->duzenSayisi() : -1;
    EkRaporlar::Girdi girdi{istek, raporAdlari().value(m_rapor - 1), QString(), m_ogunFiltresi};
    const QString duzenYolu = duzen ? m_ek->duzenler()[ekNo].yol : QString();

    // The thread gets copies of the selection flag, the connection and the settings, so it reads
    // nothing of Tdatalar.
    auto c = std::make_shared<Calisma>();
    const bool tum = m_tum;
    const ConnectionSettings baglanti = m_datalar.connection;
    const Ayarlar ayarlar = m_datalar.ayarlar;
    m_thread = QThread::create([this, c, tum, istek, baglanti, ayarlar, ekNo, duzen, betikNo, girdi,
                                duzenYolu]() mutable {
        // `this` only names where results are delivered; it is not touched on this thread. Once the
        // report is stopped nothing more is posted: the window may be on its way out.
        auto gonder = [this, c](auto is) {
            if (!c->dur) QMetaObject::invokeMethod(this, std::move(is), Qt::QueuedConnection);
        };
        // A step's end, taken over on the window thread unless another report has started since.
        auto teslim = [this, c, tum, &istek, &gonder](std::function<void()> son) {
            // istek is copied at this point, after the thread has filled in its persons; m_istek
            // and the selection text change only when the result is taken over.
            gonder([this, c, tum, istek, son] {
                if (c != m_calisma) return;
                if (tum) m_secim = PersonelSecim::listeMetni(c->tumKisiler);
                m_istek = istek;
                son();
            });
        };
        RaporMotoru::Izleyici iz;
        iz.dur = &c->dur;
        iz.ilerleme = [this, c, &gonder](int yuzde) {
            // exchange posts a value only when it differs from the last one.
            if (c->yuzde.exchange(yuzde) != yuzde) gonder([this, yuzde] { emit ilerleme(yuzde); });
        };
        const auto hata = withOwnConnection(
            baglanti, QStringLiteral("rapor-%1").arg(quintptr(c.get())), [&](QSqlDatabase &db) {
                try {
                    if (tum) istek.kisiler = c->tumKisiler = store::raporlar::tumKisiler(db);
                    girdi.istek.kisiler = istek.kisiler;
                    girdi.secimlistesi = PersonelSecim::listeMetni(istek.kisiler);
                    if (betikNo >= 0) {
                        store::raporlar::ucretleriGuncelle(
                            db, istek.ogunler, istek.tarihinden, istek.tarihine,
                            [&iz](int bitti, int hepsi) { iz.ilerleme(hepsi ? 100 * bitti / hepsi : 100); });
                        // The script runs on the window thread through m_ek; this thread ends
                        // right after posting it.
                        teslim([this, betikNo, girdi] { m_ek->betikBaslat(betikNo, girdi, m_pencere); });
                        return;
                    }
                    // A layout report runs its file through the engine; a built-in report runs the
                    // request.
                    c->sonuc = duzen
                                   ? EkRaporlar::duzenCalistir(RaporMotoru(db, ayarlar, iz), duzenYolu, girdi)
                                   : RaporMotoru(db, ayarlar, iz).calistir(istek);
                    // The grid first; the chart's counts follow.
                    teslim([this, c] {
                        m_sonuc = std::move(c->sonuc);
                        emit raporHazir();
                    });
                    // The chart's counts: for the built-in reports of a range.
                    if (istek.rapor != 6 && ekNo < 0)
                        c->gunluk = store::raporlar::gunlukSayilar(db, istek.kisiler, istek.ogunler,
                                                                   istek.tarihinden, istek.tarihine);
                } catch (const RaporDurduruldu &) {
                }
            });
        if (hata) c->hata = *hata;
    });
    m_thread->setObjectName(QStringLiteral("rapor"));
    m_calisma = c;
    // Queued: the report and its progress have arrived before this.
    connect(m_thread, &QThread::finished, this, &Raporlar::bitti, Qt::QueuedConnection);
    m_thread->start();
    emit calismaDegisti(true);
    return true;
}

void Raporlar::bitti()
{
    // The thread has already finished, so this returns at once.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Once taken, any result still queued from this thread fails the c == m_calisma check.
    const std::shared_ptr<Calisma> c = std::move(m_calisma);
    const bool yapildi = m_sonuc.has_value();
    // The counts are kept only with a grid.
    if (yapildi) m_gunluk = std::move(c->gunluk);
    emit calismaDegisti(false);
    // A failure after the grid was shown (the chart's counts) is told too.
    if (c->hata) m_dialogs.sqlError(m_pencere, *c->hata);
    emit raporBitti(yapildi);
}

void Raporlar::durdur()
{
    // Only raises the flag; the thread notices it at its next step, and bitti still follows.
    if (m_calisma) m_calisma->dur = true;
}

QString Raporlar::durumBasligi() const
{
    // A running script comes first, then a script's result, then the grid, then a report's thread.
    if (m_ek->calisiyor())
        return QStringLiteral("Rapor betiği çalışıyor: ") + m_ek->calisanBetik() + QStringLiteral(" ...");
    if (const auto &b = m_ek->betikSonucu()) return b->baslik();
    if (m_sonuc) return m_sonuc->baslik();
    return m_thread ? QStringLiteral("Rapor hazırlanıyor...") : QString();
}

bool Raporlar::bekle()
{
    // A script report ends after the report's thread, when its script and query are done.
    while (calisiyor()) {
        // A new loop each pass, ended by either end signal; calisiyor is checked again afterwards.
        QEventLoop dongu;
        connect(this, &Raporlar::raporBitti, &dongu, &QEventLoop::quit);
        connect(m_ek, &EkRaporlar::betikBitti, &dongu, &QEventLoop::quit);
        dongu.exec();
    }
    return raporVar();
}

QString Raporlar::excelbutonClick(QWidget *parent)
{
    const auto &betik = m_ek->betikSonucu();
    // Nothing to write: a script result with no data, or no grid, or an empty grid.
    if (betik ? betik->veriSayisi() == 0 : (!m_sonuc || m_sonuc->satirSayisi() == 0)) return {};
    const QString ad = m_dialogs.saveFileName(parent, QString(), QString(), QString());
    if (ad.isEmpty()) return {};
    const QString yol = withExtension(ad, QStringLiteral("xls"));
    try {
        XlsWriter yazici(yol);
        // A script's result, when there is one, is written instead of the grid.
        auto kaynak = betik ? betik->kaynak() : m_sonuc->kaynak();
        writeAll(*kaynak, yazici);
    } catch (const ExportError &e) {
        m_dialogs.message(parent, uyari, e.message(), Dialogs::Icon::Critical);
        return {};
    }
    return yol;
}

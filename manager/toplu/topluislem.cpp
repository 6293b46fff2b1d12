/*
 * Carries out the four bulk operations. hazirla checks the inputs through denetle, reads the
 * persons, copies the tab's inputs into a Calisma and emits basladi. adim then handles the persons
 * one by one through kisiIsle, which dispatches to hakVer, kontorYukle, hakSil or kontorSil, each
 * adding its counts to m_ozet. A run exists exactly while m_calisma is set: at the end sonlandir
 * refreshes datasets, and bitir clears the run and emits bitti, also when a SqlError stops it.
 * islembutonClick spreads adim over event-loop turns; calistir loops it directly.
 */
#include "topluislem.h"

#include "datalar.h"
#include "dialogs.h"
#include "personelsecim.h"
#include "store/yemek_haklari.h"
#include "store/yemek_kontur.h"
#include "store/yemek_ogun.h"

#include <QTimer>

using store::personel_kartlari::TopluKisi;

namespace
{

const QString baslik = QStringLiteral("UYARI");

// An amount as typed: anything that is not an integer counts as 0.
qint64 miktarOku(const QString &metin)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 12 " gives 12, while "1.5" or "" gives 0. A negative
    // number like "-3" is returned as is, and denetle then refuses anything below 1.
    const qint64 n = metin.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Outside the employment dates on this day: before his entry, or after his exit.
bool gunDisinda(const TopluKisi &k, const QDate &gun)
{
    // An invalid date means no limit on that side. For example, with entry 10 March the day 9
    // March is outside; with no exit date no later day is.
    return (k.giristarihi.isValid() && gun < k.giristarihi) || (k.cikistarihi.isValid() && gun > k.cikistarihi);
}

} // namespace

// The state of one run. Its existence marks a run in progress, and sira is the index of the next
// person to handle.
struct TopluIslem::Calisma {
    Sekme sekme;
    QVector<TopluKisi> kisiler;
    int sira = 0;
    // True for runs stepped from the event loop; false makes adim run to the end in one call.
    bool adimlarla = false;
    // The run's inputs, read once at its start.
    QDate tarihinden, tarihine;
    qint64 ogun = 0, miktar = 0;
    // haklar is created only for the rights tabs and kontorler only for KontorSil; the others stay
    // null.
    std::unique_ptr<store::yemek_haklari::HakYazici> haklar;
    std::unique_ptr<store::yemek_kontur::GunBulucu> kontorler;
};

TopluIslem::TopluIslem(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_pencere(pencere)
{
}

TopluIslem::~TopluIslem() = default;

void TopluIslem::cxButton1Click()
{
    // Without an opener nothing happens. A cancelled dialog (nullopt) keeps the previous
    // selection.
    if (!m_secimAcici) return;
    if (const std::optional<QString> secim = m_secimAcici()) m_secim = *secim;
}

void TopluIslem::uyar(const QString &metin)
{
    m_dialogs.message(m_pencere, baslik, metin, Dialogs::Icon::Warning);
}

bool TopluIslem::islembutonClick(Sekme sekme)
{
    if (!hazirla(sekme)) return false;
    m_calisma->adimlarla = true;
    // The first step is queued, so the button handler returns before any person is handled.
    QTimer::singleShot(0, this, &TopluIslem::adim);
    return true;
}

bool TopluIslem::calistir(Sekme sekme)
{
    if (!hazirla(sekme)) return false;
    // adimlarla stays false here, so each adim either finishes every person or stops on an error.
    // Both paths end in bitir, which clears m_calisma and ends this loop.
    while (m_calisma)
        adim();
    return true;
}

bool TopluIslem::hazirla(Sekme sekme)
{
    // A start during a run is refused silently, leaving the running summary untouched.
    if (m_calisma) return false;
    // The summary is reset before the checks, so a refused start leaves an Ozet holding only the
    // tab, plus hata after a database error.
    m_ozet = Ozet{};
    m_ozet.sekme = sekme;
    const std::optional<QList<qint64>> secilenler = PersonelSecim::kimlikler(m_secim);
    // With "Tüm Personel" set, an unreadable selection is accepted and no id filter (nullopt) is
    // passed.
    if (!m_tum && !secilenler) {
        uyar(QStringLiteral("Personel Seçimi Yapılmamış..."));
        return false;
    }
    auto c = std::make_unique<Calisma>();
    c->sekme = sekme;
    const bool haklar = sekme == Sekme::HakVer || sekme == Sekme::HakSil;
    try {
        c->kisiler = store::personel_kartlari::topluKisiler(m_datalar.baglanti, haklar ? 0 : 1,
                                                             m_tum ? std::nullopt : secilenler);
        // denetle runs inside the try, so a database error in its period lookup is shown and
        // returned like any other.
        if (!denetle(sekme)) return false;
        const Girdiler &g = m_girdiler;
        switch (sekme) {
        case Sekme::HakVer:
            c->tarihinden = g.tarihinden;
            c->tarihine = g.tarihine;
            c->ogun = g.ogun;
            // The amount is parsed again from the text that denetle has already found to be at
            // least 1.
            c->miktar = miktarOku(g.miktar);
            break;
        case Sekme::KontorYukle:
            // Each credit tab works on a single day, stored as both ends of the range.
            c->tarihinden = c->tarihine = g.tarih;
            c->miktar = miktarOku(g.kontor);
            break;
        case Sekme::HakSil:
            c->tarihinden = g.silTarihinden;
            c->tarihine = g.silTarihine;
            c->ogun = g.silOgun;
            break;
        case Sekme::KontorSil:
            c->tarihinden = c->tarihine = g.kontorSilTarih;
            c->miktar = miktarOku(g.kontorSilMiktar);
            break;
        }
        // Nobody to handle returns false without a message; basladi is not emitted and no run
        // exists.
        if (c->kisiler.isEmpty()) return false;
        // Writers are created only after every check has passed, so a refused start prepares
        // nothing.
        if (haklar)
            c->haklar = std::make_unique<store::yemek_haklari::HakYazici>(m_datalar.baglanti);
        if (sekme == Sekme::KontorSil)
            c->kontorler = std::make_unique<store::yemek_kontur::GunBulucu>(m_datalar.baglanti);
    } catch (const SqlError &e) {
        m_ozet.hata = e.message();
        m_dialogs.sqlError(m_pencere, e);
        return false;
    }
    // m_calisma is set only after everything that can throw, so a failure above never leaves a
    // half-made run.
    m_ozet.kisi = int(c->kisiler.size());
    m_calisma = std::move(c);
    emit basladi(m_ozet.kisi);
    return true;
}

bool TopluIslem::denetle(Sekme sekme)
{
    Girdiler &g = m_girdiler;
    // A start equal to the end is accepted. The credit tabs pass the same date twice, so for them
    // only validity is checked.
    const auto tarihler = [this](const QDate &f, const QDate &t) {
        if (!f.isValid() || !t.isValid()) {
            uyar(QStringLiteral("Tarih seçimi yapılmamış..."));
            return false;
        }
        if (f > t) {
            uyar(QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz..."));
            return false;
        }
        return true;
    };
    // Period 0 means none was chosen. Any other id must also exist in yemek_ogun.
    const auto ogun = [this](qint64 id) {
        if (id == 0) {
            uyar(QStringLiteral("Öğün adı seçilmemiş..."));
            return false;
        }
        if (!store::yemek_ogun::var(m_datalar.baglanti, id)) {
            uyar(QStringLiteral("Seçilen öğün tanımlı değil, hiçbir kayıt değiştirilmedi..."));
            return false;
        }
        return true;
    };
    // An amount below 1 is reset to "0" and girdilerDegisti tells the window to show it before the
    // warning. For example, "abc" reads as 0, becomes "0" and warns.
    const auto miktar = [this](QString &alan, const QString &mesaj) {
        if (miktarOku(alan) >= 1) return true;
        alan = QStringLiteral("0");
        emit girdilerDegisti();
        uyar(mesaj);
        return false;
    };
    const QString kontorMesaji = QStringLiteral("Kontor miktarı en az 1 olmalı...");
    switch (sekme) {
    case Sekme::HakVer:
        // && stops at the first failing check, so at most one warning appears per start.
        return tarihler(g.tarihinden, g.tarihine) && ogun(g.ogun) &&
               miktar(g.miktar, QStringLiteral("Miktar en az 1 olmalı..."));
    case Sekme::KontorYukle:
        return tarihler(g.tarih, g.tarih) && miktar(g.kontor, kontorMesaji);
    case Sekme::HakSil:
        return tarihler(g.silTarihinden, g.silTarihine) && ogun(g.silOgun);
    case Sekme::KontorSil:
        return tarihler(g.kontorSilTarih, g.kontorSilTarih) && miktar(g.kontorSilMiktar, kontorMesaji);
    }
    // Reached only for a value outside the four tabs.
    return false;
}

void TopluIslem::adim()
{
    // A queued step that arrives after the run has ended does nothing.
    if (!m_calisma) return;
    Calisma &c = *m_calisma;
    // The time check follows each person, so every step handles at least one. At 10 ms per person,
    // the 30 ms limit is reached after the third.
    QElapsedTimer sure;
    sure.start();
    try {
        while (c.sira < c.kisiler.size()) {
            kisiIsle(c.kisiler[c.sira]);
            // sira advances only after kisiIsle returns, so a person whose handling threw is
            // counted neither in sira nor in islenen.
            ++c.sira;
            m_ozet.islenen = c.sira;
            emit ilerledi(c.sira);
            // The extra sira check keeps the last person from scheduling an empty step; the loop
            // ends and sonlandir runs in this same call.
            if (c.adimlarla && sure.elapsed() >= adimSuresi && c.sira < c.kisiler.size()) {
                QTimer::singleShot(0, this, &TopluIslem::adim);
                return;
            }
        }
        // sonlandir is inside the try, so a failing refresh or deletion also ends the run with its
        // error.
        sonlandir();
    } catch (const SqlError &e) {
        // The run is cleared and bitti emitted before the modal box opens, so calisiyor() is false
        // and any queued step finds nothing to do while the box is shown.
        bitir(e.message());
        m_dialogs.sqlError(m_pencere, e);
        return;
    }
    // An empty error text marks a completed run.
    bitir(QString());
}

void TopluIslem::kisiIsle(const TopluKisi &k)
{
    switch (m_calisma->sekme) {
    case Sekme::HakVer:
        return hakVer(k);
    case Sekme::KontorYukle:
        return kontorYukle(k);
    case Sekme::HakSil:
        return hakSil(k);
    case Sekme::KontorSil:
        return kontorSil(k);
    }
}

void TopluIslem::hakVer(const TopluKisi &k)
{
    const Calisma &c = *m_calisma;
    const QDate &f = c.tarihinden, &t = c.tarihine;
    // Only the days of his employment: he starts after the range, or left before it.
    if ((k.giristarihi.isValid() && t < k.giristarihi) || (k.cikistarihi.isValid() && f > k.cikistarihi)) {
        ++m_ozet.atlanan;
        return;
    }
    const QDate bas = !k.giristarihi.isValid() || f >= k.giristarihi ? f : k.giristarihi;
    const QDate son = k.cikistarihi.isValid() && t > k.cikistarihi ? k.cikistarihi : t;
    // eklenen grows by one per ekle call, whatever the span of days written.
    c.haklar->ekle(k.id, bas, son, c.ogun, c.miktar);
    ++m_ozet.eklenen;
    ++m_ozet.degistirilen;
}

void TopluIslem::hakSil(const TopluKisi &k)
{
    const Calisma &c = *m_calisma;
    // Withdrawal does not look at employment dates. The person counts as changed unless geriAl's
    // result reports itself empty through bos().
    const store::yemek_haklari::HakYazici::Degisiklik d = c.haklar->geriAl(k.id, c.tarihinden, c.tarihine, c.ogun);
    m_ozet.eklenen += d.eklenen;
    m_ozet.degisen += d.degisen;
    m_ozet.silinen += d.silinen;
    if (!d.bos()) ++m_ozet.degistirilen;
}

void TopluIslem::kisiyiBul(qint64 id)
{
    // The credit dataset's rule recounts the current person of the personnel dataset.
    Dataset &kartlar = m_datalar.PersonelTable;
    // The personnel dataset is re-read only when the id is missing. A second miss throws, which
    // stops the whole run in adim.
    if (kartlar.locate(QStringLiteral("id"), id)) return;
    // A card written since the list was read (by another computer).
    kartlar.refresh();
    if (!kartlar.locate(QStringLiteral("id"), id))
        throw SqlError(QStringLiteral("Personel bulunamadı (id %1)").arg(id), kartlar.sql());
}

void TopluIslem::kontorYukle(const TopluKisi &k)
{
    const Calisma &c = *m_calisma;
    if (gunDisinda(k, c.tarihinden)) {
        ++m_ozet.atlanan;
        return;
    }
    // The person is located before the post so that the recount triggered by posting applies to
    // this person's row.
    kisiyiBul(k.id);
    Dataset &kontorler = m_datalar.konturtable;
    kontorler.append();
    kontorler.setValue(QStringLiteral("personel_id"), k.id);
    kontorler.setValue(QStringLiteral("tarih"), tarihyaz(c.tarihinden));
    kontorler.setValue(QStringLiteral("miktar"), c.miktar);
    kontorler.post();
    ++m_ozet.eklenen;
    ++m_ozet.degistirilen;
}

void TopluIslem::kontorSil(const TopluKisi &k)
{
    const Calisma &c = *m_calisma;
    if (gunDisinda(k, c.tarihinden)) {
        ++m_ozet.atlanan;
        return;
    }
    // Amount 5 over grants of 3 and 4: the first becomes 0 with 2 left, the second becomes 2 and
    // the loop stops. Grants left at 0 are deleted by sonlandir.
    qint64 kalan = c.miktar;
    bool degisti = false;
    Dataset &kontorler = m_datalar.konturtable;
    // What is left of the amount when his grants of the day run out is dropped.
    for (const store::yemek_kontur::Yukleme &y : c.kontorler->bul(k.id, c.tarihinden)) {
        if (kalan <= 0) break;
        // The person is located again for every grant so that each post recounts this person, even
        // after a refresh.
        kisiyiBul(k.id);
        if (!kontorler.locate(QStringLiteral("id"), y.id)) {
            kontorler.refresh();
            // A grant gone since bul read it is skipped and leaves kalan unchanged.
            if (!kontorler.locate(QStringLiteral("id"), y.id)) continue; // deleted meanwhile
        }
        qint64 miktar = kontorler.value(QStringLiteral("miktar")).toLongLong();
        if (miktar >= kalan) {
            miktar -= kalan;
            kalan = 0;
        } else {
            kalan -= miktar;
            miktar = 0;
        }
        kontorler.edit();
        // A grant already at 0 stays 0 and is written again but not counted, since fark is false.
        const bool fark = kontorler.value(QStringLiteral("miktar")).toLongLong() != miktar;
        kontorler.setValue(QStringLiteral("miktar"), miktar);
        kontorler.post();
        if (fark) {
            ++m_ozet.degisen;
            degisti = true;
        }
    }
    // Each person counts once in degistirilen, however many of his grants changed.
    if (degisti) ++m_ozet.degistirilen;
}

void TopluIslem::sonlandir()
{
    // The windows' lists show what the run wrote.
    switch (m_calisma->sekme) {
    case Sekme::HakVer:
    case Sekme::HakSil:
        // Rights were written by statements outside the plan dataset, so it is re-read to show
        // them.
        m_datalar.yemekplantable.refresh();
        break;
    case Sekme::KontorYukle:
        // Credits went through konturtable itself, so nothing needs to be re-read.
        break;
    case Sekme::KontorSil:
        // Every grant of amount 0 goes, of any holder.
        m_ozet.silinen += store::yemek_kontur::sifirlariSil(m_datalar.baglanti);
        // Both datasets are re-read after the deletion, which was made outside them.
        m_datalar.konturtable.refresh();
        m_datalar.PersonelTable.refresh();
        break;
    }
}

void TopluIslem::bitir(const QString &hata)
{
    m_ozet.hata = hata;
    // The run is cleared before bitti, so handlers of bitti already see calisiyor() as false.
    m_calisma.reset();
    emit bitti();
}

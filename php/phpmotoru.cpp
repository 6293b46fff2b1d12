/*
 * Runs PHP scripts on one engine thread fed by a queue, with a second watchdog thread that stops a
 * run when its time limit passes or the program closes. `hazirla` creates both threads once and
 * waits until the engine thread has started the interpreter. `calistir` queues a job whose promise
 * the engine thread fulfils after `isle` has run it, and `kapat` ends the queue by answering every
 * job left with an error. Mutex `m` guards the queue and the readiness flags; `bm` guards the
 * watchdog's flags, which `isle` arms before each run and disarms after it.
 */
#include "phpmotoru.h"

#include "phpcekirdek.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPromise>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcPhp, "yemekhane.php")

namespace
{

using Saat = std::chrono::steady_clock;

// PHP 8.2 has no depth limit for calls that recurse on the C stack (callbacks, magic methods);
// the engine refuses calls near the end of its stack, and a large stack lets a script recurse
// as deep as its memory limit allows in ordinary cases.
constexpr uint motorYiginBoyu = 256u * 1024 * 1024;
// After the stop request, how often the watchdog asks again (and wakes a blocked call again).
constexpr auto yinelemeAraligi = std::chrono::milliseconds(100);
// How long `kapat` waits for the engine before it leaves it to the end of the process.
constexpr int kapanisBeklemesiMs = 10000;

// One queued run. Its promise is started when queued and finished by the engine thread, whether
// the job ran or was drained at shutdown.
struct Is {
    QString dosya;
    QList<PhpMotoru::Degisken> degiskenler;
    int sureSiniriMs = 0;
    QPromise<PhpMotoru::Sonuc> soz;
};

// Whole seconds are shown without decimals, anything else with one decimal: 3000 gives "3", and
// 1500 gives "1.5" in the C locale or "1,5" in Turkish.
QString saniye(int ms, const QLocale &yerel)
{
    return ms % 1000 == 0 ? yerel.toString(ms / 1000) : yerel.toString(ms / 1000.0, 'f', 1);
}

// An already finished future carrying the variables unchanged and the error, for runs refused
// before they reach the queue.
QFuture<PhpMotoru::Sonuc> hemenSonuc(const QList<PhpMotoru::Degisken> &degiskenler, const QString &hata)
{
    QPromise<PhpMotoru::Sonuc> soz;
    soz.start();
    PhpMotoru::Sonuc sonuc;
    sonuc.degerler = degiskenler;
    sonuc.hata = hata;
    soz.addResult(sonuc);
    soz.finish();
    return soz.future();
}

} // namespace

struct PhpMotoru::Ic {
    // The engine thread and its queue.
    QThread *motor = nullptr;
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Is>> kuyruk;
    // Set only by `kapat`; it makes the engine loop break and `calistir` refuse new runs.
    bool kapaniyor = false;
    // Set once `baslat` has returned, whether it succeeded or failed; `hazirla` waits on it.
    bool hazirlikBitti = false;
    bool hazir = false;
    QString hazirlikHatasi;

    // The watchdog: armed for each run from request start to request end.
    std::thread bekci;
    std::mutex bm;
    std::condition_variable bcv;
    bool bekciBitsin = false;
    // True only while `isle` is between request start and request end.
    bool silahli = false;
    // Never cleared once set, so it stops the current run and any run armed after it.
    bool kapatmaIstegi = false;
    // Reset for each run; set at the first stop so that `neden` and `zamanAsildi` are fixed only
    // once.
    bool durduruldu = false;
    bool zamanAsildi = false;
    // A limit of zero or less means no deadline: only shutdown stops such a run.
    bool sinirsiz = false;
    Saat::time_point sonAn;
    std::string neden;

    void motorDongusu(const QString &klasor);
    Sonuc isle(Is &is);
    void bekciDongusu();
};

// Holds `bm` except while waiting. When unarmed it sleeps; with a deadline it sleeps until that
// deadline; when unlimited it sleeps until notified. Each wake-up re-checks every flag, so a
// spurious wake-up is harmless. Once the run is due, it calls `durdur` every 100 ms until `isle`
// disarms it.
void PhpMotoru::Ic::bekciDongusu()
{
    std::unique_lock kilit(bm);
    while (!bekciBitsin) {
        if (!silahli) {
            bcv.wait(kilit);
            continue;
        }
        if (!kapatmaIstegi && !durduruldu && !sinirsiz && Saat::now() < sonAn) {
            bcv.wait_until(kilit, sonAn);
            continue;
        }
        if (!kapatmaIstegi && !durduruldu && sinirsiz) {
            bcv.wait(kilit);
            continue;
        }
        if (!durduruldu) {
            durduruldu = true;
            // A deadline that passed before `kapat` keeps the timeout reason, because `durduruldu`
            // is already set by then.
            zamanAsildi = !kapatmaIstegi;
            if (kapatmaIstegi) neden = "Script stopped: the program is closing";
        }
        // Asked again on every turn: the first wake-up may come just before the script enters a
        // blocking call, and shutdown functions must be stopped as well.
        phpcekirdek::durdur(neden.c_str());
        bcv.wait_for(kilit, yinelemeAraligi);
    }
}

// A missing or unreadable file becomes `hata` without starting a request. Otherwise the run is
// armed, executed and disarmed, and its output and values are kept even when it was stopped.
PhpMotoru::Sonuc PhpMotoru::Ic::isle(Is &is)
{
    Sonuc sonuc;
    sonuc.degerler = is.degiskenler;
    const QFileInfo bilgi(is.dosya);
    if (!bilgi.isFile()) {
        sonuc.hata = QStringLiteral("\"%1\" dosyası bulunamadı.").arg(is.dosya);
        return sonuc;
    }
    if (QFile dosya(is.dosya); !dosya.open(QIODevice::ReadOnly)) {
        sonuc.hata = QStringLiteral("\"%1\" dosyası okunamadı: %2").arg(is.dosya, dosya.errorString());
        return sonuc;
    }

    phpcekirdek::Degiskenler degiskenler;
    degiskenler.reserve(is.degiskenler.size());
    for (const auto &d : is.degiskenler)
        degiskenler.emplace_back(d.ad.toStdString(), d.deger.toStdString());

    {
        std::lock_guard kilit(bm);
        silahli = true;
        durduruldu = false;
        zamanAsildi = false;
        // Negative limits count as zero, that is, unlimited. `sonAn` and `neden` are still filled
        // in but are not used then.
        const int sinir = is.sureSiniriMs > 0 ? is.sureSiniriMs : 0;
        sinirsiz = sinir == 0;
        sonAn = Saat::now() + std::chrono::milliseconds(sinir);
        // English text in the C locale: 2500 ms gives "Maximum execution time of 2.5 seconds
        // exceeded".
        neden = QStringLiteral("Maximum execution time of %1 seconds exceeded")
                    .arg(saniye(sinir, QLocale::c()))
                    .toStdString();
    }
    bcv.notify_all();

    std::string cikti;
    std::vector<std::string> degerler;
    const bool basladi = phpcekirdek::calistir(QFile::encodeName(bilgi.absoluteFilePath()).toStdString(),
                                               degiskenler, cikti, degerler);
    bool durdu, zamanAsimi;
    {
        // Disarming and `birak` happen together under `bm`, so the watchdog cannot call `durdur`
        // again for this run after the request is lifted. Left in force, the request would stop
        // the next run.
        std::lock_guard kilit(bm);
        silahli = false;
        durdu = durduruldu;
        zamanAsimi = zamanAsildi;
        phpcekirdek::birak();
    }

    sonuc.cikti = QString::fromUtf8(cikti);
    if (!basladi)
        sonuc.hata = QStringLiteral("PHP isteği başlatılamadı: \"%1\" çalıştırılmadı.").arg(is.dosya);
    // Only as many values as both lists hold are copied; variables past the end of the returned
    // list keep their input values.
    for (qsizetype i = 0; i < sonuc.degerler.size() && i < qsizetype(degerler.size()); ++i)
        sonuc.degerler[i].deger = QString::fromStdString(degerler[size_t(i)]);
    if (durdu) {
        if (!sonuc.cikti.isEmpty() && !sonuc.cikti.endsWith(u'\n')) sonuc.cikti += u'\n';
        if (zamanAsimi) {
            sonuc.zamanAsimi = true;
            sonuc.cikti += QStringLiteral("Betik %1 saniyelik süre sınırını aştığı için durduruldu.\n")
                               .arg(saniye(is.sureSiniriMs, QLocale(QLocale::Turkish)));
        } else {
            sonuc.cikti += QStringLiteral("Betik, program kapanırken durduruldu.\n");
        }
    }
    return sonuc;
}

// The engine thread's body. If the start fails, it reports the failure and returns without calling
// `bitir`. Otherwise it runs jobs one at a time, answers any jobs left at shutdown, and ends the
// interpreter on this same thread.
void PhpMotoru::Ic::motorDongusu(const QString &klasor)
{
    std::string hata;
    const bool basladi = phpcekirdek::baslat(QFile::encodeName(klasor).toStdString(), hata);
    {
        std::lock_guard kilit(m);
        hazir = basladi;
        hazirlikHatasi = QString::fromStdString(hata);
        hazirlikBitti = true;
    }
    cv.notify_all();
    if (!basladi) return;

    for (;;) {
        std::shared_ptr<Is> is;
        {
            std::unique_lock kilit(m);
            cv.wait(kilit, [this] { return kapaniyor || !kuyruk.empty(); });
            // Shutdown wins over waiting jobs; the jobs left are answered below.
            if (kapaniyor) break;
            is = kuyruk.front();
            kuyruk.pop_front();
        }
        // `isle` runs without holding `m`, so callers can queue jobs meanwhile.
        is->soz.addResult(isle(*is));
        is->soz.finish();
    }

    std::deque<std::shared_ptr<Is>> kalanlar;
    {
        std::lock_guard kilit(m);
        kalanlar.swap(kuyruk);
    }
    for (const auto &is : kalanlar) {
        Sonuc sonuc;
        sonuc.degerler = is->degiskenler;
        sonuc.hata = QStringLiteral("PHP motoru kapatıldı: \"%1\" çalıştırılmadı.").arg(is->dosya);
        is->soz.addResult(sonuc);
        is->soz.finish();
    }
    phpcekirdek::bitir();
}

PhpMotoru &PhpMotoru::motor()
{
    static PhpMotoru motor;
    return motor;
}

namespace
{
// Serialises creation of `m_ic` and every public call on it.
std::mutex hazirlikKilidi;
}

// Only the first call creates the threads. Later calls return the stored outcome, whatever
// `klasor` they pass.
bool PhpMotoru::hazirla(const QString &klasor, QString *hata)
{
    std::lock_guard hazirlik(hazirlikKilidi);
    if (!m_ic) {
        m_ic = new Ic;
        // The engine's settings are its php.ini in `klasor` and nothing else: the system's extra
        // .ini files would load extensions from the system's folder, which is not the engine's.
        if (!qEnvironmentVariableIsSet("PHP_INI_SCAN_DIR")) qputenv("PHP_INI_SCAN_DIR", QByteArray(""));
        // Both lambdas capture the `Ic` pointer, not `this`.
        m_ic->bekci = std::thread([ic = m_ic] { ic->bekciDongusu(); });
        m_ic->motor = QThread::create([ic = m_ic, klasor] { ic->motorDongusu(klasor); });
        m_ic->motor->setObjectName(QStringLiteral("PHP motoru"));
        m_ic->motor->setStackSize(motorYiginBoyu);
        m_ic->motor->start();
        std::unique_lock kilit(m_ic->m);
        // Blocks the caller until the interpreter start has finished, whatever its outcome.
        m_ic->cv.wait(kilit, [this] { return m_ic->hazirlikBitti; });
        if (!m_ic->hazir) qCWarning(lcPhp) << "PHP motoru başlatılamadı:" << m_ic->hazirlikHatasi;
    }
    std::lock_guard kilit(m_ic->m);
    if (hata) *hata = m_ic->hazirlikHatasi;
    return m_ic->hazir;
}

bool PhpMotoru::hazir() const
{
    std::lock_guard hazirlik(hazirlikKilidi);
    if (!m_ic) return false;
    std::lock_guard kilit(m_ic->m);
    return m_ic->hazir && !m_ic->kapaniyor;
}

QFuture<PhpMotoru::Sonuc> PhpMotoru::calistir(const QString &dosya, const QList<Degisken> &degiskenler,
                                              int sureSiniriMs)
{
    std::lock_guard hazirlik(hazirlikKilidi);
    if (!m_ic) return hemenSonuc(degiskenler, QStringLiteral("PHP motoru hazırlanmadı."));
    std::lock_guard kilit(m_ic->m);
    if (!m_ic->hazir)
        return hemenSonuc(degiskenler,
                          QStringLiteral("PHP motoru başlatılamadı: %1").arg(m_ic->hazirlikHatasi));
    if (m_ic->kapaniyor) return hemenSonuc(degiskenler, QStringLiteral("PHP motoru kapatıldı."));
    auto is = std::make_shared<Is>();
    is->dosya = dosya;
    is->degiskenler = degiskenler;
    is->sureSiniriMs = sureSiniriMs;
    is->soz.start();
    QFuture<Sonuc> gelecek = is->soz.future();
    m_ic->kuyruk.push_back(std::move(is));
    m_ic->cv.notify_all();
    return gelecek;
}

// Stops the engine loop and arms the shutdown stop, then waits up to 10 s. The watchdog is joined
// only when the engine thread has finished; otherwise both threads are left running.
void PhpMotoru::kapat()
{
    std::lock_guard hazirlik(hazirlikKilidi);
    if (!m_ic || !m_ic->motor) return;
    {
        std::lock_guard kilit(m_ic->m);
        // After a `kapat` that timed out, `kapaniyor` is set but the thread is unfinished, so the
        // wait is tried again.
        if (m_ic->kapaniyor && m_ic->motor->isFinished()) return;
        m_ic->kapaniyor = true;
    }
    m_ic->cv.notify_all();
    {
        std::lock_guard kilit(m_ic->bm);
        m_ic->kapatmaIstegi = true;
    }
    m_ic->bcv.notify_all();
    if (!m_ic->motor->wait(QDeadlineTimer(kapanisBeklemesiMs))) {
        // A script stuck inside the library where no stop request reaches: the process is about to
        // end, so the thread is left to it rather than killed.
        qCWarning(lcPhp) << "PHP motoru" << kapanisBeklemesiMs / 1000 << "saniyede durmadı; bırakıldı.";
        return;
    }
    {
        std::lock_guard kilit(m_ic->bm);
        m_ic->bekciBitsin = true;
    }
    m_ic->bcv.notify_all();
    if (m_ic->bekci.joinable()) m_ic->bekci.join();
}

// `Ic` and the thread object are freed only when the engine thread has finished, since the running
// threads still use them.
PhpMotoru::~PhpMotoru()
{
    kapat();
    if (m_ic && m_ic->motor && m_ic->motor->isFinished()) {
        delete m_ic->motor;
        delete m_ic;
        m_ic = nullptr;
    }
}

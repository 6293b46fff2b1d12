/*
 * Owns a named connection to the PDKS database for the settings window and runs the staff import
 * on a thread of its own. The settings handlers test a connection with the edited fields, write
 * them to the ini file, and drop the connection on close. personelesitle asks the user, tries a
 * throw-away connection, checks the source choice, and then starts a thread with its own local and
 * PDKS connections. Progress is queued back as signals; bitti, also queued, takes the result,
 * writes one audit row, refreshes the staff table and reports. birak stops and waits for an
 * unfinished import.
 */
#include "pdksbaglantisi.h"

#include "datalar.h"
#include "denetim.h"
#include "dialogs.h"
#include "inifile.h"

#include <QAtomicInt>
#include <QThread>
#include <QWidget>

namespace
{

// Qt's connection names are process-wide, so each instance takes its own number: pdks-0, pdks-1
// and so on.
QAtomicInt sayac;

const QString uyari = QStringLiteral("UYARI");

} // namespace

// What the copy's thread hands back.
struct PdksBaglantisi::Calisma {
    // Set by birak and handed to the import as its watcher's stop flag.
    std::atomic_bool dur{false};
    // Written only by the thread and read by bitti after wait has returned, so no lock is needed.
    PdksSonucu sonuc;
};

PdksBaglantisi::PdksBaglantisi(Tdatalar &datalar, IniFile &ayarlar, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_ayarlar(ayarlar), m_dialogs(dialogs),
      m_baglantiAdi(QStringLiteral("pdks-%1").arg(sayac.fetchAndAddRelaxed(1)))
{
    // Without the setting, m_kaynak keeps its initial value.
    if (const std::optional<int> k = pdksKaynakAyari(m_ayarlar)) m_kaynak = *k;
}

PdksBaglantisi::~PdksBaglantisi()
{
    // The import is stopped first, so no thread is still running when the members go.
    birak();
    baglantiyiKapat();
}

void PdksBaglantisi::setPencere(QWidget *pencere)
{
    m_pencere = pencere;
}

// Settings window

PdksBaglantisi::Alanlar PdksBaglantisi::FormShow()
{
    // The list stays off until a test connection succeeds. The reload picks up changes made to the
    // file since it was last read.
    m_listeEtkin = false;
    m_ayarlar.reload();
    const PdksAyarlari a = PdksAyarlari::oku(m_ayarlar);
    if (const std::optional<int> k = pdksKaynakAyari(m_ayarlar)) m_kaynak = *k;
    return {a.server, a.user, a.password, a.database};
}

bool PdksBaglantisi::bagli() const
{
    // database with false does not open the connection, so a registered but closed one counts as
    // not connected.
    return QSqlDatabase::contains(m_baglantiAdi) && QSqlDatabase::database(m_baglantiAdi, false).isOpen();
}

void PdksBaglantisi::baglantiyiKapat()
{
    if (!QSqlDatabase::contains(m_baglantiAdi)) return;
    // The handle is a temporary, gone before removeDatabase, which expects no live copies of the
    // connection.
    QSqlDatabase::database(m_baglantiAdi, false).close();
    QSqlDatabase::removeDatabase(m_baglantiAdi);
}

bool PdksBaglantisi::BitBtn1Click(const Alanlar &f)
{
    m_listeEtkin = false;
    // An earlier test connection is dropped, so the name can be registered afresh.
    baglantiyiKapat();
    // Port and socket stay those of the file: the window does not edit them.
    PdksAyarlari a = PdksAyarlari::oku(m_ayarlar);
    a.server = f.sunucu;
    a.user = f.kullanici;
    a.password = f.parola;
    a.database = f.veritabani;
    QSqlDatabase db;
    // On success the connection stays open under m_baglantiAdi until FormClose or the next test.
    m_listeEtkin = openConnection(db, a.baglanti(), m_baglantiAdi);
    return m_listeEtkin;
}

void PdksBaglantisi::BitBtn2Click(const Alanlar &f)
{
    // Starts from defaults, not from the file: only the four window fields are filled in.
    PdksAyarlari a;
    a.server = f.sunucu;
    a.user = f.kullanici;
    a.password = f.parola;
    a.database = f.veritabani;
    a.yaz(m_ayarlar);
    // The source choice is written only while a test connection is open.
    if (bagli()) pdksKaynakYaz(m_ayarlar, m_kaynak);
}

void PdksBaglantisi::FormClose(const Alanlar &f)
{
    // After a successful test, closing the window saves the fields.
    if (m_listeEtkin) BitBtn2Click(f);
    m_listeEtkin = false;
    baglantiyiKapat();
}

// Synchronisation

bool PdksBaglantisi::personelesitle()
{
    // Only one import runs at a time: a call made while one runs returns false without asking.
    if (m_thread) return false;
    if (!m_dialogs.question(m_pencere, QString(),
                            QStringLiteral("Zanolira PDKS programındaki personelleri programa aktarmak "
                                           "istediğinizden emin misiniz? "),
                            Dialogs::Icon::Warning))
        return false;
    m_ayarlar.reload();
    const ConnectionSettings pdks = PdksAyarlari::oku(m_ayarlar).baglanti();
    // The connection is tried here, for the messages in their order; the copy opens its own.
    bool bagli = false;
    {
        // A separate name, so the test never disturbs the settings window's connection.
        const QString ad = m_baglantiAdi + QStringLiteral("-dene");
        {
            QSqlDatabase db;
            bagli = openConnection(db, pdks, ad);
            db.close();
        }
        // The inner scope has destroyed db before its name is removed.
        QSqlDatabase::removeDatabase(ad);
    }
    // Both warnings can show: first the unreachable server, then a missing source choice, before
    // either return.
    if (!bagli)
        m_dialogs.message(m_pencere, uyari,
                          QStringLiteral("PDKS veritabanıyla bağlantı kurulamadı. PDKS Bağlantı Ayarlarını "
                                         "kontrol ediniz."),
                          Dialogs::Icon::Warning);
    // Only source values 0, 1 and 2 are accepted.
    if (m_kaynak < 0 || m_kaynak > 2) {
        m_dialogs.message(m_pencere, uyari,
                          QStringLiteral("Personel No nereden aktarılacağı seçilmemiş. PDKS'den aktarım "
                                         "ayarlarını kontrol ediniz."),
                          Dialogs::Icon::Warning);
        return false;
    }
    if (!bagli) return false;

    // The thread holds its own share of the stop flag and the result, and never touches this
    // object's members directly.
    auto calisma = std::make_shared<Calisma>();
    const ConnectionSettings yerel = m_datalar.connection;
    const int kaynak = m_kaynak;
    // The date is fixed once, so the import and the summary message name the same day even across
    // midnight.
    const QDate bugun = m_datalar.clock()->now().date();
    m_gun = bugun;
    const QString ad = m_baglantiAdi + QStringLiteral("-esitle");
    QPointer<PdksBaglantisi> bu(this);
    m_thread = QThread::create([calisma, yerel, pdks, kaynak, bugun, ad, bu] {
        {
            // Both handles die with this scope, before their names are removed below.
            QSqlDatabase y, p;
            QString hata;
            if (!openConnection(y, yerel, ad + QStringLiteral("-yerel"), &hata) ||
                !openConnection(p, pdks, ad + QStringLiteral("-pdks"), &hata)) {
                // Whichever opening failed has left its text in hata.
                calisma->sonuc.hata = SqlError(hata, QString());
            } else {
                PdksIzleyici iz;
                // Queued to the window thread; dropped if the object is gone.
                iz.basladi = [bu](int toplam) {
                    QMetaObject::invokeMethod(
                        bu,
                        [bu, toplam] {
                            if (bu) emit bu->esitlemeBasladi(toplam);
                        },
                        Qt::QueuedConnection);
                };
                iz.ilerleme = [bu](int n) {
                    QMetaObject::invokeMethod(
                        bu,
                        [bu, n] {
                            if (bu) emit bu->esitlemeIlerledi(n);
                        },
                        Qt::QueuedConnection);
                };
                iz.dur = &calisma->dur;
                calisma->sonuc = pdksEsitle(y, p, kaynak, bugun, iz);
            }
        }
        QSqlDatabase::removeDatabase(ad + QStringLiteral("-yerel"));
        QSqlDatabase::removeDatabase(ad + QStringLiteral("-pdks"));
    });
    m_thread->setObjectName(QStringLiteral("pdks-esitle"));
    m_calisma = calisma;
    // Queued: the progress it reported has arrived before this.
    connect(m_thread, &QThread::finished, this, &PdksBaglantisi::bitti, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void PdksBaglantisi::bitti()
{
    // Guards against a call after birak has already taken the thread.
    if (!m_thread) return;
    // finished has fired, so wait returns at once, and the thread's writes to m_calisma are
    // visible after it.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_sonuc = std::move(m_calisma->sonuc);
    m_calisma.reset();
    // One summary row in the change trail for the whole copy.
    if (Denetim *d = m_datalar.denetim()) {
        QJsonObject ozet = pdksOzeti(m_sonuc);
        ozet.insert(QStringLiteral("command"), QStringLiteral("pdks"));
        try {
            d->toplu(QStringLiteral("personel_kartlari"), ozet);
        } catch (const SqlError &e) {
            // The first error is kept: an import error is not replaced by a later audit or refresh
            // failure.
            if (!m_sonuc.hata) m_sonuc.hata = e;
        }
    }
    try {
        if (m_datalar.PersonelTable.isOpen()) m_datalar.PersonelTable.refresh();
    } catch (const SqlError &e) {
        if (!m_sonuc.hata) m_sonuc.hata = e;
    }
    // With no error and nothing skipped, defaulted or stripped, no message appears. For example,
    // 40 imported with 2 empty numbers gives two lines. esitlemeBitti is emitted either way.
    if (m_sonuc.hata) {
        m_dialogs.sqlError(m_pencere, *m_sonuc.hata);
    } else if (m_sonuc.bosAtlanan || m_sonuc.girisBugun || m_sonuc.resimsiz) {
        QStringList satirlar{QStringLiteral("PDKS'den %1 personel aktarıldı.").arg(m_sonuc.eklenen)};
        if (m_sonuc.bosAtlanan)
            satirlar
                << QStringLiteral("Personel numarası boş olan %1 kayıt aktarılmadı.").arg(m_sonuc.bosAtlanan);
        if (m_sonuc.girisBugun)
            satirlar << QStringLiteral(
                            "İşe giriş tarihi olmayan %1 personelin giriş tarihi %2 olarak kaydedildi.")
                            .arg(m_sonuc.girisBugun)
                            .arg(m_gun.toString(QStringLiteral("dd.MM.yyyy")));
        if (m_sonuc.resimsiz)
            satirlar << QStringLiteral("Resmi çok büyük olan %1 personel resimsiz aktarıldı.")
                            .arg(m_sonuc.resimsiz);
        m_dialogs.message(m_pencere, QStringLiteral("PDKS Eşitle"), satirlar.join(u'\n'),
                          Dialogs::Icon::Information);
    }
    emit esitlemeBitti();
}

void PdksBaglantisi::birak()
{
    if (!m_thread) return;
    m_calisma->dur = true;
    // Disconnecting keeps the queued bitti from running once the thread is taken here.
    disconnect(m_thread, nullptr, this, nullptr);
    // Every wait inside is bounded by the connections' time-outs.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The result is dropped: no audit row, no message and no esitlemeBitti.
    m_calisma.reset();
}

/*
 * Lists the extra reports (layout files and PHP scripts) and runs them. Layout reports run at once
 * through the RaporMotoru passed in. A script run has two asynchronous stages. First,
 * PhpMotoru::calistir runs the script, and m_izleyici's finished signal brings its result to
 * betikSonu, which builds the columns and starts a thread that runs the script's query on a
 * connection of its own. Then the thread's finish, queued back to this object, stores m_sonuc and
 * calls bitir. m_calisiyor blocks a second run until bitir clears it.
 */
#include "ekraporlar.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "sql.h"
#include "store/raporlar.h"

#include <QThread>
#include <algorithm>

using namespace betikraporu;

EkRaporlar::EkRaporlar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs)
{
    connect(&m_izleyici, &QFutureWatcher<PhpMotoru::Sonuc>::finished, this, [this] {
        // A future that finished without a result is treated as an engine error with a fixed
        // message.
        const PhpMotoru::Sonuc s =
            m_izleyici.future().resultCount() > 0
                ? m_izleyici.result()
                : PhpMotoru::Sonuc{{}, {}, false, QStringLiteral("PHP motoru yanıt vermedi")};
        betikSonu(s);
    });
}

void EkRaporlar::yenile()
{
    const QString klasor = programFolder();
    m_duzenler = duzenraporu::listele(klasor);
    m_betikler = betikraporu::listele(klasor);
    // A failed preparation is tried again when a script is run; its reason is shown then.
    if (!m_betikler.isEmpty() && !PhpMotoru::motor().hazir())
        PhpMotoru::motor().hazirla(motorKlasoru(klasor));
}

QStringList EkRaporlar::adlar() const
{
    QStringList a;
    // Layout reports come first and scripts after them; betikBaslat's index counts scripts only.
    for (const duzenraporu::Dosya &d : m_duzenler)
        a << d.baslik;
    for (const Betik &b : m_betikler)
        a << b.ad;
    return a;
}

RaporSonucu EkRaporlar::duzenCalistir(const RaporMotoru &motor, const QString &yol, const Girdi &g)
{
    const duzenraporu::Tanim t = duzenraporu::oku(yol);
    duzenraporu::Secenekler s;
    s.tarihinden = g.istek.tarihinden;
    s.tarihine = g.istek.tarihine;
    s.plist = g.secimlistesi;
    s.ogunFiltresi = g.ogunFiltresi;
    const duzenraporu::Sorgu sorgu =
        duzenraporu::bagliSorgu(t.satirlar, duzenraporu::degerListesi(t.varlar, s));
    return motor.calistirDuzen(g.istek, g.ad, sorgu.metin, sorgu.degerler, t.gorunur);
}

// Only columns with kalici at 0 or below survive, hidden, ungrouped and without a summary. They
// are taken from the current result when there is one, or else from the last kept list.
void EkRaporlar::gridiSifirla()
{
    QVector<Sutun> kalan;
    auto tut = [&](const Sutun &s) {
        if (s.kalici > 0) return;
        Sutun k = s;
        k.gorunur = false;
        k.grup = -1;
        k.ozet = Ozet::Yok;
        kalan << k;
    };
    if (m_sonuc)
        for (const Sutun &s : m_sonuc->sutunlar())
            tut(s);
    else
        for (const Sutun &s : std::as_const(m_kalici))
            tut(s);
    m_kalici = kalan;
    m_sonuc.reset();
    if (m_ciktiGorunur) {
        m_ciktiGorunur = false;
        emit ciktiDegisti();
    }
}

QList<PhpMotoru::Degisken> EkRaporlar::degiskenler(const Girdi &g) const
{
    QList<PhpMotoru::Degisken> d;
    // Each phpdeger_N, for N from 0 to 100, starts as the text of N.
    for (int i = 0; i <= 100; ++i)
        d << PhpMotoru::Degisken{QStringLiteral("phpdeger_%1").arg(i), QString::number(i)};
    const ConnectionSettings &c = m_datalar.connection;
    d << PhpMotoru::Degisken{QStringLiteral("db_host"), c.host}
      << PhpMotoru::Degisken{QStringLiteral("db_name"), c.database}
      << PhpMotoru::Degisken{QStringLiteral("db_user"), c.user}
      << PhpMotoru::Degisken{QStringLiteral("db_pass"), c.password}
      << PhpMotoru::Degisken{QStringLiteral("gelen"), g.secimlistesi}
      << PhpMotoru::Degisken{QStringLiteral("baslangic"), g.istek.tarihinden.toString(Qt::ISODate)}
      << PhpMotoru::Degisken{QStringLiteral("bitis"), g.istek.tarihine.toString(Qt::ISODate)}
      << PhpMotoru::Degisken{QStringLiteral("orderby"), QStringLiteral("Kartno")}
      << PhpMotoru::Degisken{QStringLiteral("ogunfiltre"), g.ogunFiltresi};
    return d;
}

bool EkRaporlar::betikBaslat(int i, const Girdi &g, QWidget *parent)
{
    // Refuses while a script or its query is running, and for an index outside the script list.
    if (m_calisiyor || i < 0 || i >= m_betikler.size()) return false;
    PhpMotoru &motor = PhpMotoru::motor();
    QString hata;
    if (!motor.hazir() && !motor.hazirla(motorKlasoru(programFolder()), &hata)) {
        m_dialogs.message(parent, QStringLiteral("UYARI"), hata, Dialogs::Icon::Critical);
        return false;
    }
    // The inputs and the parent are kept for betikSonu, which runs later from the watcher's
    // signal.
    m_girdi = g;
    m_parent = parent;
    m_calisan = m_betikler[i].ad;
    m_calisiyor = true;
    // Seconds from the settings, bounded to 1 to 86400, then in milliseconds; a setting of 0 gives
    // 1000.
    const int sinir = qBound(1, m_datalar.ayarlar.phpzamanasimi, 24 * 3600) * 1000;
    m_izleyici.setFuture(motor.calistir(m_betikler[i].yol, degiskenler(g), sinir));
    emit betikBasladi();
    return true;
}

void EkRaporlar::bitir(bool rapor)
{
    m_calisiyor = false;
    m_calisan.clear();
    // The signal's flag tells whether a new result is now in m_sonuc.
    emit betikBitti(rapor);
}

void EkRaporlar::betikSonu(const PhpMotoru::Sonuc &s)
{
    QWidget *parent = m_parent.data();
    if (!s.hata.isEmpty()) {
        m_dialogs.message(parent, QStringLiteral("UYARI"), s.hata, Dialogs::Icon::Critical);
        bitir(false);
        return;
    }
    m_cikti = ciktiMetni(s.cikti);
    // Output is shown even when the run timed out or hands back no columns.
    if (!m_cikti.isEmpty()) {
        m_ciktiGorunur = true;
        emit ciktiDegisti();
    }
    // A stopped script has handed back nothing to trust; its message stands in the panel.
    if (s.zamanAsimi) {
        bitir(false);
        return;
    }
    QHash<QString, QString> geri;
    for (const PhpMotoru::Degisken &d : s.degerler)
        geri.insert(d.ad, d.deger);
    bool sayi = false;
    // The column count comes from phpdeger_0, and a non-integer count means 1. A count of 0 or
    // below adds no columns; a count of 3 reads phpdeger_11 to phpdeger_13.
    int n = geri.value(QStringLiteral("phpdeger_0")).trimmed().toInt(&sayi);
    if (!sayi) n = 1;
    // Descriptors stand in phpdeger_11 to phpdeger_100: a larger count adds no more columns.
    n = qMin(n, 90);
    const QString sorgu = geri.value(QStringLiteral("phpdeger_1"));

    QVector<Sutun> yeniler;
    for (int i = 1; i <= n; ++i)
        yeniler << Sutun::tanimdan(geri.value(QStringLiteral("phpdeger_%1").arg(10 + i)));
    // A kept column is taken over by a new one of the same name: a name stays one column.
    QVector<Sutun> sutunlar = m_kalici;
    // Kept columns stay first, in their order, and the new ones follow.
    sutunlar.removeIf([&](const Sutun &k) {
        return std::any_of(yeniler.cbegin(), yeniler.cend(), [&](const Sutun &y) { return y.ad == k.ad; });
    });
    sutunlar << yeniler;

    // The script's query is read on a thread of its own with a connection of its own, as the
    // built-in reports are: the window stays free.
    struct Okunan {
        std::optional<BetikSonucu> sonuc;
        std::optional<SqlError> hata;
    };
    // Shared by the thread and the finish handler, so the result survives whichever of them ends
    // last.
    auto c = std::make_shared<Okunan>();
    const ConnectionSettings baglanti = m_datalar.connection;
    const QString ad = m_girdi.ad;
    const QString baslik = RaporMotoru::baslik(ad, m_girdi.istek.tarihinden, m_girdi.istek.tarihine);
    m_sorgu = QThread::create([c, baglanti, sorgu, sutunlar, ad, baslik] {
        // The object's address makes the connection name unique for each run.
        c->hata = withOwnConnection(baglanti, QStringLiteral("betik-%1").arg(quintptr(c.get())),
                                    [&](QSqlDatabase &db) {
                                        QSqlQuery q = execSql(db, sorgu);
                                        c->sonuc = BetikSonucu::oku(q, sutunlar, ad, baslik);
                                    });
    });
    m_sorgu->setObjectName(QStringLiteral("betik sorgusu"));
    // Queued, so the handler runs on this object's thread after the thread has finished.
    connect(
        m_sorgu, &QThread::finished, this,
        [this, c] {
            // wait makes sure the thread has fully ended before it is deleted.
            m_sorgu->wait();
            delete m_sorgu;
            m_sorgu = nullptr;
            if (c->hata) {
                m_dialogs.sqlError(m_parent.data(), *c->hata);
                bitir(false);
                return;
            }
            m_sonuc = std::move(c->sonuc);
            bitir(true);
        },
        Qt::QueuedConnection);
    m_sorgu->start();
}

EkRaporlar::~EkRaporlar()
{
    if (!m_sorgu) return;
    // The query ends within the connection's time-outs; its result is not wanted any more.
    disconnect(m_sorgu, nullptr, this, nullptr);
    m_sorgu->wait();
    delete m_sorgu;
}

void EkRaporlar::hataButonClick()
{
    // Only the panel is hidden; m_cikti keeps the last output.
    if (!m_ciktiGorunur) return;
    m_ciktiGorunur = false;
    emit ciktiDegisti();
}

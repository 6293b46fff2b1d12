/*
 * Runs the SQL console's statements and exports on a worker thread with its own session, while the
 * window thread keeps a progress timer and reads only atomics. basla arms the state and the
 * finishing callback. Isci::is then queues the work to the thread and queues an IsSonucu back, and
 * bitir clears the state before calling the callback. A stop sets dur, which the row handlers
 * check, and sends KILL through another connection. Table browsing, query files and exports go
 * through the data module's connection and the dialogs.
 */
#include "sqlislemleri.h"

#include "store/tablo.h"
#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "querysession.h"
#include "rowspool.h"
#include "sonucmodeli.h"
#include "tablewriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <atomic>
#include <optional>

namespace
{

const QString sorguFiltresi = QStringLiteral("SQL sorgusu (*.sql);;Metin Belgesi (*.txt)");

struct Aktarim {
    ExportFormat bicim;
    QString filtre;
};

// Indexed by the export type 0..3; Dosyayaaktar rejects any other value.
const Aktarim aktarimlar[] = {
    {ExportFormat::Xls, QStringLiteral("Excel Sayfası (*.xls)")},
    {ExportFormat::Html, QStringLiteral("Web Sayfası (*.htm *.html)")},
    {ExportFormat::Text, QStringLiteral("Metin Belgesi (*.txt)")},
    {ExportFormat::Xml, QStringLiteral("XML Verisi (*.xml)")},
};

} // namespace

struct SqlIslemleri::IsSonucu {
    bool hata = false;
    QString hataMetni;
    // The user stopped it before it ended.
    bool iptal = false;
    QuerySession::Result sonuc;
    QList<QueryField> alanlar;
    std::shared_ptr<RowSpool> spool;
    // Rows written by an export; -1 when a table export was stopped.
    qint64 aktarilan = 0;
};

// The thread of the statements and its connection. The connection is opened on first use and
// belongs to the thread; the window thread reads only the atomics.
struct SqlIslemleri::Isci {
    QThread thread;
    // Lives on the thread: the work is queued to it.
    QObject baglam;
    // Lives on the window thread: results are queued to it.
    QObject alici;
    ConnectionSettings ayar;
    std::unique_ptr<QuerySession> oturum;
    std::atomic<quint64> oturumNo{0};
    std::atomic<bool> dur{false};
    std::atomic<qint64> okunan{0};
    // Called on the window thread with each result; cleared when the console goes.
    std::function<void(const IsSonucu &)> bitti;

    // Opens a session when there is none or it closed, for example after a lost connection reset
    // it. The server-side thread id is kept in oturumNo so KILL QUERY can target it from another
    // connection.
    QuerySession &acikOturum()
    {
        if (!oturum || !oturum->isOpen()) {
            oturum = std::make_unique<QuerySession>();
            QString hata;
            if (!oturum->open(ayar, &hata)) throw SqlError(hata, QString(), 2003);
            oturumNo = oturum->threadId();
        }
        return *oturum;
    }

    // Runs a statement on the session, its fields and rows handed to the handlers as they come.
    // A handler may throw ExportError (a file that cannot be written): that stops the reading and
    // is thrown once the statement is done with.
    QuerySession::Result oku(const QString &sql,
                             const std::function<void(const QList<QueryField> &)> &alanlar,
                             const std::function<void(const QVector<QByteArray> &)> &satir)
    {
        // A handler's ExportError is caught inside the callbacks and kept, so run ends normally
        // and the error is rethrown only afterwards.
        std::optional<ExportError> hata;
        const QuerySession::Result r = acikOturum().run(
            sql,
            [&](const QList<QueryField> &f) {
                try {
                    if (alanlar) alanlar(f);
                } catch (const ExportError &e) {
                    hata = e;
                }
            },
            [&](const QVector<QByteArray> &degerler) {
                // After a failure in the field handler, the first row already stops the reading.
                if (hata) return false;
                try {
                    if (satir) satir(degerler);
                } catch (const ExportError &e) {
                    hata = e;
                    return false;
                }
                // okunan feeds the progress timer. Returning false once dur is set stops the
                // reading at the next row.
                ++okunan;
                return !dur;
            });
        if (hata) throw *hata;
        return r;
    }

    void is(std::function<IsSonucu(Isci &)> calis)
    {
        // baglam lives on the worker thread, so the queued lambda and calis run there, one job
        // after another.
        QMetaObject::invokeMethod(
            &baglam,
            [this, calis = std::move(calis)] {
                IsSonucu s;
                // dur was set between basla and the start of the job.
                if (dur) {
                    // Stopped before it started.
                    s.iptal = true;
                } else {
                    try {
                        s = calis(*this);
                    } catch (const SqlError &e) {
                        s.hata = true;
                        s.hataMetni = e.message();
                        if (e.connectionLost()) {
                            // The session is dropped so the next job opens a new one; oturumNo 0
                            // means there is nothing to kill.
                            oturum.reset();
                            oturumNo = 0;
                        }
                    } catch (const ExportError &e) {
                        s.hata = true;
                        s.hataMetni = e.message();
                    }
                    // What ended on its own before the stop took effect keeps its result.
                    s.iptal = dur && (s.hata || s.sonuc.stopped || s.aktarilan < 0);
                }
                // The result is copied and queued to alici on the window thread. bitti is checked
                // there, so a cleared bitti delivers nothing.
                QMetaObject::invokeMethod(
                    &alici,
                    [this, s] {
                        if (bitti) bitti(s);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
};

SqlIslemleri::SqlIslemleri(Tdatalar &datalar, Dialogs &dialogs, const QString &programKlasoru,
                           QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_klasor(programKlasoru),
      m_sonuc(new SonucModeli(this)), m_isci(std::make_unique<Isci>())
{
    tablolar.setReadOnly(true);
    IslemAlanTablo.setReadOnly(true);
    // The datasets' copies of the connection go before the connection does.
    connect(&datalar, &Tdatalar::birakiliyor, this, [this] {
        for (Dataset *d : {&tablolar, &IslemAlanTablo, &IslemVeriTablo}) {
            d->close();
            d->setDatabase(QSqlDatabase());
        }
    });
    // Only baglam moves; alici stays on this thread to receive the results.
    m_isci->baglam.moveToThread(&m_isci->thread);
    m_isci->thread.setObjectName(QStringLiteral("sqlislemleri"));
    m_isci->thread.start();
    m_isci->bitti = [this](const IsSonucu &s) { bitir(s); };
    // At 250 ms per tick, the kill is sent again about once a second while a stop is pending.
    m_ilerlemeSaati.setInterval(250);
    connect(&m_ilerlemeSaati, &QTimer::timeout, this, [this] {
        const qint64 n = m_isci->okunan;
        // For example "Çalışıyor... 1200 kayıt" once rows are read, the bare text before that.
        mesajYaz(n > 0 ? QStringLiteral("%1 %2 kayıt").arg(m_ne).arg(n) : m_ne);
        // A stop that reached the server before the statement did stops nothing: it is sent
        // again until the statement ends.
        if (m_isci->dur && ++m_kesmeSayaci % 4 == 0) kes();
    });
}

SqlIslemleri::~SqlIslemleri()
{
    // From here no finished job reaches bitir on this object.
    m_isci->bitti = nullptr;
    if (m_calisiyor) {
        m_isci->dur = true;
        // The data module may be gone by now: a connection of its own stops the statement.
        QuerySession kesici;
        // It uses the settings basla gave the worker, not the data module's connection.
        if (kesici.open(m_isci->ayar)) {
            try {
                kesici.run(QStringLiteral("KILL QUERY ") + QString::number(m_isci->oturumNo), {}, {});
            } catch (const SqlError &) {
            }
        }
    }
    // quit ends the thread's event loop once the current job returns; wait gives it ten seconds.
    m_isci->thread.quit();
    if (!m_isci->thread.wait(10000)) {
        // A statement the server does not stop keeps its thread; the thread must not be
        // destroyed under it, so it is left to end on its own.
        qWarning("SQL İşlemleri: the statement did not stop; its thread is left running");
        (void)m_isci.release();
    }
}

QString SqlIslemleri::belgeKlasoru() const
{
    return QDir(m_klasor).filePath(QStringLiteral("Documents"));
}

QString SqlIslemleri::tabloAlani() const
{
    // MySQL names the only column of SHOW TABLES Tables_in_ followed by the database, such as
    // Tables_in_personel.
    return QStringLiteral("Tables_in_") + m_datalar.baglanti.databaseName();
}

void SqlIslemleri::mesajYaz(const QString &mesaj)
{
    m_mesaj = mesaj;
    emit mesajDegisti(mesaj);
}

void SqlIslemleri::sekmeSec(Sekme sekme)
{
    m_sekme = sekme;
    emit sekmeSecildi(sekme);
}

void SqlIslemleri::sonucSekmesi(bool etkin)
{
    m_sonucEtkin = etkin;
    emit sonucSekmesiDegisti(etkin);
}

void SqlIslemleri::FormShow()
{
    try {
        tablolar.close();
        // The table list is read again at each showing, on the data module's connection.
        tablolar.setDatabase(m_datalar.baglanti);
        tablolar.setSql(QStringLiteral("Show Tables"));
        tablolar.open();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(m_pencere, e);
    }
    sekmeSec(Sekme::Sorgu);
    sonucSekmesi(false);
}

QString SqlIslemleri::ilkKelime(const QString &metin)
{
    QString t = metin.trimmed();
    // Spaces become line breaks, so the first non-empty line is the first word. For example, "
    // select *\nfrom t" gives "select".
    t.replace(u' ', u'\n');
    static const QRegularExpression satirSonu(QStringLiteral("\r\n|\r|\n"));
    for (const QString &satir : t.split(satirSonu)) {
        const QString s = satir.trimmed();
        if (!s.isEmpty()) return s;
    }
    return QString();
}

QStringList SqlIslemleri::basliklar(const QString &liste, const QStringList &alanlar)
{
    const QString t = liste.trimmed();
    // Example: "No,Adı" with fields (id, ad, soyad) gives ("No", "Adı", "soyad"). Captions beyond
    // the field count are ignored.
    const QStringList parcalar = t.isEmpty() ? QStringList() : t.split(u',');
    QStringList sonuc;
    for (int i = 0; i < alanlar.size(); ++i)
        sonuc << (i < parcalar.size() ? parcalar[i] : alanlar[i]);
    return sonuc;
}

void SqlIslemleri::basla(const QString &ne, std::function<void(const IsSonucu &)> bitince)
{
    // basla must come before is(): it clears dur, so a stale stop cannot cancel the new job. ayar
    // is written only while no job runs, because RUN and Dosyayaaktar return while m_calisiyor is
    // set.
    m_calisiyor = true;
    m_ne = ne;
    m_bitince = std::move(bitince);
    m_isci->dur = false;
    m_isci->okunan = 0;
    m_kesmeSayaci = 0;
    m_isci->ayar = m_datalar.connection;
    mesajYaz(ne);
    m_ilerlemeSaati.start();
    emit calismaDegisti(true);
}

void SqlIslemleri::bitir(const IsSonucu &s)
{
    m_ilerlemeSaati.stop();
    m_calisiyor = false;
    // m_bitince is emptied before the call, and m_calisiyor is already false when the callback and
    // the signals run.
    const auto bitince = std::exchange(m_bitince, nullptr);
    mesajYaz(QString());
    if (bitince) bitince(s);
    emit calismaDegisti(false);
    emit isBitti();
}

void SqlIslemleri::RUN(const QString &metin, const QString &basliklarMetni)
{
    // Only one job at a time; a second RUN while one runs is ignored.
    if (m_calisiyor) return;
    mesajYaz(QString());
    m_sonHata.clear();
    sekmeSec(Sekme::Sorgu);
    if (metin.trimmed().isEmpty()) return;
    sonucSekmesi(true);
    const QString kelime = ilkKelime(metin).toUpper();
    // Only SELECT and SHOW are spooled for the grid. Any other statement reports its affected
    // count.
    const bool sorgu = kelime == QLatin1String("SELECT") || kelime == QLatin1String("SHOW");
    // The previous spool is released now, so the grid is empty while the statement runs.
    m_sonuc->kapat();
    if (!sorgu) sonucSekmesi(false);

    basla(QStringLiteral("Çalışıyor..."), [this, sorgu, basliklarMetni](const IsSonucu &s) {
        if (s.iptal) {
            mesajYaz(QStringLiteral("Sorgu iptal edildi."));
        } else if (s.hata) {
            m_sonHata = s.hataMetni;
            mesajYaz(s.hataMetni);
        } else if (!sorgu) {
            // A statement that returns rows counts the rows it returned.
            const quint64 n = s.sonuc.hasRows ? s.sonuc.rows : s.sonuc.affected;
            mesajYaz(QStringLiteral("%1 adet kayıt işlem gördü").arg(n));
        } else {
            QStringList adlar;
            for (const QueryField &f : s.alanlar)
                adlar << f.name;
            const QStringList basliklarListesi = basliklar(basliklarMetni, adlar);
            QList<ExportColumn> sutunlar;
            for (int i = 0; i < s.alanlar.size(); ++i)
                sutunlar.append({basliklarListesi[i], columnTypeOf(s.alanlar[i].type)});
            // When no field list arrived, an empty zero-column spool still opens the grid with 0
            // rows.
            auto spool = s.spool ? s.spool : std::make_shared<RowSpool>(0);
            m_sonuc->ac(spool, sutunlar);
            sonucSekmesi(true);
            sekmeSec(Sekme::Sonuc);
            mesajYaz(QStringLiteral("%1 adet kayıt listelendi").arg(spool->count()));
        }
    });

    m_isci->is([metin, sorgu](Isci &isci) {
        IsSonucu s;
        if (!sorgu) {
            s.sonuc = isci.oku(metin, {}, {});
            return s;
        }
        s.sonuc = isci.oku(
            metin,
            [&s](const QList<QueryField> &alanlar) {
                s.alanlar = alanlar;
                // The spool is made when the fields arrive, before the first row, so the row
                // handler always has one.
                s.spool = std::make_shared<RowSpool>(int(alanlar.size()));
            },
            [&s](const QVector<QByteArray> &degerler) { s.spool->append(degerler); });
        if (s.spool) s.spool->finish();
        return s;
    });
}

void SqlIslemleri::iptal()
{
    if (!m_calisiyor) return;
    // dur makes the row handler return false; kes asks the server to stop a statement still
    // running.
    m_isci->dur = true;
    kes();
}

void SqlIslemleri::kes()
{
    // The statement's own connection is busy with it: another one tells the server to stop it.
    try {
        // oturumNo is the worker session's thread id; 0 after a lost connection.
        interruptQuery(m_datalar.baglanti, m_isci->oturumNo);
    } catch (const SqlError &e) {
        mesajYaz(e.message());
    }
}

void SqlIslemleri::tabloAc()
{
    if (!tablolar.isOpen()) return;
    // The name comes from the current row of the table list.
    const QString ad = tablolar.value(tabloAlani()).toString();
    if (ad.isEmpty()) return;
    try {
        IslemAlanTablo.close();
        IslemAlanTablo.setDatabase(m_datalar.baglanti);
        IslemAlanTablo.setSql(store::tablo::alanlar(ad));
        IslemAlanTablo.open();
        IslemVeriTablo.close();
        IslemVeriTablo.setDatabase(m_datalar.baglanti);
        // The grid holds the first rows only; an export reads the whole table.
        IslemVeriTablo.setSql(store::tablo::ilkSatirlar(ad, veriSiniri));
        IslemVeriTablo.setTable(ad);
        IslemVeriTablo.open();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(m_pencere, e);
        return;
    }
    m_tablo = ad;
    m_tabloPaneli = true;
    emit tabloPaneliDegisti(true);
    // A count at the limit means the table may hold more rows than the grid shows.
    if (IslemVeriTablo.count() >= veriSiniri)
        mesajYaz(QStringLiteral("Tablonun ilk %1 kaydı gösteriliyor; dışa aktarım bütün kayıtları yazar.")
                     .arg(veriSiniri));
}

void SqlIslemleri::tabloKapat()
{
    IslemAlanTablo.close();
    IslemVeriTablo.close();
    m_tabloPaneli = false;
    emit tabloPaneliDegisti(false);
}

QString SqlIslemleri::Ac()
{
    const QString ad = m_dialogs.openFileName(m_pencere, QStringLiteral("Aç"), belgeKlasoru(), sorguFiltresi);
    if (ad.isEmpty()) return QString();
    QFile f(ad);
    if (!f.open(QIODevice::ReadOnly)) {
        mesajYaz(QStringLiteral("%1 dosyası okunamıyor: %2").arg(ad, f.errorString()));
        return QString();
    }
    QString metin = decodeText(f.readAll());
    metin.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Line ends become "\n" and one trailing newline is removed. Kaydet adds one back, so "SELECT
    // 1\n" reads as "SELECT 1" and saves unchanged.
    if (metin.endsWith(u'\n')) metin.chop(1);
    return metin;
}

void SqlIslemleri::Kaydet(const QString &metin)
{
    const QString ad = m_dialogs.saveFileName(
        m_pencere, QStringLiteral("Kaydet"),
        QDir(belgeKlasoru()).filePath(QStringLiteral("Yeni Sql Sorgusu.sql")), sorguFiltresi);
    if (ad.isEmpty()) return;
    QString t = metin;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile f(ad);
    // Line by line, each line ended.
    if (!f.open(QIODevice::WriteOnly) || f.write((t + u'\n').toUtf8()) < 0 || !f.commit())
        mesajYaz(QStringLiteral("%1 dosyası yazılamıyor: %2").arg(ad, f.errorString()));
}

void SqlIslemleri::Dosyayaaktar(Kaynak kaynak, int tur)
{
    if (m_calisiyor || tur < 0 || tur > 3) return;
    // The result grid counts the spool's rows; a table export counts the rows the grid holds.
    const int satirlar = kaynak == Kaynak::Sonuc ? m_sonuc->rowCount() : IslemVeriTablo.count();
    if (satirlar == 0) return;
    const Aktarim &a = aktarimlar[tur];
    const QString ad =
        m_dialogs.saveFileName(m_pencere, QStringLiteral("Dışa Aktar"), belgeKlasoru() + u'/', a.filtre);
    if (ad.isEmpty()) return;
    const QString yol = withExtension(ad, formatExtension(a.bicim));
    const ExportFormat bicim = a.bicim;

    basla(QStringLiteral("Aktarılıyor..."), [this, yol](const IsSonucu &s) {
        if (s.iptal)
            mesajYaz(QStringLiteral("Aktarım iptal edildi."));
        else if (s.hata)
            mesajYaz(s.hataMetni);
        else
            mesajYaz(QStringLiteral("%1 adet kayıt %2 dosyasına aktarıldı.").arg(s.aktarilan).arg(yol));
    });

    if (kaynak == Kaynak::Sonuc) {
        // The spool pointer and the columns are copied in, so the export keeps reading them even
        // if the grid closes or opens another result meanwhile.
        m_isci->is([spool = m_sonuc->spool(), sutunlar = m_sonuc->sutunlar(), bicim, yol](Isci &isci) {
            IsSonucu s;
            auto kaynak = spool->source(sutunlar);
            auto yazici = createWriter(bicim, yol);
            s.aktarilan = writeAll(*kaynak, *yazici, [&isci](qint64 n) {
                // Progress is reported as the writer's running count, and a set dur ends the
                // writing.
                isci.okunan = n;
                return !isci.dur;
            });
            return s;
        });
        return;
    }
    // The table's rows come from the server again, as it sends them; named with its database, as
    // the console's own connection may have been moved to another one ("use").
    const QString sql = store::tablo::tumSatirlar(m_datalar.baglanti.databaseName(), m_tablo);
    m_isci->is([sql, bicim, yol](Isci &isci) {
        IsSonucu s;
        auto yazici = createWriter(bicim, yol);
        QList<ExportColumn> sutunlar;
        s.sonuc = isci.oku(
            sql,
            [&](const QList<QueryField> &alanlar) {
                for (const QueryField &f : alanlar)
                    sutunlar.append({f.name, columnTypeOf(f.type)});
                // The writer begins once the column names and types are known, before the first
                // row.
                yazici->begin(sutunlar);
            },
            [&](const QVector<QByteArray> &degerler) {
                QVariantList satir;
                for (int i = 0; i < degerler.size(); ++i)
                    satir << typedValue(sutunlar[i].type, degerler[i].isNull()
                                                              ? QVariant()
                                                              : QVariant(QString::fromUtf8(degerler[i])));
                yazici->writeRow(satir);
            });
        if (s.sonuc.stopped) {
            // Marking a stopped export with -1 skips finish and makes the job's result count as
            // cancelled.
            s.aktarilan = -1;
            return s;
        }
        yazici->finish();
        s.aktarilan = qint64(s.sonuc.rows);
        return s;
    });
}

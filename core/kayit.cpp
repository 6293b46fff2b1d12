#include "kayit.h"

#include "datalar.h"
#include "readerlink.h"
#include "store/hareketler.h"

namespace
{

// `ucret` is written as 0 as the panel program does; it is also the column's default, so the rows
// of both programs are alike.
const char *const girisInsert =
    "insert into personel_giriscikis (personel_id, tarih, giris_saat, ellegiris, "
    "giris_izin, ogun_id, cihaz, mesaj, ucret) values (?, ?, ?, 0, ?, ?, ?, ?, 0)";

} // namespace

void hareketkaydet(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                   const QDate &tarih, const QTime &saat, int durummesaj, int ogun_id, int kalan)
{
    hareketkaydet(datalar, cihaz, isim, kartno, gecisdurum, tarihyaz(tarih, datalar.program()), saatyaz(saat),
                  durummesaj, ogun_id, kalan);
}

void hareketkaydet(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                   const QString &tarih, const QString &saat, int durummesaj, int ogun_id, int kalan)
{
    hareketyaz(datalar, cihaz, isim, kartno, gecisdurum, tarih, saat, durummesaj, ogun_id);
    gecisiteslimet(datalar, Pass{cihaz, gecisdurum, kalan, kartno, isim});
}

void hareketyaz(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                const QString &tarih, const QString &saat, int durummesaj, int ogun_id)
{
    Statement &insert = datalar.hazirla(store::hareketler::insertText);
    insert.exec({kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, ogun_id});
    // Only the new rows are fetched: re-reading a movement list of many thousand rows on every
    // card would make each decision slower as the list grows. When this row is not among them,
    // the table was emptied meanwhile (its numbering starts again) and the list is read afresh.
    if (datalar.harekettable.isOpen() && datalar.harekettable.appendNewRows() == 0)
        datalar.harekettable.refresh();
}

void gecisiteslimet(Tdatalar &datalar, const Pass &pass)
{
    ReaderLink *link = datalar.readerLink();
    if (!link) return;
    const int family = datalar.ayarlar.cihazmodel;
    if (datalar.program() == Program::Manager && (family < 0 || family > 2)) return;
    link->cihazagonder(pass);
}

void giriskaydet(Tdatalar &datalar, qint64 personelId, int cihaz, int mesaj, const QDate &tarih,
                 const QTime &saat, int izin, int ogun_id)
{
    giriskaydet(datalar, personelId, cihaz, mesaj, tarihyaz(tarih, datalar.program()), saatyaz(saat), izin,
                ogun_id);
}

quint64 giriskaydet(Tdatalar &datalar, qint64 personelId, int cihaz, int mesaj, const QString &tarih,
                    const QString &saat, int izin, int ogun_id)
{
    if (izin != 1) return 0;
    Statement &insert = datalar.hazirla(girisInsert);
    insert.exec({std::max<qint64>(personelId, 0), tarih, saat, izin, ogun_id, cihaz, mesaj});
    const quint64 id = insert.lastInsertId();
    // The pass list of the personnel window shows the current holder's rows only; the new row is
    // added there without re-reading the list.
    Dataset &list = datalar.GirisCikisTable;
    if (!list.isOpen()) return id;
    const Dataset *master = list.master();
    if (master) {
        const QVariant current = master->value(QStringLiteral("id"));
        if (!current.isValid() || current.toLongLong() != personelId) return id;
    }
    list.appendRecord(QVariant(qulonglong(id)));
    return id;
}

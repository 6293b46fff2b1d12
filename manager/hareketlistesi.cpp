/*
 * Helpers for the data module's movement table. hareketSutunlari builds grid columns over
 * harekettable, looks up device names in cihaztable and colours rows by gecisdurum.
 * hareketleriBudat and hareketleriTemizle shrink or empty the table in the store and refresh the
 * dataset, so that grids show the result.
 */
#include "hareketlistesi.h"

#include "datalar.h"
#include "store/hareketler.h"
#include "datasetcolumns.h"

DatasetColumns *hareketSutunlari(Tdatalar &datalar, QObject *parent)
{
    auto *s = new DatasetColumns(parent);
    s->setDataset(&datalar.harekettable);
    Dataset *hareket = &datalar.harekettable;
    // gecisdurum 1 gives izinRengi, 2 or 3 gives redRengi, and any other value no colour. It is
    // applied to the two status columns only.
    const DatasetColumns::RowColour durumRengi = [hareket](int row) -> QVariant {
        switch (hareket->value(row, QStringLiteral("gecisdurum")).toInt()) {
        case 1:
            return izinRengi;
        case 2:
        case 3:
            return redRengi;
        default:
            return QVariant();
        }
    };
    const Qt::Alignment sag = Qt::AlignRight;
    s->addColumn({QStringLiteral("S.No"), QStringLiteral("id"), {}, {}, sag});
    s->addColumn({QStringLiteral("Kart No"), QStringLiteral("kartno"), {}, {}, {}});
    s->addColumn({QStringLiteral("Personel Adı Soyadı"), QStringLiteral("isim"), {}, {}, {}});
    s->addColumn({QStringLiteral("Tarih"),
                  QStringLiteral("tarih"),
                  DatasetColumns::dateText(QStringLiteral("dd.MM.yyyy")),
                  {},
                  {}});
    s->addColumn({QStringLiteral("Saat"),
                  QStringLiteral("saat"),
                  DatasetColumns::timeText(QStringLiteral("HH:mm")),
                  {},
                  {}});
    // The stored cihaz value is matched against cihazno in cihaztable, and that row's cihazadi is
    // shown.
    s->addColumn(
        {QStringLiteral("Cihaz"),
         QStringLiteral("cihaz"),
         DatasetColumns::lookup(&datalar.cihaztable, QStringLiteral("cihazno"), QStringLiteral("cihazadi")),
         {},
         {}});
    s->addColumn({QStringLiteral("Geçiş Durumu"),
                  QStringLiteral("gecisdurum"),
                  DatasetColumns::valueList(gecisdurumListesi()),
                  durumRengi,
                  {}});
    s->addColumn({QStringLiteral("Açıklama"),
                  QStringLiteral("durummesaj"),
                  DatasetColumns::valueList(durummesajListesi()),
                  durumRengi,
                  {}});
    s->setRowBackgrounds(satirRengi1, satirRengi2);
    return s;
}

bool hareketleriBudat(Tdatalar &datalar)
{
    datalar.harekettable.refresh();
    // The table is refreshed first so the count is current. For example, with a limit of 1000,
    // 1000 rows return false, while 1001 rows prune HareketSilSayi rows and return true.
    if (datalar.harekettable.count() <= datalar.ayarlar.HareketSilLimit) return false;
    store::hareketler::budat(datalar.baglanti, datalar.ayarlar.HareketSilSayi);
    datalar.harekettable.refresh();
    return true;
}

void hareketleriTemizle(Tdatalar &datalar)
{
    store::hareketler::temizle(datalar.baglanti);
    // Refreshed so the dataset no longer shows the deleted rows.
    datalar.harekettable.refresh();
}

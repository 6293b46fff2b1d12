/*
 * Holds the personnel window's rules over the data module's PersonelTable. The constructor adds a
 * before-post check and follows row and data changes. kisiDegisti compares the id, yemek_tip and
 * kapiyetki with the last values it saw, and refreshes only the views that depend on what changed.
 * The search keeps a set of matching ids from the store, and listede filters rows against it.
 * Every failure ends in hataGoster, which ignores silent errors and turns the server's
 * duplicate-key code into a card-number warning. The file ends with the pass list's value-to-text
 * tables.
 */
#include "personelkartlari.h"

#include "datalar.h"
#include "dialogs.h"
#include "resim.h"
#include "store/cihazlar.h"
#include "store/personel_kartlari.h"
#include "valuelist.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace
{

const QString uyari = QStringLiteral("UYARI");
const QString id = QStringLiteral("id");

} // namespace

PersonelKartlari::PersonelKartlari(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere)
    : QObject(pencere), m_datalar(datalar), m_dialogs(dialogs), m_pencere(pencere)
{
    Dataset &kartlar = datalar.PersonelTable;
    // Runs on every post of PersonelTable, including the post that moving to another person
    // triggers; a throw from it ends the post and reaches the caller as a SqlError.
    kartlar.beforePost.add(this, [this](Dataset &d) { kaydetmedenOnce(d); });
    // The detail datasets follow the person before these run (they were linked first), so the
    // views see the new person's rows. A re-read announces itself by currentRowChanged once its
    // details are read again too.
    connect(&kartlar, &Dataset::currentRowChanged, this, &PersonelKartlari::kisiDegisti);
    // An edit to the current row, such as a check box changing yemek_tip or kapiyetki, refreshes
    // the views through the same comparison.
    connect(&kartlar, &QAbstractItemModel::dataChanged, this, &PersonelKartlari::kisiDegisti);
    // After the list is read again, the search is run again so its id set and the listed rows
    // match the new data.
    connect(&kartlar, &QAbstractItemModel::modelReset, this, &PersonelKartlari::aramayiYenile);
}

QList<Dataset *> PersonelKartlari::veriler() const
{
    Tdatalar &d = m_datalar;
    // kapanabilir posts these in this order, the card before its detail rows.
    return {&d.PersonelTable, &d.GirisCikisTable, &d.konturtable, &d.yemekplantable, &d.kapiyetkitable};
}

bool PersonelKartlari::girisemudahale() const
{
    // Any nonzero setting counts as on.
    return m_datalar.ayarlar.girisemudahale != 0;
}

bool PersonelKartlari::sensorSutunu() const
{
    return m_datalar.ayarlar.SensorKontrol;
}

PersonelKartlari::Etiketler PersonelKartlari::etiketler() const
{
    const Ayarlar &a = m_datalar.ayarlar;
    const QString girinti = QStringLiteral("    ");
    // Each caption is indented four spaces and cut to 20 characters, so a 25-character company
    // name shows only its first 20.
    return {girinti + a.sirket.left(20), girinti + a.departman.left(20), girinti + a.bolum.left(20),
            girinti + a.unvan.left(20), girinti + a.ucret.left(20)};
}

void PersonelKartlari::FormShow()
{
    // Re-reading the person re-reads his passes, credits, meal rights and door permissions too.
    m_datalar.PersonelTable.refresh();
    kapiyetkigoster();
    // With no person at all the meal-rights view shows.
    yemektablogoster();
    // Records the shown id so that the next kisiDegisti does not count this person as new; the
    // photograph is read explicitly just below.
    m_sonId = m_datalar.PersonelTable.value(id);
    resmiOku();
    // Emitted even when no view flipped, so the window also picks up the labels.
    emit gorunumDegisti();
    emit sekmeIstendi(Sekme::PersonelBilgileri);
}

// Search

void PersonelKartlari::ara(const QString &metin)
{
    m_aranan = metin;
    aramayiYenile();
    Dataset &kartlar = m_datalar.PersonelTable;
    // Nothing needs to move when the search is empty, there is no current row, or the current
    // person still matches.
    if (metin.isEmpty() || kartlar.currentRow() < 0 || listede(kartlar.currentRow())) return;
    // The person shown goes out of the list: the first one listed takes his place.
    for (int row = 0; row < kartlar.count(); ++row) {
        if (!listede(row)) continue;
        try {
            // Moving can post a card being typed; a failed check or a duplicate key lands in the
            // catch, and the loop stops at the first listed row either way.
            kartlar.setCurrentRow(row);
        } catch (const SqlError &e) {
            hataGoster(e);
        }
        return;
    }
}

void PersonelKartlari::aramayiYenile()
{
    m_bulunan.clear();
    if (!m_aranan.isEmpty()) {
        try {
            // If the query fails the set stays empty, so a non-empty search then lists only a row
            // being inserted.
            m_bulunan = store::personel_kartlari::ara(m_datalar.baglanti, m_aranan);
        } catch (const SqlError &e) {
            hataGoster(e);
        }
    }
    emit listeDegisti();
}

bool PersonelKartlari::listede(int row) const
{
    if (m_aranan.isEmpty()) return true;
    const QVariant v = m_datalar.PersonelTable.value(row, id);
    // A null id marks a row being inserted; stored ids are compared as unsigned 64-bit values.
    return v.isNull() || m_bulunan.contains(v.toULongLong());
}

// Navigator

bool PersonelKartlari::navigatorDugmesi(DatasetNavigator::Button dugme)
{
    switch (dugme) {
    case DatasetNavigator::Insert:
        // The new card is typed from its card number on; the ordinary insert follows.
        emit sekmeIstendi(Sekme::PersonelBilgileri);
        emit odakIstendi(Alan::KartNo);
        return false;
    case DatasetNavigator::Delete:
        // Delete and Post are taken over (true) so the navigator does not act on them itself.
        sil();
        return true;
    case DatasetNavigator::Post:
        kaydet();
        return true;
    default:
        return false;
    }
}

bool PersonelKartlari::kaydet()
{
    try {
        m_datalar.PersonelTable.post();
        // True only when the post, and so the before-post check, passed.
        return true;
    } catch (const SqlError &e) {
        hataGoster(e);
        return false;
    }
}

void PersonelKartlari::uyar(const QString &metin, Alan alan)
{
    m_dialogs.message(m_pencere, uyari, metin, Dialogs::Icon::Warning);
    emit odakIstendi(alan);
}

void PersonelKartlari::kaydetmedenOnce(Dataset &kart)
{
    // A stored card with neither field changed passes even if its values are odd, so old cards
    // still open and save.
    if (!kart.isModified(QStringLiteral("kartno")) && !kart.isModified(QStringLiteral("giristarihi"))) return;
    // Whitespace-only text such as "   " counts as empty.
    if (kart.value(QStringLiteral("kartno")).toString().trimmed().isEmpty()) {
        uyar(QStringLiteral("Kart numarası boş bırakılamaz"), Alan::KartNo);
        // Silent, because the warning was already shown; hataGoster skips silent errors.
        throw SqlError::silent(QStringLiteral("Kart numarası boş bırakılamaz"));
    }
    // A null or unparsable value gives an invalid QDate and is refused.
    if (!kart.value(QStringLiteral("giristarihi")).toDate().isValid()) {
        uyar(QStringLiteral("İşe giriş tarihi boş bırakılamaz"), Alan::GirisTarihi);
        throw SqlError::silent(QStringLiteral("İşe giriş tarihi boş bırakılamaz"));
    }
}

void PersonelKartlari::hataGoster(const SqlError &e)
{
    if (e.isSilent()) return;
    // The card number is the table's only unique key besides the id the server gives.
    if (e.nativeCode() == 1062) {
        uyar(QStringLiteral("Bu kart numarası (%1) başka bir personelde kayıtlı. Lütfen başka bir kart "
                            "numarası giriniz.")
                 .arg(m_datalar.PersonelTable.value(QStringLiteral("kartno")).toString()),
             Alan::KartNo);
        return;
    }
    m_dialogs.sqlError(m_pencere, e);
}

void PersonelKartlari::sil()
{
    Dataset &kartlar = m_datalar.PersonelTable;
    // Without a current row there is nothing to delete and no question is asked.
    if (kartlar.currentRow() < 0) return;
    if (!m_dialogs.question(m_pencere, QString(),
                            QStringLiteral("Bu personeli silmek istediğinizden emin misiniz? "),
                            Dialogs::Icon::Warning))
        return;
    try {
        kartlar.deleteCurrent();
        // Both the list and the archive are read again, since a deleted person appears in
        // SilinenPersonelTable.
        kartlar.refresh();
        m_datalar.SilinenPersonelTable.refresh();
    } catch (const SqlError &e) {
        if (e.nativeCode() == 1062)
            // The archive keeps one card per card number.
            m_dialogs.message(m_pencere, uyari,
                              QStringLiteral("Bu kart numarasıyla silinmiş bir personel arşivde zaten var; "
                                             "personel silinemedi."),
                              Dialogs::Icon::Warning);
        else
            hataGoster(e);
    }
}

bool PersonelKartlari::detayDugmesi(DatasetNavigator::Button dugme)
{
    if (dugme != DatasetNavigator::Insert) return false;
    const Dataset &kartlar = m_datalar.PersonelTable;
    // With no person the press is taken over and no detail row is added.
    if (kartlar.currentRow() < 0) return true;
    if (kartlar.state() == Dataset::State::Insert || kartlar.state() == Dataset::State::Edit)
        return !kaydet();
    return false;
}

// Views

void PersonelKartlari::kisiDegisti()
{
    const Dataset &kartlar = m_datalar.PersonelTable;
    const QVariant kisi = kartlar.value(id);
    const QVariant yemekTip = kartlar.value(QStringLiteral("yemek_tip"));
    const QVariant kapiYetki = kartlar.value(QStringLiteral("kapiyetki"));
    // The isNull comparison also counts a change between a null id and a stored one, such as
    // leaving a card being inserted, as a new person.
    const bool yeniKisi = kisi != m_sonId || kisi.isNull() != m_sonId.isNull();
    // A new person refreshes both views; otherwise each view refreshes only when its own field
    // changed, so ticking tumyetkibox touches only the door view.
    const bool tipDegisti = yeniKisi || yemekTip != m_sonYemekTip;
    const bool yetkiDegisti = yeniKisi || kapiYetki != m_sonKapiYetki;
    m_sonId = kisi;
    m_sonYemekTip = yemekTip;
    m_sonKapiYetki = kapiYetki;
    if (tipDegisti) yemektablogoster();
    if (yetkiDegisti) kapiyetkigoster();
    if (yeniKisi) resmiOku();
}

void PersonelKartlari::yemektablogoster()
{
    // yemek_tip 1 shows the credit view and any other value shows the rights view; the signal
    // fires only when the view flips.
    const bool kontorlu = m_datalar.PersonelTable.value(QStringLiteral("yemek_tip")).toInt() == 1;
    if (kontorlu == m_kontorGorunumu) return;
    m_kontorGorunumu = kontorlu;
    emit gorunumDegisti();
}

void PersonelKartlari::kapiyetkigoster()
{
    // Door permissions are handled only while the main window reports it is ready.
    if (!hazir()) return;
    Dataset &kartlar = m_datalar.PersonelTable;
    const bool tumKapilar = kartlar.value(QStringLiteral("kapiyetki")).toInt() == 1;
    // The grid is shown exactly when kapiyetki is not 1; with kapiyetki 1 and the grid shown, true
    // == true flips it to hidden.
    if (m_yetkiGridi == tumKapilar) {
        m_yetkiGridi = !tumKapilar;
        emit gorunumDegisti();
    }
    // A person allowed through all doors needs no per-door rows.
    if (tumKapilar) return;
    // A card not saved yet has no id for its rows.
    const QVariant kisi = kartlar.value(id);
    if (kisi.isNull()) return;
    Dataset &yetkiler = m_datalar.kapiyetkitable;
    // Rows of devices that no longer exist count too: such a person gets no new rows.
    if (yetkiler.count() >= m_datalar.cihaztable.count()) return;
    try {
        Dataset &cihazlar = m_datalar.walker;
        // The shared walker dataset is reused to read the current device list.
        cihazlar.setSql(store::cihazlar::selectText());
        cihazlar.open();
        for (int c = 0; c < cihazlar.count(); ++c) {
            const QVariant cihazno = cihazlar.value(c, QStringLiteral("cihazno"));
            bool var = false;
            // Each device is matched against the person's rows by a linear scan on cihazno.
            for (int r = 0; r < yetkiler.count() && !var; ++r)
                var = yetkiler.value(r, QStringLiteral("cihazno")).toLongLong() == cihazno.toLongLong();
            if (var) continue;
            yetkiler.append();
            yetkiler.setValue(QStringLiteral("cihazno"), cihazno);
            // A device row that was added gets yetki 0 and the current person's id.
            yetkiler.setValue(QStringLiteral("yetki"), 0);
            yetkiler.setValue(QStringLiteral("personel_id"), kisi);
            yetkiler.post();
        }
    } catch (const SqlError &e) {
        hataGoster(e);
    }
}

void PersonelKartlari::kontor_boxClick()
{
    // The bound field is already set, so saving here stores the box's change at once.
    kaydet();
}

void PersonelKartlari::tumyetkiboxClick()
{
    kaydet();
}

void PersonelKartlari::kodTablosunuAc(KodTablosu tablo)
{
    // Does nothing until an opener has been set.
    if (m_kodTablosuAcici) m_kodTablosuAcici(tablo);
}

// Photograph

void PersonelKartlari::resmiOku()
{
    // Cleared first so that a card without an id, or a failed read, shows no picture; resimDegisti
    // fires either way.
    m_resim.clear();
    const QVariant kisi = m_datalar.PersonelTable.value(id);
    if (!kisi.isNull()) {
        try {
            m_resim = store::personel_kartlari::resim(m_datalar.baglanti, kisi);
        } catch (const SqlError &e) {
            hataGoster(e);
        }
    }
    emit resimDegisti();
}

void PersonelKartlari::resimYukle()
{
    Dataset &kartlar = m_datalar.PersonelTable;
    if (kartlar.currentRow() < 0) return;
    const QString yol =
        m_dialogs.openFileName(m_pencere, QStringLiteral("Resim Seç"), QString(),
                               QStringLiteral("Jpeg Resim Dosyaları (*.jpg *.jpeg *.JPG *.JPEG)"));
    if (yol.isEmpty()) return;
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) {
        m_dialogs.message(m_pencere, uyari,
                          QStringLiteral("Dosya okunamadı: %1").arg(QFileInfo(yol).fileName()),
                          Dialogs::Icon::Warning);
        return;
    }
    try {
        const HazirResim r =
            resimHazirla(dosya.readAll(), store::personel_kartlari::resimSiniri(m_datalar.baglanti));
        if (!r.hata.isEmpty()) {
            m_dialogs.message(m_pencere, uyari, r.hata, Dialogs::Icon::Warning);
            return;
        }
        // The picture belongs to a stored card: a card being typed is saved first.
        if (kartlar.state() != Dataset::State::Browse && !kaydet()) return;
        // The id is read after the save, so a new card uses the id the server just gave it.
        store::personel_kartlari::resimYaz(m_datalar.baglanti, kartlar.value(id), r.jpeg);
        m_resim = r.jpeg;
        emit resimDegisti();
    } catch (const SqlError &e) {
        hataGoster(e);
    }
}

void PersonelKartlari::resmiKaldir()
{
    Dataset &kartlar = m_datalar.PersonelTable;
    // There is nothing to remove without a picture or a stored card.
    if (m_resim.isEmpty() || kartlar.value(id).isNull()) return;
    if (!m_dialogs.question(m_pencere, QString(), QStringLiteral("Personelin resmi kaldırılsın mı?"),
                            Dialogs::Icon::Warning))
        return;
    try {
        // Writing an empty byte array removes the stored picture.
        store::personel_kartlari::resimYaz(m_datalar.baglanti, kartlar.value(id), QByteArray());
        m_resim.clear();
        emit resimDegisti();
    } catch (const SqlError &e) {
        hataGoster(e);
    }
}

bool PersonelKartlari::kapanabilir()
{
    try {
        // The first post that fails stops the loop; datasets posted before it stay saved.
        for (Dataset *d : veriler())
            d->post();
    } catch (const SqlError &e) {
        hataGoster(e);
        // False keeps the window open, with the failed data still being typed.
        return false;
    }
    return true;
}

const ValueList &gecisIzinListesi()
{
    // Function-local statics are built once, on the first call, and are shared after that.
    static const ValueList list{{1, QStringLiteral("İzin verildi ")}, {2, QStringLiteral("İzin verilmedi")}};
    return list;
}

const ValueList &gecisMesajListesi()
{
    static const ValueList list{
        {1, QStringLiteral("Geçiş izni verildi")},
        {2, QStringLiteral("Yemek Hakkı Yok")},
        {3, QStringLiteral("Yeterli Kontörü yok")},
        {4, QStringLiteral("Yemek saati dışında giriş")},
        {5, QStringLiteral("Tanımsız Personel")},
        {7, QStringLiteral("Tarih Hatası")},
        {8, QStringLiteral("Tanımsız cihaz")},
        {9, QStringLiteral("Kapıdan Geçiş Yetkisi Yok")},
        {10, QStringLiteral("Günlük yemek hakkını aştı")},
    };
    return list;
}

const ValueList &sensorDurumListesi()
{
    static const ValueList list{{0, QStringLiteral("Kapıdan Geçilmedi")},
                                {1, QStringLiteral("Kapıdan Geçildi")}};
    return list;
}

#pragma once

#include "datasetnavigator.h"
#include "kodtablolari.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <functional>

class Dataset;
class Dialogs;
class QWidget;
class SqlError;
class Tdatalar;

// The personnel cards without their window: a current-person cursor over the data module's
// `PersonelTable` (with its four detail datasets) and every rule of the window: the search, the
// navigator's taken-over buttons and their checks, the meal and door views, the door-permission
// top-up, the check boxes that store at once and the photograph. The window shows what this
// class decides and forwards the user's actions to it; every box goes through the dialog
// interface.
//
// Decided here:
// - a duplicate card number is refused by the server (unique key) and shown as "Bu kart numarası
//   başka bir personelde kayıtlı"; the card stays in edit with everything typed;
// - the two card checks run before every save of a card, not only the navigator's: moving to
//   another person saves the card being typed too. They judge only a new card or a changed card
//   number or entry date, so that stored cards with odd values still open and save;
// - a new detail row (meal right, credit, door permission) of a card not yet saved saves the
//   card first, so that the row gets its `personel_id`;
// - closing the window saves what is being typed; a save that fails keeps the window open.
class PersonelKartlari : public QObject
{
    Q_OBJECT
public:
    enum class Alan { KartNo, GirisTarihi };
    enum class Sekme { PersonelBilgileri, GecisSaatleri, YemekHakedisleri, KapiYetkileri };
    // The captions of the fields whose names the site configures.
    struct Etiketler {
        QString sirket, departman, bolum, unvan, ucret;
    };

    // `pencere` parents the boxes and owns the checks added to the datasets.
    PersonelKartlari(Tdatalar &datalar, Dialogs &dialogs, QWidget *pencere);

    Tdatalar &datalar() const { return m_datalar; }
    // The main window's ready flag: door permissions are looked after only while it is set.
    void setHazir(std::function<bool()> hazir) { m_hazir = std::move(hazir); }
    // Opens the code-table window for a table (the "+" buttons).
    void setKodTablosuAcici(std::function<void(KodTablosu)> ac) { m_kodTablosuAcici = std::move(ac); }

    // `girisemudahale`: the pass list may be edited and its navigator is shown.
    bool girisemudahale() const;
    // Each showing: re-reads the person and his rows and sets the views.
    void FormShow();

    // The search: persons whose card number, first name or surname begins with the text.
    void ara(const QString &metin);
    QString aranan() const { return m_aranan; }
    // Whether a row of the personnel dataset is listed (a row being inserted always is).
    bool listede(int row) const;

    // The personnel navigator's buttons: true when the press was taken over.
    bool navigatorDugmesi(DatasetNavigator::Button dugme);
    // Post (after the checks); errors are shown.
    bool kaydet();
    // Delete, after the question; then the list and the archive are read again.
    void sil();
    // A detail navigator's button: a new row of a card not yet saved saves the card first.
    bool detayDugmesi(DatasetNavigator::Button dugme);

    void yemektablogoster();
    void kapiyetkigoster();
    // The check boxes store at once (the field is set by the box's binding).
    void kontor_boxClick();
    void tumyetkiboxClick();
    void kodTablosunuAc(KodTablosu tablo);

    // Chooses a picture file and stores it for the current person at once.
    void resimYukle();
    void resmiKaldir();
    // The current person's stored picture; empty when there is none.
    QByteArray resim() const { return m_resim; }

    // Saves what is being typed; false (the error shown) when a save failed.
    bool kapanabilir();
    // Shows a failed operation: nothing for a check that has spoken already, the duplicate card
    // number in the user's words, otherwise the standard box.
    void hataGoster(const SqlError &e);

    // What the window shows.
    bool kontorGorunumu() const { return m_kontorGorunumu; }
    bool yetkiGridiGorunur() const { return m_yetkiGridi; }
    bool sensorSutunu() const;
    Etiketler etiketler() const;

signals:
    // A view changed: credit or rights view, door grid, labels.
    void gorunumDegisti();
    // The list of persons shown changed (a search, or the list was read again).
    void listeDegisti();
    void resimDegisti();
    void odakIstendi(PersonelKartlari::Alan alan);
    void sekmeIstendi(PersonelKartlari::Sekme sekme);

private:
    void kaydetmedenOnce(Dataset &kart);
    void uyar(const QString &metin, Alan alan);
    void kisiDegisti();
    void aramayiYenile();
    void resmiOku();
    bool hazir() const { return m_hazir && m_hazir(); }
    QList<Dataset *> veriler() const;

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QWidget *m_pencere;
    std::function<bool()> m_hazir;
    std::function<void(KodTablosu)> m_kodTablosuAcici;

    QString m_aranan;
    QSet<qulonglong> m_bulunan;
    QVariant m_sonId;
    QVariant m_sonYemekTip, m_sonKapiYetki;
    bool m_kontorGorunumu = false;
    bool m_yetkiGridi = true;
    QByteArray m_resim;
};

class ValueList;
// The pass list's texts: `giris_izin`, `mesaj` (as this window words them) and `SensorDurum`.
const ValueList &gecisIzinListesi();
const ValueList &gecisMesajListesi();
const ValueList &sensorDurumListesi();

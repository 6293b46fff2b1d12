/*
 * Builds the personnel dialog: a searchable card list on the left and four tabs on the right, all
 * bound to the data module's datasets. Every action is forwarded to a PersonelKartlari made first
 * in the constructor. The page builders need m_personel and m_binder to exist already. They fill
 * the member widget pointers, which the constructor then wires with the shared error handler and
 * today's date. PersonelKartlari signals drive the view back (list filtering, tab and focus
 * requests, the picture), and uygula sets panels, columns and labels from its state. showEvent
 * runs the opening work and done asks before closing.
 */
#include "tpersonelform.h"

#include "datalar.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dateedit.h"
#include "dialogs.h"
#include "fieldbinder.h"
#include "personelkartlari.h"
#include "resim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

using Editor = DatasetColumns::Editor;

// The six buttons shown on each detail navigator built by detayNavigatoru; the list navigator
// keeps its own defaults in compact form.
const DatasetNavigator::Buttons detayDugmeleri = DatasetNavigator::Insert | DatasetNavigator::Delete |
                                                 DatasetNavigator::Edit | DatasetNavigator::Post |
                                                 DatasetNavigator::Cancel | DatasetNavigator::Refresh;

// A column with only title, field and display; the two trailing members are left empty.
DatasetColumns::Column sutun(const QString &baslik, const QString &alan,
                             DatasetColumns::Display gosterim = {})
{
    return {baslik, alan, std::move(gosterim), {}, {}};
}

} // namespace

Tpersonelform::Tpersonelform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("personelform"));
    setWindowTitle(QStringLiteral("Personel İşlemleri"));
    resize(1000, 620);
    // Made before any page, because the page builders connect widgets to it and read its settings.
    m_personel = new PersonelKartlari(datalar, dialogs, this);
    PersonelKartlari *p = m_personel;
    // Every grid, navigator, column set and the binder report SQL errors through this one
    // PersonelKartlari handler.
    const auto hata = [p](const SqlError &e) { p->hataGoster(e); };
    // Today's date is taken from the data module's clock rather than the system date.
    const auto bugun = [&datalar] { return datalar.clock()->now().date(); };

    // Left side: the search, the list of persons and its navigator.
    auto *arabaslik = new QLabel(QStringLiteral("      Personel Ara"), this);
    aratext = new QLineEdit(this);
    aratext->setClearButtonEnabled(true);
    auto *liste = new DatasetColumns(this);
    liste->setDataset(&datalar.PersonelTable);
    liste->addColumn(sutun(QStringLiteral("Kart No"), QStringLiteral("kartno")));
    liste->addColumn(sutun(QStringLiteral("Adı"), QStringLiteral("adi")));
    liste->addColumn(sutun(QStringLiteral("Soyadı"), QStringLiteral("soyadi")));
    personelgrid = new DatasetGrid(this);
    personelgrid->setColumns(liste);
    personelgrid->setColumnWeights({30, 35, 35});
    // Rows that PersonelKartlari::listede rejects are hidden. The search text reaches it through
    // ara, and listeDegisti makes the grid filter again.
    personelgrid->setRowFilter([p](int row) { return p->listede(row); });
    personelgrid->onError = hata;
    navigator = new DatasetNavigator(dialogs, this);
    navigator->setDataset(&datalar.PersonelTable);
    navigator->setCompact(true);
    // The list navigator's clicks go to PersonelKartlari::navigatorDugmesi, and its result is
    // handed back to the navigator.
    navigator->onButtonClick = [p](DatasetNavigator::Button b) { return p->navigatorDugmesi(b); };
    navigator->onError = hata;
    auto *sol = new QVBoxLayout;
    sol->addWidget(arabaslik);
    sol->addWidget(aratext);
    sol->addWidget(personelgrid, 1);
    sol->addWidget(navigator);

    // The binder must exist before the page builders, since each of them binds its editors to
    // PersonelTable fields through it.
    m_binder = new FieldBinder(this);
    m_binder->setDataset(&datalar.PersonelTable);
    m_binder->onError = hata;

    sayfalar = new QTabWidget(this);
    sayfalar->addTab(bilgiSayfasi(datalar), QStringLiteral("Personel Bilgileri"));
    sayfalar->addTab(gecisSayfasi(datalar, dialogs), QStringLiteral("Geçiş Saatleri"));
    sayfalar->addTab(yemekSayfasi(datalar, dialogs), QStringLiteral("Yemek Hakedişleri"));
    sayfalar->addTab(kapiSayfasi(datalar), QStringLiteral("Kapı Yetkileri"));
    // These four pointers are set by the page builders just above, so this loop must follow the
    // addTab calls.
    for (DatasetGrid *g : {girisgrid, yemekgrid, kontorgrid, kapiyetkigrid}) {
        g->onError = hata;
        g->today = bugun;
        // The column sets report their own errors, separately from their grids.
        g->columns()->onError = hata;
    }
    giristarihiedit->today = bugun;
    cikistarihiedit->today = bugun;

    auto *duzen = new QHBoxLayout(this);
    // Stretch 0 for the list and 1 for the tabs: widening the dialog widens only the tabs.
    duzen->addLayout(sol, 0);
    duzen->addWidget(sayfalar, 1);
    sol->setContentsMargins(0, 0, 0, 0);
    personelgrid->setMinimumWidth(300);

    // Each keystroke in the search box goes straight to PersonelKartlari::ara.
    connect(aratext, &QLineEdit::textChanged, p, &PersonelKartlari::ara);
    connect(p, &PersonelKartlari::listeDegisti, personelgrid, &DatasetGrid::refilter);
    connect(p, &PersonelKartlari::gorunumDegisti, this, &Tpersonelform::uygula);
    connect(p, &PersonelKartlari::resimDegisti, this, &Tpersonelform::resmiGoster);
    connect(p, &PersonelKartlari::sekmeIstendi, this,
            [this](PersonelKartlari::Sekme s) { sayfalar->setCurrentIndex(int(s)); });
    connect(p, &PersonelKartlari::odakIstendi, this, [this](PersonelKartlari::Alan a) {
        (a == PersonelKartlari::Alan::KartNo ? static_cast<QWidget *>(kartnoedit) : giristarihiedit)
            ->setFocus();
    });
    // Both run once so that labels, panels and the picture match the current state before any
    // signal arrives.
    uygula();
    resmiGoster();
}

QWidget *Tpersonelform::bilgiSayfasi(Tdatalar &datalar)
{
    auto *sayfa = new QWidget;
    auto *grup = new QGroupBox(QStringLiteral("Personel Bilgileri"), sayfa);
    auto *form = new QFormLayout(grup);
    // Makes a length-limited line edit, binds it to the field and stores it in the member passed
    // by reference.
    auto metin = [&](QLineEdit *&edit, const QString &alan, int uzunluk) {
        edit = new QLineEdit;
        edit->setMaxLength(uzunluk);
        m_binder->bind(edit, alan);
        return edit;
    };
    form->addRow(QStringLiteral("    Kart No"), metin(kartnoedit, QStringLiteral("kartno"), 16));
    form->addRow(QStringLiteral("    Adı"), metin(adiedit, QStringLiteral("adi"), 20));
    form->addRow(QStringLiteral("    Soyadı"), metin(soyadiedit, QStringLiteral("soyadi"), 20));

    // The code fields list their table and open it from the "+" beside them.
    auto kod = [&](QLabel *&label, QComboBox *&box, QToolButton *&ekle, const QString &alan, Dataset &tablo,
                   KodTablosu kodTablosu, const QString &ipucu) {
        label = new QLabel;
        box = new QComboBox;
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The combo writes the code table's id into the field and shows that row's aciklama.
        m_binder->bind(box, alan, &tablo, QStringLiteral("id"), QStringLiteral("aciklama"));
        ekle = new QToolButton;
        ekle->setText(QStringLiteral("+"));
        ekle->setToolTip(ipucu);
        connect(ekle, &QToolButton::clicked, m_personel,
                [this, kodTablosu] { m_personel->kodTablosunuAc(kodTablosu); });
        auto *satir = new QHBoxLayout;
        satir->addWidget(box, 1);
        satir->addWidget(ekle);
        form->addRow(label, satir);
    };
    kod(sirketlabel, sirketcombo, sirketekle, QStringLiteral("sirket_kod"), datalar.sirkettable,
        KodTablosu::Sirket, QStringLiteral("Şirket Ekle"));
    kod(departmanlabel, departmancombo, departmanekle, QStringLiteral("departman_kod"),
        datalar.departmantable, KodTablosu::Departman, QStringLiteral("Departman Ekle"));
    kod(bolumlabel, bolumcombo, bolumekle, QStringLiteral("bolum_kod"), datalar.bolumtable, KodTablosu::Bolum,
        QStringLiteral("Bölüm Ekle"));
    // The labels of the code rows, the title and the first price start empty; uygula fills them
    // from etiketler().
    unvanlabel = new QLabel;
    form->addRow(unvanlabel, metin(unvanedit, QStringLiteral("unvani"), 30));

    // The five prices: currency with five decimals (float(12,5)).
    for (int i = 1; i <= 5; ++i) {
        auto *ucret = new QDoubleSpinBox;
        ucret->setDecimals(5);
        // Seven integer digits and five decimals, the widest value a 12,5 column can hold.
        ucret->setRange(-9999999.99999, 9999999.99999);
        ucret->setButtonSymbols(QAbstractSpinBox::NoButtons);
        ucret->setAlignment(Qt::AlignRight);
        m_binder->bind(ucret, QStringLiteral("ucret%1").arg(i));
        ucretedit << ucret;
        // Only the first price has a label widget that uygula can rename; the other four keep
        // fixed titles.
        if (i == 1) {
            ucretlabel = new QLabel;
            form->addRow(ucretlabel, ucret);
        } else {
            form->addRow(QStringLiteral("    Ücret %1").arg(i), ucret);
        }
    }
    giristarihiedit = new DateEdit;
    m_binder->bind(giristarihiedit, QStringLiteral("giristarihi"));
    form->addRow(QStringLiteral("    İşe Giriş Tarihi"), giristarihiedit);
    cikistarihiedit = new DateEdit;
    m_binder->bind(cikistarihiedit, QStringLiteral("cikistarihi"));
    form->addRow(QStringLiteral("    İşten Çıkış Tarihi"), cikistarihiedit);

    // The photograph, chosen from a file and stored at once.
    resimkutusu = new QLabel;
    resimkutusu->setFixedSize(120, 130);
    resimkutusu->setFrameShape(QFrame::Box);
    resimkutusu->setAlignment(Qt::AlignCenter);
    // Right-clicking the picture box shows its two actions as a menu.
    resimkutusu->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *secGirdisi = new QAction(QStringLiteral("Resim Seç..."), resimkutusu);
    auto *kaldirGirdisi = new QAction(QStringLiteral("Resmi Kaldır"), resimkutusu);
    resimkutusu->addAction(secGirdisi);
    resimkutusu->addAction(kaldirGirdisi);
    // Choosing or removing is PersonelKartlari's work; the box is redrawn when it emits
    // resimDegisti.
    connect(secGirdisi, &QAction::triggered, m_personel, &PersonelKartlari::resimYukle);
    connect(kaldirGirdisi, &QAction::triggered, m_personel, &PersonelKartlari::resmiKaldir);
    auto *olcu = new QLabel(QStringLiteral("120x130"));
    olcu->setAlignment(Qt::AlignCenter);
    olcu->setStyleSheet(QStringLiteral("color: grey"));
    resimsec = new QPushButton(QStringLiteral("Resim Seç..."));
    connect(resimsec, &QPushButton::clicked, m_personel, &PersonelKartlari::resimYukle);
    // Their windows (the deleted-personnel archive and the PDKS link) come later.
    SilinenButon = new QPushButton(QStringLiteral("Silinen Personeller"));
    SilinenButon->setEnabled(false);
    esitlebuton = new QPushButton(QStringLiteral("PDKS Eşitle"));
    esitlebuton->setEnabled(false);

    auto *yan = new QVBoxLayout;
    yan->addWidget(resimkutusu, 0, Qt::AlignHCenter);
    yan->addWidget(olcu);
    yan->addWidget(resimsec);
    yan->addStretch();
    yan->addWidget(SilinenButon);
    yan->addWidget(esitlebuton);
    auto *duzen = new QHBoxLayout(sayfa);
    duzen->addWidget(grup, 1);
    duzen->addLayout(yan);
    return sayfa;
}

QWidget *Tpersonelform::gecisSayfasi(Tdatalar &datalar, Dialogs &dialogs)
{
    auto *sayfa = new QWidget;
    auto *s = new DatasetColumns(this);
    s->setDataset(&datalar.GirisCikisTable);
    // Fixed choice lists are captured by value, while the lookup lambdas below read their dataset
    // each time they are called.
    const auto liste = [](const ValueList &l) { return [l] { return l; }; };
    // Each setEditor takes the index that addColumn returns. The display turns stored values into
    // text, and the editor sets how a cell is changed.
    s->setEditor(s->addColumn(sutun(QStringLiteral("Tarih"), QStringLiteral("tarih"),
                                    DatasetColumns::dateText(QStringLiteral("dd.MM.yyyy")))),
                 Editor::Date);
    s->setEditor(s->addColumn(sutun(QStringLiteral("Saat"), QStringLiteral("giris_saat"),
                                    DatasetColumns::timeText(QStringLiteral("HH:mm")))),
                 Editor::Time);
    s->setEditor(s->addColumn(sutun(QStringLiteral("Durum"), QStringLiteral("giris_izin"),
                                    DatasetColumns::valueList(gecisIzinListesi()))),
                 Editor::Choice, liste(gecisIzinListesi()));
    Dataset *ogunler = &datalar.oguntable;
    s->setEditor(s->addColumn(sutun(
                     QStringLiteral("Öğün Adı"), QStringLiteral("ogun_id"),
                     DatasetColumns::lookup(ogunler, QStringLiteral("id"), QStringLiteral("ogun_adi")))),
                 Editor::Choice, [ogunler] {
                     return ValueList::of(*ogunler, QStringLiteral("id"), QStringLiteral("ogun_adi"));
                 });
    Dataset *cihazlar = &datalar.cihaztable;
    s->setEditor(s->addColumn(sutun(QStringLiteral("Cihaz"), QStringLiteral("cihaz"),
                                    DatasetColumns::lookup(cihazlar, QStringLiteral("cihazno"),
                                                           QStringLiteral("cihazadi")))),
                 Editor::Choice, [cihazlar] {
                     return ValueList::of(*cihazlar, QStringLiteral("cihazno"), QStringLiteral("cihazadi"));
                 });
    s->setEditor(s->addColumn(sutun(QStringLiteral("Açıklama"), QStringLiteral("mesaj"),
                                    DatasetColumns::valueList(gecisMesajListesi()))),
                 Editor::Choice, liste(gecisMesajListesi()));
    // The sensor column's index is kept so that uygula can hide it when sensorSutunu() is false.
    m_sensorSutunu = s->addColumn(sutun(QStringLiteral("Kapı açıldı mı"), QStringLiteral("SensorDurum"),
                                        DatasetColumns::valueList(sensorDurumListesi())));
    s->setEditor(m_sensorSutunu, Editor::Choice, liste(sensorDurumListesi()));
    girisgrid = new DatasetGrid;
    girisgrid->setColumns(s);
    // Seven weights, one for each column added above.
    girisgrid->setColumnWeights({12, 8, 13, 16, 22, 24, 15});
    giris_nav = detayNavigatoru(dialogs, datalar.GirisCikisTable);
    // The passes are the readers' record: edited only where the site allows it.
    const bool mudahale = m_personel->girisemudahale();
    girisgrid->setEditable(mudahale);
    giris_nav->setVisible(mudahale);
    auto *duzen = new QVBoxLayout(sayfa);
    duzen->addWidget(girisgrid, 1);
    duzen->addWidget(giris_nav);
    return sayfa;
}

DatasetNavigator *Tpersonelform::detayNavigatoru(Dialogs &dialogs, Dataset &veri)
{
    // Made without a parent; the layout it is added to gives it one.
    auto *nav = new DatasetNavigator(dialogs);
    nav->setDataset(&veri);
    nav->setVisibleButtons(detayDugmeleri);
    PersonelKartlari *p = m_personel;
    // Detail buttons go to detayDugmesi instead of the list navigator's handler.
    nav->onButtonClick = [p](DatasetNavigator::Button b) { return p->detayDugmesi(b); };
    nav->onError = [p](const SqlError &e) { p->hataGoster(e); };
    return nav;
}

QWidget *Tpersonelform::yemekSayfasi(Tdatalar &datalar, Dialogs &dialogs)
{
    auto *sayfa = new QWidget;
    azamihakedit = new QSpinBox;
    // From 0 up to 999 meals a day can be entered.
    azamihakedit->setRange(0, 999);
    m_binder->bind(azamihakedit, QStringLiteral("AzamiHak"));
    kontor_box = new QCheckBox(QStringLiteral("Bu Personele Kontörlü Sistemi Uygula"));
    // The binding sets the field on the click; the handler then stores it.
    m_binder->bind(kontor_box, QStringLiteral("yemek_tip"));
    connect(kontor_box, &QCheckBox::clicked, m_personel, &PersonelKartlari::kontor_boxClick);
    yemeklabel = new QLabel;
    QFont kalin = yemeklabel->font();
    kalin.setBold(true);
    yemeklabel->setFont(kalin);

    auto *haklar = new DatasetColumns(this);
    haklar->setDataset(&datalar.yemekplantable);
    // One date display shared by the meal-plan grid and the credit grid.
    const auto tarih = DatasetColumns::dateText(QStringLiteral("dd.MM.yyyy"));
    haklar->setEditor(
        haklar->addColumn(sutun(QStringLiteral("Tarihinden"), QStringLiteral("tarihinden"), tarih)),
        Editor::Date);
    haklar->setEditor(haklar->addColumn(sutun(QStringLiteral("Tarihine"), QStringLiteral("tarihine"), tarih)),
                      Editor::Date);
    Dataset *ogunler = &datalar.oguntable;
    // The field is named ogun_adi but is matched against oguntable's id, and its ogun_adi is
    // shown.
    haklar->setEditor(haklar->addColumn(sutun(
                          QStringLiteral("Öğün Adı"), QStringLiteral("ogun_adi"),
                          DatasetColumns::lookup(ogunler, QStringLiteral("id"), QStringLiteral("ogun_adi")))),
                      Editor::Choice, [ogunler] {
                          return ValueList::of(*ogunler, QStringLiteral("id"), QStringLiteral("ogun_adi"));
                      });
    haklar->setEditor(haklar->addColumn(sutun(QStringLiteral("Miktarı"), QStringLiteral("miktar"))),
                      Editor::Integer);
    yemekgrid = new DatasetGrid;
    yemekgrid->setColumns(haklar);
    yemekgrid->setEditable(true);
    yemekgrid->setColumnWeights({25, 25, 35, 15});
    yemeknav = detayNavigatoru(dialogs, datalar.yemekplantable);

    auto *kontorler = new DatasetColumns(this);
    kontorler->setDataset(&datalar.konturtable);
    kontorler->setEditor(kontorler->addColumn(sutun(QStringLiteral("Tarih"), QStringLiteral("tarih"), tarih)),
                         Editor::Date);
    kontorler->setEditor(
        kontorler->addColumn(sutun(QStringLiteral("Kontör Miktarı"), QStringLiteral("miktar"))),
        Editor::Integer);
    kontorgrid = new DatasetGrid;
    kontorgrid->setColumns(kontorler);
    kontorgrid->setEditable(true);
    kontorgrid->setColumnWeights({50, 50});
    kontornav = detayNavigatoru(dialogs, datalar.konturtable);
    kalanlabel = new QLabel(QStringLiteral("  Kalan Kontör Miktarı"));
    kalankontoredit = new QLineEdit;
    kalankontoredit->setReadOnly(true);
    kalankontoredit->setAlignment(Qt::AlignRight);
    // Read-only: the remaining credit is shown from the field, never typed.
    m_binder->bind(kalankontoredit, QStringLiteral("kalankontor"));

    // The meal-plan panel and the credit panel share the page, and uygula shows exactly one of
    // them.
    m_yemekpanel = new QWidget;
    auto *yemekDuzen = new QVBoxLayout(m_yemekpanel);
    yemekDuzen->setContentsMargins(0, 0, 0, 0);
    yemekDuzen->addWidget(yemekgrid, 1);
    yemekDuzen->addWidget(yemeknav);
    m_kontorpanel = new QWidget;
    auto *kontorDuzen = new QVBoxLayout(m_kontorpanel);
    kontorDuzen->setContentsMargins(0, 0, 0, 0);
    kontorDuzen->addWidget(kontorgrid, 1);
    kontorDuzen->addWidget(kontornav);
    auto *kalan = new QHBoxLayout;
    kalan->setContentsMargins(0, 0, 0, 0);
    kalan->addWidget(kalanlabel);
    kalan->addWidget(kalankontoredit);
    kalan->addStretch();
    kontorDuzen->addLayout(kalan);

    auto *azami = new QHBoxLayout;
    azami->addWidget(new QLabel(QStringLiteral("Bir günde kullanabileceği azami yemek hakkı : ")));
    azami->addWidget(azamihakedit);
    azami->addStretch();
    auto *duzen = new QVBoxLayout(sayfa);
    duzen->addLayout(azami);
    duzen->addWidget(kontor_box);
    duzen->addWidget(yemeklabel);
    duzen->addWidget(m_yemekpanel, 1);
    duzen->addWidget(m_kontorpanel, 1);
    return sayfa;
}

QWidget *Tpersonelform::kapiSayfasi(Tdatalar &datalar)
{
    auto *sayfa = new QWidget;
    tumyetkibox = new QCheckBox(QStringLiteral("Tüm kapılara geçiş hakkı ver"));
    // The box is bound to kapiyetki, and its click also goes to tumyetkiboxClick.
    m_binder->bind(tumyetkibox, QStringLiteral("kapiyetki"));
    connect(tumyetkibox, &QCheckBox::clicked, m_personel, &PersonelKartlari::tumyetkiboxClick);
    auto *s = new DatasetColumns(this);
    s->setDataset(&datalar.kapiyetkitable);
    // The device column has no editor, so only Yetki can be changed in this grid.
    s->addColumn(sutun(
        QStringLiteral("Cihaz Adı"), QStringLiteral("cihazno"),
        DatasetColumns::lookup(&datalar.cihaztable, QStringLiteral("cihazno"), QStringLiteral("cihazadi"))));
    // A tick is stored at once.
    s->setEditor(s->addColumn(sutun(QStringLiteral("Yetki"), QStringLiteral("yetki"))), Editor::Check);
    kapiyetkigrid = new DatasetGrid;
    kapiyetkigrid->setColumns(s);
    kapiyetkigrid->setEditable(true);
    kapiyetkigrid->setColumnWeights({80, 20});
    auto *duzen = new QVBoxLayout(sayfa);
    duzen->addWidget(tumyetkibox);
    duzen->addWidget(kapiyetkigrid, 1);
    return sayfa;
}

void Tpersonelform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring from minimised, are ignored, so
    // FormShow runs only when the program itself shows the dialog.
    if (event->spontaneous()) return;
    try {
        // An error from the opening work is shown, and the dialog stays open.
        m_personel->FormShow();
    } catch (const SqlError &e) {
        m_personel->hataGoster(e);
    }
}

void Tpersonelform::done(int result)
{
    // What is being typed is saved; a save that fails keeps the window open.
    if (!m_personel->kapanabilir()) return;
    QDialog::done(result);
}

void Tpersonelform::uygula()
{
    // Rereads every view setting from PersonelKartlari on each call, so it can run any number of
    // times. It runs at construction and on gorunumDegisti.
    const bool kontorlu = m_personel->kontorGorunumu();
    m_yemekpanel->setVisible(!kontorlu);
    m_kontorpanel->setVisible(kontorlu);
    yemeklabel->setText(kontorlu ? QStringLiteral("   Verilen Kontörler")
                                 : QStringLiteral("   Verilen Yemek Hakları"));
    kapiyetkigrid->setVisible(m_personel->yetkiGridiGorunur());
    const PersonelKartlari::Etiketler e = m_personel->etiketler();
    sirketlabel->setText(e.sirket);
    departmanlabel->setText(e.departman);
    bolumlabel->setText(e.bolum);
    unvanlabel->setText(e.unvan);
    ucretlabel->setText(e.ucret);
    girisgrid->setColumnHidden(m_sensorSutunu, !m_personel->sensorSutunu());
    // Widths are computed again after the sensor column has been shown or hidden.
    girisgrid->fitColumns();
}

void Tpersonelform::resmiGoster()
{
    const QByteArray bytes = m_personel->resim();
    const QImage gorsel = resimGorseli(bytes);
    // Null covers both no picture and unreadable bytes; the empty check tells them apart for the
    // message.
    if (gorsel.isNull()) {
        resimkutusu->setPixmap(QPixmap());
        resimkutusu->setText(bytes.isEmpty() ? QStringLiteral("Resim yok!")
                                             : QStringLiteral("Resim okunamadı!"));
        return;
    }
    // Scaled to the box's inner area keeping proportions: in the 120x130 box less its frame, a
    // 480x360 photo is drawn about 118 wide and 88 high.
    resimkutusu->setPixmap(QPixmap::fromImage(
        gorsel.scaled(resimkutusu->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

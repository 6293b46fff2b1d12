/*
 * Builds the change-trail window over a DegisiklikKayitlari. It lays out a filter row of date
 * boxes, user and table combos and a card-number field, then a grid over the logic's liste, then a
 * count label with export and close buttons. Listele copies the filter widgets into suzgec and
 * asks the logic to list. The logic's signals then refill the combos and write the range back into
 * the date boxes. Each showing calls FormShow after Qt's own handling, so the first showing sets
 * and lists the default range.
 */
#include "tdegisiklikform.h"

#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "degisiklikkayitlari.h"
#include "dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString tumu = QStringLiteral("Tümü");

QDateEdit *tarihKutusu()
{
    auto *e = new QDateEdit;
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
}

} // namespace

TDegisiklikform::TDegisiklikform(DegisiklikKayitlari &kayitlar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      m_kayitlar(kayitlar)
{
    setObjectName(QStringLiteral("degisiklikform"));
    setWindowTitle(QStringLiteral("Değişiklik Kayıtları"));
    resize(1100, 560);
    // The logic's messages and file dialogs take this window as their parent.
    kayitlar.setPencere(this);

    baslangicEdit = tarihKutusu();
    bitisEdit = tarihKutusu();
    kullaniciBox = new QComboBox;
    tabloBox = new QComboBox;
    kartnoEdit = new QLineEdit;
    kartnoEdit->setMaximumWidth(110);
    listeleButton = new QPushButton(QStringLiteral("Listele"));
    aktarButton = new QPushButton(QStringLiteral("Excel'e Aktar"));
    kapatButton = new QPushButton(QStringLiteral("Kapat"));
    sayiLabel = new QLabel;

    auto *sutunlar = new DatasetColumns(this);
    sutunlar->setDataset(&kayitlar.liste);
    sutunlar->addColumn({QStringLiteral("Zaman"), QStringLiteral("zaman"),
                         [](const QVariant &v) {
                             // A null time stays empty instead of a formatted invalid date.
                             return v.isNull() ? QVariant()
                                               : QVariant(v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
                         },
                         {}, {}});
    sutunlar->addColumn({QStringLiteral("Kullanıcı"), QStringLiteral("kullanici"), {}, {}, {}});
    sutunlar->addColumn({QStringLiteral("Program"), QStringLiteral("program"), {}, {}, {}});
    sutunlar->addColumn({QStringLiteral("Tablo"), QStringLiteral("tablo"), {}, {}, {}});
    sutunlar->addColumn({QStringLiteral("Kayıt"), QStringLiteral("kayit_id"), {}, {}, Qt::AlignRight});
    sutunlar->addColumn({QStringLiteral("Kart No"), QStringLiteral("kartno"), {}, {}, {}});
    // Uses the same conversions as the export, so the grid and the spreadsheet show the same text.
    sutunlar->addColumn({QStringLiteral("İşlem"), QStringLiteral("islem"),
                         [](const QVariant &v) { return QVariant(DegisiklikKayitlari::islemAdi(v.toString())); },
                         {}, {}});
    sutunlar->addColumn({QStringLiteral("Değişiklikler"), QStringLiteral("degerler"),
                         [](const QVariant &v) {
                             return QVariant(DegisiklikKayitlari::degisiklikMetni(v.toString()));
                         },
                         {}, {}});
    grid = new DatasetGrid(this);
    grid->setColumns(sutunlar);
    // One weight per column in the order added; the eight weights sum to 100.
    grid->setColumnWeights({18, 8, 10, 15, 5, 7, 10, 27});
    // dialogs is captured by reference, so the Dialogs passed in must outlive the grid.
    grid->onError = [this, &dialogs](const SqlError &e) { dialogs.sqlError(this, e); };

    auto *suzgec = new QHBoxLayout;
    const auto etiket = [&](const QString &t, QWidget *w) {
        suzgec->addWidget(new QLabel(t));
        suzgec->addWidget(w);
    };
    etiket(QStringLiteral("Başlangıç:"), baslangicEdit);
    etiket(QStringLiteral("Bitiş:"), bitisEdit);
    etiket(QStringLiteral("Kullanıcı:"), kullaniciBox);
    etiket(QStringLiteral("Tablo:"), tabloBox);
    etiket(QStringLiteral("Kart No:"), kartnoEdit);
    suzgec->addWidget(listeleButton);
    suzgec->addStretch();
    auto *alt = new QHBoxLayout;
    alt->addWidget(sayiLabel);
    alt->addStretch();
    alt->addWidget(aktarButton);
    alt->addWidget(kapatButton);
    auto *duzen = new QVBoxLayout(this);
    duzen->addLayout(suzgec);
    duzen->addWidget(grid, 1);
    duzen->addLayout(alt);

    // The filter is read from the widgets before listing, so the query uses what is on screen.
    connect(listeleButton, &QPushButton::clicked, this, [this] {
        suzgeciAl();
        m_kayitlar.Listele();
    });
    // Return in the card-number field takes the same path as the Listele button.
    connect(kartnoEdit, &QLineEdit::returnPressed, listeleButton, &QPushButton::click);
    connect(aktarButton, &QPushButton::clicked, &kayitlar, &DegisiklikKayitlari::ExceleAktar);
    connect(kapatButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(&kayitlar, &DegisiklikKayitlari::listelerDegisti, this, &TDegisiklikform::listeleriDoldur);
    // After every listing the date boxes show suzgec, and export is enabled only when rows exist.
    connect(&kayitlar, &DegisiklikKayitlari::listelendi, this, [this] {
        suzgeciGoster();
        sayiLabel->setText(QStringLiteral("%1 kayıt").arg(m_kayitlar.liste.count()));
        aktarButton->setEnabled(!m_kayitlar.liste.isEmpty());
    });
}

void TDegisiklikform::showEvent(QShowEvent *event)
{
    // The base handling runs first, then the logic loads its lists and, on the first showing,
    // lists.
    QDialog::showEvent(event);
    m_kayitlar.FormShow();
}

void TDegisiklikform::listeleriDoldur()
{
    // Keeps the current selection if it is still in the new list. Otherwise findText gives -1,
    // std::max makes it 0, and "Tümü" is selected.
    const auto doldur = [](QComboBox *box, const QStringList &values) {
        const QString secili = box->currentText();
        box->clear();
        box->addItem(tumu);
        box->addItems(values);
        box->setCurrentIndex(std::max(0, box->findText(secili)));
    };
    doldur(kullaniciBox, m_kayitlar.kullanicilar());
    doldur(tabloBox, m_kayitlar.tablolar());
}

void TDegisiklikform::suzgeciAl()
{
    m_kayitlar.suzgec.baslangic = baslangicEdit->date();
    m_kayitlar.suzgec.bitis = bitisEdit->date();
    // Index 0 is "Tümü", which is passed on as an empty string.
    m_kayitlar.suzgec.kullanici = kullaniciBox->currentIndex() > 0 ? kullaniciBox->currentText() : QString();
    m_kayitlar.suzgec.tablo = tabloBox->currentIndex() > 0 ? tabloBox->currentText() : QString();
    // Surrounding spaces are dropped, so a card number typed with spaces still matches.
    m_kayitlar.suzgec.kartno = kartnoEdit->text().trimmed();
}

void TDegisiklikform::suzgeciGoster()
{
    baslangicEdit->setDate(m_kayitlar.suzgec.baslangic);
    bitisEdit->setDate(m_kayitlar.suzgec.bitis);
}

/*
 * Lays out and binds the personnel selection dialog. A table view shows a model over
 * PersonelSecim's copy of the cards through a proxy that asks PersonelSecim which rows are
 * visible. Two editable card-number boxes and three multiple-choice lists pass every change to
 * PersonelSecim. Its signals come back to refill the widgets (yenilendi), to show the card numbers
 * again (kartlarDegisti) or to rerun the proxy filter (filtreDegisti). m_dolduruluyor keeps the
 * boxes' own text changes during a refill from being sent back as user input.
 */
#include "tpersonelsecimform.h"

#include "coklusecim.h"
#include "personelsecim.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

using Liste = PersonelSecim::Liste;

// The cards of the selection: hidden `id`, "Kart No", "Adı", "Soyadı", hidden codes.
class KisiModeli : public QAbstractTableModel
{
public:
    explicit KisiModeli(PersonelSecim *secim, QObject *parent) : QAbstractTableModel(parent), m_secim(secim)
    {
        // The rows come straight from kisiler(), so a reset is the only way the view learns the
        // list was read anew or emptied. This connection is made before the dialog's own one to
        // yenilendi, so the model resets before listeleriDoldur runs.
        connect(secim, &PersonelSecim::yenilendi, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_secim->kisiler().size());
    }
    // Seven columns, matching the cases of data and the captions of headerData.
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        const PersonelSecim::Kisi &k = m_secim->kisiler()[index.row()];
        // Columns 4, 5 and 6 hold company, section and department, in that order, and the captions
        // use the same order.
        switch (index.column()) {
        case 0:
            return k.id;
        case 1:
            return k.kartno;
        case 2:
            return k.adi;
        case 3:
            return k.soyadi;
        case 4:
            return k.sirket;
        case 5:
            return k.bolum;
        default:
            return k.departman;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const basliklar[] = {"id", "Kart No", "Adı", "Soyadı", "sirket_kod", "bolum_kod",
                                                "departman_kod"};
        // The bounds check keeps a section outside 0..6 from reading past the caption array.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return QString::fromUtf8(basliklar[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    PersonelSecim *m_secim;
};

class Suzgec : public QSortFilterProxyModel
{
public:
    Suzgec(PersonelSecim *secim, QObject *parent) : QSortFilterProxyModel(parent), m_secim(secim) {}
    // PersonelSecim emits filtreDegisti after it changes its visibility flags; this asks
    // filterAcceptsRow again for every source row.
    void yenile() { invalidateRowsFilter(); }

protected:
    // row is a source row, the same index PersonelSecim uses. QVector::value gives false past the
    // end, so rows beyond the flags stay hidden.
    bool filterAcceptsRow(int row, const QModelIndex &) const override { return m_secim->gorunur(row); }

private:
    PersonelSecim *m_secim;
};

} // namespace

TPersonelSecimForm::TPersonelSecimForm(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_secim(new PersonelSecim(datalar, this))
{
    setObjectName(QStringLiteral("PersonelSecimForm"));
    setWindowTitle(QStringLiteral("Personel Seçimi"));
    resize(640, 520);

    auto *model = new KisiModeli(m_secim, this);
    auto *suzgec = new Suzgec(m_secim, this);
    suzgec->setSourceModel(model);
    // Kept so view rows can be mapped back to PersonelSecim's rows in kaynakSatiri.
    m_gorunum = suzgec;
    personellist = new QTableView(this);
    personellist->setObjectName(QStringLiteral("personellist"));
    personellist->setModel(suzgec);
    personellist->setSelectionBehavior(QAbstractItemView::SelectRows);
    personellist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    personellist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    personellist->verticalHeader()->hide();
    personellist->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The id and the three code columns stay hidden; only card number, name and surname show.
    for (int c : {0, 4, 5, 6})
        personellist->setColumnHidden(c, true);
    personellist->horizontalHeader()->setStretchLastSection(true);
    personellist->setColumnWidth(1, 120);
    personellist->setColumnWidth(2, 160);

    auto *grup = new QGroupBox(QStringLiteral("Personel Seçimi"), this);
    kartindan = new QComboBox(grup);
    kartina = new QComboBox(grup);
    for (QComboBox *k : {kartindan, kartina}) {
        // With NoInsert a typed card number is not added as an item, but currentTextChanged still
        // reports it, so a number missing from the list can still bound the range.
        k->setEditable(true);
        k->setInsertPolicy(QComboBox::NoInsert);
    }
    ccbSirket = new CokluSecim(grup);
    ccbDepartman = new CokluSecim(grup);
    ccbBolum = new CokluSecim(grup);
    for (CokluSecim *c : {ccbSirket, ccbDepartman, ccbBolum}) {
        // The empty text and the "," separator match what PersonelSecim::metin gives for the same
        // ticks.
        c->setBosMetin(PersonelSecim::farketmez);
        c->setAyrac(QStringLiteral(","));
    }
    sirketlabel = new QLabel(grup);
    departmanlabel = new QLabel(grup);
    bolumlabel = new QLabel(grup);
    auto *alanlar = new QGridLayout(grup);
    alanlar->addWidget(new QLabel(QStringLiteral("    Kartından"), grup), 0, 0);
    alanlar->addWidget(kartindan, 0, 1);
    alanlar->addWidget(new QLabel(QStringLiteral("    Kartına"), grup), 1, 0);
    alanlar->addWidget(kartina, 1, 1);
    alanlar->addWidget(sirketlabel, 2, 0);
    alanlar->addWidget(ccbSirket, 2, 1);
    alanlar->addWidget(departmanlabel, 3, 0);
    alanlar->addWidget(ccbDepartman, 3, 1);
    alanlar->addWidget(bolumlabel, 4, 0);
    alanlar->addWidget(ccbBolum, 4, 1);
    alanlar->setColumnStretch(1, 1);

    tamam = new QPushButton(QStringLiteral("Tamam"), this);
    iptal = new QPushButton(QStringLiteral("İptal"), this);
    tamam->setDefault(true);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(tamam);
    dugmeler->addWidget(iptal);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(personellist, 1);
    duzen->addWidget(grup);
    duzen->addLayout(dugmeler);

    // The five inputs run the filter through the logic.
    connect(kartindan, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // During a refill, clear, addItems and setEditText change the text; the guard keeps those
        // steps from reaching the filter.
        if (!m_dolduruluyor) m_secim->setKartindan(t);
    });
    connect(kartina, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_dolduruluyor) m_secim->setKartina(t);
    });
    const std::pair<CokluSecim *, Liste> listeler[] = {
        {ccbSirket, Liste::Sirket}, {ccbDepartman, Liste::Departman}, {ccbBolum, Liste::Bolum}};
    for (const auto &[kutu, liste] : listeler)
        connect(kutu, &CokluSecim::isaretDegisti, this,
                [this, l = liste](int secenek, bool isaret) { m_secim->setIsaretli(l, secenek, isaret); });
    connect(m_secim, &PersonelSecim::filtreDegisti, this, [suzgec] { suzgec->yenile(); });
    connect(m_secim, &PersonelSecim::yenilendi, this, &TPersonelSecimForm::listeleriDoldur);
    connect(m_secim, &PersonelSecim::kartlarDegisti, this, &TPersonelSecimForm::kartlariGoster);
    connect(personellist, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { m_secim->personellistDblClick(kaynakSatiri(i.row())); });
    connect(tamam, &QPushButton::clicked, this, &TPersonelSecimForm::BitBtn1Click);
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);
}

QString TPersonelSecimForm::secimlistesi() const
{
    return m_secim->secimlistesi();
}

int TPersonelSecimForm::kaynakSatiri(int gorunenSatir) const
{
    // Example: when only source rows 2 and 5 pass the filter, view row 1 maps to source row 5.
    return m_gorunum->mapToSource(m_gorunum->index(gorunenSatir, 0)).row();
}

void TPersonelSecimForm::showEvent(QShowEvent *event)
{
    // FormShow reads the lists and cards before the window appears, so the first paint already
    // shows them.
    m_secim->FormShow();
    QDialog::showEvent(event);
}

void TPersonelSecimForm::done(int result)
{
    QDialog::done(result);
    // QDialog::done runs first and ends the modal loop with the result. Then FormClose empties the
    // inputs, and focus goes back to kartindan for the next showing.
    m_secim->FormClose();
    kartindan->setFocus();
}

void TPersonelSecimForm::listeleriDoldur()
{
    // The flag stays set until the boxes are refilled. Clearing them and adding items change their
    // text, and those changes must not become setKartindan calls.
    m_dolduruluyor = true;
    sirketlabel->setText(m_secim->etiket(Liste::Sirket));
    departmanlabel->setText(m_secim->etiket(Liste::Departman));
    bolumlabel->setText(m_secim->etiket(Liste::Bolum));
    const std::pair<CokluSecim *, Liste> listeler[] = {
        {ccbSirket, Liste::Sirket}, {ccbDepartman, Liste::Departman}, {ccbBolum, Liste::Bolum}};
    for (const auto &[kutu, liste] : listeler) {
        QList<std::pair<QString, QString>> secenekler;
        for (const PersonelSecim::Secenek &s : m_secim->secenekler(liste))
            secenekler.append({s.uzun, s.kisa});
        kutu->setSecenekler(secenekler);
    }
    const QStringList kartlar = m_secim->kartNumaralari();
    for (QComboBox *k : {kartindan, kartina}) {
        k->clear();
        k->addItems(kartlar);
    }
    m_dolduruluyor = false;
    // addItems may have selected the first card, so the values PersonelSecim holds are shown
    // again.
    kartlariGoster();
}

void TPersonelSecimForm::kartlariGoster()
{
    m_dolduruluyor = true;
    const std::pair<QComboBox *, QString> kutular[] = {{kartindan, m_secim->kartindan()},
                                                       {kartina, m_secim->kartina()}};
    for (const auto &[kutu, metin] : kutular) {
        const int i = kutu->findText(metin);
        // An empty value clears the selection. Otherwise findText's index is used, which is -1
        // when the number is not an item. setEditText then shows the text either way; for example,
        // "1005" missing from the list shows with no item selected.
        kutu->setCurrentIndex(metin.isEmpty() ? -1 : i);
        kutu->setEditText(metin);
    }
    m_dolduruluyor = false;
}

void TPersonelSecimForm::BitBtn1Click()
{
    QList<int> secili;
    for (const QModelIndex &i : personellist->selectionModel()->selectedRows())
        secili << kaynakSatiri(i.row());
    // Rows are mapped to the source and sorted, so BuildList gets ascending source rows whatever
    // the click order or the view's sorting.
    std::sort(secili.begin(), secili.end());
    m_secim->BitBtn1Click(secili);
    // accept comes after secimlistesi is stored, so it is ready once the modal call returns.
    accept();
}

/*
 * Builds the transfer dialog on top of Bilgilerial. It holds an upper grid that reads
 * Bilgilerial::cihazlar through a table model, a progress bar, a lower grid with a navigator over
 * the buffer dataset, and two count labels. Button clicks are forwarded to Bilgilerial, and its
 * signals drive the view. cihazlarYenilendi resets the model and cihazSatiriDegisti repaints one
 * row. durumbarDegisti moves the bar, calismaDegisti disables the controls while a transfer runs,
 * and aktarimBitti refreshes the counts. Every time the dialog is shown it calls FormShow, and any
 * SqlError is shown as a dialog.
 */
#include "tbilgilerialform.h"

#include "bilgilerial.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "sql.h"
#include "valuelist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// The enumerators are the model's column indexes; SutunSayisi is the column count, 6.
enum Sutun { Aktif, CihazAdi, CihazNo, BaglantiSekli, TransferDurumu, Durum, SutunSayisi };

// The device list of the logic as a grid model: "Aktif" can be ticked, the rest is read-only.
class CihazListesi : public QAbstractTableModel
{
public:
    explicit CihazListesi(Bilgilerial &b, QObject *parent) : QAbstractTableModel(parent), m_b(b)
    {
        // The model keeps no copy of the list, so a full reset is needed whenever the number of
        // rows may have changed.
        connect(&b, &Bilgilerial::cihazlarYenilendi, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(&b, &Bilgilerial::cihazSatiriDegisti, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, SutunSayisi - 1)); });
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_b.cihazlar().size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : SutunSayisi; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char *const basliklar[] = {"Aktif",          "Cihaz Adı",       "Cihaz No",
                                                "Bağlantı Şekli", "Transfer Durumu", " Durum"};
        // Any other orientation, role or an out-of-range section gives an empty header.
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= SutunSayisi)
            return QVariant();
        return QString::fromUtf8(basliklar[section]);
    }

    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid()) return QVariant();
        // Indexes the list directly, relying on the view asking only for rows below rowCount.
        const Bilgilerial::CihazSatiri &s = m_b.cihazlar().at(i.row());
        // The Aktif column shows only a check box and no text.
        if (i.column() == Aktif)
            return role == Qt::CheckStateRole ? QVariant(s.cihaz.aktif ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role != Qt::DisplayRole) return QVariant();
        switch (i.column()) {
        case CihazAdi:
            return s.cihaz.cihazadi;
        case CihazNo:
            return s.cihaz.cihazno;
        case BaglantiSekli:
            return s.cihaz.baglantisekli();
        case TransferDurumu:
            // An integer percentage, which IlerlemeCizici draws as a bar.
            return s.transferdurumu;
        case Durum:
            return Bilgilerial::durumMetni(s.durum);
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // Checkable only while no transfer runs, matching setAktif's refusal.
        if (i.column() == Aktif && !m_b.calisiyor()) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex &i, const QVariant &value, int role) override
    {
        if (!i.isValid() || i.column() != Aktif || role != Qt::CheckStateRole) return false;
        // setAktif emits cihazSatiriDegisti, which repaints the row through the connection in the
        // constructor.
        m_b.setAktif(i.row(), value.toInt() == Qt::Checked);
        return true;
    }

private:
    Bilgilerial &m_b;
};

// "Transfer Durumu" as a progress bar.
class IlerlemeCizici : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionProgressBar bar;
        // Inset by 2 pixels on each side so the bar does not touch the grid lines.
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        // A value of 37, for example, draws 37 of 100 with the text "37%".
        bar.progress = index.data().toInt();
        bar.text = QString::number(bar.progress) + u'%';
        bar.textVisible = true;
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

ValueList hataListesi()
{
    // Pairs each error code with its text, so the "Hata" column shows text instead of the stored
    // code.
    auto h = [](int kod) { return std::pair<int, QString>(kod, VeriAktarimi::hataMetni(kod)); };
    return ValueList{h(VeriAktarimi::TanimsizKart),     h(VeriAktarimi::IseBaslamadanOnce),
                     h(VeriAktarimi::AyrildiktanSonra), h(VeriAktarimi::OgunYok),
                     h(VeriAktarimi::HakYok),           h(VeriAktarimi::IleriTarih)};
}

} // namespace

Tbilgilerialform::Tbilgilerialform(Bilgilerial &bilgilerial, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bilgilerial(bilgilerial), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("bilgilerialform"));
    setWindowTitle(QStringLiteral("Cihazdan Veri Transferi"));
    resize(760, 620);
    // Messages from Bilgilerial get this dialog as their parent; the QPointer there becomes null
    // if the dialog is deleted.
    bilgilerial.setPencere(this);

    grid1 = new QTableView(this);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setModel(new CihazListesi(bilgilerial, grid1));
    // The delegate is parented to the grid and applies only to the "Transfer Durumu" column.
    grid1->setItemDelegateForColumn(TransferDurumu, new IlerlemeCizici(grid1));
    grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid1->verticalHeader()->hide();
    grid1->horizontalHeader()->setSectionResizeMode(BaglantiSekli, QHeaderView::Stretch);
    grid1->setColumnWidth(Aktif, 44);
    grid1->setColumnWidth(CihazAdi, 130);
    grid1->setColumnWidth(CihazNo, 64);
    grid1->setColumnWidth(TransferDurumu, 120);
    grid1->setColumnWidth(Durum, 130);

    Button1 = new QPushButton(QStringLiteral("Bilgileri Aktar"), this);
    durumbar = new QProgressBar(this);
    // This is only the first range; durumbarDegisti replaces it.
    durumbar->setRange(0, 100);
    durumbar->setValue(0);

    auto *sutunlar = new DatasetColumns(this);
    sutunlar->setDataset(&bilgilerial.tampontable());
    // Static, so the list is built once for the process and shared by every instance of the
    // dialog.
    static const ValueList hatalar = hataListesi();
    sutunlar->addColumn({QStringLiteral("Kart No"), QStringLiteral("kartno"), {}, {}, {}});
    sutunlar->addColumn({QStringLiteral("Cihaz No"), QStringLiteral("cihaz"), {}, {}, Qt::AlignRight});
    sutunlar->addColumn({QStringLiteral("Tarih"),
                         QStringLiteral("tarih"),
                         DatasetColumns::dateText(QStringLiteral("dd.MM.yyyy")),
                         {},
                         {}});
    sutunlar->addColumn({QStringLiteral("Saat"),
                         QStringLiteral("saat"),
                         DatasetColumns::timeText(QStringLiteral("HH:mm")),
                         {},
                         {}});
    sutunlar->addColumn(
        {QStringLiteral("Hata"), QStringLiteral("hata"), DatasetColumns::valueList(hatalar), {}, {}});
    cxGrid1 = new DatasetGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(sutunlar);
    // One weight for each of the five columns, adding up to 100.
    cxGrid1->setColumnWeights({18, 10, 14, 10, 48});
    cxGrid1->onError = [this](const SqlError &e) { m_dialogs.sqlError(this, e); };

    kapinav = new DatasetNavigator(dialogs, this);
    kapinav->setDataset(&bilgilerial.tampontable());
    // Only these buttons are shown, so records cannot be added from this grid.
    kapinav->setVisibleButtons(DatasetNavigator::Delete | DatasetNavigator::Edit | DatasetNavigator::Post |
                               DatasetNavigator::Cancel | DatasetNavigator::Refresh);

    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    cxButton1 = new QPushButton(QStringLiteral("Tüm Hatalı Kayıtları Sil"), this);
    cxButton2 = new QPushButton(QStringLiteral("Kapat"), this);

    auto *ust = new QHBoxLayout;
    ust->addWidget(Button1);
    ust->addWidget(durumbar, 1);
    auto *sayilar = new QHBoxLayout;
    sayilar->addWidget(Label3);
    sayilar->addSpacing(24);
    sayilar->addWidget(Label4);
    sayilar->addStretch();
    auto *alt = new QHBoxLayout;
    alt->addWidget(kapinav, 1);
    alt->addWidget(cxButton1);
    alt->addWidget(cxButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid1, 2);
    layout->addLayout(ust);
    layout->addWidget(cxGrid1, 3);
    layout->addLayout(sayilar);
    layout->addLayout(alt);
    // Shows the counts of the last summary kept by Bilgilerial, so reopening the dialog keeps
    // them.
    sayilariGoster();

    connect(Button1, &QPushButton::clicked, this, [this] { m_bilgilerial.Button1Click(); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { m_bilgilerial.cxButton1Click(); });
    // Closing only accepts the dialog; it does not call durdur, so a running transfer goes on.
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(&bilgilerial, &Bilgilerial::durumbarDegisti, this, [this](int deger, int ust) {
        // The upper bound is raised to at least 1 because a 0..0 range makes QProgressBar show a
        // busy indicator. For example, an evaluation with 0 records gives a range of 0..1 at value
        // 0.
        durumbar->setRange(0, std::max(ust, 1));
        durumbar->setValue(deger);
    });
    connect(&bilgilerial, &Bilgilerial::calismaDegisti, this, [this](bool calisiyor) {
        Button1->setEnabled(!calisiyor);
        cxButton1->setEnabled(!calisiyor);
        // The navigator is disabled as well, because the evaluation of a running transfer writes
        // to the buffer it shows.
        kapinav->setEnabled(!calisiyor);
    });
    // Called after bitti has stored the new summary, so the labels read the new counts.
    connect(&bilgilerial, &Bilgilerial::aktarimBitti, this, &Tbilgilerialform::sayilariGoster);
}

void Tbilgilerialform::sayilariGoster()
{
    Label3->setText(QStringLiteral("Okunan Kayıt Sayısı : %1").arg(m_bilgilerial.okunanKayit()));
    Label4->setText(QStringLiteral("Hatalı Kayıt Sayısı : %1").arg(m_bilgilerial.hataliKayit()));
}

void Tbilgilerialform::showEvent(QShowEvent *event)
{
    // The base class runs first, then the lists are read again on every showing, not only the
    // first one.
    QDialog::showEvent(event);
    try {
        m_bilgilerial.FormShow();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(this, e);
    }
}

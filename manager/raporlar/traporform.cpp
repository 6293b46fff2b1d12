/*
 * Builds the reports dialog and shows what Raporlar produces; no report rule lives here. Widget
 * signals are passed on to Raporlar, and its signals come back to raporuGoster, grafigiGoster,
 * durumuGoster and ciktiyiGoster, which refill the grid, the chart, the buttons and the script
 * output panel. The one grid view switches between two table models: RaporModeli for a built-in
 * report and BetikModeli for a script report. Both read rows directly from a result that Raporlar
 * owns. Before a new run the result is detached from both models, and raporHazir attaches it
 * again.
 */
#include "traporform.h"

#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "raporgrafik.h"
#include "raporyazici.h"
#include "tpersonelsecimform.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

using betikraporu::BetikSonucu;

// What the grid's two models share: the report they show, its column captions, how a cell is
// aligned and the bold font of summary rows.
template <class Sonuc> class SonucModeli : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Points the model at a result it does not own; the reset makes attached views drop every
    // cached index and row count. Passing nullptr empties the grid, and the caller must keep the
    // result alive until the next call.
    void ac(const Sonuc *r)
    {
        beginResetModel();
        m_r = r;
        endResetModel();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Captions come from the result's column list indexed by section, so that list must have
        // at least as many entries as columnCount reports; nothing is shown while no result is
        // attached.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && m_r) return m_r->sutunlar()[section].baslik;
        return {};
    }

protected:
    // Numbers to the right, unless the cell holds a caption rather than the column's value.
    static int hizalama(ColumnType t, bool baslikSatiri = false)
    {
        // Example: a Number column in an ordinary row gives AlignVCenter with AlignRight, but the
        // same column in a group header row, where the cell holds the group's caption, gives
        // AlignLeft.
        const bool sayi = t == ColumnType::Number || t == ColumnType::Integer;
        return int(Qt::AlignVCenter) | int(sayi && !baslikSatiri ? Qt::AlignRight : Qt::AlignLeft);
    }
    static QFont kalin()
    {
        QFont f;
        f.setBold(true);
        return f;
    }

    // Borrowed from Raporlar, never deleted here.
    const Sonuc *m_r = nullptr;
};

// A script report's rows as the grid shows them: group headers and footers among the data rows,
// the grid's footer last, every column of the report (the hidden ones hidden by the view).
class BetikModeli : public SonucModeli<BetikSonucu>
{
public:
    using SonucModeli::SonucModeli;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table: only the invisible root has rows, and no result means no rows.
        return parent.isValid() || !m_r ? 0 : m_r->satirSayisi();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_r ? 0 : int(m_r->sutunlar().size());
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!m_r || !i.isValid()) return {};
        // The row kind decides alignment, font and shading, so it is looked up once before the
        // role is examined.
        const auto tur = m_r->satirTuru(i.row());
        switch (role) {
        case Qt::DisplayRole:
            return m_r->metin(i.row(), i.column());
        case Qt::TextAlignmentRole:
            // Group headers are aligned as captions so their text starts at the left of the span
            // raporuGoster sets.
            return hizalama(m_r->sutunlar()[i.column()].tur, tur == BetikSonucu::SatirTuru::GrupBasi);
        case Qt::FontRole:
            // Every row that is not plain data, which covers group headers, group footers and the
            // grid's footer, is bold.
            return tur != BetikSonucu::SatirTuru::Veri ? QVariant(kalin()) : QVariant();
        case Qt::BackgroundRole:
            // Only group headers and group footers are shaded; the grid's footer keeps the normal
            // background.
            if (tur == BetikSonucu::SatirTuru::GrupBasi || tur == BetikSonucu::SatirTuru::GrupSonu)
                return QColor(0xee, 0xee, 0xe6);
            return {};
        default:
            return {};
        }
    }
};

// The report's cells as the grid shows them, the footer as a last, bold row.
class RaporModeli : public SonucModeli<RaporSonucu>
{
public:
    using SonucModeli::SonucModeli;

    void altToplamDegisti()
    {
        // The footer sits at index satirSayisi, one past the last data row, so only that row is
        // repainted when its totals may have changed.
        if (m_r)
            emit dataChanged(index(m_r->satirSayisi(), 0), index(m_r->satirSayisi(), raporSutunSayisi - 1));
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // One row more than the data, for the footer: with 10 data rows, rows 0 to 9 are data and
        // row 10 is the footer.
        return parent.isValid() || !m_r ? 0 : m_r->satirSayisi() + 1;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The column count does not depend on an attached result, but with none attached rowCount
        // is 0, so no cell is read.
        return parent.isValid() ? 0 : raporSutunSayisi;
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!m_r || !i.isValid()) return {};
        // Example: with 10 data rows, row 10 selects the footer and reads altToplam instead of
        // metin.
        const bool alt = i.row() == m_r->satirSayisi();
        switch (role) {
        case Qt::DisplayRole:
            return alt ? m_r->altToplam(i.column()) : m_r->metin(i.row(), i.column());
        case Qt::TextAlignmentRole:
            return hizalama(m_r->sutunlar()[i.column()].tur);
        case Qt::FontRole:
            return alt ? QVariant(kalin()) : QVariant();
        default:
            return {};
        }
    }
};

// Raporlar and both models are children of the dialog and are destroyed with it; the data and the
// Dialogs helper are held by reference and must outlive the dialog.
Traporform::Traporform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_datalar(datalar), m_dialogs(dialogs),
      m_raporlar(new Raporlar(datalar, dialogs, this)), m_model(new RaporModeli(this)),
      m_betikModeli(new BetikModeli(this))
{
    setObjectName(QStringLiteral("raporform"));
    setWindowTitle(QStringLiteral("Raporlar"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(781, 569);

    raporbox = new QListWidget(this);
    raporbox->addItems(m_raporlar->raporAdlari());
    ogunbox = new QListWidget(this);
    ogunmetni = new QLabel(this);
    auto *secimGrup = new QGroupBox(QStringLiteral("Personel Seçimi"), this);
    personelsec_buton = new QPushButton(QStringLiteral("Personel Seçimi"), secimGrup);
    tumpersonel = new QCheckBox(QStringLiteral("Tüm Personel"), secimGrup);
    auto *secimDuzen = new QVBoxLayout(secimGrup);
    secimDuzen->addWidget(personelsec_buton);
    secimDuzen->addWidget(tumpersonel);
    auto *tarihGrup = new QGroupBox(QStringLiteral("Tarih Seçimi"), this);
    tarihinden = new DateEdit(tarihGrup);
    tarihine = new DateEdit(tarihGrup);
    auto *tarihDuzen = new QGridLayout(tarihGrup);
    tarihDuzen->addWidget(new QLabel(QStringLiteral("   Tarihinden"), tarihGrup), 0, 0);
    tarihDuzen->addWidget(tarihinden, 0, 1);
    tarihDuzen->addWidget(new QLabel(QStringLiteral("   Tarihine"), tarihGrup), 1, 0);
    tarihDuzen->addWidget(tarihine, 1, 1);
    raporcikar_buton = new QPushButton(QStringLiteral("Rapor Çıkar"), this);
    onizleme_buton = new QPushButton(QStringLiteral("  Önizleme   "), this);
    excelbuton = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    kapat_buton = new QPushButton(QStringLiteral("Kapat "), this);
    // Each array slot is taken by reference so the new pointer is stored in the member array
    // itself.
    for (auto *&k : anahtarlar)
        k = new QCheckBox(this);
    gridbaslik = new QLabel(this);
    ilerleme = new QProgressBar(this);
    ilerleme->setRange(0, 100);
    // Stays hidden until calismaDegisti reports a run.
    ilerleme->hide();
    cxGrid1 = new QTableView(this);
    // The built-in model is the grid's default; raporuGoster switches to the script model when a
    // script result arrives.
    cxGrid1->setModel(m_model);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 4);
    cxGrid1->verticalHeader()->hide();
    sayfalar = new QTabWidget(this);
    sayfalar->addTab(cxGrid1, QStringLiteral("Rapor"));
    grafik = new QChartView(sayfalar);
    grafik->setRenderHint(QPainter::Antialiasing);
    sayfalar->addTab(grafik, QStringLiteral("Grafik"));
    // The panel and HataButon are left out of every layout, so they float over the tabs wherever
    // paneliYerlestir puts them without pushing other widgets aside.
    htmlpanel = new QTextBrowser(this);
    htmlpanel->setObjectName(QStringLiteral("htmlpanel"));
    htmlpanel->setFixedSize(596, 257);
    // With links not followed, a click on a link in the script output leaves the shown text in
    // place.
    htmlpanel->setOpenLinks(false);
    htmlpanel->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; }"));
    htmlpanel->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    htmlpanel->document()->setDefaultStyleSheet(
        QStringLiteral("pre, code, tt { font-family: 'Courier New'; }"));
    htmlpanel->hide();
    HataButon = new QPushButton(QStringLiteral("Kapat"), this);
    HataButon->setObjectName(QStringLiteral("HataButon"));
    HataButon->hide();

    auto *ust = new QHBoxLayout;
    auto *raporSutun = new QVBoxLayout;
    raporSutun->addWidget(new QLabel(QStringLiteral("Almak istediğini raporu seçiniz"), this));
    raporSutun->addWidget(raporbox);
    auto *ogunSutun = new QVBoxLayout;
    ogunSutun->addWidget(new QLabel(QStringLiteral("   Öğün"), this));
    ogunSutun->addWidget(ogunbox);
    ogunSutun->addWidget(ogunmetni);
    auto *secimSutun = new QVBoxLayout;
    secimSutun->addWidget(secimGrup);
    secimSutun->addWidget(tarihGrup);
    auto *butonSutun = new QVBoxLayout;
    butonSutun->addWidget(raporcikar_buton);
    butonSutun->addWidget(onizleme_buton);
    butonSutun->addWidget(excelbuton);
    butonSutun->addStretch();
    // Stretch factors share the top row's width 3:2:3:1 among reports, meals, selection and
    // buttons; below, the tabs get five parts of the height against two for the top row.
    ust->addLayout(raporSutun, 3);
    ust->addLayout(ogunSutun, 2);
    ust->addLayout(secimSutun, 3);
    ust->addLayout(butonSutun, 1);
    auto *anahtarDuzen = new QHBoxLayout;
    anahtarDuzen->addWidget(new QLabel(QStringLiteral("Gösterilecek alanları işaretleyiniz..."), this));
    for (QCheckBox *k : anahtarlar)
        anahtarDuzen->addWidget(k);
    anahtarDuzen->addStretch();
    auto *alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(kapat_buton);
    auto *duzen = new QVBoxLayout(this);
    duzen->addLayout(ust, 2);
    duzen->addLayout(anahtarDuzen);
    auto *baslikDuzen = new QHBoxLayout;
    baslikDuzen->addWidget(gridbaslik, 1);
    baslikDuzen->addWidget(ilerleme);
    duzen->addLayout(baslikDuzen);
    duzen->addWidget(sayfalar, 5);
    duzen->addLayout(alt);

    // Raporlar calls this when it needs a personnel selection; nullopt stands for a cancelled
    // form, otherwise the form's selection text is returned.
    m_raporlar->setSecimAcici([this]() -> std::optional<QString> {
        TPersonelSecimForm form(m_datalar, this);
        if (m_dialogs.exec(&form) != QDialog::Accepted) return std::nullopt;
        return form.secimlistesi();
    });
    connect(personelsec_buton, &QPushButton::clicked, m_raporlar, &Raporlar::personelsecButonClick);
    connect(tumpersonel, &QCheckBox::toggled, this, [this](bool tum) {
        m_raporlar->setTumPersonel(tum);
        // The button's state is read back from Raporlar after the change rather than derived from
        // the tick here.
        personelsec_buton->setEnabled(m_raporlar->secimEtkin());
    });
    connect(raporbox, &QListWidget::currentRowChanged, this,
            [this](int satir) { m_raporlar->setSecilenRapor(satir + 1); });
    connect(ogunbox, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // The item's row is the meal's index in Raporlar's meal list, in the order showEvent
        // filled it.
        m_raporlar->setOgunIsaretli(ogunbox->row(item), item->checkState() == Qt::Checked);
        ogunmetni->setText(m_raporlar->ogunMetni());
    });
    for (int i = 0; i < Raporlar::anahtarSayisi; ++i)
        connect(anahtarlar[i], &QCheckBox::toggled, this, [this, i](bool acik) {
            const auto a = Raporlar::Anahtar(i);
            m_raporlar->setAnahtar(a, acik);
            // Column hiding applies only to the built-in model; a script result keeps the
            // visibility its own columns carry, though the key still reaches Raporlar.
            if (cxGrid1->model() != m_model) return;
            cxGrid1->setColumnHidden(int(Raporlar::anahtarSutunu(a)), !acik);
            // The footer's totals may depend on the keys, so its row is repainted.
            m_model->altToplamDegisti();
        });
    connect(raporcikar_buton, &QPushButton::clicked, this, [this] {
        // The dates are copied into Raporlar before the run starts, because the run reads them
        // from these fields.
        m_raporlar->tarihinden = tarihinden->nullableDate();
        m_raporlar->tarihine = tarihine->nullableDate();
        // Both models let go of the old result before raporcikarButonClick rebuilds it, so the
        // grid does not read a result while it is being replaced.
        m_model->ac(nullptr);
        m_betikModeli->ac(nullptr);
        gridbaslik->clear();
        m_raporlar->raporcikarButonClick(this);
    });
    // Script reports run through EkRaporlar: its start and end refresh the buttons and caption,
    // and its output drives the floating panel.
    EkRaporlar *ek = m_raporlar->ekRaporlar();
    connect(ek, &EkRaporlar::betikBasladi, this, &Traporform::durumuGoster);
    connect(ek, &EkRaporlar::betikBitti, this, &Traporform::durumuGoster);
    connect(ek, &EkRaporlar::ciktiDegisti, this, &Traporform::ciktiyiGoster);
    connect(HataButon, &QPushButton::clicked, ek, &EkRaporlar::hataButonClick);
    connect(m_raporlar, &Raporlar::raporHazir, this, &Traporform::raporuGoster);
    connect(m_raporlar, &Raporlar::ilerleme, ilerleme, &QProgressBar::setValue);
    connect(m_raporlar, &Raporlar::calismaDegisti, this, [this](bool calisiyor) {
        // The bar restarts at 0 for each run and is seen only while running.
        ilerleme->setValue(0);
        ilerleme->setVisible(calisiyor);
        // The chart is rebuilt both when a run starts and on raporBitti.
        if (calisiyor) grafigiGoster();
        durumuGoster();
    });
    connect(m_raporlar, &Raporlar::raporBitti, this, &Traporform::grafigiGoster);
    connect(onizleme_buton, &QPushButton::clicked, this, &Traporform::onizlemeButonClick);
    connect(excelbuton, &QPushButton::clicked, this, [this] { m_raporlar->excelbutonClick(this); });
    connect(kapat_buton, &QPushButton::clicked, this, &QDialog::reject);
}

void Traporform::showEvent(QShowEvent *event)
{
    // Raporlar reloads first, so the report names, meals and key labels read below are current.
    m_raporlar->FormShow();
    personelsec_buton->setEnabled(m_raporlar->secimEtkin());
    {
        // Signals stay blocked while the list is cleared and refilled, which would otherwise send
        // rows -1 and 0 as report choices; setCurrentRow below then selects report 1 with the
        // signal live.
        const QSignalBlocker rb(raporbox);
        raporbox->clear();
        raporbox->addItems(m_raporlar->raporAdlari());
    }
    raporbox->setCurrentRow(0);
    // This blocker lasts to the end of the method, so building the meal items sends no itemChanged
    // and Raporlar's meal ticks are left alone.
    const QSignalBlocker b(ogunbox);
    ogunbox->clear();
    for (const Raporlar::Ogun &o : m_raporlar->ogunler()) {
        auto *item = new QListWidgetItem(o.ad, ogunbox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ogunmetni->setText(m_raporlar->ogunMetni());
    for (int i = 0; i < Raporlar::anahtarSayisi; ++i) {
        // Each key box is set from Raporlar without firing toggled, so no column is hidden and no
        // key is sent back here.
        const QSignalBlocker kb(anahtarlar[i]);
        anahtarlar[i]->setText(m_raporlar->anahtarEtiketi(Raporlar::Anahtar(i)));
        anahtarlar[i]->setChecked(m_raporlar->anahtar(Raporlar::Anahtar(i)));
    }
    QDialog::showEvent(event);
}

void Traporform::done(int result)
{
    // A report still running is not wanted any more.
    m_raporlar->durdur();
    m_raporlar->FormClose();
    {
        // The box is reset without a signal, so Raporlar is not told; the button is enabled
        // directly to match the unticked box for the next opening.
        const QSignalBlocker b(tumpersonel);
        tumpersonel->setChecked(false);
    }
    personelsec_buton->setEnabled(true);
    QDialog::done(result);
}

void Traporform::raporuGoster()
{
    // Spans belong to the view, not the model, so the old group header spans would otherwise stay
    // on the new rows.
    cxGrid1->clearSpans();
    gridbaslik->setText(m_raporlar->durumBasligi());
    if (const auto &b = m_raporlar->betikSonucu()) {
        cxGrid1->setModel(m_betikModeli);
        m_betikModeli->ac(&*b);
        for (int c = 0; c < b->sutunlar().size(); ++c)
            cxGrid1->setColumnHidden(c, !b->sutunlar()[c].gorunur);
        // A group's header reads across the row, as far as the view can afford the spans.
        const QList<int> gorunen = b->gorunenSutunlar();
        // Counts the spanned group headers; once 2000 are spanned the loop stops and the remaining
        // headers keep single cells.
        int baslar = 0;
        // Each span starts at the first visible column and runs to the last column. Example: 5
        // columns with visible ones at 1, 3 and 4 give a span from column 1 that is 4 columns
        // wide. ++baslar in the condition counts the header and is always true.
        for (int i = 0; i < b->satirSayisi() && !gorunen.isEmpty() && baslar < 2000; ++i)
            if (b->satirTuru(i) == BetikSonucu::SatirTuru::GrupBasi && ++baslar)
                cxGrid1->setSpan(i, gorunen.first(), 1, int(b->sutunlar().size()) - gorunen.first());
    } else {
        // Without a script result, the built-in result is shown through RaporModeli.
        const RaporSonucu &r = m_raporlar->sonuc();
        cxGrid1->setModel(m_model);
        m_model->ac(&r);
        for (int c = 0; c < raporSutunSayisi; ++c)
            cxGrid1->setColumnHidden(c, !r.sutunlar()[c].gorunur);
    }
    // Column widths are measured after hiding and spanning, against the rows just attached.
    cxGrid1->resizeColumnsToContents();
}

void Traporform::grafigiGoster()
{
    // The meals per day of the range; none for the list of persons nor for the reports from files.
    QChart *yeni = nullptr;
    // A chart is drawn only for a built-in result with no script result: one must exist, not be
    // report 6, and be numbered within the built-in reports.
    if (!m_raporlar->betikSonucu() && m_raporlar->raporVar() && m_raporlar->sonuc().rapor() != 6 &&
        m_raporlar->sonuc().rapor() <= Raporlar::yerlesikSayisi)
        yeni = raporgrafik::olustur(m_raporlar->istek(), m_raporlar->gunlukSayilar(),
                                    m_raporlar->sonuc().ogunAdlari());
    // setChart releases the view's ownership of the previous chart without deleting it, so it is
    // deleted here once the view holds the new one; an empty chart stands in when none is drawn,
    // so the view always has a chart.
    QChart *eski = grafik->chart();
    grafik->setChart(yeni ? yeni : new QChart);
    delete eski;
}

void Traporform::durumuGoster()
{
    const bool calisiyor = m_raporlar->calisiyor();
    // While a run is going, none of the three buttons can start another run, a preview or an
    // export.
    for (QPushButton *b : {raporcikar_buton, onizleme_buton, excelbuton})
        b->setEnabled(!calisiyor);
    gridbaslik->setText(m_raporlar->durumBasligi());
}

void Traporform::paneliYerlestir()
{
    // Over the middle of the grid, "Kapat" centred under it.
    const QRect alan(sayfalar->mapTo(this, QPoint(0, 0)), sayfalar->size());
    // Example: tabs at (10, 200) with size 760 × 300 have their centre at (390, 350); if the
    // button is 30 high, y = 350 - 287 / 2 = 207, the panel's left edge is 390 - 298 = 92, and the
    // button sits 2 pixels under the panel at 466.
    const QPoint orta = alan.center();
    const int y = orta.y() - (htmlpanel->height() + HataButon->height()) / 2;
    htmlpanel->move(orta.x() - htmlpanel->width() / 2, y);
    HataButon->move(orta.x() - HataButon->width() / 2, y + htmlpanel->height() + 2);
}

void Traporform::ciktiyiGoster()
{
    const EkRaporlar *ek = m_raporlar->ekRaporlar();
    // The text is refilled and the panel placed only when it is to be shown; the two visibility
    // lines below hide both widgets otherwise.
    if (ek->ciktiGorunur()) {
        htmlpanel->setHtml(ek->cikti());
        htmlpanel->clearHistory();
        paneliYerlestir();
        // The panel is raised over the tabs, which share the same dialog as parent, and the button
        // over the panel.
        htmlpanel->raise();
        HataButon->raise();
    }
    htmlpanel->setVisible(ek->ciktiGorunur());
    HataButon->setVisible(ek->ciktiGorunur());
}

void Traporform::onizlemeButonClick()
{
    // There is nothing to print until a result exists.
    if (!m_raporlar->raporVar()) return;
    const auto &betik = m_raporlar->betikSonucu();
    const QString ad = betik ? betik->ad() : m_raporlar->sonuc().ad();
    QPrinter yazici(QPrinter::HighResolution);
    yazici.setPageLayout(raporyazici::sayfaDuzeni());
    yazici.setDocName(ad);
    QPrintPreviewDialog onizleme(&yazici, this);
    onizleme.setWindowTitle(ad);
    // The preview asks for pages whenever it needs them, and each request draws whichever result
    // Raporlar holds at that moment, the script result first.
    connect(&onizleme, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        if (const auto &b = m_raporlar->betikSonucu())
            raporyazici::ciz(*b, *p);
        else
            raporyazici::ciz(m_raporlar->sonuc(), *p);
    });
    // The preview runs modally through the Dialogs helper, so the stack printer outlives every
    // paintRequested.
    m_dialogs.exec(&onizleme);
}

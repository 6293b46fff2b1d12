/*
 * Builds the SQL console's window and wires it to SqlIslemleri, which does the work: the window
 * only turns its actions into calls and the object's signals into widget state. The toolbar's
 * actions pass the statement and caption editors' texts to RUN, Ac, Kaydet and iptal. A
 * double-click on the table list opens the table panel, which a stacked widget lays over the query
 * panel. SqlIslemleri's signals enable and select the "Sonuç" tab, swap the two panels, and switch
 * the run button, cancel action, busy bar and export buttons. The column sets of the table list
 * and the table panel's grids are rebuilt on each showing and each opening of the panel, since the
 * list's field and the panel's fields follow the database and the table opened.
 */
#include "tsqlform.h"

#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "sonucmodeli.h"
#include "tablewriter.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// One text column per field of the dataset, captioned with the field's name.
DatasetColumns *alanSutunlari(Dataset &dataset, QObject *parent)
{
    // The fields are read when this is called, so a dataset with no fields yet gives a set with no
    // columns; this is why tabloGridleriniKur builds the panel's sets only when the panel opens.
    auto *sutunlar = new DatasetColumns(parent);
    sutunlar->setDataset(&dataset);
    const QSqlRecord alanlar = dataset.fields();
    for (int i = 0; i < alanlar.count(); ++i)
        sutunlar->addColumn({alanlar.fieldName(i),
                             alanlar.fieldName(i),
                             [](const QVariant &v) { return QVariant(displayText(v)); },
                             {},
                             {}});
    return sutunlar;
}

} // namespace

// The window's flags give it no maximize button. m_islemler has this window as its parent, so Qt
// deletes it with the window, and the data module and Dialogs passed in must outlive both.
TSQLform::TSQLform(Tdatalar &datalar, Dialogs &dialogs, const QString &programKlasoru, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_islemler(new SqlIslemleri(datalar, dialogs, programKlasoru, this)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("SQLform"));
    setWindowTitle(QStringLiteral("SQL İşlemleri"));
    // The splitter's sizes further down, 180 + 674, add up to this width of 854.
    setFixedSize(854, 514);
    // This makes SqlIslemleri's dialogs belong to this window.
    m_islemler->setPencere(this);
    SqlIslemleri &is = *m_islemler;
    QStyle *st = style();

    auto *arac = new QToolBar(this);
    arac->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Captures the toolbar and the style by reference, so it may only be used inside this
    // constructor.
    auto girdi = [&](const QString &metin, QStyle::StandardPixmap ikon, const QKeySequence &kisayol) {
        QAction *a = arac->addAction(st->standardIcon(ikon), metin);
        a->setShortcut(kisayol);
        return a;
    };
    acGirdisi = girdi(QStringLiteral("Aç"), QStyle::SP_DialogOpenButton, QKeySequence(Qt::CTRL | Qt::Key_O));
    kaydetGirdisi =
        girdi(QStringLiteral("Kaydet"), QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_S));
    yeniGirdisi =
        girdi(QStringLiteral("Yeni Sorgu"), QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_N));
    calistirGirdisi = girdi(QStringLiteral("Çalıştır    "), QStyle::SP_MediaPlay, QKeySequence(Qt::Key_F9));
    arac->addSeparator();
    // Hidden until a statement or export runs. A hidden action's shortcut does not fire, so while
    // idle Escape reaches the dialog and closes it through reject(), which also calls iptal.
    iptalGirdisi = girdi(QStringLiteral("İptal"), QStyle::SP_MediaStop, QKeySequence(Qt::Key_Escape));
    iptalGirdisi->setVisible(false);
    calisiyorCubugu = new QProgressBar;
    calisiyorCubugu->setRange(0, 0); // busy
    calisiyorCubugu->setMaximumWidth(160);
    calisiyorCubugu->setMaximumHeight(14);
    calisiyorCubugu->setTextVisible(false);
    // A widget on a toolbar is shown and hidden through the action addWidget returns rather than
    // through the widget itself; the bar starts hidden.
    arac->addWidget(calisiyorCubugu)->setVisible(false);
    // That action is the one just added, and the run-state handler below captures it by value to
    // show it while something runs.
    QAction *cubukGirdisi = arac->actions().constLast();

    // Left: the table list.
    tabloListesi = new DatasetGrid;
    tabloListesi->setObjectName(QStringLiteral("tabloListesi"));
    tabloListesi->horizontalHeader()->setStretchLastSection(true);
    // Shows SQL errors with this window as their parent; the table panel's two grids copy this
    // same function below.
    tabloListesi->onError = [this](const SqlError &e) { m_dialogs.sqlError(this, e); };

    // Right: the query panel, and the table panel laid over it.
    sorguPaneli = new QTabWidget;
    auto *sorguSekmesi = new QWidget;
    sorguEdit = new QPlainTextEdit;
    sorguEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *aciklama =
        new QLabel(QStringLiteral("Sonuç tablosunda çıkacak alan başlıklarını sırayla aşağıdaki bölüme "
                                  "yazınız. Alan isimlerini birbirinden virgül ile ayırın."));
    aciklama->setWordWrap(true);
    baslikEdit = new QPlainTextEdit;
    baslikEdit->setFixedHeight(56);
    auto *sorguDuzen = new QVBoxLayout(sorguSekmesi);
    sorguDuzen->addWidget(sorguEdit, 1);
    sorguDuzen->addWidget(aciklama);
    sorguDuzen->addWidget(baslikEdit);
    sorguPaneli->addTab(sorguSekmesi, QStringLiteral("Sorgu"));

    auto *sonucSekmesi = new QWidget;
    sonucGrid = new QTableView;
    // The model belongs to SqlIslemleri and is the same object for every run, so the model-reset
    // handler below re-fits the columns after each result.
    sonucGrid->setModel(is.sonuc());
    sonucGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sonucGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sonucGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    sonucGrid->setFocusPolicy(Qt::NoFocus);
    sonucGrid->setWordWrap(false);
    sonucGrid->verticalHeader()->setVisible(false);
    sonucGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    auto *sonucDuzen = new QVBoxLayout(sonucSekmesi);
    sonucDuzen->addWidget(sonucGrid, 1);
    // The four buttons also go into sonucAktarDugmeleri, so that the run-state handler can disable
    // them.
    sonucDuzen->addWidget(aktarDugmeleri(SqlIslemleri::Kaynak::Sonuc, &sonucAktarDugmeleri));
    sorguPaneli->addTab(sonucSekmesi, QStringLiteral("Sonuç"));

    tabloPaneli = new QTabWidget;
    alanGrid = new DatasetGrid;
    alanGrid->onError = tabloListesi->onError;
    tabloPaneli->addTab(alanGrid, QStringLiteral("Alanlar"));
    auto *veriSekmesi = new QWidget;
    veriGrid = new DatasetGrid;
    veriGrid->onError = tabloListesi->onError;
    // Rows of IslemVeriTablo can be typed in here; the navigator below edits the same dataset and
    // offers only the insert, delete, edit, post, cancel and refresh buttons.
    veriGrid->setEditable(true);
    navigator = new DatasetNavigator(dialogs);
    navigator->setDataset(&is.IslemVeriTablo);
    navigator->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete |
                                 DatasetNavigator::Edit | DatasetNavigator::Post | DatasetNavigator::Cancel |
                                 DatasetNavigator::Refresh);
    navigator->button(DatasetNavigator::Refresh)->setToolTip(QStringLiteral("Tazele (Yenile)"));
    auto *veriDuzen = new QVBoxLayout(veriSekmesi);
    veriDuzen->addWidget(veriGrid, 1);
    veriDuzen->addWidget(navigator);
    veriDuzen->addWidget(aktarDugmeleri(SqlIslemleri::Kaynak::Veriler, &veriAktarDugmeleri));
    tabloPaneli->addTab(veriSekmesi, QStringLiteral("Veriler"));
    kapatDugmesi = new QToolButton;
    kapatDugmesi->setIcon(st->standardIcon(QStyle::SP_TitleBarCloseButton));
    kapatDugmesi->setAutoRaise(true);
    // The close button sits in the tab bar's corner and calls tabloKapat.
    tabloPaneli->setCornerWidget(kapatDugmesi, Qt::TopRightCorner);

    // Index 0 is the query panel and index 1 the table panel; tabloPaneliDegisti switches between
    // them.
    paneller = new QStackedWidget;
    paneller->addWidget(sorguPaneli);
    paneller->addWidget(tabloPaneli);
    mesajAlani = new QLabel;
    mesajAlani->setObjectName(QStringLiteral("mesajAlani"));
    mesajAlani->setWordWrap(true);
    // Selectable so that an error message can be copied.
    mesajAlani->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mesajAlani->setMinimumHeight(34);
    mesajAlani->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mesajAlani->setFrameShape(QFrame::StyledPanel);
    auto *sag = new QWidget;
    auto *sagDuzen = new QVBoxLayout(sag);
    sagDuzen->setContentsMargins(0, 0, 0, 0);
    sagDuzen->addWidget(paneller, 1);
    sagDuzen->addWidget(mesajAlani);

    auto *bolucu = new QSplitter(Qt::Horizontal);
    bolucu->addWidget(tabloListesi);
    bolucu->addWidget(sag);
    bolucu->setSizes({180, 674});
    bolucu->setChildrenCollapsible(false);
    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(4, 0, 4, 4);
    duzen->addWidget(arac);
    duzen->addWidget(bolucu, 1);

    // Commands.
    connect(acGirdisi, &QAction::triggered, this, [this] {
        const QString metin = m_islemler->Ac();
        // A null text means no file was chosen, and the editor keeps what it had.
        if (!metin.isNull()) sorguEdit->setPlainText(metin);
    });
    connect(kaydetGirdisi, &QAction::triggered, this,
            [this] { m_islemler->Kaydet(sorguEdit->toPlainText()); });
    // Clears only the statement; the captions are kept.
    connect(yeniGirdisi, &QAction::triggered, sorguEdit, &QPlainTextEdit::clear);
    connect(calistirGirdisi, &QAction::triggered, this,
            [this] { m_islemler->RUN(sorguEdit->toPlainText(), baslikEdit->toPlainText()); });
    connect(iptalGirdisi, &QAction::triggered, m_islemler, &SqlIslemleri::iptal);
    // tabloAc takes no index and reads the table list's current row, so a double-click on the
    // "Alanlar" grid opens again the table selected in the list.
    connect(tabloListesi, &QAbstractItemView::doubleClicked, m_islemler, &SqlIslemleri::tabloAc);
    connect(alanGrid, &QAbstractItemView::doubleClicked, m_islemler, &SqlIslemleri::tabloAc);
    connect(kapatDugmesi, &QToolButton::clicked, m_islemler, &SqlIslemleri::tabloKapat);

    // What the logic tells.
    connect(&is, &SqlIslemleri::mesajDegisti, mesajAlani, &QLabel::setText);
    connect(&is, &SqlIslemleri::sonucSekmesiDegisti, this,
            [this](bool etkin) { sorguPaneli->setTabEnabled(1, etkin); });
    connect(&is, &SqlIslemleri::sekmeSecildi, this, [this](SqlIslemleri::Sekme s) {
        sorguPaneli->setCurrentIndex(s == SqlIslemleri::Sekme::Sonuc ? 1 : 0);
    });
    connect(&is, &SqlIslemleri::tabloPaneliDegisti, this, [this](bool acik) {
        // The grids are rebuilt before the panel is shown, because the panel's datasets now carry
        // the opened table's fields.
        if (acik) tabloGridleriniKur();
        paneller->setCurrentWidget(acik ? static_cast<QWidget *>(tabloPaneli) : sorguPaneli);
    });
    connect(&is, &SqlIslemleri::calismaDegisti, this, [this, cubukGirdisi](bool calisiyor) {
        // While something runs, "Çalıştır" and all eight export buttons are disabled and "İptal"
        // and the busy bar are shown; the opposite happens when it ends.
        calistirGirdisi->setEnabled(!calisiyor);
        iptalGirdisi->setVisible(calisiyor);
        cubukGirdisi->setVisible(calisiyor);
        for (QPushButton *b : sonucAktarDugmeleri + veriAktarDugmeleri)
            b->setEnabled(!calisiyor);
    });
    // After each reset the columns fit their contents but are capped at 300 pixels: a column whose
    // text needs 520 gets 300, one that needs 80 keeps 80.
    connect(is.sonuc(), &QAbstractItemModel::modelReset, this, [this] {
        sonucGrid->resizeColumnsToContents();
        for (int c = 0; c < sonucGrid->model()->columnCount(); ++c)
            sonucGrid->setColumnWidth(c, std::min(sonucGrid->columnWidth(c), 300));
    });
    // Disabled until a query fills the result.
    sorguPaneli->setTabEnabled(1, false);
}

// Makes the row of four export buttons for one grid. Button tur (0 to 3) passes that number to
// Dosyayaaktar, whose kinds are 0 .xls, 1 .html, 2 .txt, 3 .xml, so the captions' order must
// match. Each button is appended to *dugmeler. The returned widget has no parent until the caller
// adds it to a layout.
QWidget *TSQLform::aktarDugmeleri(SqlIslemleri::Kaynak kaynak, QList<QPushButton *> *dugmeler)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const QString metinler[] = {QStringLiteral("Excel'e Aktar"), QStringLiteral("HTML'e Aktar"),
                                QStringLiteral("Text'e Aktar"), QStringLiteral("XML'e Aktar")};
    for (int tur = 0; tur < 4; ++tur) {
        auto *b = new QPushButton(metinler[tur]);
        connect(b, &QPushButton::clicked, this,
                [this, kaynak, tur] { m_islemler->Dosyayaaktar(kaynak, tur); });
        l->addWidget(b);
        dugmeler->append(b);
    }
    l->addStretch();
    return w;
}

// Rebuilds the column sets of the "Alanlar" and "Veriler" grids from the fields the two datasets
// hold now. The old sets are removed with deleteLater, so they go only after setColumns has
// replaced them and control is back in the event loop. Each new set has its grid as its parent.
// Every data column gets a text editor, and the column widths are fitted to their contents and
// capped at 250 pixels.
void TSQLform::tabloGridleriniKur()
{
    SqlIslemleri &is = *m_islemler;
    for (DatasetGrid *g : {alanGrid, veriGrid})
        if (DatasetColumns *eski = g->columns()) eski->deleteLater();
    alanGrid->setColumns(alanSutunlari(is.IslemAlanTablo, alanGrid));
    // Every cell of the rows may be typed in; the editor follows the value's type.
    DatasetColumns *veriler = alanSutunlari(is.IslemVeriTablo, veriGrid);
    for (int c = 0; c < veriler->columnCount(); ++c)
        veriler->setEditor(c, DatasetColumns::Editor::Text);
    veriler->onError = [this](const SqlError &e) { m_dialogs.sqlError(this, e); };
    veriGrid->setColumns(veriler);
    for (DatasetGrid *g : {alanGrid, veriGrid}) {
        g->resizeColumnsToContents();
        for (int c = 0; c < g->model()->columnCount(); ++c)
            g->setColumnWidth(c, std::min(g->columnWidth(c), 250));
    }
}

// FormShow re-reads the table list first, then a new one-column set is made. Its field,
// "Tables_in_" and the database's name, is read at every showing, and the old set is deleted
// later, only after the new one has replaced it.
void TSQLform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_islemler->FormShow();
    auto *sutunlar = new DatasetColumns(tabloListesi);
    sutunlar->setDataset(&m_islemler->tablolar);
    sutunlar->addColumn({QStringLiteral("Tablolar"), m_islemler->tabloAlani(), {}, {}, {}});
    if (DatasetColumns *eski = tabloListesi->columns()) eski->deleteLater();
    tabloListesi->setColumns(sutunlar);
}

// Both the close box and Escape come here.
void TSQLform::reject()
{
    // Closing the window stops what runs; its message is there at the next showing.
    m_islemler->iptal();
    QDialog::reject();
}

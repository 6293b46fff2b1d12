/*
 * Builds the meal-period dialog over oguntable. It holds a grid with name, start, end and
 * price-index columns, a navigator, and a hidden check box for the always-pass setting. A
 * Parametreler object parented to the dialog carries the save and delete checks and the box's
 * logic. The box's clicks go to that object, and each showing reloads the tick from it.
 */
#include "tparametreform.h"

#include "datalar.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "parametreler.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QVBoxLayout>

Tparametreform::Tparametreform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("parametreform"));
    setWindowTitle(QStringLiteral("Hesaplama Parametreleri"));
    resize(520, 320);
    // Parented to this dialog, so the save and delete checks it hooks onto oguntable last only
    // while the dialog lives.
    m_parametreler = new Parametreler(datalar, dialogs, this);
    const auto hata = [this, &dialogs](const SqlError &e) { dialogs.sqlError(this, e); };

    Dataset &ogunler = datalar.oguntable;
    auto *sutunlar = new DatasetColumns(this);
    sutunlar->setDataset(&ogunler);
    // One formatter serves both the start and end columns, showing times as hours and minutes.
    const auto saat = DatasetColumns::timeText(QStringLiteral("HH:mm"));
    using E = DatasetColumns::Editor;
    sutunlar->setEditor(
        sutunlar->addColumn({QStringLiteral("Öğün Adı"), QStringLiteral("ogun_adi"), {}, {}, {}}), E::Text);
    sutunlar->setEditor(
        sutunlar->addColumn({QStringLiteral("Başlama"), QStringLiteral("basla"), saat, {}, {}}), E::Time);
    sutunlar->setEditor(sutunlar->addColumn({QStringLiteral("Bitiş"), QStringLiteral("bitis"), saat, {}, {}}),
                        E::Time);
    // The price column shows labels from ucretListesi and edits by choice from the same list, so
    // the shown and chosen values agree.
    sutunlar->setEditor(sutunlar->addColumn({QStringLiteral("Ücret"),
                                             QStringLiteral("ucret"),
                                             DatasetColumns::valueList(ucretListesi()),
                                             {},
                                             {}}),
                        E::Choice, [] { return ucretListesi(); });
    sutunlar->onError = hata;
    grid = new DatasetGrid(this);
    grid->setColumns(sutunlar);
    grid->setEditable(true);
    // Four weights for the four columns, in their order of addition.
    grid->setColumnWeights({50, 17, 17, 16});
    grid->onError = hata;
    // Captures datalar by reference, so the data module must outlive this dialog.
    grid->today = [&datalar] { return datalar.clock()->now().date(); };

    navigator = new DatasetNavigator(dialogs, this);
    navigator->setDataset(&ogunler);
    navigator->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete |
                                 DatasetNavigator::Edit | DatasetNavigator::Post | DatasetNavigator::Cancel |
                                 DatasetNavigator::Refresh);

    herzamangecbox = new QCheckBox(QStringLiteral("Yemek hakkı yoksa geçiş izni verme"), this);
    // Hidden, but the connection below still routes any click to Parametreler.
    herzamangecbox->setVisible(false);
    // Wired to clicked rather than toggled, so the setChecked in showEvent does not write the
    // setting back.
    connect(herzamangecbox, &QCheckBox::clicked, m_parametreler, &Parametreler::herzamangecKutusuTiklandi);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addWidget(navigator);
    layout->addWidget(herzamangecbox);
}

void Tparametreform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloaded on every showing, so the tick reflects herzamangec as it stands at that moment.
    herzamangecbox->setChecked(m_parametreler->herzamangecKutusu());
}

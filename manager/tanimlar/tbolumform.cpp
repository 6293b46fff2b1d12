/*
 * Builds the single code-table dialog and switches it among the three code tables. The constructor
 * makes one column set per table, each with the same Kod and Açıklama columns, plus one grid and
 * one navigator. bagla swaps the grid's columns and the navigator's dataset to the chosen table.
 * kodTablosunuAc sets the caption, binds the table, then shows the dialog modally through Dialogs.
 */
#include "tbolumform.h"

#include "datalar.h"
#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"

#include <QVBoxLayout>

Tbolumform::Tbolumform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_datalar(datalar)
{
    setObjectName(QStringLiteral("bolumform"));
    resize(400, 360);
    // Parented to this dialog, so the delete checks last as long as the window. The pointer is not
    // kept.
    new KodTablolari(datalar, dialogs, this);
    const auto hata = [this, &dialogs](const SqlError &e) { dialogs.sqlError(this, e); };

    using E = DatasetColumns::Editor;
    // A column set is made up front for each table, already tied to that table's dataset, so bagla
    // only has to swap sets.
    for (KodTablosu t : {KodTablosu::Sirket, KodTablosu::Departman, KodTablosu::Bolum}) {
        auto *s = new DatasetColumns(this);
        s->setDataset(&KodTablolari::veri(datalar, t));
        s->setEditor(s->addColumn({QStringLiteral("Kod"), QStringLiteral("id"), {}, {}, Qt::AlignRight}),
                     E::Integer);
        s->setEditor(s->addColumn({QStringLiteral("Açıklama"), QStringLiteral("aciklama"), {}, {}, {}}),
                     E::Text);
        s->onError = hata;
        m_sutunlar.insert(t, s);
    }
    kodlarview = new DatasetGrid(this);
    kodlarview->setEditable(true);
    kodlarview->onError = hata;
    navigator = new DatasetNavigator(dialogs, this);
    navigator->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete |
                                 DatasetNavigator::Edit | DatasetNavigator::Post | DatasetNavigator::Cancel |
                                 DatasetNavigator::Refresh);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(kodlarview, 1);
    layout->addWidget(navigator);
}

void Tbolumform::bagla(KodTablosu tablo)
{
    // The grid's rows come from the swapped-in column set, whose dataset was fixed in the
    // constructor.
    kodlarview->setColumns(m_sutunlar.value(tablo));
    // Weights follow the column swap: 20 for Kod and 80 for Açıklama.
    kodlarview->setColumnWeights({20, 80});
    // The navigator is pointed at the same table's dataset, so its buttons act on the rows the
    // grid shows.
    navigator->setDataset(&KodTablolari::veri(m_datalar, tablo));
}

void kodTablosunuAc(Tbolumform &form, Dialogs &dialogs, KodTablosu tablo)
{
    // The caption comes from the configured concept name, e.g. a name "Şube" gives "Şube Kodları".
    form.setWindowTitle(KodTablolari::baslik(form.datalar().ayarlar, tablo));
    form.bagla(tablo);
    dialogs.exec(&form);
}

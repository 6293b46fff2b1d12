#include "cihazgrid.h"

#include "dataset.h"

#include <QHeaderView>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

class HucreDuzenleyici : public QStyledItemDelegate
{
public:
    HucreDuzenleyici(Dataset &dataset, QObject *parent) : QStyledItemDelegate(parent), m_dataset(dataset)
    {
        connect(&dataset, &Dataset::stateChanged, this, [this](Dataset::State state) {
            // Cancelled from the navigator while typing: the editor goes without storing its text.
            if (state == Dataset::State::Browse && m_editor && !m_committing)
                emit closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
        });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        try {
            m_dataset.setCurrentRow(index.row());
            m_dataset.edit();
        } catch (const SqlError &) {
            return nullptr;
        }
        m_editor = QStyledItemDelegate::createEditor(parent, option, index);
        return m_editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QScopedValueRollback committing(m_committing, true);
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        // Closed without storing (Escape): the row leaves edit state as it was.
        if (m_dataset.state() == Dataset::State::Edit)
            m_dataset.cancel();
    }

private:
    Dataset &m_dataset;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_committing = false;
};

} // namespace

CihazGrid::CihazGrid(Dataset &dataset, CihazKolonlari::Pencere pencere, QWidget *parent)
    : QTableView(parent), m_dataset(dataset), m_kolonlar(new CihazKolonlari(pencere, this))
{
    m_kolonlar->setSourceModel(&dataset);
    setModel(m_kolonlar);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setItemDelegate(new HucreDuzenleyici(dataset, this));
    connect(m_kolonlar, &QAbstractItemModel::modelReset, this, &CihazGrid::arrangeColumns);
    // A state change of a reader shows at once, its text fitting the column.
    connect(&dataset, &QAbstractItemModel::dataChanged, this,
            [this] { resizeColumnToContents(m_dataset.fieldIndex(QStringLiteral("durum"))); });
    arrangeColumns();
}

void CihazGrid::arrangeColumns()
{
    QHeaderView *h = horizontalHeader();
    const QStringList &shown = m_kolonlar->shownFields();
    for (int c = 0; c < m_kolonlar->columnCount(); ++c)
        setColumnHidden(c, !shown.contains(m_dataset.fields().fieldName(c)));
    for (int i = 0; i < shown.size(); ++i) {
        const int logical = m_dataset.fieldIndex(shown[i]);
        if (logical >= 0)
            h->moveSection(h->visualIndex(logical), i);
    }
    resizeColumnsToContents();
    h->setStretchLastSection(true);
}

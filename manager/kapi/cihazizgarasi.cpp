/*
 * Shows a Dataset in a table view through an identity proxy that matches each column to a Sutun by
 * the source's horizontal header text. The proxy gives matched columns their caption and turns
 * checkBox fields into check boxes stored as 1 or 0. On every model reset the view hides the
 * unmatched columns and moves the rest into the list's order. The view's current row and the
 * dataset's current row follow each other. Cells are edited through a DatasetCellEditor on the
 * same dataset.
 */
#include "cihazizgarasi.h"

#include "dataset.h"
#include "datasetcelleditor.h"

#include <QHeaderView>

class CihazIzgarasi::Model : public QIdentityProxyModel
{
public:
    Model(const QList<Sutun> &sutunlar, QObject *parent) : QIdentityProxyModel(parent), m_sutunlar(sutunlar)
    {
    }

    // The header text is compared with Sutun::field, scanning the list on every call; null when
    // nothing matches or no source is set, and such a column is hidden by arrange().
    const Sutun *sutun(int column) const
    {
        const QString f =
            sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal).toString() : QString();
        for (const Sutun &s : m_sutunlar)
            if (s.field == f) return &s;
        return nullptr;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            if (const Sutun *s = sutun(section)) return s->caption;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Sutun *s = sutun(index.column());
        // A check-box column shows no text, only a state taken from the edit value: 1 is checked,
        // any other value (0, 2, null) unchecked.
        if (s && s->checkBox) {
            if (role == Qt::CheckStateRole)
                return QIdentityProxyModel::data(index, Qt::EditRole).toInt() == 1 ? Qt::Checked
                                                                                   : Qt::Unchecked;
            if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const Sutun *s = sutun(index.column());
        // A toggle is written back as the number 1 or 0 under EditRole, so the dataset stores the
        // value rather than a check state.
        if (s && s->checkBox && role == Qt::CheckStateRole)
            return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
        return QIdentityProxyModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        const Sutun *s = sutun(index.column());
        // The editable flag is taken away so the delegate never opens an editor on a check-box
        // cell; it is toggled instead.
        if (s && s->checkBox) f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        return f;
    }

private:
    QList<Sutun> m_sutunlar;
};

CihazIzgarasi::CihazIzgarasi(Dataset &dataset, const QList<Sutun> &sutunlar, QWidget *parent)
    : QTableView(parent), m_dataset(dataset), m_sutunlar(sutunlar)
{
    m_model = new Model(sutunlar, this);
    m_model->setSourceModel(&dataset);
    setModel(m_model);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    m_editor = new DatasetCellEditor(dataset, this);
    setItemDelegate(m_editor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CihazIzgarasi::arrange);
    // The grid's row is the dataset's current row, both ways.
    connect(&dataset, &Dataset::currentRowChanged, this, [this](int row) {
        // Selecting only when the rows differ keeps this handler and the one below from feeding
        // each other.
        if (row >= 0 && row != currentIndex().row()) selectRow(row);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_dataset.currentRow()) {
                    try {
                        // The dataset refuses to leave a row whose edit cannot be stored; it then
                        // keeps its row.
                        m_dataset.setCurrentRow(current.row());
                    } catch (const SqlError &) {
                        // A row that cannot be left (its edit not stored) keeps the cursor.
                    }
                }
            });
    arrange();
}

int CihazIzgarasi::column(const QString &field) const
{
    // An identity proxy keeps the source's column numbers, so the dataset's field index is also
    // the view's column.
    const int c = m_dataset.fieldIndex(field);
    return c >= 0 && !isColumnHidden(c) ? c : -1;
}

void CihazIzgarasi::arrange()
{
    QHeaderView *h = horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, !m_model->sutun(c));
    // Each field is moved to visual position i in list order, so positions 0 to i-1 are already
    // settled. Example: dataset order a, b with list [b, a]: b moves to 0, which pushes a to 1,
    // where it belongs.
    for (int i = 0; i < m_sutunlar.size(); ++i) {
        const int logical = m_dataset.fieldIndex(m_sutunlar[i].field);
        if (logical >= 0) h->moveSection(h->visualIndex(logical), i);
    }
    resizeColumnsToContents();
    h->setStretchLastSection(true);
}

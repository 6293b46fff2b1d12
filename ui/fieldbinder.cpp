/*
 * Keeps a list of editor/field bindings and copies the dataset's current row into them in
 * reload(), which runs on every row, state, reset and data change. User changes come back through
 * each editor's signal into set(), which writes the field with setValue. Two flags stop the loop
 * between the two directions: m_setting makes reload skip while a user change is being stored, and
 * m_loading makes spin boxes ignore the value changes reload itself causes. Bindings hold
 * QPointers, so deleted editors are skipped.
 */
#include "fieldbinder.h"

#include "dataset.h"
#include "dateedit.h"
#include "sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

FieldBinder::FieldBinder(QObject *parent) : QObject(parent) {}

void FieldBinder::setDataset(Dataset *dataset)
{
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::currentRowChanged, this, &FieldBinder::reload);
        connect(dataset, &Dataset::stateChanged, this, &FieldBinder::reload);
        connect(dataset, &QAbstractItemModel::modelReset, this, &FieldBinder::reload);
        // dataChanged is included so that values changed by code elsewhere show in the editors.
        connect(dataset, &QAbstractItemModel::dataChanged, this, &FieldBinder::reload);
    }
    reload();
}

void FieldBinder::add(QWidget *editor, const QString &field)
{
    m_bindings.append({editor, field});
    // Reloads at once, so a newly bound editor shows the current row before any dataset signal
    // arrives.
    reload();
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    // textEdited fires only for the user's typing, not for setText in show(), so a reload does not
    // write back.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { set(field, text); });
    add(edit, field);
}

void FieldBinder::bind(QComboBox *box, const QString &field, const ValueList &list)
{
    list.fill(box);
    connect(box, &QComboBox::activated, this, [this, box, field](int i) { set(field, box->itemData(i)); });
    add(box, field);
}

void FieldBinder::bind(QComboBox *box, const QString &field, Dataset *table, const QString &keyField,
                       const QString &textField)
{
    // The lambda keeps a QPointer, so a fill after the table is deleted clears the box instead of
    // reading a dead dataset.
    const QPointer<Dataset> t(table);
    auto fill = [this, box, t, keyField, textField] {
        const QScopedValueRollback loading(m_loading, true);
        if (t)
            ValueList::of(*t, keyField, textField).fill(box);
        else
            box->clear();
        // Refilling loses the selection, so the field's value is selected again.
        reload();
    };
    // The box is the receiver, so these connections end when the box is deleted.
    connect(table, &QAbstractItemModel::modelReset, box, fill);
    connect(table, &QAbstractItemModel::rowsInserted, box, fill);
    connect(table, &QAbstractItemModel::rowsRemoved, box, fill);
    connect(table, &QAbstractItemModel::dataChanged, box, fill);
    connect(box, &QComboBox::activated, this, [this, box, field](int i) { set(field, box->itemData(i)); });
    // Appended directly rather than through add(), since fill() below already reloads.
    m_bindings.append({box, field});
    fill();
}

void FieldBinder::bind(QCheckBox *box, const QString &field)
{
    // clicked fires only for the user, and stores 1 for ticked and 0 for unticked.
    connect(box, &QCheckBox::clicked, this, [this, field](bool ticked) { set(field, ticked ? 1 : 0); });
    add(box, field);
}

void FieldBinder::bind(DateEdit *edit, const QString &field)
{
    connect(edit, &DateEdit::dateEdited, this, [this, field](const QDate &date) {
        set(field, date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>()));
    });
    add(edit, field);
}

void FieldBinder::bind(QSpinBox *spin, const QString &field)
{
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
        // valueChanged also fires for setValue in show(), so changes made during reload are
        // ignored.
        if (!m_loading) set(field, v);
    });
    add(spin, field);
}

void FieldBinder::bind(QDoubleSpinBox *spin, const QString &field)
{
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field](double v) {
        if (!m_loading) set(field, v);
    });
    add(spin, field);
}

void FieldBinder::set(const QString &field, const QVariant &value)
{
    // Without a current row there is nothing to set, and the change is not stored.
    if (!m_dataset || m_dataset->currentRow() < 0) return;
    // Raised while the dataset reacts, so the reloads its signals cause leave the user's editor
    // untouched.
    m_setting = true;
    try {
        m_dataset->setValue(field, value);
    } catch (const SqlError &e) {
        // Cleared before reload, so the editors return to the stored value after a failed set.
        m_setting = false;
        reload();
        if (onError) onError(e);
        return;
    }
    m_setting = false;
}

void FieldBinder::reload()
{
    // The editor the user is typing in already shows the value.
    if (m_setting) return;
    const QScopedValueRollback loading(m_loading, true);
    const bool hasRow = m_dataset && m_dataset->isOpen() && m_dataset->currentRow() >= 0;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.editor) continue;
        // With no row every editor is disabled and shows a null value: empty text, no selection,
        // unticked, empty date, 0.
        b.editor->setEnabled(hasRow);
        show(b, hasRow ? m_dataset->value(b.field) : QVariant());
    }
}

void FieldBinder::show(const Binding &b, const QVariant &v)
{
    if (auto *edit = qobject_cast<QLineEdit *>(b.editor)) {
        // Text is set only when it differs, so an unchanged reload leaves the cursor and selection
        // where they are.
        if (edit->text() != v.toString()) edit->setText(v.toString());
    } else if (auto *box = qobject_cast<QComboBox *>(b.editor)) {
        // A code missing from the list gives -1 from findData, so nothing is selected.
        box->setCurrentIndex(v.isNull() ? -1 : box->findData(v.toInt()));
    } else if (auto *check = qobject_cast<QCheckBox *>(b.editor)) {
        // Any value other than 1, null included, shows unticked.
        check->setChecked(v.toInt() == 1);
    } else if (auto *date = qobject_cast<DateEdit *>(b.editor)) {
        date->setNullableDate(v.toDate());
    } else if (auto *spin = qobject_cast<QSpinBox *>(b.editor)) {
        spin->setValue(v.toInt());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(b.editor)) {
        dspin->setValue(v.toDouble());
    }
}

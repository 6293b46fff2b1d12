#include "fieldbinder.h"

#include "dataset.h"
#include "sql.h"

#include <QComboBox>
#include <QLineEdit>

FieldBinder::FieldBinder(QObject *parent) : QObject(parent) {}

void FieldBinder::setDataset(Dataset *dataset)
{
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::currentRowChanged, this, &FieldBinder::reload);
        connect(dataset, &Dataset::stateChanged, this, &FieldBinder::reload);
        connect(dataset, &QAbstractItemModel::modelReset, this, &FieldBinder::reload);
        connect(dataset, &QAbstractItemModel::dataChanged, this, &FieldBinder::reload);
    }
    reload();
}

void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    m_bindings.append({edit, field});
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { set(field, text); });
    reload();
}

void FieldBinder::bind(QComboBox *box, const QString &field, const ValueList &list)
{
    list.fill(box);
    m_bindings.append({box, field});
    connect(box, &QComboBox::activated, this, [this, box, field](int i) { set(field, box->itemData(i)); });
    reload();
}

void FieldBinder::set(const QString &field, const QVariant &value)
{
    if (!m_dataset || m_dataset->currentRow() < 0) return;
    m_setting = true;
    try {
        m_dataset->setValue(field, value);
    } catch (const SqlError &e) {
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
    const bool hasRow = m_dataset && m_dataset->isOpen() && m_dataset->currentRow() >= 0;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.editor) continue;
        const QVariant v = hasRow ? m_dataset->value(b.field) : QVariant();
        b.editor->setEnabled(hasRow);
        if (auto *edit = qobject_cast<QLineEdit *>(b.editor)) {
            if (edit->text() != v.toString()) edit->setText(v.toString());
        } else if (auto *box = qobject_cast<QComboBox *>(b.editor)) {
            box->setCurrentIndex(v.isNull() ? -1 : box->findData(v.toInt()));
        }
    }
}

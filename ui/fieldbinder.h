#pragma once

#include "dataset.h"
#include "valuelist.h"

#include <QObject>
#include <QPointer>
#include <functional>

class DateEdit;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class SqlError;

// Binds editors to fields of a dataset's current row, as data-aware controls: they show the
// current row, and a change by the user starts editing it and sets the field; the dataset's
// post writes it.
class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    void bind(QLineEdit *edit, const QString &field);
    // A combo box filled from a value list; the field holds the chosen code.
    void bind(QComboBox *box, const QString &field, const ValueList &list);
    // A combo box listing the rows of `table` (`textField` shown, `keyField` stored), kept
    // current as the table changes.
    void bind(QComboBox *box, const QString &field, Dataset *table, const QString &keyField,
              const QString &textField);
    // Ticked for 1. The click sets the field before any handler a window connects afterwards
    // runs, so that the window's handler can store it at once.
    void bind(QCheckBox *box, const QString &field);
    // An empty editor holds no date.
    void bind(DateEdit *edit, const QString &field);
    // An empty field shows 0.
    void bind(QSpinBox *spin, const QString &field);
    void bind(QDoubleSpinBox *spin, const QString &field);
    // Shows the current row again.
    void reload();

    // Called when setting a field fails.
    std::function<void(const SqlError &)> onError;

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
    };
    void add(QWidget *editor, const QString &field);
    void set(const QString &field, const QVariant &value);
    void show(const Binding &b, const QVariant &value);

    QPointer<Dataset> m_dataset;
    QList<Binding> m_bindings;
    bool m_setting = false;
    bool m_loading = false;
};

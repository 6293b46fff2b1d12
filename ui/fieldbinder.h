#pragma once

#include "dataset.h"
#include "valuelist.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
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
    void bind(QLineEdit *edit, const QString &field);
    // A combo box filled from a value list; the field holds the chosen code.
    void bind(QComboBox *box, const QString &field, const ValueList &list);
    // Shows the current row again.
    void reload();

    // Called when setting a field fails.
    std::function<void(const SqlError &)> onError;

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
    };
    void set(const QString &field, const QVariant &value);

    QPointer<Dataset> m_dataset;
    QList<Binding> m_bindings;
    bool m_setting = false;
};

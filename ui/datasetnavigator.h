#pragma once

#include "dataset.h"

#include <QFlags>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class Dialogs;
class QToolButton;

// The row of buttons that moves through a dataset and edits it. Buttons are enabled as the
// dataset's state allows; a failed operation shows the database's message.
class DatasetNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
        All = 0x3ff,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    DatasetNavigator(Dialogs &dialogs, QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    void setVisibleButtons(Buttons buttons);
    QToolButton *button(Button b) const { return m_buttons.value(b); }
    // Ask before deleting a row.
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    // The window does this button's work itself: a click runs `action` instead of the dataset's
    // operation.
    void setOwnAction(Button b, std::function<void()> action) { m_ownActions.insert(b, std::move(action)); }

    // Runs a button's operation (what a click does).
    void run(Button b);

private:
    void updateButtons();

    Dialogs &m_dialogs;
    QPointer<Dataset> m_dataset;
    QHash<int, QToolButton *> m_buttons;
    QHash<int, std::function<void()>> m_ownActions;
    bool m_confirmDelete = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DatasetNavigator::Buttons)

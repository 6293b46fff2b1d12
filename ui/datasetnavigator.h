#pragma once

#include "dataset.h"

#include <QFlags>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class Dialogs;
class QToolButton;
class SqlError;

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
    // Short symbols in place of the buttons' words (the words stay as hints), for narrow places.
    void setCompact(bool compact);
    QToolButton *button(Button b) const { return m_buttons.value(b); }
    // Ask before deleting a row.
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    // Runs a button's operation (what a click does).
    void run(Button b);

    // Every press goes here first; a handler that returns true has taken the press over and
    // the button's own operation does not run.
    std::function<bool(Button)> onButtonClick;
    // Shows a failed operation instead of the standard box.
    std::function<void(const SqlError &)> onError;

private:
    void updateButtons();

    Dialogs &m_dialogs;
    QPointer<Dataset> m_dataset;
    QHash<int, QToolButton *> m_buttons;
    bool m_confirmDelete = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DatasetNavigator::Buttons)

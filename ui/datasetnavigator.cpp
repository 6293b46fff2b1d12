/*
 * A row of tool buttons, one per entry of a fixed table, that drives a Dataset: a click goes
 * through run(), which may hand the press to onButtonClick, otherwise calls the matching dataset
 * operation and reports any SqlError through onError or the Dialogs box. updateButtons()
 * recomputes which buttons are enabled from the dataset's open state, edit state, read-only flag
 * and current row. It runs after every press and on the dataset's row, state, reset and
 * destruction signals, so the buttons follow changes made elsewhere too. Buttons are kept in a
 * hash keyed by the enum value.
 */
#include "datasetnavigator.h"

#include "dataset.h"
#include "dialogs.h"
#include "sql.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace
{

// Pairs a button with its full label and the symbol setCompact switches to.
struct ButtonText {
    DatasetNavigator::Button button;
    const char *text;
    const char *glyph; // the compact face
};

// The order here is the order the buttons appear from left to right.
const ButtonText buttonTexts[] = {
    {DatasetNavigator::First, "İlk", "|◀"},   {DatasetNavigator::Prior, "Önceki", "◀"},
    {DatasetNavigator::Next, "Sonraki", "▶"}, {DatasetNavigator::Last, "Son", "▶|"},
    {DatasetNavigator::Insert, "Ekle", "+"},  {DatasetNavigator::Delete, "Sil", "−"},
    {DatasetNavigator::Edit, "Düzenle", "✎"}, {DatasetNavigator::Post, "Kaydet", "✔"},
    {DatasetNavigator::Cancel, "İptal", "✖"}, {DatasetNavigator::Refresh, "Yenile", "↻"},
};

} // namespace

DatasetNavigator::DatasetNavigator(Dialogs &dialogs, QWidget *parent) : QWidget(parent), m_dialogs(dialogs)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const ButtonText &bt : buttonTexts) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(bt.text));
        // The tooltip keeps the full word, so it stays readable after setCompact swaps the face
        // for a glyph.
        b->setToolTip(b->text());
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const Button which = bt.button;
        // The enum value is copied into the lambda so each button runs its own operation.
        connect(b, &QToolButton::clicked, this, [this, which] { run(which); });
        layout->addWidget(b);
        m_buttons.insert(which, b);
    }
    updateButtons();
}

void DatasetNavigator::setDataset(Dataset *dataset)
{
    // Drops every connection from the previous dataset, so it no longer updates these buttons.
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::currentRowChanged, this, &DatasetNavigator::updateButtons);
        connect(dataset, &Dataset::stateChanged, this, &DatasetNavigator::updateButtons);
        connect(dataset, &QAbstractItemModel::modelReset, this, &DatasetNavigator::updateButtons);
        // Queued so the update runs after the dataset is gone, when the QPointer reads null and
        // every button is disabled.
        connect(dataset, &QObject::destroyed, this, &DatasetNavigator::updateButtons, Qt::QueuedConnection);
    }
    updateButtons();
}

void DatasetNavigator::setCompact(bool compact)
{
    for (const ButtonText &bt : buttonTexts)
        m_buttons[bt.button]->setText(QString::fromUtf8(compact ? bt.glyph : bt.text));
}

void DatasetNavigator::setVisibleButtons(Buttons buttons)
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(buttons.testFlag(Button(it.key())));
}

void DatasetNavigator::run(Button b)
{
    Dataset *d = m_dataset;
    if (!d) return;
    try {
        // A handler that takes the press over still gets the buttons refreshed, since it may have
        // moved or edited the dataset itself.
        if (onButtonClick && onButtonClick(b)) {
            updateButtons();
            return;
        }
        switch (b) {
        case First:
            d->first();
            break;
        case Prior:
            d->prior();
            break;
        case Next:
            d->next();
            break;
        case Last:
            d->last();
            break;
        case Insert:
            d->append();
            break;
        case Delete:
            // Without a current row there is nothing to delete, and no question is asked.
            if (d->currentRow() < 0) break;
            if (m_confirmDelete &&
                !m_dialogs.question(window(), QString(), QStringLiteral("Kayıt silinsin mi?")))
                break;
            d->deleteCurrent();
            break;
        case Edit:
            d->edit();
            break;
        case Post:
            d->post();
            break;
        case Cancel:
            d->cancel();
            break;
        case Refresh:
            d->refresh();
            break;
        // All is a mask, not a button; it has no operation.
        case All:
            break;
        }
    } catch (const SqlError &e) {
        if (onError)
            onError(e);
        else
            m_dialogs.sqlError(window(), e);
    }
    // Runs after a failure as well, since an operation may have changed the dataset's state before
    // it threw.
    updateButtons();
}

void DatasetNavigator::updateButtons()
{
    Dataset *d = m_dataset;
    const bool open = d && d->isOpen();
    const bool editing = open && (d->state() == Dataset::State::Edit || d->state() == Dataset::State::Insert);
    const bool canModify = open && !d->isReadOnly();
    const bool hasRow = open && d->currentRow() >= 0;
    // With no row both atFirst and atLast are true, so all four movement buttons are disabled.
    // With 5 rows and the current row at 4, atLast holds and Next and Last are off, while First
    // and Prior stay on.
    const bool atFirst = !hasRow || d->currentRow() == 0;
    const bool atLast = !hasRow || d->currentRow() == d->count() - 1;
    m_buttons[First]->setEnabled(open && !atFirst);
    m_buttons[Prior]->setEnabled(open && !atFirst);
    m_buttons[Next]->setEnabled(open && !atLast);
    m_buttons[Last]->setEnabled(open && !atLast);
    m_buttons[Insert]->setEnabled(canModify);
    m_buttons[Delete]->setEnabled(canModify && hasRow);
    // Edit is offered only outside edit or insert state; Post and Cancel only inside it.
    m_buttons[Edit]->setEnabled(canModify && hasRow && !editing);
    m_buttons[Post]->setEnabled(canModify && editing);
    m_buttons[Cancel]->setEnabled(canModify && editing);
    m_buttons[Refresh]->setEnabled(open);
}

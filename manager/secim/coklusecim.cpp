/*
 * A combo box whose entries can be ticked. They are kept as checkable items in a
 * QStandardItemModel, with each entry's short text stored under Qt::UserRole. An event filter on
 * the popup's viewport turns each mouse release into a tick toggle and keeps the popup open.
 * paintEvent draws the joined short texts of the ticked entries where a current item would
 * normally go.
 */
#include "coklusecim.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CokluSecim::CokluSecim(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // Filtering the popup's viewport catches clicks before the combo box would take them as a
    // choice and close the list.
    view()->viewport()->installEventFilter(this);
}

void CokluSecim::setSecenekler(const QList<std::pair<QString, QString>> &uzunKisa)
{
    m_model->clear();
    for (const auto &[uzun, kisa] : uzunKisa) {
        auto *item = new QStandardItem(uzun);
        item->setData(kisa, Qt::UserRole);
        // Without ItemIsSelectable an entry cannot become the current item, so only ticks matter.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_model->appendRow(item);
    }
    // With no current item, the painted text comes from metin alone.
    setCurrentIndex(-1);
    update();
}

int CokluSecim::secenekSayisi() const
{
    return m_model->rowCount();
}

bool CokluSecim::isaretli(int secenek) const
{
    const QStandardItem *item = m_model->item(secenek);
    // An out-of-range index gives no item and counts as unticked.
    return item && item->checkState() == Qt::Checked;
}

void CokluSecim::setIsaretli(int secenek, bool isaret)
{
    QStandardItem *item = m_model->item(secenek);
    // Missing or unchanged entries send no signal.
    if (!item || isaretli(secenek) == isaret) return;
    item->setCheckState(isaret ? Qt::Checked : Qt::Unchecked);
    update();
    emit isaretDegisti(secenek, isaret);
}

QString CokluSecim::kisaMetin(int secenek) const
{
    const QStandardItem *item = m_model->item(secenek);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString CokluSecim::metin() const
{
    QStringList kisalar;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (isaretli(i)) kisalar << m_model->item(i)->data(Qt::UserRole).toString();
    return kisalar.isEmpty() ? m_bos : kisalar.join(m_ayrac);
}

bool CokluSecim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid()) setIsaretli(index.row(), !isaretli(index.row()));
        // Releases that fall outside any entry are swallowed as well.
        return true; // the list stays open for the next tick
    }
    return QComboBox::eventFilter(watched, event);
}

void CokluSecim::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the box as usual, but with the ticked short texts and no icon in place of
    // the current item.
    option.currentText = metin();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

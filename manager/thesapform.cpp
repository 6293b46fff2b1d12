/*
 * A fixed-size, captioned dialog holding one progress bar, kept vertically centred by stretches.
 * It recentres itself over its parent whenever it is shown.
 */
#include "thesapform.h"

#include <QProgressBar>
#include <QVBoxLayout>

Thesapform::Thesapform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("hesapform"));
    setWindowTitle(QStringLiteral("Kesintiler Hesaplanıyor..."));
    setFixedSize(415, 110);
    ProgressBar1 = new QProgressBar(this);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(ProgressBar1);
    layout->addStretch();
}

void Thesapform::showEvent(QShowEvent *event)
{
    // The move happens before the base show, so the dialog appears already centred. Without a
    // parent it keeps its position.
    if (QWidget *p = parentWidget()) move(p->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

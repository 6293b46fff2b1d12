/*
 * Builds a reader dialog around a DatasetGrid on the given cihaztable, with one editable column
 * per Sutun and widths weighted by genislikler. The navigator offers insert, delete, edit, post,
 * cancel and refresh. The caller names and captions the action button. The dialog registers itself
 * as the logic's window. Its read-only message area starts with the logic's stored lines and takes
 * each new line from mesajEklendi.
 */
#include "cihazpenceresi.h"

#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "kapiayar.h"
#include "sql.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CihazPenceresi::CihazPenceresi(KapiAyar &mantik, Dataset &cihaztable, Dialogs &dialogs,
                               const QList<Sutun> &sutunlar, const QList<int> &genislikler,
                               const QString &dugmeAdi, const QString &dugmeBasligi, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_mantik(mantik)
{
    resize(520, 420);
    // Boxes the logic raises are shown over this dialog.
    mantik.setPencere(this);
    auto *columns = new DatasetColumns(this);
    columns->setDataset(&cihaztable);
    for (const Sutun &c : sutunlar)
        columns->setEditor(columns->addColumn({c.caption, c.field, {}, {}, {}}), c.editor);
    gridcihaz = new DatasetGrid(this);
    gridcihaz->setObjectName(QStringLiteral("gridcihaz"));
    gridcihaz->setColumns(columns);
    gridcihaz->setEditable(true);
    gridcihaz->setColumnWeights(genislikler);
    // A cell the data module refuses (a device number out of range) says why.
    auto hata = [this, &dialogs](const SqlError &e) { dialogs.sqlError(this, e); };
    gridcihaz->onError = hata;
    columns->onError = hata;
    kapinav = new DatasetNavigator(dialogs, this);
    kapinav->setObjectName(QStringLiteral("kapinav"));
    kapinav->setDataset(&cihaztable);
    kapinav->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete | DatasetNavigator::Edit |
                               DatasetNavigator::Post | DatasetNavigator::Cancel | DatasetNavigator::Refresh);
    eylemDugmesi = new QPushButton(dugmeBasligi, this);
    eylemDugmesi->setObjectName(dugmeAdi);
    BitBtn1 = new QPushButton(QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    mesajalani = new QPlainTextEdit(this);
    mesajalani->setObjectName(QStringLiteral("mesajalani"));
    mesajalani->setReadOnly(true);
    // The area keeps 200 lines, as the logic's list does. It stays hidden while empty and shows on
    // the first new line.
    mesajalani->setMaximumBlockCount(200);
    mesajalani->setMaximumHeight(70);
    for (const QString &line : mantik.mesajlar())
        mesajalani->appendPlainText(line);
    mesajalani->setVisible(!mantik.mesajlar().isEmpty());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(kapinav);
    buttons->addStretch();
    buttons->addWidget(eylemDugmesi);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridcihaz, 1);
    layout->addWidget(mesajalani);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(&mantik, &KapiAyar::mesajEklendi, this, [this](const QString &line) {
        mesajalani->appendPlainText(line);
        mesajalani->show();
    });
}

void CihazPenceresi::showEvent(QShowEvent *event)
{
    // Rights are read on every show, so a login since the last show takes effect the next time the
    // window opens.
    const bool yetkili = m_mantik.yetkili();
    eylemDugmesi->setEnabled(yetkili);
    kapinav->setEnabled(yetkili);
    QDialog::showEvent(event);
}

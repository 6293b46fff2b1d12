/*
 * Lays out the SDK readers' settings dialog and hands its actions to the SdkKapiAyar it owns. The
 * dialog holds the grid and navigator over `cihaztable`, "Bağlan" wired to the logic, and "Kapat"
 * accepting the dialog. On each show, "Bağlan" is enabled from the user's rights, and on every
 * close the logic is told first, so it can cancel an unsaved edit.
 */
#include "tkapiayarform.h"

#include "cihazgridi.h"
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "sdkkapiayar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TKapiAyarForm::TKapiAyarForm(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_kapi(new SdkKapiAyar(datalar, dialogs, this))
{
    setObjectName(QStringLiteral("KapiAyarForm"));
    setWindowTitle(QStringLiteral("Kapı / Cihaz Ayarları"));
    resize(860, 340);
    // Set before any button exists, so the logic's message boxes always have this window as their
    // parent.
    m_kapi->setPencere(this);

    auto *grup = new QGroupBox(QStringLiteral("Cihazlar"), this);
    gridcihaz = cihazGridi(datalar.cihaztable, CihazGridi::KapiAyar, dialogs, grup);
    kapinav = new DatasetNavigator(dialogs, grup);
    kapinav->setObjectName(QStringLiteral("kapinav"));
    kapinav->setDataset(&datalar.cihaztable);
    kapinav->setVisibleButtons(DatasetNavigator::Insert | DatasetNavigator::Delete | DatasetNavigator::Edit |
                               DatasetNavigator::Post | DatasetNavigator::Cancel | DatasetNavigator::Refresh);
    // Insert and delete are the window's own.
    kapinav->onButtonClick = [this](DatasetNavigator::Button b) {
        // Edit, Post, Cancel and Refresh fall through to false, which leaves them to the navigator
        // itself.
        if (b == DatasetNavigator::Insert)
            m_kapi->kapinavInsert();
        else if (b == DatasetNavigator::Delete)
            m_kapi->kapinavDelete();
        else
            return false;
        return true;
    };
    kapinav->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    baglanbuton = new QPushButton(QStringLiteral("Bağlan"), grup);
    baglanbuton->setObjectName(QStringLiteral("baglanbuton"));
    BitBtn1 = new QPushButton(QStringLiteral("Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto *grupDuzen = new QVBoxLayout(grup);
    grupDuzen->addWidget(gridcihaz, 1);
    auto *grupAlt = new QHBoxLayout;
    grupAlt->addWidget(kapinav);
    grupAlt->addStretch();
    grupAlt->addWidget(baglanbuton);
    grupDuzen->addLayout(grupAlt);
    auto *alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(BitBtn1);
    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(grup, 1);
    duzen->addLayout(alt);

    connect(baglanbuton, &QPushButton::clicked, m_kapi, &SdkKapiAyar::baglanbutonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TKapiAyarForm::~TKapiAyarForm() = default;

void TKapiAyarForm::showEvent(QShowEvent *event)
{
    // Checked on every show, so a login made while the window was hidden takes effect when it next
    // opens. With no rights callback set, or any value other than 1, the button stays disabled.
    baglanbuton->setEnabled(m_yetki && m_yetki() == 1);
    QDialog::showEvent(event);
}

void TKapiAyarForm::done(int result)
{
    // done is reached by accept, reject and the close button alike, so the logic hears every close
    // before the dialog hides.
    m_kapi->pencereKapandi();
    QDialog::done(result);
}

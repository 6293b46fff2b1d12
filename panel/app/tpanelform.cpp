/*
 * Builds the device window over the data module's device table and drives it from PanelProgram's
 * signals. Connection state and errors go to a red status line. The start of closing swaps the
 * navigator and update button for a progress bar, and the tray icon offers show and close. The
 * window never ends the program itself: programkapa() hands the request to
 * PanelProgram::kapanisiBaslat().
 */
#include "tpanelform.h"

#include "cihazgridi.h"
#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "panelprogram.h"
#include "stateicons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

Tpanelform::Tpanelform(PanelProgram &program, Dialogs &dialogs, bool service, QWidget *parent)
    : QWidget(parent), m_program(program), m_dialogs(dialogs), m_service(service)
{
    setWindowTitle(QStringLiteral("Cihazlar"));
    setWindowIcon(uygulamaIkonu());
    setMinimumSize(450, 200);
    resize(980, 300);

    m_grid = cihazGridi(program.datalar().cihaztable, CihazGridi::Panel, dialogs, this);

    m_navigator = new DatasetNavigator(dialogs, this);
    m_navigator->setDataset(&program.datalar().cihaztable);
    m_navigator->setVisibleButtons(DatasetNavigator::Cancel);
    m_navigator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_guncel = new QPushButton(QStringLiteral("Bağlantıları Güncelle"), this);
    m_cikis = new QPushButton(QStringLiteral("Çıkış"), this);
    m_label1 = new QLabel(QStringLiteral("Program kapatılıyor"), this);
    m_label1->hide();
    m_progress = new QProgressBar(this);
    m_progress->hide();
    // The status line stays hidden until a connection or database problem is reported.
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color: #b00000"));
    m_status->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addWidget(m_label1);
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_guncel);
    buttons->addWidget(m_cikis);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_guncel, &QPushButton::clicked, &m_program, &PanelProgram::GuncelButonClick);
    connect(m_cikis, &QPushButton::clicked, this, &Tpanelform::programkapa);
    // A working link hides the status line and puts the program caption in the title; a failed
    // link shows its message.
    connect(&m_program, &PanelProgram::baglantiDurumu, this, [this](bool connected, const QString &message) {
        m_status->setText(message);
        m_status->setVisible(!connected);
        if (connected)
            setWindowTitle(PanelProgram::caption());
    });
    // Database and device errors stay visible until the next report of a working link hides the
    // line again.
    connect(&m_program, &PanelProgram::kararHatasi, this, [this](const QString &message) {
        m_status->setText(QStringLiteral("Veritabanı hatası: %1").arg(message));
        m_status->show();
    });
    connect(&m_program, &PanelProgram::cihazHatasi, this, [this](const QString &message) {
        m_status->setText(message);
        m_status->show();
    });
    // The maximum of the range is at least 1, because a range of 0 to 0 makes QProgressBar show a
    // busy indicator; with a total of 0, the bar shows 0 of 1.
    connect(&m_program, &PanelProgram::kapanisBasladi, this, [this](int total) {
        m_navigator->hide();
        m_guncel->hide();
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(0);
        m_progress->show();
        m_label1->show();
    });
    connect(&m_program, &PanelProgram::kapanisIlerledi, m_progress, &QProgressBar::setValue);

    // In service mode, or without a notification area, m_tray stays null and there is no "Göster"
    // or "Kapat" menu.
    if (!m_service && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(uygulamaIkonu(), this);
        m_tray->setToolTip(QStringLiteral("Zanolira Access Kontrol Sistemi"));
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("Göster"), this, &Tpanelform::oneGetir);
        menu->addAction(QStringLiteral("Kapat"), this, &Tpanelform::programkapa);
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick)
                oneGetir();
        });
        m_tray->show();
    }
    // Covers a program that is already connected when the window is built, whose connection report
    // came before the connection above existed.
    if (m_program.isConnected())
        setWindowTitle(PanelProgram::caption());
}

void Tpanelform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base class has handled the show, and on every show, not only the first.
    m_program.ilkGosterim();
}

void Tpanelform::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window (the program stays in the notification area); the
    // program ends only through the exit question and the orderly closing of the readers.
    event->ignore();
    hide();
}

void Tpanelform::programkapa()
{
    // A second request during closing is ignored, so the question is not asked again and closing
    // does not start twice.
    if (m_program.isClosing())
        return;
    // A service has nobody to answer, so closing starts without asking.
    if (!m_service
        && !m_dialogs.question(this, QString(), QStringLiteral("Programdan çıkmak istediğinize emin misiniz? "),
                               Dialogs::Icon::Warning))
        return;
    m_program.kapanisiBaslat();
}

void Tpanelform::oneGetir()
{
    show();
    // Clears only the minimized flag, keeping a maximized or full-screen state, and adds the
    // active flag.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

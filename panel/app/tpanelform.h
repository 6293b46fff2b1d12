#pragma once

#include <QWidget>

class Dialogs;
class PanelProgram;
class QLabel;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class DatasetGrid;
class DatasetNavigator;

// The device window: the served readers with their connection states, "Bağlantıları Güncelle",
// "Çıkış", the notification-area icon and the closing progress. The close box hides the window;
// the program ends only through the exit question and the orderly closing of every reader.
class Tpanelform : public QWidget
{
    Q_OBJECT
public:
    // `service`: headless run without tray icon and without the exit question.
    Tpanelform(PanelProgram &program, Dialogs &dialogs, bool service, QWidget *parent = nullptr);

    // "Çıkış", the tray's "Kapat" and every close request but the close box.
    void programkapa();
    // Shows, restores and brings the window to the front (tray "Göster", a second start).
    void oneGetir();

    DatasetGrid *grid() const { return m_grid; }
    QPushButton *guncelButon() const { return m_guncel; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PanelProgram &m_program;
    Dialogs &m_dialogs;
    bool m_service;
    DatasetGrid *m_grid;
    DatasetNavigator *m_navigator;
    QPushButton *m_guncel;
    QPushButton *m_cikis;
    QLabel *m_label1;
    QLabel *m_status;
    QProgressBar *m_progress;
    QSystemTrayIcon *m_tray = nullptr;
};

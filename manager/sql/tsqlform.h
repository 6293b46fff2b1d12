#pragma once

#include "sqlislemleri.h"

#include <QDialog>

class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class Tdatalar;

// "SQL İşlemleri": the SQL console's window over SqlIslemleri, which holds its rules. Created
// once at start-up and shown modally from the main window; what was typed, the last result and
// an open table panel stay between showings.
class TSQLform : public QDialog
{
    Q_OBJECT
public:
    TSQLform(Tdatalar &datalar, Dialogs &dialogs, const QString &programKlasoru, QWidget *parent = nullptr);

    SqlIslemleri &islemler() { return *m_islemler; }

    QAction *acGirdisi = nullptr;
    QAction *kaydetGirdisi = nullptr;
    QAction *yeniGirdisi = nullptr;
    QAction *calistirGirdisi = nullptr;
    QAction *iptalGirdisi = nullptr;
    QProgressBar *calisiyorCubugu = nullptr;
    DatasetGrid *tabloListesi = nullptr;
    QStackedWidget *paneller = nullptr;
    QTabWidget *sorguPaneli = nullptr;
    QPlainTextEdit *sorguEdit = nullptr;
    QPlainTextEdit *baslikEdit = nullptr;
    QTableView *sonucGrid = nullptr;
    QTabWidget *tabloPaneli = nullptr;
    DatasetGrid *alanGrid = nullptr;
    DatasetGrid *veriGrid = nullptr;
    DatasetNavigator *navigator = nullptr;
    QToolButton *kapatDugmesi = nullptr;
    QLabel *mesajAlani = nullptr;
    // "Excel'e Aktar", "HTML'e Aktar", "Text'e Aktar", "XML'e Aktar" of each tab.
    QList<QPushButton *> sonucAktarDugmeleri, veriAktarDugmeleri;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QWidget *aktarDugmeleri(SqlIslemleri::Kaynak kaynak, QList<QPushButton *> *dugmeler);
    void tabloGridleriniKur();

    SqlIslemleri *m_islemler;
    Dialogs &m_dialogs;
};

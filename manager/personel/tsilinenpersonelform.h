#pragma once

#include <QDialog>

class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class QPushButton;
class SilinenPersoneller;
class Tdatalar;

// "Silinen Personeller": the archived card holders, restored with "Personeli Geri Al" (or a
// double click, or the list's menu) and purged with the navigator's Delete. Made for one showing
// by the personnel window; what it does is SilinenPersoneller's, this only lays it out and binds it.
class TSilinenPersonelForm : public QDialog
{
    Q_OBJECT
public:
    TSilinenPersonelForm(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    SilinenPersoneller *silinen() const { return m_silinen; }

    DatasetGrid *tvPersonel = nullptr;
    QAction *PersonelinKaydnGeriAl1 = nullptr;
    QPushButton *gerialbuton = nullptr;
    DatasetNavigator *gecis_nav = nullptr;

private:
    SilinenPersoneller *m_silinen = nullptr;
};

#pragma once

#include "datalar.h"

#include <QDialog>
#include <QPointer>

class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class FieldBinder;
class QComboBox;
class QLineEdit;

// "Kullanıcılar": the users of the program, bound to the data module's `usertable`. The
// password field never shows a password: what is typed there becomes the row's new password
// (stored as a hash) when the row is saved; left empty, the password stays as it was.
class Tkullaniciform : public QDialog
{
    Q_OBJECT
public:
    Tkullaniciform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    DatasetGrid *grid = nullptr;
    QLineEdit *kullaniciedit = nullptr;
    QLineEdit *parolaedit = nullptr;
    QComboBox *yetkicombo = nullptr;
    DatasetNavigator *navigator = nullptr;

private:
    QPointer<Tdatalar> m_datalar;
    FieldBinder *m_binder = nullptr;
    QString m_yeniParola;
};

// The two kinds of user of `programyetkisi`.
class ValueList;
const ValueList &programyetkisiListesi();

#pragma once

#include "giris.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The login window: a borderless picture whose maroon parts are transparent, with the user
// name, the password and "Parolamı Hatırla".
//
// A remembered login shows a placeholder in the password field; typing there (or changing the
// name) replaces it with what is typed.
class Tgirisform : public QDialog
{
    Q_OBJECT
public:
    explicit Tgirisform(QWidget *parent = nullptr);

    void oneriyiGoster(const Giris::Oneri &oneri);
    Giris::Girdi girdi() const;
    bool jetonla() const { return m_jetonla; }

    QLineEdit *useredit = nullptr;
    QLineEdit *parolaedit = nullptr;
    QCheckBox *parolakontrol = nullptr;
    QPushButton *tamamButonu = nullptr;
    QPushButton *iptalButonu = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QImage m_resim;
    bool m_jetonla = false;
};

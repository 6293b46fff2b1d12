#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class Dialogs;
class SerialFamily;

// What the logic of the serial reader windows shares: the message area, the database error box
// (one at a time), the program rights that enable the window's controls, and boxes raised from
// the line shown after the line's handler has returned, so that a box waiting for the user never
// holds a frame or a step half done.
class KapiAyar : public QObject
{
    Q_OBJECT
public:
    explicit KapiAyar(Dialogs &dialogs, QObject *parent = nullptr);

    // The window the boxes belong to.
    void setPencere(QWidget *pencere) { m_pencere = pencere; }
    // The logged-in user's `programyetkisi` (1: this copy drives the readers).
    void setProgramYetkisi(std::function<int()> yetki) { m_yetki = std::move(yetki); }
    // The window's controls that change devices are enabled (a user with program rights).
    bool yetkili() const { return m_yetki && m_yetki() == 1; }

    // The lines of the message area, oldest first (the last 200).
    QStringList mesajlar() const { return m_mesajlar; }

signals:
    void mesajEklendi(const QString &text);

protected:
    // Called by the constructor of each window's logic with its family.
    void aileBagla(SerialFamily &aile);
    void mesajYaz(const QString &text);
    // Runs `islem` once the current handler has returned.
    void sonra(std::function<void()> islem);
    QWidget *pencere() const { return m_pencere; }
    Dialogs &m_dialogs;

private:
    void veritabaniHatasi(const QString &message);

    SerialFamily *m_aile = nullptr;
    QPointer<QWidget> m_pencere;
    std::function<int()> m_yetki;
    QStringList m_mesajlar;
    bool m_hataKutusuAcik = false;
};

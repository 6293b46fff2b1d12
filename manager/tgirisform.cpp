/*
 * Builds the login window as a fixed-size, borderless dialog drawn from the login picture. Pixels
 * of the picture's transparent colour are cut out by a window mask, and the name field, password
 * field, remember box and two buttons sit at fixed pixel positions over it. oneriyiGoster fills
 * the fields from a suggestion. When that suggestion carries a token, the password field holds
 * bullets and m_jetonla is set. Typing in either field clears the flag. So girdi returns either
 * the typed password, or an empty password with jetonla true.
 */
#include "tgirisform.h"

#include "resimler.h"

#include <QBitmap>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace
{

// What the password field shows for a remembered login; none of it is ever sent anywhere.
const QChar yerTutucu(0x2022);
// The placeholder always has this fixed length, so it never reflects the length of any stored
// password.
constexpr int yerTutucuUzunlugu = 8;

} // namespace

Tgirisform::Tgirisform(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("girisform"));
    // Not shown (no caption bar), but names the window for the desktop and its tools.
    setWindowTitle(QStringLiteral("Kullanıcı Girişi"));
    m_resim = girisResmi();
    // The window is exactly the picture's size, so the mask below covers it pixel for pixel.
    setFixedSize(m_resim.size());
    // The mask image marks the maroon pixels as its background colour; as a window region it
    // keeps every other pixel.
    setMask(QBitmap::fromImage(m_resim.createMaskFromColor(girisSaydamRengi(), Qt::MaskInColor)));

    // Each label sits at x 104, is 92 pixels wide and shares its field's y. The transparent
    // background lets the picture show through.
    auto etiket = [this](const QString &metin, int y) {
        auto *l = new QLabel(metin, this);
        l->setGeometry(104, y, 92, 22);
        l->setStyleSheet(
            QStringLiteral("background: transparent; color: rgb(14, 44, 98); font-weight: bold;"));
    };
    etiket(QStringLiteral("Kullanıcı adı"), 16);
    // The name field starts as "root" until oneriyiGoster replaces it.
    useredit = new QLineEdit(QStringLiteral("root"), this);
    useredit->setObjectName(QStringLiteral("useredit"));
    useredit->setGeometry(196, 16, 140, 22);
    etiket(QStringLiteral("Parola"), 44);
    parolaedit = new QLineEdit(this);
    parolaedit->setObjectName(QStringLiteral("parolaedit"));
    parolaedit->setEchoMode(QLineEdit::Password);
    parolaedit->setGeometry(196, 44, 140, 22);
    parolakontrol = new QCheckBox(QStringLiteral("Parolamı Hatırla"), this);
    parolakontrol->setObjectName(QStringLiteral("parolakontrol"));
    parolakontrol->setGeometry(196, 72, 140, 20);
    tamamButonu = new QPushButton(QStringLiteral("Tamam"), this);
    tamamButonu->setGeometry(186, 104, 72, 26);
    tamamButonu->setDefault(true);
    iptalButonu = new QPushButton(QStringLiteral("İptal"), this);
    iptalButonu->setGeometry(264, 104, 72, 26);
    connect(tamamButonu, &QPushButton::clicked, this, &QDialog::accept);
    connect(iptalButonu, &QPushButton::clicked, this, &QDialog::reject);

    // Only the first edit over a placeholder is rewritten. The bullets are removed, the flag is
    // cleared and the typed characters remain: typing "a" after the eight bullets leaves "a".
    // setText does not emit textEdited, so this handler is not re-entered.
    connect(parolaedit, &QLineEdit::textEdited, this, [this](const QString &metin) {
        if (!m_jetonla) return;
        // Keep only what was typed over the placeholder.
        QString yazilan = metin;
        yazilan.remove(yerTutucu);
        m_jetonla = false;
        parolaedit->setText(yazilan);
    });
    // A changed name no longer matches the remembered login, so the placeholder is dropped and a
    // password must be typed.
    connect(useredit, &QLineEdit::textEdited, this, [this] {
        if (m_jetonla) {
            m_jetonla = false;
            parolaedit->clear();
        }
    });

    // The window is centred on the primary screen's geometry. With no primary screen it stays
    // where Qt places it.
    if (QScreen *ekran = QGuiApplication::primaryScreen()) {
        const QRect g = ekran->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

void Tgirisform::oneriyiGoster(const Giris::Oneri &oneri)
{
    useredit->setText(oneri.kullaniciadi);
    parolakontrol->setChecked(oneri.hatirla);
    m_jetonla = oneri.jetonVar;
    // Without a token the field is emptied, so no earlier text survives into girdi.
    parolaedit->setText(m_jetonla ? QString(yerTutucuUzunlugu, yerTutucu) : QString());
}

Giris::Girdi Tgirisform::girdi() const
{
    Giris::Girdi g;
    g.kullaniciadi = useredit->text();
    // While the placeholder shows, its bullets are never returned as a password. parola is empty
    // and jetonla tells the caller to use the remembered login.
    g.parola = m_jetonla ? QString() : parolaedit->text();
    g.hatirla = parolakontrol->isChecked();
    g.jetonla = m_jetonla;
    return g;
}

void Tgirisform::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_resim);
}

void Tgirisform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus moves to the password field each time the window is shown, after the base class has
    // handled the event.
    parolaedit->setFocus();
}

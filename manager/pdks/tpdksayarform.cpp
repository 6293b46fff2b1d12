/*
 * Lays out the "PDKS Bağlantı Ayarları" dialog and binds each widget to PdksBaglantisi, which
 * holds every rule. Each showing started by the program reloads the four fields through FormShow
 * and shows the stored column choice. The combo stays locked until "Bağlan" succeeds during that
 * showing. Every way of closing passes through done, which hands the fields to FormClose.
 * pdksIlerlemesiniBagla separately ties the copy's start, progress and end signals to the progress
 * window.
 */
#include "tpdksayarform.h"

#include "pdksbaglantisi.h"
#include "thesapform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

Tpdksayarform::Tpdksayarform(PdksBaglantisi &pdks, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pdks(pdks)
{
    setObjectName(QStringLiteral("pdksayarform"));
    setWindowTitle(QStringLiteral("PDKS Bağlantı Ayarları"));
    auto *vt = new QGroupBox(QStringLiteral("PDKS veritabanı ayarları"), this);
    auto *form = new QFormLayout(vt);
    // Each edit starts with its design text; FormShow's values replace it on every showing.
    const auto alan = [&](QLineEdit *&edit, const QString &baslik, const QString &tasarim) {
        edit = new QLineEdit(tasarim);
        form->addRow(baslik, edit);
    };
    alan(sunucuedit, QStringLiteral("    Sunucu"), QStringLiteral("localhost"));
    alan(kullaniciedit, QStringLiteral("    Kullanıcı Adı"), QStringLiteral("root"));
    alan(parolaedit, QStringLiteral("    Parola"), QString());
    parolaedit->setEchoMode(QLineEdit::Password);
    alan(veritabaniedit, QStringLiteral("    Veritbanı"), QStringLiteral("zanolira_2005"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Bağlan"));
    auto *baglan = new QHBoxLayout;
    baglan->addStretch();
    baglan->addWidget(BitBtn1);
    form->addRow(baglan);

    auto *alanlar = new QGroupBox(QStringLiteral("PDKS'den Aktarılacak Alanlar"), this);
    auto *form2 = new QFormLayout(alanlar);
    kartno_combo = new QComboBox;
    // A typed text that is no entry leaves none chosen.
    kartno_combo->setEditable(true);
    kartno_combo->setInsertPolicy(QComboBox::NoInsert);
    kartno_combo->addItems({QStringLiteral("Kart No"), QStringLiteral("Sicil No"), QStringLiteral("Ünvanı")});
    // "Sicil No" is the design default, matching the source value 1 that PdksBaglantisi starts
    // with.
    kartno_combo->setCurrentIndex(1);
    // Locked until a connection test of this showing succeeds.
    kartno_combo->setEnabled(false);
    form2->addRow(QStringLiteral("   Kart No "), kartno_combo);

    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                              QStringLiteral("Ayarları Kaydet"));
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kapat"));
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(BitBtn2);
    dugmeler->addWidget(BitBtn3);
    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(vt);
    duzen->addWidget(alanlar);
    duzen->addLayout(dugmeler);
    resize(380, sizeHint().height());

    const auto alanlariAl = [this] {
        return PdksBaglantisi::Alanlar{sunucuedit->text(), kullaniciedit->text(), parolaedit->text(),
                                       veritabaniedit->text()};
    };
    connect(BitBtn1, &QPushButton::clicked, this, [this, alanlariAl] {
        // The list is locked while the test runs and is unlocked only when BitBtn1Click returns
        // true, so a failed retest locks it again.
        kartno_combo->setEnabled(false);
        kartno_combo->setEnabled(m_pdks.BitBtn1Click(alanlariAl()));
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this, alanlariAl] { m_pdks.BitBtn2Click(alanlariAl()); });
    // reject reaches done(), so "Kapat" also goes through FormClose.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(kartno_combo, &QComboBox::currentIndexChanged, this, [this](int i) { m_pdks.setKaynak(i); });
    connect(kartno_combo, &QComboBox::editTextChanged, this, [this](const QString &metin) {
        // findText gives -1 for text matching no entry, so typing "sicil no" (wrong case) or "xyz"
        // leaves no column chosen.
        m_pdks.setKaynak(kartno_combo->findText(metin, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    });
    // Message boxes from PdksBaglantisi are parented to this dialog.
    m_pdks.setPencere(this);
}

void Tpdksayarform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // skipping them keeps typed text from being reloaded over.
    if (event->spontaneous()) return;
    const PdksBaglantisi::Alanlar a = m_pdks.FormShow();
    sunucuedit->setText(a.sunucu);
    kullaniciedit->setText(a.kullanici);
    parolaedit->setText(a.parola);
    veritabaniedit->setText(a.veritabani);
    // A test from an earlier showing does not count, so the list is locked again.
    kartno_combo->setEnabled(false);
    secimiGoster();
}

void Tpdksayarform::secimiGoster()
{
    const int k = m_pdks.kaynak();
    // Blocked so that showing the choice does not feed back into setKaynak.
    const QSignalBlocker b(kartno_combo);
    kartno_combo->setCurrentIndex(k);
    // With no choice, setCurrentIndex(-1) leaves the editable text as it was, so it is cleared by
    // hand.
    if (k < 0) kartno_combo->setEditText(QString());
}

void Tpdksayarform::done(int result)
{
    // Fields are read before the base class closes; FormClose saves after a successful test and
    // closes the test connection.
    m_pdks.FormClose({sunucuedit->text(), kullaniciedit->text(), parolaedit->text(), veritabaniedit->text()});
    kartno_combo->setEnabled(false);
    QDialog::done(result);
}

void pdksIlerlemesiniBagla(PdksBaglantisi &pdks, Thesapform *hesapform)
{
    // Without a progress window the copy runs without showing progress.
    if (!hesapform) return;
    QObject::connect(&pdks, &PdksBaglantisi::esitlemeBasladi, hesapform, [hesapform](int toplam) {
        hesapform->setWindowTitle(PdksBaglantisi::ilerlemeBasligi());
        // With zero rows a 0..0 range would show QProgressBar's busy indicator; using max(0, 1)
        // gives an empty 0..1 bar instead.
        hesapform->ProgressBar1->setRange(0, std::max(toplam, 1));
        hesapform->ProgressBar1->setValue(0);
        hesapform->open();
    });
    QObject::connect(&pdks, &PdksBaglantisi::esitlemeIlerledi, hesapform,
                     [hesapform](int n) { hesapform->ProgressBar1->setValue(n); });
    QObject::connect(&pdks, &PdksBaglantisi::esitlemeBitti, hesapform, [hesapform] { hesapform->close(); });
}

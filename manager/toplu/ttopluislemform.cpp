/*
 * Builds the "Toplu işlemler" window around a TopluIslem it owns: a selection group, four tabs in
 * the order of Sekme, start and cancel buttons, and a hidden progress bar. On start, every editor
 * is copied into the operation's Girdiler and the current tab index is cast to Sekme. The
 * operation's signals then disable the controls and move the bar, and half a second after the end
 * they restore them. Amounts reset by the checks come back through girdilerDegisti, and done
 * refuses to close the window while a run goes on.
 */
#include "ttopluislemform.h"

#include "datalar.h"
#include "dateedit.h"
#include "dialogs.h"
#include "personelsecim.h"
#include "tpersonelsecimform.h"
#include "valuelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

using Sekme = TopluIslem::Sekme;

// Labels of the inputs are indented by three spaces.
QLabel *etiket(const char *metin, QWidget *parent)
{
    // The texts are UTF-8 char literals with Turkish letters, hence fromUtf8.
    return new QLabel(QStringLiteral("   ") + QString::fromUtf8(metin), parent);
}

QComboBox *ogunKutusu(Tdatalar &datalar, QWidget *parent)
{
    auto *kutu = new QComboBox(parent);
    // Each item's data is the period's id, which ogunu reads back through currentData.
    ValueList::of(datalar.oguntable, QStringLiteral("id"), QStringLiteral("ogun_adi")).fill(kutu);
    // With no period preselected, ogunu gives 0, which the checks refuse with their "Öğün adı
    // seçilmemiş" warning.
    kutu->setCurrentIndex(-1); // nothing chosen
    return kutu;
}

qint64 ogunu(const QComboBox *kutu)
{
    // Index -1 means nothing is chosen and gives 0; otherwise the chosen item's id is returned.
    return kutu->currentIndex() < 0 ? 0 : kutu->currentData().toLongLong();
}

} // namespace

Ttopluislemform::Ttopluislemform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_datalar(datalar), m_dialogs(dialogs), m_islem(new TopluIslem(datalar, dialogs, this, this))
{
    setObjectName(QStringLiteral("topluislemform"));
    setWindowTitle(QStringLiteral("Toplu işlemler"));
    // Date editors take "today" from the data module's clock rather than reading the system date
    // themselves.
    const auto bugun = [&datalar] { return datalar.clock()->now().date(); };

    auto *secimgrup = new QGroupBox(QStringLiteral("Toplu İşlem Yapılacak Personeli Seçiniz"), this);
    secimbuton = new QPushButton(QStringLiteral("Personel Seçimi"), secimgrup);
    tumpersonel = new QCheckBox(QStringLiteral("Tüm Personel"), secimgrup);
    secimlabel = new QLabel(secimgrup);
    auto *secimduzen = new QHBoxLayout(secimgrup);
    secimduzen->addWidget(secimbuton);
    secimduzen->addWidget(tumpersonel);
    secimduzen->addWidget(secimlabel, 1);

    const auto tarihKutusu = [&](QWidget *sayfa) {
        auto *d = new DateEdit(sayfa);
        d->today = bugun;
        return d;
    };
    const auto miktarKutusu = [](QWidget *sayfa) { return new QLineEdit(QStringLiteral("0"), sayfa); };

    sayfalar = new QTabWidget(this);
    auto *hakver = new QWidget;
    tarihindendate = tarihKutusu(hakver);
    tarihinedate = tarihKutusu(hakver);
    ogunsec = ogunKutusu(datalar, hakver);
    miktaredit = miktarKutusu(hakver);
    auto *f1 = new QFormLayout(hakver);
    f1->addRow(etiket("Tarihinden", hakver), tarihindendate);
    f1->addRow(etiket("Tarihine", hakver), tarihinedate);
    f1->addRow(etiket("Öğün Adı", hakver), ogunsec);
    f1->addRow(etiket("Miktarı", hakver), miktaredit);
    // The tabs must stay in Sekme order, since islembutonClick casts the tab index directly:
    // inserting or moving a tab changes which operation runs.
    sayfalar->addTab(hakver, QStringLiteral("Günlük Yemek Hakkı Ver   "));

    auto *yukle = new QWidget;
    tarihedit = tarihKutusu(yukle);
    kontoredit = miktarKutusu(yukle);
    auto *f2 = new QFormLayout(yukle);
    f2->addRow(etiket("Tarih", yukle), tarihedit);
    f2->addRow(etiket("Kontor Miktarı", yukle), kontoredit);
    sayfalar->addTab(yukle, QStringLiteral("Kontör Yükle  "));

    auto *haksil = new QWidget;
    SilTarihinden = tarihKutusu(haksil);
    SilTarihine = tarihKutusu(haksil);
    SilOgun = ogunKutusu(datalar, haksil);
    auto *f3 = new QFormLayout(haksil);
    f3->addRow(etiket("Tarihinden", haksil), SilTarihinden);
    f3->addRow(etiket("Tarihine", haksil), SilTarihine);
    f3->addRow(etiket("Öğün Adı", haksil), SilOgun);
    sayfalar->addTab(haksil, QStringLiteral("Toplu Yemek Hakkı Silme"));

    auto *kontorsil = new QWidget;
    KontorSilTarihEdit = tarihKutusu(kontorsil);
    KontorSilMiktarEdit = miktarKutusu(kontorsil);
    auto *f4 = new QFormLayout(kontorsil);
    f4->addRow(etiket("Tarih", kontorsil), KontorSilTarihEdit);
    f4->addRow(etiket("Kontor Miktarı", kontorsil), KontorSilMiktarEdit);
    sayfalar->addTab(kontorsil, QStringLiteral("Toplu Kontör Silme"));

    islembuton = new QPushButton(QStringLiteral("İşlemi Başlat"), this);
    iptalbuton = new QPushButton(QStringLiteral("İptal"), this);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(islembuton);
    dugmeler->addWidget(iptalbuton);
    ilerleme = new QProgressBar(this);
    ilerleme->hide();

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(secimgrup);
    duzen->addWidget(sayfalar, 1);
    duzen->addLayout(dugmeler);
    duzen->addWidget(ilerleme);
    duzen->setSizeConstraint(QLayout::SetFixedSize);
    sayfalar->setMinimumWidth(460);

    // Runs the personnel selection modally. "Tamam" returns its text; anything else returns
    // nullopt, which keeps the previous selection.
    m_islem->setSecimAcici([this]() -> std::optional<QString> {
        TPersonelSecimForm form(m_datalar, this);
        if (m_dialogs.exec(&form) != QDialog::Accepted) return std::nullopt;
        return form.secimlistesi();
    });
    // The label is refreshed after every selection attempt, whether or not it changed.
    connect(secimbuton, &QPushButton::clicked, this, [this] {
        m_islem->cxButton1Click();
        secimiGoster();
    });
    // The box starts unchecked, matching the operation's m_tum of false; afterwards every toggle
    // sets it directly.
    connect(tumpersonel, &QCheckBox::toggled, m_islem, &TopluIslem::setTumPersonel);
    connect(islembuton, &QPushButton::clicked, this, &Ttopluislemform::islembutonClick);
    connect(iptalbuton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_islem, &TopluIslem::girdilerDegisti, this, &Ttopluislemform::girdileriGoster);
    connect(m_islem, &TopluIslem::basladi, this, &Ttopluislemform::basladi);
    // Each handled person moves the bar directly to the count of persons done so far.
    connect(m_islem, &TopluIslem::ilerledi, ilerleme, &QProgressBar::setValue);
    connect(m_islem, &TopluIslem::bitti, this, &Ttopluislemform::bitti);
    // The label starts from the operation's current selection text.
    secimiGoster();
}

// Every tab's editors are copied, whichever tab is current; only the current tab's values are
// checked and used.
void Ttopluislemform::girdileriAl()
{
    TopluIslem::Girdiler &g = m_islem->girdiler();
    g.tarihinden = tarihindendate->nullableDate();
    g.tarihine = tarihinedate->nullableDate();
    g.ogun = ogunu(ogunsec);
    g.miktar = miktaredit->text();
    g.tarih = tarihedit->nullableDate();
    g.kontor = kontoredit->text();
    g.silTarihinden = SilTarihinden->nullableDate();
    g.silTarihine = SilTarihine->nullableDate();
    g.silOgun = ogunu(SilOgun);
    g.kontorSilTarih = KontorSilTarihEdit->nullableDate();
    g.kontorSilMiktar = KontorSilMiktarEdit->text();
}

void Ttopluislemform::girdileriGoster()
{
    const TopluIslem::Girdiler &g = m_islem->girdiler();
    miktaredit->setText(g.miktar);
    kontoredit->setText(g.kontor);
    KontorSilMiktarEdit->setText(g.kontorSilMiktar);
}

void Ttopluislemform::secimiGoster()
{
    const std::optional<QList<qint64>> ids = PersonelSecim::kimlikler(m_islem->secimlistesi());
    // Three ids show "3 personel seçildi"; an unreadable selection leaves the label empty.
    secimlabel->setText(ids ? QStringLiteral("%1 personel seçildi").arg(ids->size()) : QString());
}

void Ttopluislemform::islembutonClick()
{
    girdileriAl();
    // The result is ignored, because a refused start has already shown its warning or had nobody
    // to handle.
    m_islem->islembutonClick(Sekme(sayfalar->currentIndex()));
}

void Ttopluislemform::basladi(int toplam)
{
    // A run goes to its end: nothing else may be started or closed meanwhile.
    for (QWidget *w : std::initializer_list<QWidget *>{secimbuton, tumpersonel, sayfalar, islembuton, iptalbuton})
        w->setEnabled(false);
    // The range is 0 to toplam, so the bar is full when every person has been handled.
    ilerleme->setRange(0, toplam);
    ilerleme->setValue(0);
    ilerleme->show();
}

void Ttopluislemform::bitti()
{
    // After a database error, islenen stays below toplam, so the bar stops where the run stopped.
    ilerleme->setValue(m_islem->ozet().islenen);
    // If another run is going on when the timer fires, the controls stay disabled and the bar
    // stays shown.
    QTimer::singleShot(500, this, [this] {
        if (m_islem->calisiyor()) return;
        ilerleme->hide();
        for (QWidget *w :
             std::initializer_list<QWidget *>{secimbuton, tumpersonel, sayfalar, islembuton, iptalbuton})
            w->setEnabled(true);
    });
}

void Ttopluislemform::done(int result)
{
    // Every way of ending the dialog through done is ignored during a run, so the window stays
    // open until the run has ended.
    if (m_islem->calisiyor()) return;
    QDialog::done(result);
}

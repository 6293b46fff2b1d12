/*
 * The program's main window: the menus, the toolbar and the navigation bar hold actions grouped by
 * command, every action runs its command through komutCalistir, and a command's actions stay
 * disabled until komutBagla gives it a function. The first showing queues FormShow, which needs
 * the data module handed over by setDatalar. FormShow connects, asks for a login, starts the
 * readers for authority 1 and relabels the definition entries. Every way of ending (no connection,
 * failed login, the exit command, programiBitir) releases the data module and then calls
 * sonlandir. Before that, closing the window only hides it in the tray. A two-second timer,
 * running while "Tabloyu Güncelle" is checked, trims the movement rows.
 */
#include "tanaform.h"

#include "datalar.h"
#include "store/cihazlar.h"
#include "datasetgrid.h"
#include "dialogs.h"
#include "fonksiyonlar.h"
#include "giris.h"
#include "hareketlistesi.h"
#include "resimler.h"
#include "stateicons.h"
#include "tfrmsplash.h"
#include "tgirisform.h"
#include "tkullaniciform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Tooltip of the tray icon; the window's title is m_baslik, set only after a login.
const QString uygulamaBasligi = QStringLiteral("Zanolira Dodorodir Sistemi");

} // namespace

// The window's flags give it a minimize button but no maximize button. The settings come from
// dodorodir.ini in the program folder.
Tanaform::Tanaform(const QString &programKlasoru, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_klasor(programKlasoru),
      m_ayarlar(findFileNoCase(programKlasoru, QStringLiteral("dodorodir.ini")))
{
    setObjectName(QStringLiteral("anaform"));
    // The executable's FileVersion is appended to the title, which is shown only once FormShow has
    // finished a login.
    m_baslik = QStringLiteral("Zanolira Dodorodir Takip Sistemi ") +
               versiyonbilgisi(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
    // 30 when the ini has no such value.
    m_tetiksuresi = m_ayarlar.readInteger(QStringLiteral("ayarlar"), QStringLiteral("tetiksuresi"), 30);
    // The SQL console saves its statement files there.
    QDir(m_klasor).mkpath(QStringLiteral("Documents"));
    arayuzuKur();
}

// The timer is stopped first, so no tick reaches the data module while it is being destroyed.
Tanaform::~Tanaform()
{
    HareketTimer->stop();
    m_datalar.reset();
}

// Makes one action for a command, disabled until komutBagla binds a function. One command may own
// several actions: PersonelKartlari gets three, one each from the menu, the toolbar and the
// navigation bar. They all go into the same list, so they are enabled, relabelled and run
// together.
QAction *Tanaform::girdi(Komut komut, const QString &baslik, const QIcon &ikon)
{
    auto *a = new QAction(ikon, baslik, this);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, komut] { komutCalistir(komut); });
    m_komutlar[komut].girdiler.append(a);
    return a;
}

void Tanaform::arayuzuKur()
{
    // Centred on the primary screen. For an available area of 1920×1040 at 0,0, the window goes to
    // x = (1920 − 861) / 2 = 529 and y = (1040 − 723) / 2 = 158.
    setFixedSize(861, 723);
    if (QScreen *ekran = QGuiApplication::primaryScreen()) {
        const QRect g = ekran->availableGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    QStyle *st = style();

    // Main menu.
    QMenu *dosya = menuBar()->addMenu(QStringLiteral("Dosya"));
    dosya->addAction(girdi(Komut::PersonelKartlari, QStringLiteral("Personel Kartları")));
    dosya->addSeparator();
    dosya->addAction(girdi(Komut::Cikis, QStringLiteral("Programı Kapat")));
    QMenu *tanim = menuBar()->addMenu(QStringLiteral("Tanım İşlemleri"));
    tanim->addAction(girdi(Komut::SirketTanimlari, QStringLiteral("Şirket Tanımları")));
    tanim->addAction(girdi(Komut::DepartmanTanimlari, QStringLiteral("Departman Tanımları")));
    tanim->addAction(girdi(Komut::BolumTanimlari, QStringLiteral("Bölüm Tanımları")));
    QMenu *ayar = menuBar()->addMenu(QStringLiteral("Ayarlar"));
    ayar->addAction(girdi(Komut::KapiAyarlari, QStringLiteral("Kapı Ayarları")));
    ayar->addAction(girdi(Komut::ParametreAyarlari, QStringLiteral("Parametre Ayarları")));
    ayar->addAction(girdi(Komut::PdksAyarlari, QStringLiteral("Program Ayarları")));
    ayar->addAction(girdi(Komut::Kullanicilar, QStringLiteral("Kullanicilar")));
    ayar->addSeparator();
    ayar->addAction(girdi(Komut::VeritabaniGuncelleme, QStringLiteral("Veritabanı Güncelleme")));
    ayar->addAction(girdi(Komut::SqlIslemleri, QStringLiteral("SQL İşlemleri")));
    QMenu *pdks = menuBar()->addMenu(QStringLiteral("PDKS bağlantısı"));
    pdks->addAction(girdi(Komut::PersonelEsitle, QStringLiteral("Personelleri Eşitle")));
    QMenu *rapor = menuBar()->addMenu(QStringLiteral("Raporlar"));
    rapor->addAction(girdi(Komut::Raporlar, QStringLiteral("Raporlar")));
    QMenu *yardim = menuBar()->addMenu(QStringLiteral("Yardım"));
    yardim->addAction(girdi(Komut::Yardim, QStringLiteral("Yardım")));
    yardim->addAction(girdi(Komut::GuncellemeModulu, QStringLiteral("Güncelleme Modülü")));
    yardim->addSeparator();
    yardim->addAction(girdi(Komut::Hakkinda, QStringLiteral("Hakkında")));

    // Toolbar.
    QToolBar *arac = addToolBar(QStringLiteral("Araçlar"));
    arac->setMovable(false);
    arac->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    arac->addAction(girdi(Komut::PersonelKartlari, QStringLiteral("Personel"),
                          st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    arac->addAction(girdi(Komut::KapiAyarlari, QStringLiteral("Kapı Ayarları"),
                          st->standardIcon(QStyle::SP_ComputerIcon)));
    arac->addAction(girdi(Komut::ParametreAyarlari, QStringLiteral("Parametreler"),
                          st->standardIcon(QStyle::SP_FileDialogListView)));
    arac->addAction(girdi(Komut::PdksAyarlari, QStringLiteral("PDKS Ayarları"),
                          st->standardIcon(QStyle::SP_DriveNetIcon)));
    arac->addAction(
        girdi(Komut::Raporlar, QStringLiteral("Raporlar"), st->standardIcon(QStyle::SP_FileIcon)));
    arac->addSeparator();
    arac->addAction(
        girdi(Komut::Cikis, QStringLiteral("Çıkış"), st->standardIcon(QStyle::SP_DialogCloseButton)));

    // Navigation bar: four groups of entries.
    dxNavBar1 = new QWidget;
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    // Equal minimum and maximum fix the bar at 201 pixels, so only the right side grows with the
    // splitter.
    dxNavBar1->setMinimumWidth(201);
    dxNavBar1->setMaximumWidth(201);
    dxNavBar1->setAutoFillBackground(true);
    QPalette navRenk = dxNavBar1->palette();
    navRenk.setColor(QPalette::Window, QColor(228, 238, 250));
    dxNavBar1->setPalette(navRenk);
    auto *nav = new QVBoxLayout(dxNavBar1);
    nav->setContentsMargins(6, 6, 6, 6);
    nav->setSpacing(2);
    auto grup = [&](const QString &baslik) {
        auto *l = new QLabel(baslik);
        l->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; padding: 4px 6px; "
                                        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0e2c62, "
                                        "stop:1 #3476be); border-radius: 3px; }"));
        nav->addSpacing(4);
        nav->addWidget(l);
    };
    auto oge = [&](Komut komut, const QString &baslik, QStyle::StandardPixmap ikon) {
        auto *b = new QToolButton;
        b->setDefaultAction(girdi(komut, baslik, st->standardIcon(ikon)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        nav->addWidget(b);
        return b;
    };
    grup(QStringLiteral("Personel İşlemleri"));
    oge(Komut::PersonelKartlari, QStringLiteral("Personel Kartları"), QStyle::SP_FileDialogDetailedView);
    oge(Komut::TopluIslemler, QStringLiteral("Toplu İşlemler"), QStyle::SP_FileDialogContentsView);
    veriTransferiDugmesi =
        oge(Komut::VeriTransferi, QStringLiteral("Cihazdan Veri Transferi"), QStyle::SP_ArrowDown);
    // Shown only by FormShow, for an offline device of model 0.
    veriTransferiDugmesi->setVisible(false);
    grup(QStringLiteral("Ayarlar"));
    oge(Komut::KapiAyarlari, QStringLiteral("Kapı Ayarları"), QStyle::SP_ComputerIcon);
    oge(Komut::ParametreAyarlari, QStringLiteral("Parametre Ayarları"), QStyle::SP_FileDialogListView);
    oge(Komut::PdksAyarlari, QStringLiteral("PDKS Aktarım Ayarları"), QStyle::SP_DriveNetIcon);
    oge(Komut::Kullanicilar, QStringLiteral("Kullanicilar"), QStyle::SP_DirHomeIcon);
    grup(QStringLiteral("Araçlar"));
    oge(Komut::PersonelEsitle, QStringLiteral("Personel Eşitle"), QStyle::SP_BrowserReload);
    grup(QStringLiteral("Raporlar"));
    oge(Komut::Raporlar, QStringLiteral("Raporlar"), QStyle::SP_FileIcon);
    nav->addStretch();

    // Right side: the picture with "Tabloyu Güncelle" at its bottom-left corner, the movement grid.
    auto *sag = new QWidget;
    auto *sagDuzen = new QVBoxLayout(sag);
    sagDuzen->setContentsMargins(0, 0, 0, 0);
    sagDuzen->setSpacing(0);
    resim = new QLabel;
    resim->setFixedHeight(104);
    resim->setPixmap(anaformResmi(QSize(656, 104)));
    resim->setScaledContents(true);
    // A child of the picture label, so it floats over the picture; it is placed 8 pixels from the
    // left, with 6 pixels under it: y = 104 − its height − 6.
    tazelebox = new QCheckBox(QStringLiteral("Tabloyu Güncelle"), resim);
    tazelebox->setObjectName(QStringLiteral("tazelebox"));
    tazelebox->setStyleSheet(QStringLiteral("QCheckBox { color: white; background: transparent; }"));
    tazelebox->adjustSize();
    tazelebox->move(8, 104 - tazelebox->height() - 6);
    hareketgrid = new DatasetGrid;
    hareketgrid->setObjectName(QStringLiteral("hareketgrid"));
    hareketgrid->setFollowNewest(true);
    // Tab leaves the list rather than walking its cells.
    hareketgrid->setTabKeyNavigation(false);
    QPalette secim = hareketgrid->palette();
    secim.setColor(QPalette::Highlight, QColor(255, 165, 0));
    secim.setColor(QPalette::HighlightedText, Qt::black);
    secim.setColor(QPalette::Inactive, QPalette::Highlight, QColor(255, 165, 0));
    secim.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    hareketgrid->setPalette(secim);
    QFont kucuk = hareketgrid->font();
    // The grid's text is 85% of the default size, and its rows are that font's height plus 5
    // pixels.
    kucuk.setPointSizeF(kucuk.pointSizeF() * 0.85);
    hareketgrid->setFont(kucuk);
    hareketgrid->horizontalHeader()->setFont(kucuk);
    hareketgrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(kucuk).height() + 5);
    hareketgrid->onError = [this](const SqlError &e) { m_dialogs.sqlError(this, e); };
    temizleGirdisi = new QAction(QStringLiteral("Tabloyu Temizle"), this);
    connect(temizleGirdisi, &QAction::triggered, this, &Tanaform::TabloyuTemizleClick);
    hareketgrid->addAction(temizleGirdisi);
    // The right-click menu lists the grid's own actions, here only "Tabloyu Temizle".
    hareketgrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    sagDuzen->addWidget(resim);
    sagDuzen->addWidget(hareketgrid, 1);

    auto *bolucu = new QSplitter(Qt::Horizontal);
    bolucu->addWidget(dxNavBar1);
    bolucu->addWidget(sag);
    bolucu->setStretchFactor(1, 1);
    bolucu->setChildrenCollapsible(false);
    setCentralWidget(bolucu);

    HareketTimer = new QTimer(this);
    // Every 2000 ms; the box starts unchecked, so the timer runs only once it is ticked and stops
    // when it is cleared.
    HareketTimer->setInterval(2000);
    connect(HareketTimer, &QTimer::timeout, this, &Tanaform::HareketTimerTimer);
    connect(tazelebox, &QCheckBox::toggled, this, [this](bool acik) {
        if (acik)
            HareketTimer->start();
        else
            HareketTimer->stop();
    });

    // Tray icon, active from the start.
    trayikon = new QSystemTrayIcon(uygulamaIkonu(), this);
    trayikon->setToolTip(uygulamaBasligi);
    auto *trayMenu = new QMenu(this);
    gosterGirdisi = trayMenu->addAction(QStringLiteral("Göster"));
    kapatGirdisi = trayMenu->addAction(QStringLiteral("Kapat"));
    connect(gosterGirdisi, &QAction::triggered, this, &Tanaform::goster);
    connect(kapatGirdisi, &QAction::triggered, this, &Tanaform::programkapa);
    trayikon->setContextMenu(trayMenu);
    // The icon is shown only where the platform has a system tray.
    if (QSystemTrayIcon::isSystemTrayAvailable()) trayikon->show();

    // What this window does itself.
    komutBagla(Komut::Cikis, [this] { programkapa(); });
    komutBagla(Komut::Hakkinda, [this] {
        TfrmSplash hakkinda(this);
        m_dialogs.exec(&hakkinda);
    });
    komutBagla(Komut::VeritabaniGuncelleme, [this] {
        // Checked because the data module is released when the program ends or fails to connect.
        if (m_datalar) m_datalar->VeritabaniUpdate(1);
    });
    komutBagla(Komut::Kullanicilar, [this] {
        if (m_kullaniciform) m_dialogs.exec(m_kullaniciform);
    });
}

// Takes ownership of the data module. A null module leaves the movement grid with no columns.
void Tanaform::setDatalar(std::unique_ptr<Tdatalar> datalar)
{
    m_datalar = std::move(datalar);
    hareketgrid->setColumns(m_datalar ? hareketSutunlari(*m_datalar, hareketgrid) : nullptr);
    // Sized to fit the grid's width.
    hareketgrid->setColumnWeights({28, 82, 112, 74, 42, 84, 128, 122});
}

void Tanaform::setCihazmodel(int cihazmodel, bool offline)
{
    m_cihazmodel = cihazmodel;
    m_offline = offline;
}

// Stores the function and enables every action of the command only if it is non-empty; binding an
// empty function disables them again.
void Tanaform::komutBagla(Komut komut, std::function<void()> islem)
{
    KomutBilgisi &k = m_komutlar[komut];
    k.islem = std::move(islem);
    for (QAction *a : std::as_const(k.girdiler))
        a->setEnabled(bool(k.islem));
}

void Tanaform::komutCalistir(Komut komut)
{
    // The function is copied before the call, so a komutBagla made during the call cannot destroy
    // the function that runs. Only SqlError is caught, and it is shown as a message.
    const std::function<void()> islem = m_komutlar.value(komut).islem;
    if (!islem) return;
    try {
        islem();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(this, e);
    }
}

void Tanaform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_ilkGosterim makes FormShow run only on the first showing; later showings from the tray do
    // not log in again.
    if (!m_ilkGosterim) {
        m_ilkGosterim = true;
        // After the window has painted, as the login dialog opens over it.
        QMetaObject::invokeMethod(this, &Tanaform::FormShow, Qt::QueuedConnection);
    }
}

void Tanaform::FormShow()
{
    QApplication::setWindowIcon(uygulamaIkonu());
    setWindowIcon(uygulamaIkonu());

    bool bagli = false;
    try {
        // No data module, or baglantikur returning false, counts as "not connected". An exception
        // means the connection was made but the database could not be prepared.
        bagli = m_datalar && m_datalar->baglantikur();
    } catch (const SqlError &e) {
        // Connected, but the database could not be prepared: nobody has logged in, so the
        // program cannot go on.
        m_dialogs.sqlError(this, e);
        veriModulunuBirak();
        sonlandir();
        return;
    }
    if (!bagli) {
        dxNavBar1->hide();
        // Every action except "Çıkış" is disabled, and the navigation bar is hidden, before the
        // message box opens.
        for (auto it = m_komutlar.cbegin(); it != m_komutlar.cend(); ++it)
            if (it.key() != Komut::Cikis)
                for (QAction *a : it.value().girdiler)
                    a->setEnabled(false);
        veriModulunuBirak();
        m_dialogs.message(
            this, QStringLiteral("MySQL Bağlantı Hatası..."),
            QStringLiteral("MySql veritabanına bağlantı kurulamadı. Lütfen Dodorodir.ini dosyasındaki "
                           "bağlantı ayarlarını kontrol ediniz."),
            Dialogs::Icon::Warning);
        sonlandir();
        return;
    }

    int yetki = 0;
    // girisYap has already ended the program when it returns false.
    if (!girisYap(&yetki)) return;

    // The transfer window exists only for the SDK family.
    if (m_offline && m_cihazmodel == 0) veriTransferiDugmesi->setVisible(true);
    // Only authority 1 starts the readers; any other value is stored as 0 and no reader is
    // started. The movement table moves to its last row before the readers start.
    if (yetki == 1) {
        m_programYetkisi = 1;
        m_datalar->GirisCikisTable.last();
        try {
            okuyuculariCalistir();
        } catch (const SqlError &e) {
            m_dialogs.sqlError(this, e);
        }
    } else {
        m_programYetkisi = 0;
    }
    setWindowTitle(m_baslik);
    const Ayarlar &a = m_datalar->ayarlar;
    // The company, department and section entries take their captions from the settings: a setting
    // "Şube" makes the entry "Şube Tanımları".
    const std::pair<Komut, QString> tanimlar[] = {{Komut::SirketTanimlari, a.sirket},
                                                  {Komut::DepartmanTanimlari, a.departman},
                                                  {Komut::BolumTanimlari, a.bolum}};
    for (const auto &[komut, etiket] : tanimlar)
        for (QAction *g : m_komutlar.value(komut).girdiler)
            g->setText(etiket + QStringLiteral(" Tanımları"));
    // Moves to the last movement row again, but only if the connection is still open.
    if (m_datalar->baglanti.isOpen()) m_datalar->GirisCikisTable.last();
    // Set only here, and cleared by programkapa and programiBitir.
    m_hazir = true;
    hareketgrid->setFocus();
}

// Shows the login dialog and checks what was typed. A cancelled dialog, an SqlError while
// checking, or any result other than Kabul each release the data module, end the program and
// return false. The authority is written to *programyetkisi only on success.
bool Tanaform::girisYap(int *programyetkisi)
{
    Giris giris(*m_datalar, m_ayarlar);
    Tgirisform form(this);
    form.oneriyiGoster(giris.oneri());
    if (m_dialogs.exec(&form) != QDialog::Accepted) {
        veriModulunuBirak();
        sonlandir();
        return false;
    }
    Giris::Cikti c;
    try {
        c = giris.onayla(form.girdi());
    } catch (const SqlError &e) {
        m_dialogs.sqlError(this, e);
        veriModulunuBirak();
        sonlandir();
        return false;
    }
    if (c.sonuc != Giris::Sonuc::Kabul) {
        m_dialogs.message(this, QString(), c.mesaj, Dialogs::Icon::Warning);
        veriModulunuBirak();
        sonlandir();
        return false;
    }
    *programyetkisi = c.programyetkisi;
    return true;
}

void Tanaform::okuyuculariCalistir()
{
    // An offline model 0 has its device states reset and the device table re-read, and no signal
    // is sent. Otherwise models 0 to 2 are passed on: an online model 0 emits 0, while a model 3
    // or −1 starts nothing.
    if (m_cihazmodel == 0 && m_offline) {
        // The readers keep their passes themselves; their logs are fetched later.
        store::cihazlar::durumSifirla(m_datalar->baglanti);
        m_datalar->cihaztable.refresh();
        return;
    }
    if (m_cihazmodel >= 0 && m_cihazmodel <= 2) emit okuyuculariBaslat(m_cihazmodel);
}

void Tanaform::HareketTimerTimer()
{
    // An error box keeps its own event loop running: the next tick must not stack a second one.
    if (m_budaniyor || !m_datalar) return;
    m_budaniyor = true;
    try {
        hareketleriBudat(*m_datalar);
    } catch (const SqlError &e) {
        m_dialogs.sqlError(this, e);
    }
    // Cleared after the call, whether it succeeded or an SqlError was shown.
    m_budaniyor = false;
}

// Context-menu command of the movement grid; it does nothing without a data module, and SqlError
// is shown as a message.
void Tanaform::TabloyuTemizleClick()
{
    if (!m_datalar) return;
    try {
        hareketleriTemizle(*m_datalar);
    } catch (const SqlError &e) {
        m_dialogs.sqlError(this, e);
    }
}

// Asks first and does nothing if the answer is no or the program has already ended. With model 2,
// mwPenceresiniKapat is emitted before the data module is released.
void Tanaform::programkapa()
{
    if (m_sonlandi) return;
    if (!m_dialogs.question(this, QString(), QStringLiteral("Programdan çıkmak istediğinize emin misiniz? "),
                            Dialogs::Icon::Warning))
        return;
    m_hazir = false;
    if (m_cihazmodel == 2) emit mwPenceresiniKapat();
    veriModulunuBirak();
    sonlandir();
}

// Ends the program like programkapa, but without the question and without the model 2 signal.
void Tanaform::programiBitir()
{
    if (m_sonlandi) return;
    m_hazir = false;
    veriModulunuBirak();
    sonlandir();
}

void Tanaform::goster()
{
    // The tray's "Göster" does nothing once the program has ended.
    if (m_sonlandi) return;
    showNormal();
    raise();
    activateWindow();
}

void Tanaform::veriModulunuBirak()
{
    HareketTimer->stop();
    m_datalar.reset();
}

// m_sonlandi is set first, so the closeEvent that may follow is accepted and programkapa,
// programiBitir and goster ignore later calls. The timer is stopped, the tray icon and window are
// hidden, and programSonlandi is emitted last.
void Tanaform::sonlandir()
{
    m_sonlandi = true;
    HareketTimer->stop();
    trayikon->hide();
    hide();
    emit programSonlandi();
}

void Tanaform::closeEvent(QCloseEvent *event)
{
    if (m_sonlandi) {
        event->accept();
        return;
    }
    // The close box only hides the program in the tray.
    event->ignore();
    hide();
}

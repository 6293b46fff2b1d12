#pragma once

#include "inifile.h"

#include <QMainWindow>
#include <QMap>
#include <functional>
#include <memory>

class DatasetGrid;
class Dialogs;
class QCheckBox;
class QLabel;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class Tdatalar;
class Tkullaniciform;

// The main window: navigation bar, toolbar and menu, the live movement list, the tray icon, and
// the first showing that connects, logs the user in and starts the readers.
class Tanaform : public QMainWindow
{
    Q_OBJECT
public:
    // The entries of the navigation bar, toolbar and menu; one command may stand in several places.
    enum class Komut {
        PersonelKartlari,
        TopluIslemler,
        VeriTransferi,
        KapiAyarlari,
        ParametreAyarlari,
        PdksAyarlari,
        Kullanicilar,
        VeritabaniGuncelleme,
        SqlIslemleri,
        PersonelEsitle,
        SirketTanimlari,
        DepartmanTanimlari,
        BolumTanimlari,
        Raporlar,
        Hakkinda,
        Yardim,
        GuncellemeModulu,
        Cikis,
    };

    // Opens the settings file of the program folder.
    Tanaform(const QString &programKlasoru, Dialogs &dialogs, QWidget *parent = nullptr);
    ~Tanaform() override;

    IniFile &ayarDosyasi() { return m_ayarlar; }
    QString programKlasoru() const { return m_klasor; }
    // "Zanolira Dodorodir Takip Sistemi " and the file version.
    QString baslikMetni() const { return m_baslik; }
    int tetiksuresi() const { return m_tetiksuresi; }

    // The data module, created after this window; owned here from then on.
    void setDatalar(std::unique_ptr<Tdatalar> datalar);
    Tdatalar *datalar() const { return m_datalar.get(); }
    void setKullaniciform(Tkullaniciform *form) { m_kullaniciform = form; }
    // The reader family and the offline flag settled at start-up.
    void setCihazmodel(int cihazmodel, bool offline);
    int cihazmodel() const { return m_cihazmodel; }
    bool offline() const { return m_offline; }

    // Gives a command its action and enables its entries (windows added later wire themselves
    // here; a command without an action stays disabled).
    void komutBagla(Komut komut, std::function<void()> islem);
    QList<QAction *> komutGirdileri(Komut komut) const { return m_komutlar.value(komut).girdiler; }

    // 1 when the logged-in user's copy drives the readers.
    int programYetkisi() const { return m_programYetkisi; }
    // Set at the end of the first showing, cleared when exit is confirmed.
    bool hazir() const { return m_hazir; }
    bool sonlandi() const { return m_sonlandi; }

    QWidget *dxNavBar1 = nullptr;
    QToolButton *veriTransferiDugmesi = nullptr;
    QLabel *resim = nullptr;
    QCheckBox *tazelebox = nullptr;
    DatasetGrid *hareketgrid = nullptr;
    QTimer *HareketTimer = nullptr;
    QSystemTrayIcon *trayikon = nullptr;
    QAction *gosterGirdisi = nullptr;
    QAction *kapatGirdisi = nullptr;
    QAction *temizleGirdisi = nullptr;

    // Connects, logs in and starts the readers; runs once, at the first showing.
    void FormShow();
    // Refreshes and trims the movement list (every 2000 ms while "Tabloyu Güncelle" is ticked).
    void HareketTimerTimer();
    void TabloyuTemizleClick();
    // Exit, after the user confirms it.
    void programkapa();
    // Ends the program without asking (a reader line that cannot be opened).
    void programiBitir();
    // Back from the tray.
    void goster();

signals:
    // The logged-in user drives the readers: the reader window of the family connects them.
    void okuyuculariBaslat(int cihazmodel);
    // Exit with the MW family: its reader window closes its port.
    void mwPenceresiniKapat();
    // The program ends (login refused or cancelled, no database, exit confirmed).
    void programSonlandi();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct KomutBilgisi {
        QList<QAction *> girdiler;
        std::function<void()> islem;
    };
    QAction *girdi(Komut komut, const QString &baslik, const QIcon &ikon = QIcon());
    void arayuzuKur();
    void komutCalistir(Komut komut);
    bool girisYap(int *programyetkisi);
    void okuyuculariCalistir();
    void veriModulunuBirak();
    void sonlandir();

    Dialogs &m_dialogs;
    QString m_klasor;
    IniFile m_ayarlar;
    QString m_baslik;
    int m_tetiksuresi = 30;
    std::unique_ptr<Tdatalar> m_datalar;
    Tkullaniciform *m_kullaniciform = nullptr;
    int m_cihazmodel = 0;
    bool m_offline = false;
    QMap<Komut, KomutBilgisi> m_komutlar;
    int m_programYetkisi = 0;
    bool m_hazir = false;
    bool m_ilkGosterim = false;
    bool m_sonlandi = false;
    bool m_budaniyor = false;
};

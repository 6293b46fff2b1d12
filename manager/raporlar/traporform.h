#pragma once

#include "raporlar.h"

#include <QDialog>

class DateEdit;
class Dialogs;
class QChartView;
class QCheckBox;
class QTabWidget;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class BetikModeli;
class RaporModeli;
class QTextBrowser;
class Tdatalar;

// "Raporlar": lays out the reports window and binds it to Raporlar, which holds every rule. The
// grid reads the report's rows through a model: no widget per cell.
class Traporform : public QDialog
{
    Q_OBJECT
public:
    Traporform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    Raporlar *raporlar() const { return m_raporlar; }
    QTableView *grid() const { return cxGrid1; }

    QListWidget *raporbox = nullptr;
    QListWidget *ogunbox = nullptr;
    QLabel *ogunmetni = nullptr;
    QPushButton *personelsec_buton = nullptr;
    QCheckBox *tumpersonel = nullptr;
    DateEdit *tarihinden = nullptr, *tarihine = nullptr;
    QPushButton *raporcikar_buton = nullptr, *onizleme_buton = nullptr, *excelbuton = nullptr,
                *kapat_buton = nullptr;
    QCheckBox *anahtarlar[Raporlar::anahtarSayisi] = {};
    QLabel *gridbaslik = nullptr;
    // The running report's progress beside the grid's caption.
    QProgressBar *ilerleme = nullptr;
    QTableView *cxGrid1 = nullptr;
    // The grid and the chart of meals per day.
    QTabWidget *sayfalar = nullptr;
    QChartView *grafik = nullptr;
    // A script's output over the middle of the grid, with its "Kapat" under it.
    QTextBrowser *htmlpanel = nullptr;
    QPushButton *HataButon = nullptr;

    // "  Önizleme   ": the print preview of the grid.
    void onizlemeButonClick();

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void done(int result) override;

private:
    void raporuGoster();
    void grafigiGoster();
    // The buttons and the grid's caption as the running report or the report shown asks.
    void durumuGoster();
    void ciktiyiGoster();
    void paneliYerlestir();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    Raporlar *m_raporlar;
    RaporModeli *m_model;
    BetikModeli *m_betikModeli;
};

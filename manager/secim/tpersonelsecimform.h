#pragma once

#include <QDialog>
#include <QString>

class CokluSecim;
class PersonelSecim;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class Tdatalar;

// "Personel Seçimi": picks the persons of a bulk operation or a report. Made for each use and
// shown modally; on "Tamam" `secimlistesi` holds the chosen ids. What it does is PersonelSecim's;
// this only lays it out and binds it.
class TPersonelSecimForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPersonelSecimForm(Tdatalar &datalar, QWidget *parent = nullptr);

    PersonelSecim *secim() const { return m_secim; }
    QString secimlistesi() const;
    // The rows of the personnel list the view shows, as rows of PersonelSecim's list.
    int kaynakSatiri(int gorunenSatir) const;

    QTableView *personellist = nullptr;
    QComboBox *kartindan = nullptr;
    QComboBox *kartina = nullptr;
    CokluSecim *ccbSirket = nullptr;
    CokluSecim *ccbDepartman = nullptr;
    CokluSecim *ccbBolum = nullptr;
    QLabel *sirketlabel = nullptr, *departmanlabel = nullptr, *bolumlabel = nullptr;
    QPushButton *tamam = nullptr;
    QPushButton *iptal = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void listeleriDoldur();
    void kartlariGoster();
    void BitBtn1Click();

    PersonelSecim *m_secim;
    QSortFilterProxyModel *m_gorunum = nullptr;
    bool m_dolduruluyor = false;
};

#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

// Lays the picture over a snapshot of the screen through the mask, pixel by pixel: for each of
// blue, green and red, snapshot × m / 255 + picture × (255 − m) / 255 with integer divisions,
// where m is the mask's blue value. All three have one size; otherwise the result is empty.
QImage splashBirlestir(const QImage &ekran, const QImage &resim, const QImage &maske);

// The splash window shown while the program starts, and the about box: the picture with the
// program's description and version, shaped by its mask.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    // File version and description read at creation.
    QString dosyaSurumu() const { return m_surum; }
    QString dosyaAciklamasi() const { return m_aciklama; }
    QLabel *lblVersion = nullptr;
    // The picture being shown: composed with the screen, empty once released.
    const QImage &birlesikResim() const { return m_birlesik; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_surum;
    QString m_aciklama;
    QImage m_resim;
    QImage m_maske;
    QImage m_birlesik;
};

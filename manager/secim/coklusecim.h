#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

class QStandardItemModel;

// A drop-down whose entries are ticked rather than chosen: each entry shows its long text and
// stands for its short text; the box shows the short texts of the ticked entries joined by the
// delimiter, or its empty text when nothing is ticked. A click on an entry ticks or unticks it
// and leaves the list open.
class CokluSecim : public QComboBox
{
    Q_OBJECT
public:
    explicit CokluSecim(QWidget *parent = nullptr);

    void setBosMetin(const QString &metin) { m_bos = metin; }
    void setAyrac(const QString &ayrac) { m_ayrac = ayrac; }
    // Replaces the entries (none ticked).
    void setSecenekler(const QList<std::pair<QString, QString>> &uzunKisa);
    int secenekSayisi() const;
    bool isaretli(int secenek) const;
    void setIsaretli(int secenek, bool isaretli);
    QString kisaMetin(int secenek) const;
    QString metin() const;

signals:
    // An entry was ticked or unticked.
    void isaretDegisti(int secenek, bool isaretli);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStandardItemModel *m_model;
    QString m_bos;
    QString m_ayrac = QStringLiteral(",");
};

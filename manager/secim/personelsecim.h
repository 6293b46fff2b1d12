#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class Tdatalar;

// The personnel selection ("Personel Seçimi") without its window: the cards of the personnel
// dataset narrowed by a card-number range and by ticked companies, departments and sections,
// optionally picked by hand, and handed back as `secimlistesi`, the ids as ("7","9","12").
//
// The list is a copy of the personnel dataset's rows taken at each showing: its filter belongs to
// the dialog alone and neither moves nor filters the dataset, so no other window notices it.
class PersonelSecim : public QObject
{
    Q_OBJECT
public:
    enum class Liste { Sirket, Departman, Bolum };

    struct Kisi {
        QVariant id;
        QString kartno, adi, soyadi;
        QVariant sirket, departman, bolum; // `sirket_kod`, `departman_kod`, `bolum_kod`
    };
    // An entry of a multiple-choice list: the code table's `aciklama` and its `id`.
    struct Secenek {
        QString uzun, kisa;
        bool isaretli = false;
    };

    // The text of a multiple-choice list with nothing ticked.
    static const QString farketmez;

    explicit PersonelSecim(Tdatalar &datalar, QObject *parent = nullptr);

    // Each showing: the code labels, the entries of the three lists (none ticked) and the cards.
    void FormShow();
    // Closing: both card numbers emptied and the lists' entries removed.
    void FormClose();

    // Four spaces and the site's name for companies, departments or sections.
    QString etiket(Liste liste) const;
    const QList<Secenek> &secenekler(Liste liste) const;
    // The short texts of the ticked entries joined by ",", or "Farketmez".
    QString metin(Liste liste) const;
    void setIsaretli(Liste liste, int secenek, bool isaretli);
    // Ticks the entries of these codes; false (nothing changed) when a code has no entry.
    bool isaretle(Liste liste, const QStringList &kodlar);

    QString kartindan() const { return m_kartindan; }
    QString kartina() const { return m_kartina; }
    void setKartindan(const QString &kartno);
    void setKartina(const QString &kartno);
    // The card numbers the two drop-downs offer, in list order.
    QStringList kartNumaralari() const;

    const QVector<Kisi> &kisiler() const { return m_kisiler; }
    // Whether a row of the list is shown under the current filter.
    bool gorunur(int satir) const { return m_gorunur.value(satir); }
    QList<int> gorunenler() const;

    // The filter from the five inputs; runs after every change of one of them.
    void DoFilter();
    // Double click on a row: the range is set to this one card, or removed when it is already.
    void personellistDblClick(int satir);
    // The text of the rows the list shows; several rows selected by hand replace the filter first.
    QString BuildList(const QList<int> &seciliSatirlar);
    // "Tamam": BuildList, kept as `secimlistesi`.
    void BitBtn1Click(const QList<int> &seciliSatirlar);
    QString secimlistesi() const { return m_secimlistesi; }

    // ("7","9") for these ids; ("") for none.
    static QString listeMetni(const QList<qint64> &ids);
    // The ids of a selection text made by listeMetni; none when the text is of another form (it
    // is never pasted into a statement).
    static std::optional<QList<qint64>> kimlikler(const QString &secim);

signals:
    // The lists, labels and cards were read anew (showing) or emptied (closing).
    void yenilendi();
    // The card-number inputs changed from the logic (double click, closing).
    void kartlarDegisti();
    // The rows shown changed.
    void filtreDegisti();

private:
    QList<Secenek> &secenekListesi(Liste liste);
    bool kodUyar(Liste liste, const QVariant &kod) const;

    Tdatalar &m_datalar;
    QList<Secenek> m_sirketler, m_departmanlar, m_bolumler;
    QString m_kartindan, m_kartina;
    QVector<Kisi> m_kisiler;
    QVector<bool> m_gorunur;
    QString m_secimlistesi;
};

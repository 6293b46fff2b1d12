#pragma once

#include "dataset.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class Dialogs;
class SonucModeli;
class Tdatalar;

// The SQL console ("SQL İşlemleri") without its window: running what an administrator writes,
// the result with his captions, the table panel, statement files and exports.
//
// Statements and exports run on a thread of their own over a connection of their own (the
// data module's settings), so that a long statement neither holds the window nor the readers:
// the message area shows that it runs, and `iptal` interrupts it from the data module's
// connection (KILL QUERY). A query's rows go to a spool file as the server sends them, so a
// result of any length is shown and exported without being held in memory.
class SqlIslemleri : public QObject
{
    Q_OBJECT
public:
    enum class Sekme { Sorgu, Sonuc };
    // The grid an export writes: the result, or the rows of the table panel.
    enum class Kaynak { Sonuc, Veriler };
    // Rows the table panel's grid holds at most; an export writes the whole table.
    static constexpr int veriSiniri = 10000;

    SqlIslemleri(Tdatalar &datalar, Dialogs &dialogs, const QString &programKlasoru,
                 QObject *parent = nullptr);
    ~SqlIslemleri() override;

    // The window the dialogs belong to.
    void setPencere(QWidget *pencere) { m_pencere = pencere; }

    // Each showing: the table list re-read, the "Sorgu" tab selected, "Sonuç" disabled.
    void FormShow();
    // "Çalıştır": a query (first word SELECT or SHOW) fills the result; any other statement is
    // executed and its affected rows counted. Ignored while a statement or export runs.
    void RUN(const QString &metin, const QString &basliklar);
    // Stops the statement or export that runs.
    void iptal();
    bool calisiyor() const { return m_calisiyor; }

    // The table of the table list's current row opened in the table panel (double-click).
    void tabloAc();
    void tabloKapat();
    bool tabloPaneliAcik() const { return m_tabloPaneli; }
    QString tablo() const { return m_tablo; }
    // The field of the table list: "Tables_in_" and the database's name.
    QString tabloAlani() const;

    // "Aç": the chosen statement file's text; a null text when nothing was chosen.
    QString Ac();
    // "Kaydet": the statement text written to the chosen file.
    void Kaydet(const QString &metin);
    // The four export buttons: kind 0 .xls, 1 .html, 2 .txt, 3 .xml.
    void Dosyayaaktar(Kaynak kaynak, int tur);

    QString mesaj() const { return m_mesaj; }
    // The error of the last statement that failed since the last run.
    QString sonHata() const { return m_sonHata; }
    bool sonucSekmesiEtkin() const { return m_sonucEtkin; }
    Sekme sekme() const { return m_sekme; }
    SonucModeli *sonuc() const { return m_sonuc; }
    // Program folder + "Documents".
    QString belgeKlasoru() const;

    Dataset tablolar{QStringLiteral("tablolar")};
    Dataset IslemAlanTablo{QStringLiteral("IslemAlanTablo")};
    Dataset IslemVeriTablo{QStringLiteral("IslemVeriTablo")};

    // The first word of a statement: blanks and line breaks separate words, tabs do not.
    static QString ilkKelime(const QString &metin);
    // The captions of the result's fields: the caption list cut at its commas, the fields'
    // names where it has too few; extra captions are ignored.
    static QStringList basliklar(const QString &liste, const QStringList &alanlar);

signals:
    void mesajDegisti(const QString &mesaj);
    void sonucSekmesiDegisti(bool etkin);
    void sekmeSecildi(SqlIslemleri::Sekme sekme);
    void tabloPaneliDegisti(bool acik);
    // A statement or an export starts or ends.
    void calismaDegisti(bool calisiyor);
    // A statement or an export has ended and its message is shown.
    void isBitti();

private:
    struct Isci;
    struct IsSonucu;

    void mesajYaz(const QString &mesaj);
    void sekmeSec(Sekme sekme);
    void sonucSekmesi(bool etkin);
    void basla(const QString &ne, std::function<void(const IsSonucu &)> bitince);
    void bitir(const IsSonucu &s);
    void kes();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QString m_klasor;
    QPointer<QWidget> m_pencere;
    SonucModeli *m_sonuc;
    std::unique_ptr<Isci> m_isci;
    std::function<void(const IsSonucu &)> m_bitince;
    QTimer m_ilerlemeSaati;
    int m_kesmeSayaci = 0;
    QString m_ne;
    QString m_mesaj, m_sonHata;
    bool m_sonucEtkin = false;
    Sekme m_sekme = Sekme::Sorgu;
    bool m_calisiyor = false;
    bool m_tabloPaneli = false;
    QString m_tablo;
};

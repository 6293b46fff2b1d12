#pragma once

#include "betikraporu.h"
#include "duzenraporu.h"
#include "phpmotoru.h"
#include "rapor.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class Dialogs;
class QThread;
class Tdatalar;

// The reports that come from files beside the program: layout reports and script reports. The
// reports window lists them after its six built-in reports and hands the chosen one here.
class EkRaporlar : public QObject
{
    Q_OBJECT
public:
    EkRaporlar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent = nullptr);
    ~EkRaporlar() override;

    // Each showing: both lists read anew; the script engine prepared when there is a script and it
    // is not prepared yet (also when scripts appeared after an earlier showing).
    void yenile();
    // Layout captions, then script names.
    QStringList adlar() const;
    int duzenSayisi() const { return int(m_duzenler.size()); }
    const QList<duzenraporu::Dosya> &duzenler() const { return m_duzenler; }
    const QList<betikraporu::Betik> &betikler() const { return m_betikler; }

    // What a report is asked for, beyond the built-in request: the texts the layouts and scripts
    // receive.
    struct Girdi {
        RaporIstegi istek;
        QString ad;
        QString secimlistesi;
        QString ogunFiltresi;
    };

    // The layout report in file `yol`: the values of its keywords put into its fragments, its query
    // run by `motor` with the dates bound. The file is read now: one removed since the list was made
    // gives an empty query, which fails. Runs on a report's thread. Throws as RaporMotoru.
    static RaporSonucu duzenCalistir(const RaporMotoru &motor, const QString &yol, const Girdi &g);

    // Before every report: the script columns of the grid whose keep mark is greater than 0 are
    // removed, the others kept hidden and ungrouped, the last script's rows dropped, the output
    // panel hidden.
    void gridiSifirla();

    // Script report `i` (0 for the first) started on the engine, its query read afterwards on a
    // thread of its own; the window thread goes on. False when it could not start (the engine could
    // not be prepared: the reason is shown). The end is signalled by betikBitti.
    bool betikBaslat(int i, const Girdi &g, QWidget *parent = nullptr);
    bool calisiyor() const { return m_calisiyor; }
    QString calisanBetik() const { return m_calisan; }
    // The variables handed to a script, in order.
    QList<PhpMotoru::Degisken> degiskenler(const Girdi &g) const;

    const std::optional<betikraporu::BetikSonucu> &betikSonucu() const { return m_sonuc; }
    // Script columns kept by their keep mark from earlier reports (hidden, ungrouped).
    const QVector<betikraporu::Sutun> &kaliciSutunlar() const { return m_kalici; }

    // The output panel: what the last script wrote (as HTML), and whether it is shown.
    QString cikti() const { return m_cikti; }
    bool ciktiGorunur() const { return m_ciktiGorunur; }
    // "Kapat" under the panel.
    void hataButonClick();

signals:
    void betikBasladi();
    // A script run ended: true when its report is in betikSonucu().
    void betikBitti(bool rapor);
    void ciktiDegisti();

private:
    void betikSonu(const PhpMotoru::Sonuc &s);
    void bitir(bool rapor);

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    QList<duzenraporu::Dosya> m_duzenler;
    QList<betikraporu::Betik> m_betikler;
    QFutureWatcher<PhpMotoru::Sonuc> m_izleyici;
    QThread *m_sorgu = nullptr;
    bool m_calisiyor = false;
    QString m_calisan;
    Girdi m_girdi;
    QPointer<QWidget> m_parent;
    std::optional<betikraporu::BetikSonucu> m_sonuc;
    QVector<betikraporu::Sutun> m_kalici;
    QString m_cikti;
    bool m_ciktiGorunur = false;
};

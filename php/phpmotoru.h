#pragma once

#include <QFuture>
#include <QList>
#include <QString>

// The program's one embedded PHP interpreter, for the report scripts. It is started once per run of
// the program, on first need, and every script runs on the engine's own thread as a request of its
// own: the globals of one run never reach the next. A script is the administrator's own code; it
// runs with the program's rights and sees only the variables it is handed.
class PhpMotoru
{
public:
    struct Degisken {
        QString ad;
        QString deger;
    };
    struct Sonuc {
        // Everything the script wrote, the interpreter's own error and warning text included.
        QString cikti;
        // The variables handed in, in the same order, with their values after the run as text (a
        // variable the script unset reads as empty).
        QList<Degisken> degerler;
        // Stopped because it ran longer than its limit; `cikti` ends with the message saying so.
        bool zamanAsimi = false;
        // Not run at all (engine not prepared, file missing or unreadable): why. Empty otherwise;
        // a script's own failure (syntax, fatal error, exception, exit) is in `cikti` instead.
        QString hata;
    };

    // The program's engine. Nothing is started before `hazirla`.
    static PhpMotoru &motor();

    // Prepares the engine once per run of the program, with `klasor` as both its library folder
    // and the folder of its own settings. A second call does nothing and returns the first result.
    // False with the reason in `hata`.
    bool hazirla(const QString &klasor, QString *hata = nullptr);
    bool hazir() const;

    // Runs `dosya` with `degiskenler` set as globals (in this order) and reads them back after the
    // run. Never blocks the caller: the result arrives through the future. A run longer than
    // `sureSiniriMs` is stopped. Runs queue behind each other.
    QFuture<Sonuc> calistir(const QString &dosya, const QList<Degisken> &degiskenler, int sureSiniriMs);

    // Ends the engine (at program exit); later runs return `hata`.
    void kapat();

private:
    PhpMotoru() = default;
    ~PhpMotoru();
    PhpMotoru(const PhpMotoru &) = delete;
    PhpMotoru &operator=(const PhpMotoru &) = delete;
    struct Ic;
    Ic *m_ic = nullptr;
};

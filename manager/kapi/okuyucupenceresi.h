#pragma once

#include <QObject>
#include <functional>
#include <memory>

class Dialogs;
class QDialog;
class QWidget;
class Tdatalar;
class Thesapform;

// The reader window of the configured reader family, with the serial line it owns, as the
// management program creates it at start-up.
class OkuyucuPenceresi : public QObject
{
    Q_OBJECT
public:
    struct Baglam {
        Tdatalar &datalar;
        Dialogs &dialogs;
        Thesapform *hesapform = nullptr;
        QWidget *anaform = nullptr;
        std::function<int()> programYetkisi;
    };

    // The window of `cihazmodel` 0 (SDK), 1 (EGS) or 2 (MW); null for any other family.
    static std::unique_ptr<OkuyucuPenceresi> olustur(int cihazmodel, const Baglam &baglam);

    virtual QDialog *pencere() const = 0;
    // Starts the readers after the login of a user with program rights.
    virtual void baslat() = 0;

signals:
    // The line cannot be opened: the program ends (after the window's message).
    void programSonlanmali();
};

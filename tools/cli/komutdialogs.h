#pragma once

#include "dialogs.h"

#include <QStringList>

// The boxes a window's logic shows, kept for a command to report: the first is the reason a run
// did not start or stopped. Questions are answered No, file dialogs cancelled.
class KomutDialogs : public Dialogs
{
public:
    QStringList mesajlar;
    void message(QWidget *, const QString &, const QString &text, Icon) override { mesajlar << text; }
    bool question(QWidget *, const QString &, const QString &text, Icon) override
    {
        mesajlar << text;
        return false;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int exec(QDialog *) override { return 0; }
};

/*
 * Two implementations of the Dialogs interface: InteractiveDialogs shows real QMessageBox and
 * QFileDialog windows, and ScriptedDialogs records each box and answers from queues filled by a
 * test. sqlError is shared by both and routes through the virtual message(), so a silent error
 * shows nothing in either.
 */
#include "dialogs.h"

#include "sql.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// None, and any value not listed, gives a box without an icon.
QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void Dialogs::sqlError(QWidget *parent, const SqlError &error)
{
    if (error.isSilent()) return;
    message(parent, QCoreApplication::applicationName(), error.message(), Icon::Critical);
}

void InteractiveDialogs::message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool InteractiveDialogs::question(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // The Yes and No buttons get Turkish labels.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
    // No is the default, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString InteractiveDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString InteractiveDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

int InteractiveDialogs::exec(QDialog *dialog)
{
    return dialog->exec();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList t;
    for (const Shown &s : shown)
        t << s.text;
    return t;
}

void ScriptedDialogs::message(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    // Stored with question false, so a test can tell plain messages from questions.
    shown.append({caption, text, icon, false});
}

bool ScriptedDialogs::question(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    shown.append({caption, text, icon, true});
    // Answers are used first in, first out; once the queue runs out every question is answered No.
    return answers.isEmpty() ? false : answers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &, const QString &, const QString &)
{
    // Open and save dialogs draw from the one fileNames queue, in the order they are asked.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

int ScriptedDialogs::exec(QDialog *dialog)
{
    ++execCount;
    // execCount counts every window, even when no handler is set and the window is rejected.
    return onExec ? onExec(dialog) : int(QDialog::Rejected);
}

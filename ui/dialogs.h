#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;
class SqlError;

// Message boxes, Yes/No questions, file dialogs and modal windows of both programs go through
// this interface, so that a test can answer them.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Dialogs() = default;

    virtual void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text,
                          Icon icon = Icon::Warning) = 0;
    // A file name chosen by the user; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // Shows a window modally and returns its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog *dialog) = 0;

    // The standard box for a failed database statement: the server's message. A silent error
    // (a check that has told the user already) shows nothing.
    void sqlError(QWidget *parent, const SqlError &error);
};

// The real boxes and dialogs.
class InteractiveDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    bool question(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    int exec(QDialog *dialog) override;
};

// Answers from a script, for tests: records every box shown, answers questions and file dialogs
// from queues (No and empty when a queue is empty) and hands modal windows to a handler.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon;
        bool question;
    };

    QList<Shown> shown;
    QList<bool> answers;
    QStringList fileNames;
    // Fills in and closes a modal window; without a handler every window is rejected.
    std::function<int(QDialog *)> onExec;
    int execCount = 0;

    // The texts of the boxes shown, in order.
    QStringList texts() const;

    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    bool question(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    int exec(QDialog *dialog) override;
};

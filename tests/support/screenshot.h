#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <functional>

// A picture of the widget as `name`.png when a script asks the window tests for pictures
// (scripts/screenshot-window sets YEMEKHANE_SCREENSHOT_DIR); false only when one was asked for and
// could not be written.
inline bool screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("YEMEKHANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return true;
    QCoreApplication::processEvents(); // layouts settle before the picture
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A scripted answer to a dialog the window runs (a print preview, say): its title goes to `title`,
// it is shown at a readable size for its picture `name`, then refused.
inline std::function<int(QDialog *)> dialogShot(QString *title, const QString &name)
{
    return [title, name](QDialog *d) {
        *title = d->windowTitle();
        d->resize(900, 700);
        d->show();
        QTest::qWait(200);
        screenshot(d, name);
        d->hide();
        return int(QDialog::Rejected);
    };
}

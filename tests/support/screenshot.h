#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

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

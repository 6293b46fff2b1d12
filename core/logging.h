#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. Warnings always show; debug and info messages are off
// until QT_LOGGING_RULES turns them on, for example
//     QT_LOGGING_RULES="yemekhane.readers.debug=true;yemekhane.database.info=true"
// ("yemekhane.*.debug=true" turns on everything).
Q_DECLARE_LOGGING_CATEGORY(lcDatabase) // yemekhane.database: connections, reconnections, failed statements
Q_DECLARE_LOGGING_CATEGORY(lcReaders)  // yemekhane.readers: reader links, frames, time-outs
Q_DECLARE_LOGGING_CATEGORY(lcPanel)    // yemekhane.panel: the panel's readers and its database writes
Q_DECLARE_LOGGING_CATEGORY(lcUpgrade)  // yemekhane.upgrade: schema upgrade steps and refused statements

// The message layout of the programs: local time to the millisecond, category, text.
void setLogPattern();

#pragma once

#include <QIcon>

// Icons the programs draw themselves.

// A device's connection state `durum`: 0 not yet tried (grey), 1 connected (green), 2 not
// connected (red); other values grey.
QIcon durumIkonu(int durum);
// The programs' icon: a plate with fork and knife.
QIcon uygulamaIkonu();
// The same picture drawn at one size (also for the icon files of the installed programs).
QPixmap uygulamaResmi(int size);

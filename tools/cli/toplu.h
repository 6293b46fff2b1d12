#pragma once

#include <QStringList>

// yemekhane-cli rights grant|withdraw and credits load|withdraw: the bulk window's operations
// over a selection made as in the selection dialog, with one JSON summary line.
int rights(const QStringList &arguments);
int credits(const QStringList &arguments);

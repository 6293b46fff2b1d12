#pragma once

#include <QStringList>

// yemekhane-cli serve --family 1|2 --ini PATH: drives one serial reader line without a desktop,
// with the reader windows' link code and the access decision, until SIGTERM or SIGINT.
int serve(const QStringList &arguments);

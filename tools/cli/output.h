#pragma once

#include <QJsonObject>
#include <QString>

struct Decision;

// One JSON object as one line on standard output, at once.
void printJson(const QJsonObject &o);
// {"error": message}; returns the exit status of a failed command.
int fail(const QString &message);
// A decision as the commands print it: verdict, reason, card, holder, the checks on its way.
QJsonObject decisionJson(const Decision &k, bool recorded);

#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

class Denetim;
class QCommandLineOption;
class QCommandLineParser;
struct Decision;

// One JSON object as one line on standard output, at once.
void printJson(const QJsonObject &o);
// {"error": message}; returns the exit status of a failed command.
int fail(const QString &message);
// A decision as the commands print it: verdict, reason, card, holder, the checks on its way.
QJsonObject decisionJson(const Decision &k, bool recorded);
// The change trail's user and program for the command line: "cli:" and the login of the
// account that runs it.
void komutSatiriKullanicisi(Denetim &denetim);
// A date option as YYYY-MM-DD: invalid when not given; false with the reason for a text that is
// no date.
bool tarihOku(const QCommandLineParser &p, const QCommandLineOption &o, QDate *tarih, QString *hata);

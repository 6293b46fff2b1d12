#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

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
// Parses the arguments of a subcommand (`name`, as "yemekhane-cli report") with --help and
// --version added, and reads its required --ini option into `*iniPath`. Returns the exit status
// when the command ends here (help or version shown, or an error printed as JSON: a bad option, an
// argument without an option, no settings file), nullopt to go on.
std::optional<int> altKomutuOku(QCommandLineParser &parser, const QString &name, const QStringList &args,
                                const QCommandLineOption &ini, QString *iniPath);

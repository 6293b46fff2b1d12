#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class Tdatalar;

// One check on the way to a verdict, with its result: the explanation of a decision.
struct Check {
    const char *name = "";
    bool passed = false;
    QString detail;
};

// The verdict on one presentation of a card and the writes it calls for. Deciding and recording
// are separate steps, so that a decision can be explained without writing anything.
struct Decision {
    // The outcomes of the decision table; R10 refuses a holder whose meal mode is neither rights
    // nor credits.
    enum class Outcome { Suppressed, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, A1, A2 };

    Outcome outcome = Outcome::Suppressed;
    QString card; // card text as presented
    int cihaz = 0;
    QDate date; // the one reading of the clock
    QTime time; // with its seconds; the records cut them

    int gecisdurum = 2;
    int durummesaj = 0;
    int ogun_id = -1;
    int kalan = 0;
    QString kartno; // card and name written into the movement row and handed over
    QString isim;
    qint64 personelId = -1;

    bool decrementCredit = false;  // kalankontor of the holder goes down by one
    bool writeConsumption = false; // a personel_giriscikis row is written

    QList<Check> checks;

    bool suppressed() const { return outcome == Outcome::Suppressed; }
    bool allowed() const { return gecisdurum == 1; }
};

QString outcomeName(Decision::Outcome outcome);
// The text the windows show for a reason code; empty for an unknown code.
QString durummesajmetni(int durummesaj);

// True when `card` is a repeat: the program's last card (at any reader), or the last card of
// this reader, presented less than `okumaaraligi` seconds before `now`, where the program's
// reader family suppresses repeats. Otherwise `sonkart`/`sonzaman` and the reader's own memory
// take this presentation and false is returned.
bool tekrarmi(Tdatalar &datalar, const QString &card, int cihaz, const QDateTime &now);

// Decides a presentation against the database at the moment `now`, without the repeat
// suppression and without writing anything.
Decision decide(Tdatalar &datalar, const QString &card, int cihaz, const QDateTime &now);

// Performs the writes of a decision (credit, consumption row, movement row) and hands the verdict
// over to the reader link. Nothing for a suppressed presentation. A credit pass that finds the
// holder's last credit taken meanwhile (by another program) becomes the refusal for lack of
// credit. With InnoDB tables the writes are one transaction and the verdict is handed over after
// the commit.
void record(Tdatalar &datalar, Decision &decision);

// Reads the clock once, applies the repeat suppression and decides. A decision that meets a lost
// connection reconnects once and decides again; when the server stays away the SqlError is thrown
// and the next call tries again.
Decision kararver(Tdatalar &datalar, const QString &card, int cihaz);

// The access decision of both programs: kararver, then record. Database errors are thrown as
// SqlError to the reader link that called; a failure after the first write is never retried.
Decision kartkontrol(Tdatalar &datalar, const QString &card, int cihaz);

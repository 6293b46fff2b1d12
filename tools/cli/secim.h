#pragma once

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;
class Tdatalar;

// The options of the commands that work on persons picked as "Personel Seçimi" picks them:
// --all, or any of --cards, --company, --department, --section together.
struct SecimSecenekleri {
    QCommandLineOption all{QStringLiteral("all"), QStringLiteral("Every person (\"Tüm Personel\").")};
    QCommandLineOption cards{QStringLiteral("cards"),
                             QStringLiteral("Card numbers from FROM to TO, compared as texts."),
                             QStringLiteral("FROM-TO")};
    QCommandLineOption company{
        QStringLiteral("company"),
        QStringLiteral("A company code (repeat, or separate with commas, for several)."),
        QStringLiteral("ID")};
    QCommandLineOption department{QStringLiteral("department"),
                                  QStringLiteral("A department code (as --company)."), QStringLiteral("ID")};
    QCommandLineOption section{QStringLiteral("section"), QStringLiteral("A section code (as --company)."),
                               QStringLiteral("ID")};

    void ekle(QCommandLineParser &parser) const;
    // --all, or a selection by the other options.
    bool tum(const QCommandLineParser &parser) const;
    bool secimVar(const QCommandLineParser &parser) const;
    // The options' own checks; false with the reason.
    bool denetle(const QCommandLineParser &parser, QString *hata) const;
    // The selection text the dialog gives for these options (the personnel and code-table
    // datasets open); false with the reason for a code that has no entry. Throws SqlError.
    bool secimlistesi(Tdatalar &datalar, const QCommandLineParser &parser, QString *secim,
                      QString *hata) const;
};

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Layout reports: settings-style files in the program folder's "Reports" that put a report query
// together from fragments and placeholders and name the grid columns to show. They are added to
// the reports window without changing the program.
namespace duzenraporu
{

// A sub-folder of `ust` whatever the letter case of its name (sites copy folders from machines
// that do not care); empty when there is none.
QString klasorBul(const QString &ust, const QString &ad);

// A layout report of the list: its caption and its file.
struct Dosya {
    QString baslik;
    QString yol;
};

// The plain files of program folder + "Reports" whose `[Report] Caption` is not empty, in the order
// the file system lists them.
QList<Dosya> listele(const QString &programKlasoru);

// What a report is asked for, as the keywords of the `Var` keys hand it to the placeholders.
struct Secenekler {
    QDate tarihinden, tarihine;
    // The selection list ("1","2"), made by the program from person ids.
    QString plist;
    // The checked meal-period ids, each in double quotes, separated by commas; empty for all.
    QString ogunFiltresi;
};

// A value for the next placeholder. Dates are values and are bound to the query; the selection list
// and the meal conditions are lists the program made from integer ids and stand in its text.
struct Deger {
    QString metin;
    bool bagli = false;
};

// The values of `Var1` ... `Var20` in order: "tarihinden", "tarihine", "plist", "_ogunfiltre" and
// "ogun_filtre" (trimmed, any letter case) each add one; anything else adds nothing.
QList<Deger> degerListesi(const QStringList &varlar, const Secenekler &s);

// The query text of the fragments `Row1` ... `Row20`: every fragment trimmed (empty ones left out)
// and followed by two blanks, put after one blank, each "%s" taking the next value with a blank on
// each side; a "%s" beyond the last value vanishes.
QString sorguMetni(const QStringList &satirlar, const QList<Deger> &degerler);

// The same query as it is run: a bound value's placeholder becomes "?" (quotes directly around it go
// with it) and the value goes to `degerler`.
struct Sorgu {
    QString metin;
    QVariantList degerler;
};
Sorgu bagliSorgu(const QStringList &satirlar, const QList<Deger> &degerler);

// A layout file as read: its caption, `Var1` ... `Var20`, `Row1` ... `Row20` (missing keys empty)
// and the column names of `[view] visible`, trimmed. A missing file reads as an empty one.
struct Tanim {
    QString baslik;
    QStringList varlar, satirlar;
    QStringList gorunur;
};
Tanim oku(const QString &yol);

} // namespace duzenraporu

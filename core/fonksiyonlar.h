#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Which program's copy of a routine: the two programs differ in a few formats.
enum class Program { Manager, Panel };

// Hexadecimal card text (its last 10 characters) to a decimal card text of `width` characters,
// filled in front with the first character of `fill`. Characters other than hex digits add
// nothing but still shift the weight.
QString hexkartno(const QString &hex, const QString &fill, int width);

// Item `index` (from 0) of `text` split at `separator`; empty for an index out of range.
QString parcaal(const QString &text, const QString &separator, int index);
// As parcaal, with two separators.
QString parcaal2(const QString &text, const QString &separator1, const QString &separator2, int index);
// Number of items of `text` split at `separator` (0 for empty text).
int parcasay(const QString &text, const QString &separator);

// "HH:MM:00": seconds never reach the database.
QString saatyaz(const QTime &time);
// "2024-03-07" in the management program, "2024-3-7" in the panel program.
QString tarihyaz(const QDate &date, Program program = Program::Manager);

// The integer with at least n digits, zero-filled, cut to its last n characters.
QString sabitgenislik(int digits, qint64 value);

// Number with `decimals` cut (not rounded) decimals; kind 1 right-aligned (zero or blank fill),
// kind 2 left-aligned, both cut to their last `width` characters; any other kind unpadded.
QString sayibicimle(int width, int decimals, int kind, bool zeroFill, double number);

// Version information the build stamped into the programs: "FileVersion" / "ProductVersion",
// "FileDescription", "ProductName"; empty for any other key. The path names the program file
// asked about; every program of the project carries the same stamp.
QString versiyonbilgisi(const QString &programPath, const QString &key);

#pragma once

#include "datalar.h"
#include "fakechannel.h"
#include "inifile.h"
#include "testdb.h"

#include <memory>

// "01 00 AB" as bytes.
inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A site for the tests of a serial reader family: a fresh database with its settings file, the
// management program's data module on a fixed clock (12:10 on 7 March 2024), and a fake line.
struct LineSite {
    TestDatabase db;
    IniFile ini{db.iniPath()};
    FixedClock clock{QDateTime(QDate(2024, 3, 7), QTime(12, 10, 0))};
    std::unique_ptr<Tdatalar> datalar;
    FakeChannel line;

    // Connects the data module as the program does, for the reader family `cihazmodel`.
    bool connect(int cihazmodel)
    {
        if (!db.ok()) return false;
        ini.writeString("ayarlar", "cihazmodel", QString::number(cihazmodel));
        datalar = std::make_unique<Tdatalar>(Program::Manager, &ini, &clock);
        return datalar->baglantikur();
    }
};

#pragma once

#include <QString>

// The device path of a serial port setting: a number N names "COM" + N, which is /dev/ttyS(N - 1)
// (the folder can be moved with $YEMEKHANE_SERIAL_DIR, so that test lines and demo set-ups can stand
// in for ports); a text containing "/" is a device path and used as it is. Empty for anything else.
QString comPortPath(const QString &port);

// The speed of a `baudrate` code of a device row: 1 9600, 2 19200, 3 38400, 4 57600, 5 115200,
// any other code 0.
int baudRateOfCode(int code);

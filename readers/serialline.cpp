/*
 * Turns a serial port setting into a device path, and a speed code into a baud rate.
 */
#include "serialline.h"

QString comPortPath(const QString &port)
{
    const QString p = port.trimmed();
    if (p.contains(u'/')) return p;
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || n < 1) return QString();
    QString folder = qEnvironmentVariable("YEMEKHANE_SERIAL_DIR");
    if (folder.isEmpty()) folder = QStringLiteral("/dev");
    // COM numbers count from 1, ttyS from 0: "3" gives /dev/ttyS2, while "0" or "COM3" gives
    // empty.
    return folder + QStringLiteral("/ttyS") + QString::number(n - 1);
}

int baudRateOfCode(int code)
{
    switch (code) {
    case 1:
        return 9600;
    case 2:
        return 19200;
    case 3:
        return 38400;
    case 4:
        return 57600;
    case 5:
        return 115200;
    default:
        return 0;
    }
}

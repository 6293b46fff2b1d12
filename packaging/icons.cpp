// Writes the programs' icon as the PNG files of an icon theme: OUTDIR/SIZExSIZE/apps/yemekhane.png.
// Run by the build for the package; the picture is the one the programs' windows show.
#include "stateicons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char **argv)
{
    // No display is needed to draw.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: yemekhane-icons OUTDIR\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(dir) || !uygulamaResmi(size).save(dir + QStringLiteral("/yemekhane.png"))) {
            std::fprintf(stderr, "yemekhane-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}

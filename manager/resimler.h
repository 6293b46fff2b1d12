#pragma once

#include <QImage>
#include <QPixmap>

// The management program's pictures, drawn here rather than shipped as files.

// The splash and about picture (574 × 290) and its mask of the same size: white shows the screen
// behind the window, black the picture, grey blends the two.
QImage aboutResmi();
QImage aboutMaskesi();
// The login window's picture (352 × 141); its maroon pixels are transparent.
QImage girisResmi();
QRgb girisSaydamRengi();
// The fixed picture above the movement list.
QPixmap anaformResmi(const QSize &size);

/*
 * Tests the splash picture. splashBirlestir mixes a screen grab and a picture through a mask, one
 * channel at a time. The bundled about picture and its mask have the same size. The login form is
 * cut to its own shape. A non-modal TfrmSplash stays up when it is clicked, while a modal one
 * closes as rejected.
 */
#include "resimler.h"
#include "tfrmsplash.h"
#include "tgirisform.h"
#include "version.h"

#include <QLabel>
#include <QTest>

namespace
{

// Builds a 4×3 image of a single colour, so every pixel of a blended output must equal the
// expected colour.
QImage filled(const QColor &c)
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    // Each channel is screen*blue/255 + picture*(255-blue)/255, with each product divided on its
    // own, so the mask's blue weights the screen. For the blend row, green gives 6400/255 +
    // 3820/255 = 25 + 14 = 39 and blue gives 12 + 22 = 34.
    void compositionThroughTheMask_data()
    {
        QTest::addColumn<QColor>("screen");
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QColor>("mask"); // only its blue value counts
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white mask shows the screen")
            << QColor(12, 200, 99) << QColor(1, 2, 3) << QColor(Qt::white) << QColor(12, 200, 99);
        QTest::newRow("black mask shows the picture")
            << QColor(12, 200, 99) << QColor(1, 2, 3) << QColor(Qt::black) << QColor(1, 2, 3);
        QTest::newRow("128 over white screen and black picture")
            << QColor(Qt::white) << QColor(Qt::black) << QColor(128, 128, 128) << QColor(128, 128, 128);
        // Each product divided on its own: 200*64/255 + 10*191/255 = 50 + 7.
        QTest::newRow("blend, integer divisions, blue of the mask only")
            << QColor(200, 100, 50) << QColor(10, 20, 30) << QColor(0, 255, 64) << QColor(57, 39, 34);
    }
    void compositionThroughTheMask()
    {
        QFETCH(QColor, screen);
        QFETCH(QColor, picture);
        QFETCH(QColor, mask);
        QFETCH(QColor, expected);
        // Two opposite corners are checked, so the blend must cover the whole image and keep the
        // 4×3 size.
        const QImage out = splashBirlestir(filled(screen), filled(picture), filled(mask));
        QCOMPARE(out.size(), QSize(4, 3));
        QCOMPARE(QColor(out.pixel(3, 2)), expected);
        QCOMPARE(QColor(out.pixel(0, 0)), expected);
    }

    void picturesAndShapes()
    {
        const QImage about = aboutResmi(), mask = aboutMaskesi();
        QCOMPARE(about.size(), QSize(574, 290));
        QCOMPARE(mask.size(), about.size());
        QCOMPARE(qBlue(mask.pixel(0, 0)), 255); // corners show the desktop
        // (287, 145) is the centre of the 574×290 picture, and a blue of 0 there lets the picture
        // show.
        QCOMPARE(qBlue(mask.pixel(287, 145)), 0);
        Tgirisform giris;
        QCOMPARE(giris.size(), QSize(352, 141));
        QVERIFY(!giris.mask().contains(QPoint(0, 0))); // maroon corner is cut away
        QVERIFY(giris.mask().contains(QPoint(176, 70)));
    }

    void versionLabelAndClicks()
    {
        TfrmSplash splash;
        QCOMPARE(splash.lblVersion->text(), QStringLiteral(YEMEKHANE_DESCRIPTION " " YEMEKHANE_VERSION));
        QCOMPARE(splash.size(), QSize(574, 290));
        // The start-up splash is not modal and stays when clicked.
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The click at (300, 60) lands on the picture.
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(300, 60));
        QVERIFY(splash.isVisible());
        splash.hide();

        // The about box closes with a click, on the picture or on a label.
        TfrmSplash about;
        about.setModal(true);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A click on the version label closes it as well, and the dialog's result is Rejected.
        QTest::mouseClick(about.lblVersion, Qt::LeftButton);
        QTRY_VERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"

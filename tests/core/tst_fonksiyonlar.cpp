/*
 * Table-driven tests for the free helper functions in fonksiyonlar.h. They cover hex card numbers
 * rendered as padded decimal, splitting text into pieces, formatting of times, dates, fixed-width
 * numbers and general numbers, and reading version details. Each test either feeds _data rows
 * through QFETCH into one call compared with QCOMPARE, or calls the function directly with fixed
 * arguments. No database or application object is needed, as QTEST_APPLESS_MAIN shows.
 */
#include "fonksiyonlar.h"

#include <QTest>

class TestFonksiyonlar : public QObject
{
    Q_OBJECT
private slots:
    void hexkartno_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // 0x1A2B is 6699, padded with "0" to width 10.
        QTest::newRow("1A2B") << "1A2B"
                              << "0" << 10 << "0000006699";
        QTest::newRow("FF") << "00000000FF"
                            << "0" << 10 << "0000000255";
        QTest::newRow("lower case") << "ff"
                                    << "0" << 10 << "0000000255";
        // Only the last 10 hex digits count: "00000000FF" gives 255.
        QTest::newRow("12 digits read from last 10") << "FF00000000FF"
                                                     << "0" << 10 << "0000000255";
        // "G" is read as digit 0, so "1G" is 1*16+0 = 16.
        QTest::newRow("G counts as 0 and shifts") << "1G"
                                                  << "0" << 10 << "0000000016";
        QTest::newRow("empty") << ""
                               << "0" << 10 << "0000000000";
        // Ten F digits make 1099511627775, which has 13 digits. Only the last 10, 9511627775, are
        // kept.
        QTest::newRow("ten F, over width") << "FFFFFFFFFF"
                                           << "0" << 10 << "9511627775";
        // 0xA is 10, padded on the left with blanks to width 4.
        QTest::newRow("blank fill") << "A"
                                    << " " << 4 << "  10";
    }
    void hexkartno()
    {
        QFETCH(QString, hex);
        QFETCH(QString, fill);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(::hexkartno(hex, fill, width), expected);
    }

    void parcaal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // "a,b,,c" splits into a, b, "", c, so index 2 is the empty piece and index 4 is past the
        // end.
        QTest::newRow("empty item") << "a,b,,c"
                                    << "," << 2 << "";
        QTest::newRow("last item") << "a,b,,c"
                                   << "," << 3 << "c";
        QTest::newRow("first") << "a,b,,c"
                               << "," << 0 << "a";
        QTest::newRow("beyond") << "a,b,,c"
                                << "," << 4 << "";
        QTest::newRow("negative") << "a,b"
                                  << "," << -1 << "";
        QTest::newRow("multi-char separator") << "x::y::z"
                                              << "::" << 1 << "y";
        // The separator match is case-sensitive: "X" does not split, so the pieces are "aXb" and
        // "c".
        QTest::newRow("case-sensitive separator") << "aXbxc"
                                                  << "x" << 1 << "c";
        // A line break also ends a piece, so "a\nb,c" gives a, b, c.
        QTest::newRow("line feed splits too") << "a\nb,c"
                                              << "," << 1 << "b";
        // "\r\n" counts as a single break, so index 1 is "b" and not an empty piece.
        QTest::newRow("CR LF is one break") << "a\r\nb"
                                            << "," << 1 << "b";
    }
    void parcaal()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(::parcaal(text, sep, index), expected);
    }

    void parcasay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("expected");
        // A trailing separator adds no empty last piece: "a,b," counts 2, and "," alone counts 1.
        QTest::newRow("trailing separator") << "a,b,"
                                            << "," << 2;
        QTest::newRow("no separator") << "abc"
                                      << "," << 1;
        QTest::newRow("empty") << ""
                               << "," << 0;
        // An empty piece between two separators does count, giving 3.
        QTest::newRow("empty middle") << "a,,b"
                                      << "," << 3;
        QTest::newRow("only separator") << ","
                                        << "," << 1;
    }
    void parcasay()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, expected);
        QCOMPARE(::parcasay(text, sep), expected);
    }

    void parcaal2()
    {
        // Both separators split: "07.03.2024 12:05" gives 07, 03, 2024, 12:05.
        QCOMPARE(::parcaal2("07.03.2024 12:05", ".", " ", 2), QStringLiteral("2024"));
        QCOMPARE(::parcaal2("07.03.2024 12:05", ".", " ", 3), QStringLiteral("12:05"));
    }

    void saatyaz_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        // Seconds and milliseconds are dropped and always written as "00".
        QTest::newRow("seconds dropped") << QTime(23, 59, 59) << "23:59:00";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00";
        QTest::newRow("07:05:59") << QTime(7, 5, 59) << "07:05:00";
        QTest::newRow("12:30:59") << QTime(12, 30, 59, 999) << "12:30:00";
    }
    void saatyaz()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(::saatyaz(time), expected);
    }

    void tarihyaz()
    {
        QCOMPARE(::tarihyaz(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
        // With Program::Panel, month and day are written without leading zeros.
        QCOMPARE(::tarihyaz(QDate(2024, 3, 7), Program::Panel), QStringLiteral("2024-3-7"));
        QCOMPARE(::tarihyaz(QDate(2024, 12, 31), Program::Panel), QStringLiteral("2024-12-31"));
    }

    void sabitgenislik_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("filled") << 5 << 123LL << "00123";
        // A value too wide keeps its last n digits: 1234567 with n 5 gives "34567".
        QTest::newRow("cut") << 5 << 1234567LL << "34567";
        // The sign is dropped: -12 gives "00012".
        QTest::newRow("negative") << 5 << -12LL << "00012";
        QTest::newRow("zero digits") << 0 << 7LL << "";
        // Values above 32 bits keep their last 12 digits.
        QTest::newRow("64-bit") << 12 << 9876543210123LL << "876543210123";
    }
    void sabitgenislik()
    {
        QFETCH(int, n);
        QFETCH(qlonglong, value);
        QFETCH(QString, expected);
        QCOMPARE(::sabitgenislik(n, value), expected);
    }

    void sayibicimle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero fill") << 5 << 0 << 1 << true << 123.0 << "00123";
        QTest::newRow("blank fill") << 5 << 0 << 1 << false << 123.0 << "  123";
        // A number too wide keeps its rightmost digits: 1234 with width 3 gives "234".
        QTest::newRow("cut") << 3 << 0 << 1 << true << 1234.0 << "234";
        // Kind 2 pads on the right, as in "42    ".
        QTest::newRow("left aligned") << 6 << 0 << 2 << false << 42.0 << "42    ";
        QTest::newRow("decimals, kind 0") << 0 << 2 << 0 << false << 3.25 << "3.25";
        // Extra decimals are cut, not rounded: 2.99 with one decimal gives "2.9".
        QTest::newRow("decimals cut, not rounded") << 0 << 1 << 0 << false << 2.99 << "2.9";
        // 4294967295 fills width 10 exactly, so nothing is cut or padded.
        QTest::newRow("width 10 card") << 10 << 0 << 1 << true << 4294967295.0 << "4294967295";
    }
    void sayibicimle()
    {
        QFETCH(int, width);
        QFETCH(int, decimals);
        QFETCH(int, kind);
        QFETCH(bool, zero);
        QFETCH(double, number);
        QFETCH(QString, expected);
        QCOMPARE(::sayibicimle(width, decimals, kind, zero, number), expected);
    }

    void versiyonbilgisi()
    {
        // With an empty first argument, the "FileVersion" value must have four dot-separated
        // parts.
        const QString v = ::versiyonbilgisi(QString(), "FileVersion");
        QCOMPARE(v.split('.').size(), 4);
        QVERIFY(!::versiyonbilgisi(QString(), "FileDescription").isEmpty());
        // "Comments" is expected to be empty, while "FileDescription" above must not be.
        QVERIFY(::versiyonbilgisi(QString(), "Comments").isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestFonksiyonlar)
#include "tst_fonksiyonlar.moc"

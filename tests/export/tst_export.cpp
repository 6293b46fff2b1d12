/*
 * Tests the export writers for xls, HTML, text and XML, along with file naming, stopping and
 * RowSpool. The xls files are checked by an outside Python reader whose JSON output readXls
 * returns, and by LibreOffice when it is installed. The HTML, text and XML files are read back
 * directly. The sample() table carries every column type, null values, Turkish letters and markup
 * characters, so each format's escaping and typing can be compared cell by cell.
 */
#include "rowspool.h"
#include "tablewriter.h"
#include "xlswriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace
{

// Letters outside Latin-1 (Ş, ğ, İ, ı) that each format must keep intact.
const QString turkce = QStringLiteral("Şükrü Çağlar İğdır ıöüĞ");

// The workbook as the independent reader sees it.
QJsonObject readXls(const QString &path, int rows = -1)
{
    QProcess p;
    QStringList args{QStringLiteral(XLS_DUMP), path};
    // When a limit is given it is passed as --rows; the many-rows test passes 2 and reads only
    // rows 0 and 1 of each sheet.
    if (rows >= 0) args << QStringLiteral("--rows") << QString::number(rows);
    // Debian's interpreter, where the package python3-xlrd installs the reader.
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // On a timeout, crash or non-zero exit, the reader's errors are logged and an empty object is
    // returned, which every caller rejects with isEmpty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject cellAt(const QJsonObject &book, int sheet, int row, int col)
{
    // A missing sheet, row or column yields an undefined value, which becomes an empty object. The
    // test then fails on the comparison instead of crashing.
    return book["sheets"][sheet]["rows"][row][col].toObject();
}

QString readText(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty string, so the contains checks fail.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// A table of every kind of value, with the texts that need escaping in one format or another.
ListRowSource sample()
{
    const QList<ExportColumn> columns{
        {QStringLiteral("Sıra"), ColumnType::Integer},   {QStringLiteral("Adı <Soyadı>"), ColumnType::Text},
        {QStringLiteral("Ücret"), ColumnType::Number},   {QStringLiteral("Tarih"), ColumnType::Date},
        {QStringLiteral("Giriş"), ColumnType::DateTime}, {QStringLiteral("Saat"), ColumnType::Time},
        {QStringLiteral("Not"), ColumnType::Text}};
    QList<QVariantList> rows;
    rows << QVariantList{1,
                         turkce,
                         QStringLiteral("12.50"),
                         QDate(2024, 3, 7),
                         QDateTime(QDate(2024, 3, 7), QTime(12, 5, 30)),
                         QTime(7, 5, 59),
                         QStringLiteral("<b>&\"'</b>\tiki\nsatır")};
    // 1 << 40 (1,099,511,627,776) does not fit in 32 bits; it must come back exact as a number.
    // The \x01 text tests a control character.
    rows << QVariantList{qlonglong(1) << 40,           QString(), 3.25, QVariant(), QVariant(), QVariant(),
                         QStringLiteral("\x01kontrol")};
    // yok in the Number column is not numeric; xlsReadBack expects it kept as text.
    rows << QVariantList{-7,         turkce,    QStringLiteral("yok"), QDate(2000, 1, 1), QVariant(),
                         QVariant(), QVariant()};
    return ListRowSource(columns, rows);
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void extensionIsReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow(".htm") << "/d/rapor.htm"
                              << "/d/rapor.html";
        QTest::newRow("none") << "/d/rapor"
                              << "/d/rapor.html";
        // Only the last suffix of the file name is replaced, so rapor.2024.xls becomes
        // rapor.2024.html.
        QTest::newRow("two dots") << "/d/rapor.2024.xls"
                                  << "/d/rapor.2024.html";
        // A dot in a folder name is not an extension; the file gets .html appended.
        QTest::newRow("dot in the folder") << "/d.x/rapor"
                                           << "/d.x/rapor.html";
        // A name that begins with a dot keeps that dot, and .html is added after it.
        QTest::newRow("hidden file") << "/d/.rapor"
                                     << "/d/.rapor.html";
    }
    void extensionIsReplaced()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(withExtension(name, formatExtension(ExportFormat::Html)), written);
    }

    // Every kind of value read back by xlrd: numbers as numbers, dates as dates, Turkish
    // letters intact, captions and footer in bold, nulls empty.
    void xlsReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.xls");
        ListRowSource source = sample();
        XlsWriter writer(path);
        writer.begin(source.columns());
        QVariantList row;
        while (source.next(row))
            writer.writeRow(row);
        // A three-value footer on a seven-column table; xlsReadBack expects it bold, with its
        // number stored as a number.
        writer.writeRow({QVariant(), QStringLiteral("Toplam:"), 15.75}, TableWriter::RowKind::Footer);
        writer.finish();

        const QJsonObject book = readXls(path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(book["sheets"].toArray().size(), 1);
        const QJsonObject sheet = book["sheets"][0].toObject();
        QCOMPARE(sheet["name"].toString(), QStringLiteral("Sayfa1"));
        // Five rows: captions, the three sample rows and the footer.
        QCOMPARE(sheet["nrows"].toInt(), 5);
        QCOMPARE(sheet["ncols"].toInt(), 7);
        QCOMPARE(cellAt(book, 0, 0, 1)["v"].toString(), QStringLiteral("Adı <Soyadı>"));
        QVERIFY(cellAt(book, 0, 0, 0)["bold"].toBool());
        QCOMPARE(cellAt(book, 0, 0, 2)["v"].toString(), QStringLiteral("Ücret"));

        // Numbers are compared as doubles, because JSON keeps no integer type. Other values, such
        // as the [year, month, day, hour, minute, second] date arrays, are compared as JSON
        // values.
        auto check = [&](int r, int c, const QString &type, const QJsonValue &value) {
            const QJsonObject cell = cellAt(book, 0, r, c);
            QCOMPARE(cell["t"].toString(), type);
            if (value.isDouble())
                QCOMPARE(cell["v"].toDouble(), value.toDouble());
            else
                QCOMPARE(cell["v"], value);
        };
        check(1, 0, "number", 1);
        check(1, 1, "text", turkce);
        check(1, 2, "number", 12.5);
        check(1, 3, "date", QJsonArray{2024, 3, 7, 0, 0, 0});
        check(1, 4, "date", QJsonArray{2024, 3, 7, 12, 5, 30});
        // A time with no date reads back with zero year, month and day.
        check(1, 5, "date", QJsonArray{0, 0, 0, 7, 5, 59});
        check(1, 6, "text", QStringLiteral("<b>&\"'</b>\tiki\nsatır"));
        check(2, 0, "number", double(qlonglong(1) << 40));
        // The null QString and the invalid QVariants both read back as empty cells.
        check(2, 1, "empty", "");
        check(2, 2, "number", 3.25);
        check(2, 3, "empty", "");
        check(3, 0, "number", -7);
        check(3, 2, "text", QStringLiteral("yok")); // not a number: kept as written
        check(3, 3, "date", QJsonArray{2000, 1, 1, 0, 0, 0});
        check(4, 1, "text", QStringLiteral("Toplam:"));
        check(4, 2, "number", 15.75);
        QVERIFY(cellAt(book, 0, 4, 2)["bold"].toBool());
        QVERIFY(!cellAt(book, 0, 1, 1)["bold"].toBool());
    }

    // Past 65,536 rows the rows go on to a second sheet under the captions again; thousands of
    // different texts fill the string table over many records.
    void xlsManyRowsGoOnToMoreSheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("b.xls");
        const int n = 70000;
        XlsWriter writer(path);
        writer.begin({{QStringLiteral("No"), ColumnType::Integer}, {QStringLiteral("Ad"), ColumnType::Text}});
        for (int i = 1; i <= n; ++i)
            writer.writeRow({i, QStringLiteral("Ad %1 ğ").arg(i)});
        writer.finish();

        const QJsonObject book = readXls(path, 2);
        QVERIFY(!book.isEmpty());
        const QJsonArray sheets = book["sheets"].toArray();
        QCOMPARE(sheets.size(), 2);
        // A sheet holds at most 65,536 rows: the captions plus data rows 1 to 65,535.
        QCOMPARE(sheets[0]["nrows"].toInt(), 65536);
        QCOMPARE(sheets[1]["name"].toString(), QStringLiteral("Sayfa2"));
        // The second sheet gets 70,000 − 65,535 = 4,465 data rows plus its captions, so 4,466
        // rows. Its first data row is therefore number 65,536.
        QCOMPARE(sheets[1]["nrows"].toInt(), n - 65535 + 1);
        QCOMPARE(cellAt(book, 1, 0, 1)["v"].toString(), QStringLiteral("Ad"));
        QCOMPARE(cellAt(book, 1, 1, 0)["v"].toDouble(), 65536.0);
        QCOMPARE(cellAt(book, 1, 1, 1)["v"].toString(), QStringLiteral("Ad 65536 ğ"));
    }

    // Long texts are split between records inside a string, and a file past 7 MB needs the
    // allocation table's extension sectors.
    void xlsLongTextsAndLargeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.xls");
        XlsWriter writer(path);
        writer.begin({{QStringLiteral("Metin"), ColumnType::Text}});
        QStringList texts;
        for (int i = 0; i < 150; ++i) {
            // Each text is its number, 30,000 copies of one letter cycling through a to z, and
            // turkce: about 30,025 characters, so left(32767) keeps it whole. The 150 of them make
            // a file the test requires to be over 8 MiB.
            texts << QString::number(i) + QString(30000, QChar(u'a' + i % 26)) + turkce;
            writer.writeRow({texts.last()});
        }
        writer.finish();
        QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);

        const QJsonObject book = readXls(path);
        QVERIFY(!book.isEmpty());
        // 151 rows: the caption plus 150 texts.
        QCOMPARE(book["sheets"][0]["nrows"].toInt(), 151);
        for (int i = 0; i < 150; ++i)
            QCOMPARE(cellAt(book, 0, i + 1, 0)["v"].toString(), texts[i].left(32767));
    }

    // LibreOffice, where it is installed, opens the workbook and reads the same values.
    void xlsOpensInLibreOffice()
    {
        QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (office.isEmpty()) QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("d.xls");
        ListRowSource source = sample();
        auto writer = createWriter(ExportFormat::Xls, path);
        QCOMPARE(writeAll(source, *writer), 3);
        QProcess p;
        p.start(office,
                {"--headless", "-env:UserInstallation=file://" + dir.filePath("profile"), "--convert-to",
                 "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), path});
        QVERIFY(p.waitForFinished(180000));
        const QString csv = readText(dir.filePath("d.csv"));
        QVERIFY2(csv.contains(turkce), qPrintable(csv));
        // The date appears in dd.MM.yyyy form and the number as 12.5 in the CSV.
        QVERIFY(csv.contains(QStringLiteral("07.03.2024")));
        QVERIFY(csv.contains(QStringLiteral("12.5")));
    }

    void htmlTextAndXmlReadBack()
    {
        QTemporaryDir dir;
        for (ExportFormat f : {ExportFormat::Html, ExportFormat::Text, ExportFormat::Xml}) {
            ListRowSource source = sample();
            auto writer = createWriter(f, dir.filePath("t." + formatExtension(f)));
            // writeAll returns the number of data rows written, 3 for the sample.
            QCOMPARE(writeAll(source, *writer), 3);
        }

        const QString html = readText(dir.filePath("t.html"));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("<th>Adı &lt;Soyadı&gt;</th>")));
        // All five markup characters are escaped, and no raw <b> tag survives anywhere in the
        // page.
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;&#39;&lt;/b&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(html.contains(
            QStringLiteral("<td>07.03.2024</td><td>07.03.2024 12:05:30</td><td>07:05:59</td>")));
        // Four table rows: the captions and three data rows.
        QCOMPARE(html.count(QStringLiteral("<tr>")), 4);

        const QStringList lines = readText(dir.filePath("t.txt")).split(u'\n');
        QCOMPARE(lines.size(), 5); // captions, three rows, the end of the last line
        QCOMPARE(lines[0], QStringLiteral("Sıra\tAdı <Soyadı>\tÜcret\tTarih\tGiriş\tSaat\tNot"));
        QCOMPARE(
            lines[1],
            QStringLiteral("1\t") + turkce +
                QStringLiteral("\t12.50\t07.03.2024\t07.03.2024 12:05:30\t07:05:59\t<b>&\"'</b> iki satır"));
        // The row with nulls still has all seven fields, the empty ones left blank.
        QCOMPARE(lines[2].split(u'\t').size(), 7);

        QFile xml(dir.filePath("t.xml"));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QXmlStreamReader r(&xml);
        QStringList captions, types, firstRow;
        int rows = 0, nulls = 0;
        while (!r.atEnd()) {
            // readElementText consumes up to the closing tag, so the loop skips everything that is
            // not a start element.
            if (r.readNext() != QXmlStreamReader::StartElement) continue;
            if (r.name() == u"column") {
                types << r.attributes().value("type").toString();
                captions << r.readElementText();
            } else if (r.name() == u"row") {
                ++rows;
            } else if (r.name() == u"cell") {
                if (r.attributes().value("null") == u"true") ++nulls;
                const QString text = r.readElementText();
                // The row counter is already 1 while the first row's cells are read, so only those
                // cells are collected.
                if (rows == 1) firstRow << text;
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(captions.size(), 7);
        QCOMPARE(captions[1], QStringLiteral("Adı <Soyadı>"));
        QCOMPARE(types, QStringList({"integer", "text", "number", "date", "datetime", "time", "text"}));
        QCOMPARE(rows, 3);
        // Six cells are marked null: the three invalid QVariants in each of rows two and three.
        // The null QString in row two is not counted among them.
        QCOMPARE(nulls, 6);
        QCOMPARE(firstRow, QStringList({"1", turkce, "12.50", "2024-03-07", "2024-03-07T12:05:30", "07:05:59",
                                        "<b>&\"'</b>\tiki\nsatır"}));
    }

    // An export stopped half-way leaves no file, and leaves an existing file as it was.
    void stoppedExportWritesNothing()
    {
        QTemporaryDir dir;
        for (ExportFormat f :
             {ExportFormat::Xls, ExportFormat::Html, ExportFormat::Text, ExportFormat::Xml}) {
            const QString path = dir.filePath("s." + formatExtension(f));
            ListRowSource source = sample();
            auto writer = createWriter(f, path);
            // The progress callback returns false at its first call, so the export stops and
            // writeAll returns -1.
            QCOMPARE(writeAll(source, *writer, [](qint64) { return false; }), -1);
            // The writer is destroyed first, so the file check sees the state after its cleanup.
            writer.reset();
            QVERIFY(!QFile::exists(path));
        }
    }

    // A spool read by row number across its pages and again from the start, typed by column.
    void spoolRoundTrip()
    {
        RowSpool spool(3);
        const int n = 1000;
        for (int i = 0; i < n; ++i)
            spool.append({QByteArray::number(i), i % 7 == 0 ? QByteArray() : turkce.toUtf8(),
                          QByteArray("2024-03-0") + QByteArray::number(1 + i % 9)});
        // An empty but non-null value, a null one and a zero date; these make row n.
        spool.append({QByteArray(""), QByteArray(), QByteArray("0000-00-00")});
        spool.finish();
        QCOMPARE(spool.count(), n + 1);
        // Rows are read out of order (701, 7, 1000, 3) so the spool must move backwards as well as
        // forwards. Row 701 has 701 % 9 = 8, so its date is 2024-03-09.
        QCOMPARE(spool.row(701), QVariantList({"701", turkce, "2024-03-09"}));
        // 7 % 7 == 0 gives a null value, which reads back as an invalid QVariant.
        QCOMPARE(spool.row(7), QVariantList({"7", QVariant(), "2024-03-08"}));
        // The empty value stays an empty string and is not turned into a null.
        QCOMPARE(spool.row(n), QVariantList({QString(""), QVariant(), "0000-00-00"}));
        QCOMPARE(spool.row(3), QVariantList({"3", turkce, "2024-03-04"}));
        // A row number past the end gives an empty list.
        QVERIFY(spool.row(n + 1).isEmpty());

        auto source =
            spool.source({{"a", ColumnType::Integer}, {"b", ColumnType::Text}, {"c", ColumnType::Date}});
        QVariantList row;
        int count = 0;
        while (source->next(row)) {
            // Row 500 has 500 % 9 = 5, so its date is 2024-03-06, and the Date column turns it
            // into a QDate.
            if (count == 500) QCOMPARE(row, QVariantList({"500", turkce, QDate(2024, 3, 6)}));
            ++count;
        }
        QCOMPARE(count, n + 1);
        // Once next returns false, row still holds the last row. There the Date column turns
        // 0000-00-00 into an invalid value.
        QCOMPARE(row, QVariantList({QString(""), QVariant(), QVariant()})); // the zero date is no date
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"

/*
 * Builds an audit trail by posting changes to Tdatalar's tables under three users at two clock
 * moments, then opens TDegisiklikform over DegisiklikKayitlari. The test checks the window's
 * default date range, its row order and change texts, the user, table and card filters, the
 * refusal of a reversed range, and the export. The exported file is read back by running XLS_DUMP
 * under python3.
 */
#include "datalar.h"
#include "datasetgrid.h"
#include "denetim.h"
#include "denetim/degisiklikkayitlari.h"
#include "denetim/tdegisiklikform.h"
#include "dialogs.h"
#include "inifile.h"
#include "screenshot.h"
#include "testdb.h"

#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace
{

// Runs the XLS_DUMP script under python3 and waits up to 120 s for it. On a time-out or a non-zero
// exit it returns an empty object, so the later lookups yield empty values and the comparisons
// fail instead of crashing.
QJsonObject xlsOku(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(XLS_DUMP), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

class TestDegisiklik : public QObject
{
    Q_OBJECT
private slots:
    // The window lists the last 30 days at first, filters by user, table and card, refuses a
    // range that ends before it starts, and exports what it lists.
    void theWindowFiltersAndExports()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (id, kartno, adi, ucret1) values (1, '100', 'Ali', 2), "
               "(2, '200', 'Veli', 2)");
        IniFile ini(t.iniPath());
        // The first change is stamped 2024-01-10; the clock is moved to 2024-03-05 09:30 before
        // the later changes.
        FixedClock clock{QDateTime(QDate(2024, 1, 10), QTime(9, 0))};
        Tdatalar d(Program::Manager, &ini, &clock);
        QVERIFY(d.baglantikur());
        Denetim &trail = *d.denetim();
        // An old change (outside the first range), then changes by two users.
        trail.setKullanici("eski");
        QVERIFY(d.PersonelTable.locate("id", 2));
        d.PersonelTable.setValue("adi", "Veli Can");
        d.PersonelTable.post();
        // The clock is moved before the post so the audit entries carry the new moment.
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        trail.setKullanici("ayşe");
        QVERIFY(d.PersonelTable.locate("id", 1));
        d.PersonelTable.setValue("ucret1", 3.5);
        d.PersonelTable.post();
        d.konturtable.append();
        d.konturtable.setValue("tarih", QDate(2024, 3, 5));
        d.konturtable.setValue("miktar", 50);
        d.konturtable.post();
        trail.setKullanici("mehmet");
        QVERIFY(d.PersonelTable.locate("id", 2));
        d.PersonelTable.setValue("ucret1", 4);
        d.PersonelTable.post();

        ScriptedDialogs dialogs;
        DegisiklikKayitlari kayitlar(d, dialogs, clock);
        TDegisiklikform form(kayitlar, dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Değişiklik Kayıtları"));
        // The default end is the clock's date, and the start is 30 days earlier: 2024-03-05 minus
        // 30 days, across the 29 days of February 2024, gives 2024-02-04.
        QCOMPARE(form.baslangicEdit->date(), QDate(2024, 2, 4));
        QCOMPARE(form.bitisEdit->date(), QDate(2024, 3, 5));
        QAbstractItemModel *m = form.grid->model();
        // Newest first, the January changes left out; the grant's credit recount is a row too.
        QCOMPARE(m->rowCount(), 4);
        // Rows from newest to oldest: mehmet's ucret1 change, the yemek_kontur insert, the
        // kalankontor recount, then ayşe's ucret1 change from 2 to 3.5.
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("mehmet"));
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("yemek_kontur"));
        QCOMPARE(m->index(1, 6).data().toString(), QStringLiteral("Ekleme"));
        QCOMPARE(m->index(2, 7).data().toString(), QStringLiteral("kalankontor: 0 → 50"));
        QCOMPARE(m->index(3, 0).data().toString(), QStringLiteral("05.03.2024 09:30:00"));
        QCOMPARE(m->index(3, 7).data().toString(), QStringLiteral("ucret1: 2 → 3.5"));
        QCOMPARE(form.kullaniciBox->count(), 4); // "Tümü" and three users
        QVERIFY(screenshot(&form, "degisiklikform"));

        form.kullaniciBox->setCurrentText("ayşe");
        form.kartnoEdit->setText("100");
        form.listeleButton->click();
        // User ayşe and card 100 (person 1) keep her ucret1 change, the kontur insert and its
        // recount.
        QCOMPARE(m->rowCount(), 3);
        form.tabloBox->setCurrentText("yemek_kontur");
        form.listeleButton->click();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, 7).data().toString(), QStringLiteral("miktar: 50; personel_id: 1; tarih: 2024-03-05"));

        // A start of 2024-03-06 falls after the end of 2024-03-05, so listing is refused with a
        // message.
        form.baslangicEdit->setDate(QDate(2024, 3, 6));
        form.listeleButton->click();
        QCOMPARE(dialogs.texts(), QStringList{"Başlangıç tarihi bitiş tarihinden sonra olamaz."});
        QCOMPARE(m->rowCount(), 1); // the list stays as it was

        // Index 0 of both boxes is the unfiltered choice, and 2024-01-01 brings the January change
        // back into the range.
        form.baslangicEdit->setDate(QDate(2024, 1, 1));
        form.tabloBox->setCurrentIndex(0);
        form.kullaniciBox->setCurrentIndex(0);
        form.kartnoEdit->clear();
        form.listeleButton->click();
        QCOMPARE(m->rowCount(), 6); // with the first user, made at the first connection
        const QString path = QDir(t.home()).filePath("iz.xlsx");
        // The chosen name ends in .xlsx, yet the file read back is iz.xls.
        dialogs.fileNames << path;
        form.aktarButton->click();
        const QJsonObject book = xlsOku(QDir(t.home()).filePath("iz.xls"));
        const QJsonArray rows = book["sheets"][0]["rows"].toArray();
        QCOMPARE(rows.size(), 7); // captions and six rows
        QCOMPARE(rows[0][1]["v"].toString(), QStringLiteral("Kullanıcı"));
        // With the rows newest first, row 5 is eski's January change and row 6, the oldest, is the
        // first user's entry in users; the first column is stored as a date cell.
        QCOMPARE(rows[5][1]["v"].toString(), QStringLiteral("eski"));
        QCOMPARE(rows[5][0]["t"].toString(), QStringLiteral("date"));
        QCOMPARE(rows[5][7]["v"].toString(), QStringLiteral("adi: Veli → Veli Can"));
        QCOMPARE(rows[6][3]["v"].toString(), QStringLiteral("users"));
    }
};

QTEST_MAIN(TestDegisiklik)
#include "tst_degisiklik.moc"

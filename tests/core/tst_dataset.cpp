/*
 * Tests Dataset against a test database. The areas covered are master-detail linking, saving of
 * unsaved rows before the cursor moves, posting of changed columns with server values read back,
 * error handling, ordering of listeners, and incremental fetching through appendNewRows. Each test
 * builds its own TestDatabase and seeds tables with exec. Each Dataset is then set up in the same
 * order: setDatabase, setSql, setMaster where needed, then open, with a master opened before its
 * detail. Results are checked through the dataset and also straight from the tables with scalar
 * queries, so a value that is shown but never saved is caught.
 */
#include "dataset.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QTest>

class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void masterDetailFollowsTheCurrentRow()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        // Two cards go in, in the order '1' then '2', so with order by kartno the master starts on
        // the first card.
        t.exec("insert into personel_kartlari (kartno, adi) values ('1','A'),('2','B')");
        t.exec("insert into yemek_kontur (personel_id, tarih, miktar) values "
               "(1,'2024-01-01',5),(1,'2024-01-02',6),"
               "(2,'2024-01-01',7)");
        Dataset master("PersonelTable"), detail("konturtable");
        master.setDatabase(t.db());
        detail.setDatabase(t.db());
        master.setSql("select * from personel_kartlari order by kartno");
        detail.setSql("select * from yemek_kontur order by tarih");
        // Linking before open lets the detail's first read already be limited to the master's
        // current row.
        detail.setMaster(&master);
        master.open();
        detail.open();
        // The master sits on card '1', and only the two detail rows with personel_id 1 of the
        // three inserted rows are shown.
        QCOMPARE(detail.count(), 2);
        // Moving the master makes the detail re-read, so it now holds only the single row of
        // personel_id 2.
        master.next();
        QCOMPARE(detail.count(), 1);
        QCOMPARE(detail.value("miktar").toInt(), 7);

        // A new detail row takes the master's id.
        detail.append();
        detail.setValue("miktar", 3);
        detail.post();
        // The new row was posted with personel_id 2 taken from the master, so the table now has
        // two rows for that id.
        QCOMPARE(t.scalar("select count(*) from yemek_kontur where personel_id=2").toInt(), 2);
        QCOMPARE(detail.value("personel_id").toInt(), 2);
        // The id is assigned by the server on insert and read back into the row after the post.
        QVERIFY(detail.value("id").toInt() > 0);

        // A master re-read that stays on the same row (as after every save of a holder) leaves
        // the detail on its row.
        QVERIFY(detail.locate("miktar", 7));
        // The master's cursor stays on the same row, so the detail keeps its own current row
        // instead of going back to its first row.
        master.refresh();
        QCOMPARE(detail.value("miktar").toInt(), 7);
    }

    // A new row not yet saved is saved before the cursor goes elsewhere, and the cursor lands on
    // the row asked for even when the save re-reads and re-sorts the rows (as the personnel list
    // does after every save).
    void pendingInsertIsSavedBeforeTheCursorMoves_data()
    {
        // "op" picks the action that moves the cursor while the insert is still unsaved. "current"
        // is the kartno the cursor must end on, and "adiOf3" is the adi that card '3' must have
        // afterwards.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("adiOf3");
        QTest::newRow("locate") << "locate"
                                << "3"
                                << "";
        // A grid edit of row 1 (card '3' while the new row sits last) must save the pending row
        // and then change card '3', even though that row moves after the re-sort.
        QTest::newRow("grid edit of another row") << "setData"
                                                  << "3"
                                                  << "X";
        // A plain refresh should save the pending row and stay on it, so the cursor ends on the
        // new card '2'.
        QTest::newRow("refresh") << "refresh"
                                 << "2"
                                 << "";
    }
    void pendingInsertIsSavedBeforeTheCursorMoves()
    {
        QFETCH(QString, op);
        QFETCH(QString, current);
        QFETCH(QString, adiOf3);
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (kartno) values ('1'),('3')");
        Dataset d("PersonelTable");
        d.setDatabase(t.db());
        d.setSql("select * from personel_kartlari order by kartno");
        // Every save re-reads and re-sorts the rows, so the new card '2' moves between '1' and '3'
        // and row numbers known before the save go stale.
        d.listen(&Dataset::afterPost, &d, [](Dataset &ds) { ds.refresh(); });
        d.open();
        d.append();
        d.setValue("kartno", "2");
        d.setValue("adi", "Yeni");
        if (op == "locate")
            QVERIFY(d.locate("kartno", "3"));
        else if (op == "setData")
            QVERIFY(d.setData(d.index(1, d.fieldIndex("adi")), "X")); // row 1 shows card 3
        else
            d.refresh();
        // The pending row must be in the table whichever action triggered the save.
        QCOMPARE(t.scalar("select adi from personel_kartlari where kartno='2'").toString(),
                 QStringLiteral("Yeni"));
        // ifnull turns a null adi into an empty string, so the "locate" and "refresh" rows can
        // expect "" for an untouched card '3'.
        QCOMPARE(t.scalar("select ifnull(adi,'') from personel_kartlari where kartno='3'").toString(),
                 adiOf3);
        QCOMPARE(d.value("kartno").toString(), current);
    }

    // A detail row typed but not saved when the master moves is saved for the master row it was
    // typed under, before the detail follows the master.
    void pendingDetailRowIsSavedWhenTheMasterMoves()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (kartno) values ('1'),('2')");
        Dataset master("PersonelTable"), detail("konturtable");
        master.setDatabase(t.db());
        detail.setDatabase(t.db());
        master.setSql("select * from personel_kartlari order by kartno");
        detail.setSql("select * from yemek_kontur");
        detail.setMaster(&master);
        master.open();
        detail.open();
        QVariant masterIdAtSave;
        // The handler records which master row is current at the moment the detail row is saved.
        QObject::connect(&detail, &Dataset::afterPost, [&] { masterIdAtSave = master.value("id"); });
        detail.append();
        detail.setValue("miktar", 4);
        // The move must first save the unsaved detail row under master id 1, and only then re-read
        // the detail for the next master row.
        master.next();
        QCOMPARE(t.scalar("select count(*) from yemek_kontur where personel_id=1 and miktar=4").toInt(), 1);
        // Rules that read the master's current row see the row the detail belongs to.
        QCOMPARE(masterIdAtSave.toInt(), 1);
        // Master id 2 has no detail rows, and the detail has left insert state.
        QCOMPARE(detail.count(), 0);
        QCOMPARE(detail.state(), Dataset::State::Browse);
    }

    void postEditsOnlyChangedFieldsAndRereadsServerValues()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Dataset d("PersonelTable");
        d.setDatabase(t.db());
        d.setSql("select * from personel_kartlari order by kartno");
        d.open();
        // The table starts empty here, so the post below is the first row and any default values
        // come from the server.
        QVERIFY(d.isEmpty());
        d.append();
        d.setValue("kartno", "00042");
        d.setValue("adi", "Çağrı");
        d.post();
        // Defaults set by the server are read back.
        QCOMPARE(d.value("giristarihi").toDate(), QDate(2000, 1, 1));
        QCOMPARE(d.value("kapiyetki").toInt(), 1);
        // Another writer changes a column; an edit of a different column keeps it.
        t.exec("update personel_kartlari set soyadi='Yılmaz'");
        d.edit();
        d.setValue("adi", "Ali");
        // The UPDATE writes only adi, so the soyadi written by the other writer is not
        // overwritten. The re-read after the save then shows it in the dataset.
        d.post();
        // The table holds one row, so this concat reads back exactly the row that was posted.
        QCOMPARE(t.scalar("select concat(adi,' ',soyadi) from personel_kartlari").toString(),
                 QStringLiteral("Ali Yılmaz"));
        QCOMPARE(d.value("soyadi").toString(), QStringLiteral("Yılmaz"));
    }

    void failedPostKeepsTheEditAndCancelRestores()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (kartno, adi) values ('1','A'),('2','B')");
        Dataset d("PersonelTable");
        d.setDatabase(t.db());
        d.setSql("select * from personel_kartlari order by kartno");
        d.open();
        d.edit();
        d.setValue("kartno", "2"); // duplicate key
        // The failed post throws, and the dataset stays in Edit with the typed value kept, so the
        // user can correct it or cancel.
        QVERIFY_THROWS_EXCEPTION(SqlError, d.post());
        QCOMPARE(d.state(), Dataset::State::Edit);
        // Cancel brings back the values the row had before edit().
        d.cancel();
        QCOMPARE(d.value("kartno").toString(), QStringLiteral("1"));
        // A grid edit reports the error instead of throwing.
        QVERIFY(!d.setData(d.index(0, d.fieldIndex("kartno")), "2"));
        QVERIFY(!d.lastError().isEmpty());
    }

    // Every listener of an after-event runs; an error of one reaches the caller once all have run,
    // and the row stays saved.
    void everyAfterListenerRunsAndTheFirstErrorReachesTheCaller()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        Dataset d("PersonelTable");
        d.setDatabase(t.db());
        d.setSql("select * from personel_kartlari order by kartno");
        d.open();
        int calls = 0;
        // Both listeners registered with listen throw. The plain connect below counts as a third
        // listener.
        d.listen(&Dataset::afterPost, &d, [&](Dataset &) {
            ++calls;
            throw SqlError("first", "");
        });
        d.listen(&Dataset::afterPost, &d, [&](Dataset &) {
            ++calls;
            throw SqlError("second", "");
        });
        QObject::connect(&d, &Dataset::afterPost, [&] { ++calls; });
        d.append();
        d.setValue("kartno", "7");
        // post must throw only after all three listeners have run, carrying the message of the
        // first one that threw.
        try {
            d.post();
            QFAIL("no error");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), QStringLiteral("first"));
        }
        QCOMPARE(calls, 3);
        // The error comes after the save, so the dataset is back in Browse and the row is in the
        // table.
        QCOMPARE(d.state(), Dataset::State::Browse);
        QCOMPARE(t.scalar("select count(*) from personel_kartlari where kartno='7'").toInt(), 1);
    }

    void beforeDeleteChecksRunBeforeRulesAndCanStopTheDeletion()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (kartno) values ('1'),('2')");
        Dataset d("PersonelTable");
        d.setDatabase(t.db());
        d.setSql("select * from personel_kartlari order by kartno");
        d.open();
        QStringList ran;
        // The check is tied to the lifetime of this object. Destroying it removes the check, as
        // when a window closes.
        auto window = std::make_unique<QObject>();
        // addRule and add register the same event, yet the check added through add runs first, as
        // the ran list shows.
        d.beforeDelete.addRule([&](Dataset &) { ran << "rule"; });
        d.beforeDelete.add(window.get(), [&](Dataset &) {
            ran << "check";
            throw SqlError("no", "x");
        });
        // The check throws before the rule and before the delete, so the rule never runs and both
        // rows remain.
        QVERIFY_THROWS_EXCEPTION(SqlError, d.deleteCurrent());
        QCOMPARE(ran, QStringList{"check"});
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 2);
        // Once the context object is gone, only the rule is left, so the second delete goes ahead.
        window.reset();
        d.deleteCurrent();
        QCOMPARE(ran, (QStringList{"check", "rule"}));
        QCOMPARE(t.scalar("select count(*) from personel_kartlari").toInt(), 1);
        QCOMPARE(d.count(), 1);
        // After card '1' is deleted, the cursor lands on the remaining card '2'.
        QCOMPARE(d.value("kartno").toString(), QStringLiteral("2"));
    }

    void refreshKeepsPositionAndAppendNewRowsFetchesOnlyNewOnes()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into hareketler (kartno, tarih, saat) values "
               "('a','2024-01-01','10:00'),('b','2024-01-01','11:00')");
        Dataset d("harekettable");
        d.setDatabase(t.db());
        d.setSql("select * from hareketler order by tarih, saat");
        d.open();
        // The cursor is put on 'b', the last row, so the test can show that refresh keeps that row
        // current rather than the last position.
        d.last();
        // Row 'c' sorts after 'b', so after the refresh 'b' is no longer the last row but must
        // stay current.
        t.exec("insert into hareketler (kartno, tarih, saat) values ('c','2024-01-01','12:00')");
        d.refresh();
        QCOMPARE(d.value("kartno").toString(), QStringLiteral("b"));
        QCOMPARE(d.count(), 3);
        t.exec("insert into hareketler (kartno, tarih, saat) values "
               "('d','2024-01-01','13:00'),('e','2024-01-01','14:00')");
        // The spy is created after the refresh, so it counts only the inserts made by
        // appendNewRows.
        QSignalSpy inserted(&d, &QAbstractItemModel::rowsInserted);
        // Both new rows come in one batch with a single rowsInserted signal, and the call returns
        // how many rows were added.
        QCOMPARE(d.appendNewRows(), 2);
        QCOMPARE(inserted.count(), 1);
        // Rows 'a' to 'e' are in time order, so index 4 is 'e'.
        QCOMPARE(d.value(4, "kartno").toString(), QStringLiteral("e"));
        // Nothing new is in the table, so a second call adds no rows.
        QCOMPARE(d.appendNewRows(), 0);
    }

    // Rows fetched by appendNewRows carry the values and types a full read gives, for every kind
    // of column (numbers, texts, dates, times, the zero date, nulls, binary data), also in a
    // detail dataset.
    void appendedRowsEqualReadRows_data()
    {
        // "sql" is the query both datasets use, and "insert" adds rows between the first read and
        // appendNewRows.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("insert");
        // The values include the zero date, a leap day, a negative number, an empty string, NULLs,
        // a short binary literal and a binary value over 3000 bytes long.
        QTest::newRow("personnel")
            << "select * from personel_kartlari order by kartno"
            << "insert into personel_kartlari (kartno, adi, soyadi, sirket_kod, ucret1, "
               "giristarihi, cikistarihi, kalankontor, personelresmi, AzamiHak) values "
               "('20', 'Çağrı', NULL, 200, 12.5, '0000-00-00', '2024-02-29', -3, "
               "x'00ff10e2', NULL), ('21', '', 'Şen', NULL, NULL, '2024-01-01', NULL, 0, "
               "concat(x'00ff', repeat('B', 3000)), 4)";
        // For this query the inserted rows are split between personel_id 1 and 2, so the master
        // filter decides which of them are fetched.
        QTest::newRow("passes of the current holder")
            << "select * from personel_giriscikis order by tarih, giris_saat, id"
            << "insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, cihaz, "
               "ucret) values (1, '2024-03-07', '12:07:00', 1, 3, 127, 4.25), (2, '2024-03-07', '12:08:00', "
               "1, 3, 1, 0), (1, '2024-03-08', NULL, 1, NULL, -5, 1)";
    }
    void appendedRowsEqualReadRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, insert);
        TestDatabase t;
        REQUIRE_DB(t);
        // Explicit ids 1 and 2 match the personel_id values used in the detail inserts.
        t.exec("insert into personel_kartlari (id, kartno) values (1, '1'), (2, '2')");
        Dataset master("m"), live("live"), read("read");
        for (Dataset *d : {&master, &live, &read})
            d->setDatabase(t.db());
        master.setSql("select * from personel_kartlari order by kartno");
        master.open();
        live.setSql(sql);
        read.setSql(sql);
        // Only the giriscikis query becomes a detail. Both datasets get the same master so that
        // they filter by the same master row.
        if (sql.contains("giriscikis")) {
            live.setMaster(&master);
            read.setMaster(&master);
        }
        live.open();
        const int before = live.count();
        t.exec(insert);
        // "live" was opened before the insert and picks up the new rows only through
        // appendNewRows.
        const int added = live.appendNewRows();
        // "read" is opened after the insert, so its full read is the reference that "live" is
        // compared against.
        read.open();
        QVERIFY(added > 0);
        QCOMPARE(live.count(), read.count());
        QCOMPARE(before + added, read.count());
        for (int row = 0; row < read.count(); ++row) {
            const QSqlRecord a = live.record(row), b = read.record(row);
            for (int i = 0; i < b.count(); ++i) {
                const QString what = QString("row %1 %2").arg(row).arg(b.fieldName(i));
                // The types are compared before the values, so a value that compares equal across
                // types still fails when its type differs.
                QVERIFY2(a.value(i).metaType() == b.value(i).metaType(),
                         qPrintable(what + ": " + a.value(i).metaType().name() + " for " +
                                    b.value(i).metaType().name()));
                QVERIFY2(a.value(i) == b.value(i), qPrintable(what));
                // Null state is checked separately, since an empty string and a null may compare
                // equal as values.
                QVERIFY2(a.isNull(i) == b.isNull(i), qPrintable(what));
            }
        }
    }

    void detailConditionJoinsAnExistingWhere()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        t.exec("insert into personel_kartlari (kartno) values ('1')");
        t.exec("insert into personel_giriscikis (personel_id, tarih, giris_izin) values (1,'2024-01-01',1),"
               "(1,'2024-01-02',2),(2,'2024-01-01',1)");
        Dataset m("m"), d("d");
        m.setDatabase(t.db());
        d.setDatabase(t.db());
        m.setSql("select * from personel_kartlari");
        // The detail's SQL already has a where, so the master condition must be added to it rather
        // than start a second where.
        d.setSql("select * from personel_giriscikis where giris_izin=1 order by tarih");
        d.setMaster(&m);
        m.open();
        d.open();
        // Of the three rows, only (1,'2024-01-01',1) passes both giris_izin=1 and the link to
        // master card '1'.
        QCOMPARE(d.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"

/*
 * Checks that a demo report script and a demo layout report run against the demo database and
 * return the expected rows. gecisler loads the demo schema and data, then adds a fixed set of
 * passes. betik runs the PHP script through the shared engine, which initTestCase prepares and
 * cleanupTestCase closes. It then runs the query the script returns and compares the descriptors
 * and rows it reads. duzen builds a query from the INI report's row fragments, puts values in
 * place of each %s, runs it and checks the rows and the visible columns.
 */
#include "inifile.h"
#include "phpmotoru.h"
#include "testdb.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// The demo's layout report and report script (demo/Reports/) run against the demo site: their
// queries must stay in step with the schema.
class TstOrnekler : public QObject
{
    Q_OBJECT

    // Passes of the first persons of the demo in December 2026: meal 3 on the 1st for persons
    // 1 to 5, meal 2 and meal 3 on the 2nd for persons 1 to 3 and 1 to 2, one refused pass.
    static void gecisler(const TestDatabase &t)
    {
        t.runFile(TestDatabase::sourcePath(QStringLiteral("sql/demo.sql")));
        // Placeholders in order: date, time, giris_izin, ogun_id, ucret, and the highest person id
        // included, so one call writes one pass for each person with id 1 to that limit.
        const QString ekle =
            QStringLiteral("insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, "
                           "ogun_id, cihaz, ucret) "
                           "select id, ?, ?, ?, ?, 1, ? from personel_kartlari where id <= ?");
        t.exec(ekle, {"2026-12-01", "12:10", 1, 3, 25, 5});
        t.exec(ekle, {"2026-12-02", "08:10", 1, 2, 10, 3});
        t.exec(ekle, {"2026-12-02", "12:10", 1, 3, 25, 2});
        // giris_izin 0 makes this the refused pass; person 1 is the only one included.
        t.exec(ekle, {"2026-12-02", "12:20", 0, 3, 25, 1});
    }

    static QList<QVariantList> satirlar(QSqlQuery &q, const QStringList &alanlar)
    {
        QList<QVariantList> sonuc;
        while (q.next()) {
            QVariantList satir;
            for (const QString &alan : alanlar)
                satir << q.value(alan).toString();
            sonuc << satir;
        }
        return sonuc;
    }

private slots:
    void initTestCase()
    {
        QString hata;
        // hazirla must succeed with this path under the temp directory, and any error text it
        // returns becomes the failure message.
        QVERIFY2(PhpMotoru::motor().hazirla(QDir::temp().filePath(QStringLiteral("yok/PHP_Dll")), &hata),
                 qPrintable(hata));
    }
    void cleanupTestCase() { PhpMotoru::motor().kapat(); }

    void betik_data()
    {
        QTest::addColumn<QString>("ogunfiltre");
        QTest::addColumn<QList<QVariantList>>("beklenen");
        // With gelen set to persons 1, 2, 3 and 9, persons 4 and 5 drop out. Person 1 has meal 3
        // on both days, giving 2 passes and 50. The refused 12:20 pass is not counted. Person 3
        // has meal 3 only on the 1st, giving 1 pass and 25.
        QTest::newRow("all meals") << QString() << QList<QVariantList>{{"Kahvaltı", "00001", "1", "10"},
                                                                       {"Kahvaltı", "00002", "1", "10"},
                                                                       {"Kahvaltı", "00003", "1", "10"},
                                                                       {"Öğle Yemeği", "00001", "2", "50"},
                                                                       {"Öğle Yemeği", "00002", "2", "50"},
                                                                       {"Öğle Yemeği", "00003", "1", "25"}};
        // The filter is passed with its quotes, so the script receives the text "2". Only meal 2
        // rows remain, one 10-unit pass each for persons 1 to 3.
        QTest::newRow("meal 2") << QStringLiteral("\"2\"")
                                << QList<QVariantList>{{"Kahvaltı", "00001", "1", "10"},
                                                       {"Kahvaltı", "00002", "1", "10"},
                                                       {"Kahvaltı", "00003", "1", "10"}};
    }

    void betik()
    {
        QFETCH(QString, ogunfiltre);
        QFETCH(QList<QVariantList>, beklenen);
        TestDatabase t;
        REQUIRE_DB(t);
        gecisler(t);

        const auto s = t.settings();
        QList<PhpMotoru::Degisken> degiskenler;
        // This adds 101 variables, phpdeger_0 to phpdeger_100, each holding its own index as text.
        for (int i = 0; i <= 100; ++i)
            degiskenler << PhpMotoru::Degisken{QStringLiteral("phpdeger_%1").arg(i), QString::number(i)};
        degiskenler << PhpMotoru::Degisken{QStringLiteral("db_host"), s.host}
                    << PhpMotoru::Degisken{QStringLiteral("db_name"), s.database}
                    << PhpMotoru::Degisken{QStringLiteral("db_user"), s.user}
                    << PhpMotoru::Degisken{QStringLiteral("db_pass"), s.password}
                    << PhpMotoru::Degisken{QStringLiteral("gelen"),
                                           QStringLiteral("(\"1\",\"2\",\"3\",\"9\")")}
                    << PhpMotoru::Degisken{QStringLiteral("baslangic"), QStringLiteral("2026-12-01")}
                    << PhpMotoru::Degisken{QStringLiteral("bitis"), QStringLiteral("2026-12-02")}
                    << PhpMotoru::Degisken{QStringLiteral("orderby"), QStringLiteral("Kartno")}
                    << PhpMotoru::Degisken{QStringLiteral("ogunfiltre"), ogunfiltre};
        const QString dosya =
            TestDatabase::sourcePath(QStringLiteral("demo/Reports/PHP/Öğünlere Göre Kişi Başı Yemek.php"));
        // The run is given 10000 as its limit, and result() waits for it to end.
        const auto sonuc = PhpMotoru::motor().calistir(dosya, degiskenler, 10000).result();
        QCOMPARE(sonuc.hata, QString());
        // A clean run: one line that begins with "//".
        QCOMPARE(sonuc.cikti.trimmed().split(u'\n').size(), 1);
        QVERIFY(sonuc.cikti.startsWith(QStringLiteral("//")));

        // Slot 0 holds the number of fields, slot 1 the SQL text, and slot 10+i the descriptor of
        // field i.
        const int n = sonuc.degerler[0].deger.toInt();
        QCOMPARE(n, 6);
        QSqlQuery q(t.db());
        // The query is run on the test connection, not inside the script, so a schema mismatch
        // shows up here with the database's error.
        QVERIFY2(q.exec(sonuc.degerler[1].deger), qPrintable(q.lastError().text()));
        // Every descriptor names a field of the result and has at most seven fields.
        QStringList alanlar;
        for (int i = 1; i <= n; ++i) {
            const QStringList tanim = sonuc.degerler[10 + i].deger.split(u';');
            QVERIFY(tanim.size() <= 7);
            // Its first part, split on semicolons, must name a column of the query's result.
            QVERIFY2(q.record().indexOf(tanim[0]) >= 0, qPrintable(tanim[0]));
            alanlar << tanim[0];
        }
        QCOMPARE(alanlar, QStringList({"ogun_adi", "kartno", "adi", "soyadi", "adet", "tutar"}));
        const auto bulunan = satirlar(q, {"ogun_adi", "kartno", "adet", "tutar"});
        QCOMPARE(bulunan.size(), beklenen.size());
        for (qsizetype i = 0; i < beklenen.size(); ++i) {
            QCOMPARE(bulunan[i].mid(0, 3), beklenen[i].mid(0, 3));
            // Amounts are compared as numbers, so a formatted value such as "50.00" still matches
            // "50".
            QCOMPARE(bulunan[i][3].toDouble(), beklenen[i][3].toDouble());
        }
    }

    // The layout report's query, put together from its fragments the way the reports window does.
    void duzen()
    {
        TestDatabase t;
        REQUIRE_DB(t);
        gecisler(t);
        IniFile ini(TestDatabase::sourcePath(QStringLiteral("demo/Reports/gunluk_ogun_sayilari.ini")));
        QVERIFY(!ini.readString(QStringLiteral("Report"), QStringLiteral("Caption"), QString()).isEmpty());
        const QHash<QString, QString> anahtarlar{{"tarihinden", "2026-12-01"},
                                                 {"tarihine", "2026-12-02"},
                                                 {"plist", "(\"1\",\"2\",\"3\")"},
                                                 {"_ogunfiltre", " Where y.id in (\"3\")"}};
        QStringList degerler;
        // Var1 to Var20 are read in order, and names are matched in lower case. Names with no
        // entry are skipped, so degerler follows the order in which the INI lists known variables.
        for (int i = 1; i <= 20; ++i) {
            const QString anahtar =
                ini.readString(QStringLiteral("TableText_1"), QStringLiteral("Var%1").arg(i), QString())
                    .trimmed();
            if (anahtarlar.contains(anahtar.toLower())) degerler << anahtarlar[anahtar.toLower()];
        }
        QString sorgu;
        for (int i = 1; i <= 20; ++i) {
            const QString satir =
                ini.readString(QStringLiteral("TableText_1"), QStringLiteral("Row%1").arg(i), QString())
                    .trimmed();
            if (satir.isEmpty()) continue;
            const QStringList parcalar = (satir + QStringLiteral("  ")).split(QStringLiteral("%s"));
            sorgu += u' ' + parcalar[0];
            for (qsizetype p = 1; p < parcalar.size(); ++p) {
                // Each %s takes the next unused value. When the values run out, the placeholder
                // just disappears.
                if (!degerler.isEmpty()) sorgu += u' ' + degerler.takeFirst();
                sorgu += u' ' + parcalar[p];
            }
        }
        QSqlQuery q(t.db());
        QVERIFY2(q.exec(sorgu), qPrintable(q.lastError().text() + "\n" + sorgu));
        // Meal 3 for persons 1 to 3 gives 3 on the 1st. It gives 2 on the 2nd, matching the two
        // allowed passes and not the refused one.
        QCOMPARE(satirlar(q, {"tarih", "ogun_id", "miktar"}),
                 (QList<QVariantList>{{"2026-12-01", "3", "3"}, {"2026-12-02", "3", "2"}}));
        // The grid columns it shows are built-in ones bound to fields of its result.
        const QStringList gorunur =
            ini.readString(QStringLiteral("view"), QStringLiteral("visible"), QString()).split(u',');
        QCOMPARE(gorunur, QStringList({"v_tarih", "v_ogun", "v_miktar", "v_toplamucret"}));
        // toplamucret must be in the result even though its values are not checked.
        for (const char *alan : {"tarih", "ogun_id", "miktar", "toplamucret"})
            QVERIFY(q.record().indexOf(QLatin1String(alan)) >= 0);
    }
};

QTEST_GUILESS_MAIN(TstOrnekler)
#include "tst_ornekler.moc"

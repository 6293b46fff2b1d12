/*
 * Tests the single PHP engine returned by PhpMotoru::motor() against the way a program uses it: a
 * script is written to a file, run with named string variables, and its result is read for output,
 * error text, the time-out flag and the values those variables hold afterwards. Qt Test runs the
 * private slots in the order they are declared, so initTestCase first checks that runs fail before
 * hazirla and then prepares the engine from a folder with its own php.ini. Every later case
 * depends on that. kapanis closes the engine for good and therefore comes last. Failure cases end
 * with sonrakiCalisir to show that the engine still answers.
 */
#include "phpmotoru.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The engine is one per program, so every case here runs on the same engine, one after the other,
// as a program's reports would; each failure case is followed by a run that must still work.
class TstPhpMotoru : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dizin;
    // Numbers the script files, so each run gets a file of its own (betik1.php, betik2.php, ...)
    // and never reuses an earlier script.
    int m_sayac = 0;

    // Writes one script into the temporary folder and returns its path; a failed open or a short
    // write stops the whole test program, since every case needs the file.
    QString yaz(const QByteArray &kod)
    {
        const QString yol = m_dizin.filePath(QStringLiteral("betik%1.php").arg(++m_sayac));
        QFile f(yol);
        if (!f.open(QIODevice::WriteOnly) || f.write(kod) != kod.size())
            qFatal("cannot write %s", qPrintable(yol));
        return yol;
    }

    // Blocks on the future's result, so each call finishes before the next line; runs get a
    // 60-second limit unless a case asks for less.
    PhpMotoru::Sonuc calistir(const QByteArray &kod, const QList<PhpMotoru::Degisken> &degiskenler = {},
                              int sinirMs = 60000)
    {
        return PhpMotoru::motor().calistir(yaz(kod), degiskenler, sinirMs).result();
    }

    // A clean run right after: the engine still answers.
    void sonrakiCalisir()
    {
        const auto sonuc =
            calistir("<?php echo 'sonraki ', $a;", {{QStringLiteral("a"), QStringLiteral("çalıştı")}});
        QCOMPARE(sonuc.hata, QString());
        QCOMPARE(sonuc.cikti, QStringLiteral("sonraki çalıştı"));
        QVERIFY(!sonuc.zamanAsimi);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dizin.isValid());
        // Before hazirla the engine is not ready, yet a run must still finish, with a non-empty
        // error instead of output.
        QVERIFY(!PhpMotoru::motor().hazir());
        const auto once = PhpMotoru::motor().calistir(yaz("<?php echo 1;"), {}, 1000).result();
        QVERIFY(!once.hata.isEmpty());

        // The engine's folder holds its own php.ini; a small memory limit keeps the exhaustion
        // cases quick.
        const QString klasor = m_dizin.filePath(QStringLiteral("PHP_Dll"));
        QVERIFY(QDir().mkpath(klasor));
        QFile ini(klasor + QStringLiteral("/php.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("memory_limit = 32M\n");
        ini.close();
        QString hata;
        QVERIFY2(PhpMotoru::motor().hazirla(klasor, &hata), qPrintable(hata));
        QVERIFY(PhpMotoru::motor().hazir());
        // A second hazirla with another folder still returns true, and the check below expects the
        // first folder's settings to stay in force.
        QVERIFY(PhpMotoru::motor().hazirla(QStringLiteral("/baska/klasor")));

        // Checks that php.ini from the engine's folder was read (memory_limit 32M) and that
        // extension_dir is that folder. display_errors is 1, which is why script errors appear in
        // the output that betikHatalari examines.
        const auto ayar = calistir("<?php echo ini_get('memory_limit'), ' ', ini_get('extension_dir'), ' ', "
                                   "ini_get('display_errors');");
        QCOMPARE(ayar.cikti, QStringLiteral("32M %1 1").arg(klasor));
    }

    void temizCalisma()
    {
        // Values go in as strings, even "0", which is why gettype reports "string". Empty values
        // stand for variables the script will fill, and "silinen" is one the script unsets.
        const QList<PhpMotoru::Degisken> girdi{{QStringLiteral("phpdeger_0"), QStringLiteral("0")},
                                               {QStringLiteral("phpdeger_1"), QStringLiteral("1")},
                                               {QStringLiteral("db_pass"), QStringLiteral("gizli şifre")},
                                               {QStringLiteral("ondalik"), QString()},
                                               {QStringLiteral("dogru"), QString()},
                                               {QStringLiteral("silinen"), QStringLiteral("var")},
                                               {QStringLiteral("yeni"), QString()}};
        const auto sonuc = calistir("<?php\n"
                                    "echo \"// tamam\\n\";\n"
                                    "echo $phpdeger_1, '|', $db_pass, '|', gettype($phpdeger_0);\n"
                                    "$phpdeger_0 = 3;\n"
                                    "$phpdeger_1 = 'select adi from personel_kartlari';\n"
                                    "$ondalik = 2.5; $dogru = true;\n"
                                    "unset($silinen);\n"
                                    "function ata() { global $yeni; $yeni = 'işlevden'; }\n"
                                    "ata();\n",
                                    girdi);
        // The read-back values follow the input order. The script changes them so that int 3
        // becomes "3", 2.5 becomes "2.5", true becomes "1", an unset variable becomes "" and a
        // global set inside a function comes back as well.
        QCOMPARE(sonuc.hata, QString());
        QVERIFY(!sonuc.zamanAsimi);
        QCOMPARE(sonuc.cikti, QStringLiteral("// tamam\n1|gizli şifre|string"));
        QStringList adlar, degerler;
        for (const auto &d : sonuc.degerler) {
            adlar << d.ad;
            degerler << d.deger;
        }
        QCOMPARE(adlar,
                 QStringList({"phpdeger_0", "phpdeger_1", "db_pass", "ondalik", "dogru", "silinen", "yeni"}));
        QCOMPARE(degerler, QStringList({"3", "select adi from personel_kartlari", "gizli şifre", "2.5", "1",
                                        "", "işlevden"}));
    }

    // A script's own failure: its message in the output, the variables it set before failing read
    // back, and the program (and the engine) still standing.
    void betikHatalari_data()
    {
        // An empty beklenenDeger stands for the syntax-error row, where the value handed in
        // ("önceki") must survive untouched.
        QTest::addColumn<QByteArray>("kod");
        QTest::addColumn<QString>("beklenenCikti");
        QTest::addColumn<QString>("beklenenDeger");

        // A common prefix sets $sonuc and prints "önce\n" before the failure, so each row can
        // check what came before the failure as well as the failure itself.
        const QByteArray once = "<?php\n$sonuc = 'ayarlandı'; echo \"önce\\n\";\n";
        QTest::newRow("syntax error")
            << QByteArray("<?php\n$sonuc = 'ayarlandı';\nif ( {\n") << "Parse error: syntax error"
            << "";
        QTest::newRow("undefined function") << once + "yok_boyle_islev();\n"
                                            << "Call to undefined function yok_boyle_islev()"
                                            << "ayarlandı";
        QTest::newRow("uncaught exception") << once + "throw new RuntimeException('patladı');\n"
                                            << "Uncaught RuntimeException: patladı"
                                            << "ayarlandı";
        // The text after exit ("sonra") must not appear; the test body rejects it for every row.
        QTest::newRow("exit") << once + "exit();\necho 'sonra';\n"
                              << "önce\n"
                              << "ayarlandı";
        QTest::newRow("exit 3") << once + "exit(3);\n"
                                << "önce\n"
                                << "ayarlandı";
        QTest::newRow("die") << once + "die('bitti');\n"
                             << "önce\nbitti"
                             << "ayarlandı";
        // The global written through $GLOBALS just before exit inside a function must be what is
        // read back.
        QTest::newRow("exit in a function")
            << once + "function f() { $GLOBALS['sonuc'] = 'işlevde'; exit; }\nf();\n"
            << "önce\n"
            << "işlevde";
        // 33554432 bytes is 32 × 1048576, the 32M memory_limit that initTestCase writes to
        // php.ini.
        QTest::newRow("memory") << once + "$a = []; while (true) $a[] = str_repeat('x', 1000);\n"
                                << "Allowed memory size of 33554432 bytes exhausted"
                                << "ayarlandı";
        QTest::newRow("recursion") << once + "function f($n) { return f($n + 1) + 1; }\nf(0);\n"
                                   << "Allowed memory size of 33554432 bytes exhausted"
                                   << "ayarlandı";
        // Recursion through callbacks and magic methods goes deeper on the C stack, not only in the
        // interpreter's memory: without the engine's guard it would overrun the stack.
        QTest::newRow("recursion via callback") << once + "ini_set('memory_limit', '-1');\nfunction f($n) { "
                                                          "return array_map('f', [$n + 1]); }\nf(0);\n"
                                                << "the call stack is full"
                                                << "ayarlandı";
        // The memory limit is lifted here too, so the expected message comes from the stack guard
        // and not from running out of memory.
        QTest::newRow("recursion via __get")
            << once + "ini_set('memory_limit', '-1');\n"
                      "class K { function __get($a) { return (new K)->$a; } }\n(new K)->x;\n"
            << "the call stack is full"
            << "ayarlandı";
        // PHP's own limit, from the script: a fatal error, never the end of the program.
        QTest::newRow("set_time_limit") << once + "set_time_limit(1);\nwhile (true) {}\n"
                                        << "Maximum execution time of 1 second exceeded"
                                        << "ayarlandı";
        // A warning does not stop the script, so $sonuc becomes '' . 'x' = "x".
        QTest::newRow("warning only") << QByteArray("<?php\necho \"// ilk\\n\"; $sonuc = $tanimsiz . 'x';\n")
                                      << "// ilk\n\nWarning: Undefined variable $tanimsiz"
                                      << "x";
    }

    void betikHatalari()
    {
        QFETCH(QByteArray, kod);
        QFETCH(QString, beklenenCikti);
        QFETCH(QString, beklenenDeger);
        // Each row hands in $sonuc = "önceki", the value read back when nothing changed it.
        const auto sonuc = calistir(kod, {{QStringLiteral("sonuc"), QStringLiteral("önceki")}});
        QCOMPARE(sonuc.hata, QString());
        QVERIFY(!sonuc.zamanAsimi);
        QVERIFY2(sonuc.cikti.contains(beklenenCikti), qPrintable(sonuc.cikti));
        QVERIFY2(!sonuc.cikti.contains(QStringLiteral("sonra")), qPrintable(sonuc.cikti));
        // One variable went in, so exactly one must come back, even after a fatal error or exit.
        QCOMPARE(sonuc.degerler.size(), 1);
        // A syntax error runs nothing, so the value handed in stays.
        QCOMPARE(sonuc.degerler[0].deger, beklenenDeger.isEmpty() ? QStringLiteral("önceki") : beklenenDeger);
        // Proves that the failure left the engine usable for the next run.
        sonrakiCalisir();
    }

    // A runaway script is stopped at its limit, whether it keeps the processor busy or waits in a
    // system call; what it printed and set stays, the message closes the output.
    void zamanAsimi_data()
    {
        // The rows cover busy code, waits inside system calls, a shutdown function that loops
        // after the main script was stopped, and a script that catches Throwable in an attempt to
        // survive being stopped.
        QTest::addColumn<QByteArray>("kod");
        const QByteArray once = "<?php\n$sonuc = 'ayarlandı'; echo \"önce\\n\";\n";
        QTest::newRow("busy loop") << once + "while (true) {}\n";
        QTest::newRow("sleep") << once + "sleep(30);\n";
        QTest::newRow("usleep") << once + "usleep(30000000);\n";
        QTest::newRow("sleep in a loop") << once + "for ($i = 0; $i < 30; ++$i) sleep(1);\n";
        QTest::newRow("loop in a shutdown function")
            << once + "register_shutdown_function(function () { while (true) {} });\nwhile (true) {}\n";
        QTest::newRow("catching errors")
            << once + "while (true) { try { sleep(30); } catch (Throwable $e) {} }\n";
    }

    void zamanAsimi()
    {
        QFETCH(QByteArray, kod);
        QElapsedTimer sure;
        sure.start();
        // With a 1500 ms limit, PHP's message reads "1.5 seconds" and the engine's closing note
        // reads "1,5 saniyelik".
        const auto sonuc = calistir(kod, {{QStringLiteral("sonuc"), QString()}}, 1500);
        // Not a speed check: a script waited out to its end would take 30 s or never end.
        QVERIFY2(sure.elapsed() < 20000, qPrintable(QString::number(sure.elapsed())));
        QCOMPARE(sonuc.hata, QString());
        QVERIFY(sonuc.zamanAsimi);
        QVERIFY2(sonuc.cikti.startsWith(QStringLiteral("önce\n")), qPrintable(sonuc.cikti));
        QVERIFY2(sonuc.cikti.contains(QStringLiteral("Maximum execution time of 1.5 seconds exceeded")),
                 qPrintable(sonuc.cikti));
        QVERIFY2(sonuc.cikti.endsWith(
                     QStringLiteral("Betik 1,5 saniyelik süre sınırını aştığı için durduruldu.\n")),
                 qPrintable(sonuc.cikti));
        // value(0) gives an empty Degisken when nothing was read back, so that case fails the
        // comparison instead of indexing past the end.
        QCOMPARE(sonuc.degerler.value(0).deger, QStringLiteral("ayarlandı"));
        sonrakiCalisir();
    }

    void eksikDosya_data()
    {
        QTest::addColumn<QString>("dosya");
        // Two paths that cannot run: one names no file and the other is a folder. Each must come
        // back as an error naming the path, with no output.
        QTest::newRow("missing") << m_dizin.filePath(QStringLiteral("yok.php"));
        QTest::newRow("folder") << m_dizin.path();
    }

    void eksikDosya()
    {
        QFETCH(QString, dosya);
        // Calls the engine directly, because calistir would create the file.
        const auto sonuc =
            PhpMotoru::motor().calistir(dosya, {{QStringLiteral("a"), QStringLiteral("1")}}, 1000).result();
        QVERIFY2(sonuc.hata.contains(dosya), qPrintable(sonuc.hata));
        QCOMPARE(sonuc.cikti, QString());
        QVERIFY(!sonuc.zamanAsimi);
        sonrakiCalisir();
    }

    // Every run is a request of its own: nothing of one reaches the next.
    void globallerTasinmaz()
    {
        // The first run leaves behind a variable, a function, a class, a constant, an ini change
        // and a $GLOBALS entry. None of them may be visible to the second run.
        calistir("<?php $kalici = 'x'; function kalici_islev() {} class KaliciSinif {} define('KALICI', 1);\n"
                 "ini_set('precision', 3); $GLOBALS['b'] = 'y';");
        const auto sonuc =
            calistir("<?php var_export([isset($kalici), isset($b), function_exists('kalici_islev'), "
                     "class_exists('KaliciSinif'), defined('KALICI'), ini_get('precision')]);");
        // simplified() folds var_export's line breaks and indentation into single spaces.
        // precision reading '14' shows that the value of 3 set by the first run did not carry
        // over.
        QCOMPARE(sonuc.cikti.simplified(),
                 QStringLiteral(
                     "array ( 0 => false, 1 => false, 2 => false, 3 => false, 4 => false, 5 => '14', )"));
    }

    // Runs asked for from several threads at once queue up, and each gets its own answer.
    void birdenCokIsParcacigi()
    {
        // One script shared by every thread: it prints the name it was given and uppercases it, so
        // output and read-back both identify the run.
        const QString yol = yaz("<?php usleep(1000); echo $kim; $kim = strtoupper($kim);");
        QList<QThread *> isParcaciklari;
        // 4 threads × 10 runs gives 40 futures. The outer list is sized before the threads start,
        // and each thread appends only to its own entry.
        QList<QList<QFuture<PhpMotoru::Sonuc>>> gelecekler(4);
        for (int t = 0; t < 4; ++t) {
            // t is captured by value, so each thread keeps its own index while everything else is
            // shared by reference.
            isParcaciklari << QThread::create([&, t] {
                for (int i = 0; i < 10; ++i)
                    gelecekler[t] << PhpMotoru::motor().calistir(
                        yol, {{QStringLiteral("kim"), QStringLiteral("t%1i%2").arg(t).arg(i)}}, 10000);
            });
            isParcaciklari.last()->start();
        }
        for (QThread *t : isParcaciklari) {
            // Each thread only queues its runs and returns; waiting here does not wait for the
            // scripts themselves, which result() does below.
            QVERIFY(t->wait(60000));
            delete t;
        }
        for (int t = 0; t < 4; ++t) {
            QCOMPARE(gelecekler[t].size(), 10);
            for (int i = 0; i < 10; ++i) {
                const auto sonuc = gelecekler[t][i].result();
                const QString kim = QStringLiteral("t%1i%2").arg(t).arg(i);
                QCOMPARE(sonuc.cikti, kim);
                // For example, "t2i7" printed comes back as "T2I7".
                QCOMPARE(sonuc.degerler.value(0).deger, kim.toUpper());
            }
        }
    }

    // Closing stops a running script at once, answers the queued ones and refuses new ones.
    void kapanis()
    {
        // The script creates this file once it is running, so kapat is called while a script is in
        // sleep(60) and not before it starts.
        const QString isaret = m_dizin.filePath(QStringLiteral("basladi"));
        const QString uzun = yaz("<?php echo 'başladı'; touch($isaret); sleep(60);");
        const QList<PhpMotoru::Degisken> degiskenler{{QStringLiteral("isaret"), isaret}};
        // Two runs with long limits: the first sleeps and the second waits behind it. Neither
        // limit can end them, so only kapat can.
        auto calisan = PhpMotoru::motor().calistir(uzun, degiskenler, 120000);
        auto bekleyen = PhpMotoru::motor().calistir(uzun, degiskenler, 120000);
        // QTRY_VERIFY_WITH_TIMEOUT polls for up to 20 s while processing events.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(isaret), 20000);
        QElapsedTimer sure;
        sure.start();
        PhpMotoru::motor().kapat();
        QVERIFY2(sure.elapsed() < 20000, qPrintable(QString::number(sure.elapsed())));
        const auto sonuc = calisan.result();
        // Stopped by closing, not by its limit, so the time-out flag stays false and the closing
        // note ends the output.
        QVERIFY(!sonuc.zamanAsimi);
        QVERIFY2(sonuc.cikti.startsWith(QStringLiteral("başladı")), qPrintable(sonuc.cikti));
        QVERIFY2(sonuc.cikti.endsWith(QStringLiteral("Betik, program kapanırken durduruldu.\n")),
                 qPrintable(sonuc.cikti));
        // The queued run never ran and is answered with an error.
        QVERIFY(!bekleyen.result().hata.isEmpty());
        QVERIFY(!PhpMotoru::motor().hazir());
        QVERIFY(!PhpMotoru::motor().calistir(uzun, {}, 1000).result().hata.isEmpty());
        // A second kapat on a closed engine is expected to return without trouble.
        PhpMotoru::motor().kapat();
    }
};

// Builds a main with a QCoreApplication and no GUI, then runs every slot in order.
QTEST_GUILESS_MAIN(TstPhpMotoru)
#include "tst_phpmotoru.moc"

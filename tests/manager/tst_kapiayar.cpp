#include "datalar.h"
#include "datasetgrid.h"
#include "datasetnavigator.h"
#include "dialogs.h"
#include "inifile.h"
#include "sdkkapiayar.h"
#include "simprocess.h"
#include "testdb.h"
#include "tkapiayarform.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

const QDateTime t0(QDate(2024, 3, 7), QTime(12, 0));

using Result = QPair<int, int>; // device, durum

// The door window's logic over a fresh database: device rows, settings, the data module of the
// management program on a clock that stands still, boxes answered by script.
class Fixture
{
public:
    TestDatabase t;
    std::unique_ptr<IniFile> ini;
    FixedClock clock{t0};
    std::unique_ptr<Tdatalar> datalar;
    ScriptedDialogs dialogs;
    std::unique_ptr<SdkKapiAyar> kapi;
    QList<Result> results;
    QList<int> replies;
    QList<bool> checks; // first check or not

    Fixture() : ini(std::make_unique<IniFile>(t.iniPath())) {}
    ~Fixture()
    {
        kapi.reset();
        datalar.reset();
    }

    void network(int cihazno, int aktif, int port)
    {
        t.exec("insert into cihazlar (cihazadi, cihazno, aktif, baglantitipi, makineno, portno, baudrate, ipadres, "
               "ipport, durum, denemesayisi) values (?, ?, ?, 1, 1, 1, 1, '127.0.0.1', ?, 0, 0)",
               {QStringLiteral("Cihaz%1").arg(cihazno), cihazno, aktif, port});
    }
    void setting(const QString &section, const QString &key, const QString &value)
    {
        ini->writeString(section, key, value);
    }
    // A lunch period around the clock and a credit holder with card `kartno`.
    void creditHolder(const QString &kartno, const QString &adi, const QString &soyadi, int kalankontor)
    {
        t.exec("insert ignore into yemek_ogun (id, ogun_adi, basla, bitis) values (1, 'Öğle', '11:00:00', "
               "'14:00:00')");
        t.exec("insert into personel_kartlari (kartno, adi, soyadi, yemek_tip, kalankontor, kapiyetki, "
               "giristarihi) values (?, ?, ?, 1, ?, 1, '2020-01-01')",
               {kartno, adi, soyadi, kalankontor});
    }

    bool start(const TCZKEM::Timeouts &timeouts = {1500, 1000, 1000})
    {
        ini->reload();
        datalar = std::make_unique<Tdatalar>(Program::Manager, ini.get(), &clock);
        if (!datalar->baglantikur()) return false;
        kapi = std::make_unique<SdkKapiAyar>(*datalar, dialogs);
        kapi->setReaderTimeouts(timeouts);
        QObject *c = kapi.get();
        QObject::connect(kapi.get(), &SdkKapiAyar::baglantiSonucu, c, [this](int n, int d) { results << Result(n, d); });
        QObject::connect(kapi.get(), &SdkKapiAyar::yanitGonderildi, c, [this](int n) { replies << n; });
        QObject::connect(kapi.get(), &SdkKapiAyar::kontrolBasladi, c, [this](bool ilk) { checks << ilk; });
        return true;
    }

    // The clock `s` seconds after t0, and the timer's tick.
    void at(int s)
    {
        clock.set(t0.addSecs(s));
        kapi->Timer1Timer();
    }
    int field(const char *name, int cihazno) const
    {
        return t.scalar(QStringLiteral("select %1 from cihazlar where cihazno=?").arg(name), {cihazno}).toInt();
    }
    int durum(int cihazno) const { return field("durum", cihazno); }
    int deneme(int cihazno) const { return field("denemesayisi", cihazno); }
    int aktif(int cihazno) const { return field("aktif", cihazno); }
    int rows(const QString &table) const { return t.scalar("select count(*) from " + table).toInt(); }
};

// The events of one device from `from` on, without the ones a card command prints itself.
QList<QJsonObject> effects(const SimProcess &sim, int device, int from)
{
    QList<QJsonObject> l;
    for (int i = from; i < sim.count(); ++i) {
        const QJsonObject &e = sim.events()[i];
        const QString name = e.value("event").toString();
        if (e.value("device").toInt() == device && name != "card" && name != "cardtext") l << e;
    }
    return l;
}

} // namespace

class TestKapiAyar : public QObject
{
    Q_OBJECT
private slots:
    // The first check comes 2b + 1 seconds after the readers were connected, then one every b
    // seconds; at most one check for seconds that went by without a tick; b 1 checks every
    // second, 0 never.
    void checkSchedule_data()
    {
        QTest::addColumn<int>("beklemesuresi");
        QTest::addColumn<int>("until");
        QTest::addColumn<QList<int>>("checks");
        QTest::newRow("60") << 60 << 250 << QList<int>{121, 181, 241};
        QTest::newRow("2") << 2 << 10 << QList<int>{5, 7, 9};
        QTest::newRow("1: every second from the third") << 1 << 6 << QList<int>{3, 4, 5, 6};
        QTest::newRow("0: no checks") << 0 << 30 << QList<int>{};
    }
    void checkSchedule()
    {
        QFETCH(int, beklemesuresi);
        QFETCH(int, until);
        QFETCH(QList<int>, checks);
        Fixture f;
        f.setting("ayarlar", "beklemesuresi", QString::number(beklemesuresi));
        START(f);
        QVERIFY(!f.kapi->Timer1().isActive());
        f.kapi->cihazlarabaglan();
        QVERIFY(f.kapi->Timer1().isActive());
        QCOMPARE(f.kapi->Timer1().interval(), 1000);
        QList<int> seen;
        QList<bool> first;
        for (int s = 1; s <= until; ++s) {
            const int before = int(f.checks.size());
            f.at(s);
            if (f.checks.size() > before) {
                seen << s;
                first << f.checks.last();
            }
        }
        QCOMPARE(seen, checks);
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(first[i], i == 0);
    }

    void checkScheduleCatchesUpOnceAndWraps()
    {
        Fixture f;
        START(f); // beklemesuresi 60
        f.kapi->cihazlarabaglan();
        // A window thread held up for minutes: one check, not one per missed point.
        f.at(250);
        QCOMPARE(f.checks, QList<bool>{true});
        QCOMPARE(f.kapi->sayac(), 250);
        // Past 10000 the count starts again at 2b + 2 and the check goes on.
        f.at(10021);
        QCOMPARE(f.checks.size(), 2);
        QCOMPARE(f.kapi->sayac(), 122);
        f.at(10079);
        QCOMPARE(f.checks.size(), 2);
        f.at(10080); // count 181
        QCOMPARE(f.checks.size(), 3);
        QCOMPARE(f.checks.last(), false);
        // A clock set back holds the count where it stands.
        f.at(100);
        QCOMPARE(f.kapi->sayac(), 181);
        f.at(160);
        QCOMPARE(f.checks.size(), 4);
    }

    void insertTakesTheSmallestFreeNumber_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("proposed");
        QTest::newRow("1, 2, 4") << QList<int>{1, 2, 4} << 3;
        QTest::newRow("2, 3") << QList<int>{2, 3} << 1;
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("1, 1, 2") << QList<int>{1, 1, 2} << 3;
    }
    void insertTakesTheSmallestFreeNumber()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, proposed);
        QCOMPARE(SdkKapiAyar::bosCihazNo(used), proposed);
        Fixture f;
        for (int n : used)
            f.network(n, 1, 1);
        START(f);
        Dataset &t = f.datalar->cihaztable;
        f.kapi->kapinavInsert();
        QCOMPARE(t.state(), Dataset::State::Insert);
        QCOMPARE(t.value("cihazno").toInt(), proposed);
        QCOMPARE(t.value("cihazadi").toString(), QStringLiteral("Cihaz%1").arg(proposed));
        QVERIFY(f.kapi->bilesen(proposed));
        QCOMPARE(f.kapi->bilesen(proposed)->objectName(), QStringLiteral("zkem%1").arg(proposed));
        QCOMPARE(f.kapi->bilesen(proposed)->tag(), proposed);
        const QList<SdkKapiAyar::SensorGirdisi> sensors = f.kapi->sensorListesi();
        QCOMPARE(sensors.size(), 1);
        QCOMPARE(sensors[0].cihazno, proposed);
        QCOMPARE(sensors[0].kapi, quint8(1));
        QVERIFY(!sensors[0].zaman.isValid());
        // The user completes the row and saves it; closing the window instead cancels it.
        t.setValue("ipport", 4370);
        t.post();
        QCOMPARE(f.rows("cihazlar"), used.size() + 1);
        f.kapi->kapinavInsert();
        f.kapi->pencereKapandi();
        QCOMPARE(t.state(), Dataset::State::Browse);
        QCOMPARE(f.rows("cihazlar"), used.size() + 1);
    }

    // Connecting after the login: every row, active or not, each with its component; the states
    // come back as the readers answer. KapiCihazlari keeps this copy to its own readers.
    void connectsEveryRow_data()
    {
        QTest::addColumn<QString>("kapiCihazlari");
        QTest::addColumn<QList<Result>>("results");
        QTest::newRow("every device") << QString() << QList<Result>{{1, 1}, {2, 1}, {3, 2}};
        QTest::newRow("KapiCihazlari=2, 3") << QString("2, 3") << QList<Result>{{2, 1}, {3, 2}};
    }
    void connectsEveryRow()
    {
        QFETCH(QString, kapiCihazlari);
        QFETCH(QList<Result>, results);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0", "--reader", "3=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("off 3");
        QVERIFY(sim.waitFor(ev(3, "off")) >= 0);
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.network(2, 0, sim.port(2));
        f.network(3, 1, sim.port(3));
        if (!kapiCihazlari.isNull()) f.setting("ayarlar", "KapiCihazlari", kapiCihazlari);
        START(f);
        f.kapi->cihazlarabaglan();
        QTRY_COMPARE(f.results.size(), results.size());
        std::sort(f.results.begin(), f.results.end());
        QCOMPARE(f.results, results);
        for (const Result &r : results) {
            QCOMPARE(f.durum(r.first), r.second);
            QVERIFY(f.kapi->bilesen(r.first));
        }
        QCOMPARE(f.kapi->bilesenAdlari().size(), results.size());
        QTRY_COMPARE(f.datalar->cihaztable.value(results.first().first - 1, "durum").toInt(), results.first().second);
        // Registered for every event, the door sensor's included.
        QVERIFY(sim.waitFor({{"device", 2}, {"event", "registered"}, {"mask", 65535}}) >= 0);
        if (kapiCihazlari.isNull()) {
            QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}, {"mask", 65535}}) >= 0);
        } else {
            QVERIFY(sim.sync());
            QCOMPARE(sim.find(ev(1, "connected")), -1);
        }
    }

    // With denemesayisi 5 the question comes after the sixth failed check; Yes counts again from
    // 0, No leaves the reader alone from then on.
    void retryQuestion()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("off 1");
        QVERIFY(sim.waitFor(ev(1, "off")) >= 0);
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.t.exec("update cihazlar set denemesayisi = 9");
        START(f); // beklemesuresi 60, denemesayisi 5
        f.dialogs.answers = {true, false};
        f.kapi->cihazlarabaglan();
        QTRY_COMPARE(f.results.size(), 1);
        QCOMPARE(f.durum(1), 2);
        QCOMPARE(f.deneme(1), 9); // the connect at the start counts nothing

        auto failedCheck = [&f](int s) {
            const int before = int(f.results.size());
            f.at(s);
            return QTest::qWaitFor([&] { return f.results.size() > before; }, 5000);
        };
        int s = 121;
        for (int n = 1; n <= 5; ++n, s += 60) {
            QVERIFY(failedCheck(s));
            QCOMPARE(f.deneme(1), n); // cleared at the first check
        }
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(failedCheck(s));
        QCOMPARE(f.dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown &q = f.dialogs.shown[0];
        QVERIFY(q.question);
        QCOMPARE(q.caption, QStringLiteral("Bağlantı Problemi"));
        QCOMPARE(q.text, QStringLiteral("1 nolu cihaza 5 defadır bağlantı kurulamıyor. Bağlantı kurulması için "
                                        "denemeye devam edilsin mi?"));
        QCOMPARE(q.icon, Dialogs::Icon::Warning);
        // Yes: counted again from 0, the timer runs on.
        QCOMPARE(f.deneme(1), 0);
        QCOMPARE(f.aktif(1), 1);
        QVERIFY(f.kapi->Timer1().isActive());
        for (int n = 1; n <= 6; ++n)
            QVERIFY(failedCheck(s += 60));
        QCOMPARE(f.dialogs.shown.size(), 2);
        // No: the row is no longer retried.
        QCOMPARE(f.aktif(1), 0);
        QVERIFY(f.kapi->Timer1().isActive());
        const int connects = int(sim.count());
        f.at(s += 60);
        QCOMPARE(f.checks.size(), 13);
        QVERIFY(sim.sync());
        QCOMPARE(f.kapi->bekleyenIsler(), 0);
        QCOMPARE(sim.count(), connects + 1); // the pong only
    }

    // A reader dropped is asked, found gone and connected again within one check, with its
    // events; a reader switched off is stored as not connected and connected when it is back.
    void droppedAndBack()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.creditHolder("00042", "Ali", "Kaya", 5);
        START(f);
        f.kapi->cihazlarabaglan();
        QTRY_COMPARE(f.results, QList<Result>{Result(1, 1)});
        QVERIFY(sim.waitFor(ev(1, "registered")) >= 0);

        // Still there: the liveness question is enough, nothing is stored.
        f.at(121);
        QTRY_COMPARE(f.kapi->bekleyenIsler(), 0);
        QCOMPARE(f.results.size(), 1);

        int from = sim.count();
        sim.send("drop 1");
        QVERIFY(sim.waitFor(ev(1, "disconnected"), from) >= 0);
        f.at(181);
        QTRY_COMPARE(f.results.size(), 2);
        QCOMPARE(f.results.last(), Result(1, 1));
        QCOMPARE(f.durum(1), 1);
        QVERIFY(sim.waitFor(ev(1, "registered"), from) >= 0);
        // It reports cards again.
        sim.send("card 1 42");
        QTRY_COMPARE(f.rows("hareketler"), 1);
        QTRY_COMPARE(f.replies, QList<int>{1});

        sim.send("off 1");
        QVERIFY(sim.waitFor(ev(1, "off"), from) >= 0);
        f.at(241);
        QTRY_COMPARE(f.results.size(), 3);
        QCOMPARE(f.results.last(), Result(1, 2));
        QCOMPARE(f.durum(1), 2);
        QCOMPARE(f.deneme(1), 1);
        QTRY_COMPARE(f.datalar->cihaztable.value(0, "durum").toInt(), 2);

        sim.send("on 1");
        QVERIFY(sim.waitFor(ev(1, "on"), from) >= 0);
        f.at(301);
        QTRY_COMPARE(f.results.size(), 4);
        QCOMPARE(f.results.last(), Result(1, 1));
        QCOMPARE(f.deneme(1), 0);
        QTRY_COMPARE(f.datalar->cihaztable.value(0, "durum").toInt(), 1);
    }

    // An active row that has no component (added behind the window's back) gets one at the next
    // check and is connected with its events, as the navigator's insert would have made it; an
    // inactive one is left alone.
    void activeRowWithoutComponentGetsOne()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        START(f);
        f.kapi->cihazlarabaglan();
        QVERIFY(f.kapi->bilesenAdlari().isEmpty());
        f.network(1, 1, sim.port(1));
        f.network(2, 0, sim.port(2));
        f.at(121);
        QTRY_COMPARE(f.results, QList<Result>{Result(1, 1)});
        QCOMPARE(f.kapi->bilesenAdlari(), QStringList{"zkem1"});
        QCOMPARE(f.kapi->sensorListesi().size(), 1);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}, {"mask", 65535}}) >= 0);
        QVERIFY(sim.sync());
        QCOMPARE(sim.find(ev(2, "connected")), -1);
    }

    // "Bağlan" on the selected row: the typed address counts; an existing component is used.
    void connectButton()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, 1); // nothing listens on port 1
        START(f);
        Dataset &t = f.datalar->cihaztable;
        f.kapi->baglanbutonClick();
        QTRY_COMPARE(f.results, QList<Result>{Result(1, 2)});
        const std::shared_ptr<TCZKEM> z = f.kapi->bilesen(1);
        QVERIFY(z);
        t.edit();
        t.setValue("ipport", sim.port(1));
        f.kapi->baglanbutonClick();
        QTRY_COMPARE(f.results, (QList<Result>{Result(1, 2), Result(1, 1)}));
        QCOMPARE(f.kapi->bilesen(1), z);
        QVERIFY(sim.waitFor({{"device", 1}, {"event", "registered"}, {"mask", 65535}}) >= 0);
        // The row being edited is left alone until it is saved.
        QCOMPARE(t.state(), Dataset::State::Edit);
        t.post();
        QTRY_COMPARE(t.value("durum").toInt(), 1);
    }

    // The reply of the door window: card number and name of the movement row in full, the lines
    // only with kontoryaz (a holder without credit reads "Yeter.Kontor yok"), display mode 1
    // around the lines, and the display left alone without kontoryaz.
    void reply_data()
    {
        QTest::addColumn<bool>("kontoryaz");
        QTest::addColumn<int>("credits");
        QTest::addColumn<int>("door"); // -1: none
        QTest::addColumn<int>("voice");
        QTest::addColumn<QStringList>("lines"); // empty: display untouched
        const QString name = "Abdurrahman Karakuşoğlu";
        QTest::newRow("allowed") << true << 5 << 7 << 3
                                 << QStringList{"  İzin verildi  ", "     00042", name, "Kalan Kontor=4"};
        QTest::newRow("refused, no credit")
            << true << 0 << -1 << 4 << QStringList{" İzin verilmedi  ", "     00042", name, "Yeter.Kontor yok"};
        QTest::newRow("allowed, kontoryaz off") << false << 5 << 7 << 3 << QStringList{};
        QTest::newRow("refused, kontoryaz off") << false << 0 << -1 << 4 << QStringList{};
    }
    void reply()
    {
        QFETCH(bool, kontoryaz);
        QFETCH(int, credits);
        QFETCH(int, door);
        QFETCH(int, voice);
        QFETCH(QStringList, lines);
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.creditHolder("00042", "Abdurrahman", "Karakuşoğlu", credits);
        f.setting("ayarlar", "tetiksuresi", "7");
        f.setting("ayarlar", "izinlisesi", "3");
        f.setting("ayarlar", "izinsizsesi", "4");
        f.setting("ayarlar", "kontoryaz", kontoryaz ? "1" : "0");
        START(f);
        f.kapi->cihazlarabaglan();
        QVERIFY(sim.waitFor(ev(1, "registered")) >= 0);
        const int from = sim.count();
        sim.send("card 1 42");
        QTRY_COMPARE(f.replies, QList<int>{1});
        QVERIFY(sim.sync());
        QCOMPARE(f.rows("hareketler"), 1);

        QList<QJsonObject> want;
        if (door >= 0) want << QJsonObject{{"device", 1}, {"event", "door"}, {"seconds", door}};
        want << QJsonObject{{"device", 1}, {"event", "voice"}, {"index", voice}};
        if (!lines.isEmpty()) {
            want << QJsonObject{{"device", 1}, {"event", "displaymode"}, {"value", 1}} << ev(1, "clear");
            QStringList shown{"", "", "", ""};
            for (int row = 0; row < 4; ++row) {
                shown[row] = lines[row];
                want << QJsonObject{{"device", 1}, {"event", "display"}, {"lines", QJsonArray::fromStringList(shown)}};
            }
            want << QJsonObject{{"device", 1}, {"event", "displaymode"}, {"value", 1}};
        }
        QVERIFY2(effects(sim, 1, from) == want, qPrintable(sim.dump(from)));
    }

    // With `offline` on, card events are ignored: nothing is decided, recorded or answered.
    void offlineIgnoresCards()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.creditHolder("00042", "Ali", "Kaya", 5);
        f.setting("ayarlar", "offline", "1");
        START(f);
        QSignalSpy cards(f.kapi.get(), &SdkKapiAyar::kartIslendi);
        f.kapi->baglanbutonClick();
        QVERIFY(sim.waitFor(ev(1, "registered")) >= 0);
        const int from = sim.count();
        sim.send("card 1 42");
        QTRY_COMPARE(cards.size(), 1);
        QCOMPARE(cards[0], (QVariantList{1, "00042"}));
        QVERIFY(sim.sync());
        QCOMPARE(f.rows("hareketler"), 0);
        QCOMPARE(f.rows("personel_giriscikis"), 0);
        QCOMPARE(effects(sim, 1, from), QList<QJsonObject>{});
    }

    // The door sensor: an allowed pass waits for the door (SensorDurum 0, no credit used); the
    // door opening within SensorSureAsimi seconds confirms it and takes the credit; later, or
    // another door event, leaves it waiting.
    void doorConfirmsThePass_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("eventType");
        QTest::addColumn<int>("sensorDurum");
        QTest::addColumn<int>("credits");
        QTest::newRow("opened within 10 s") << 10 << 1 << 1 << 4;
        QTest::newRow("opened after 11 s") << 11 << 1 << 0 << 5;
        QTest::newRow("another door event") << 2 << 0 << 0 << 5;
    }
    void doorConfirmsThePass()
    {
        QFETCH(int, after);
        QFETCH(int, eventType);
        QFETCH(int, sensorDurum);
        QFETCH(int, credits);
        SimProcess sim({"--reader", "1=127.0.0.1:0", "--reader", "2=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Fixture f;
        f.network(1, 1, sim.port(1));
        f.network(2, 1, sim.port(2));
        f.creditHolder("00042", "Ali", "Kaya", 5);
        f.setting("Ayarlar", "SensorKontrol", "1");
        f.setting("Ayarlar", "SensorSureAsimi", "10");
        f.setting("Ayarlar", "SensorAcik", "1");
        START(f);
        f.kapi->cihazlarabaglan();
        QVERIFY(sim.waitFor(ev(1, "registered")) >= 0);
        QVERIFY(sim.waitFor(ev(2, "registered")) >= 0);
        sim.send("card 1 42");
        QTRY_COMPARE(f.replies, QList<int>{1});
        auto sensor = [&f] {
            return f.t.scalar("select SensorDurum from personel_giriscikis where cihaz=1").toInt();
        };
        auto kalan = [&f] { return f.t.scalar("select kalankontor from personel_kartlari").toInt(); };
        QCOMPARE(f.rows("personel_giriscikis"), 1);
        QCOMPARE(sensor(), 0);
        QCOMPARE(kalan(), 5);
        // The personnel window's pass list (its "Kapı açıldı mı" column) shows the state.
        const Dataset &passes = f.datalar->GirisCikisTable;
        QCOMPARE(passes.count(), 1);
        QCOMPARE(passes.value(0, "SensorDurum").toInt(), 0);
        QCOMPARE(f.kapi->sensorListesi()[0].zaman, t0);

        QSignalSpy doors(f.kapi.get(), &SdkKapiAyar::kapiOlayi);
        // The door of the other reader says nothing about this pass.
        sim.send("door 2 1");
        QTRY_COMPARE(doors.size(), 1);
        QCOMPARE(f.kapi->sensorListesi()[1].kapi, quint8(0));
        QCOMPARE(sensor(), 0);

        f.clock.set(t0.addSecs(after));
        sim.send(QStringLiteral("door 1 %1").arg(eventType));
        QTRY_COMPARE(doors.size(), 2);
        QCOMPARE(doors[1], (QVariantList{1, eventType}));
        QCOMPARE(f.kapi->sensorListesi()[0].kapi, quint8(eventType == 1 ? 0 : 1));
        QCOMPARE(sensor(), sensorDurum);
        QCOMPARE(passes.value(0, "SensorDurum").toInt(), sensorDurum);
        QCOMPARE(kalan(), credits);
        if (sensorDurum == 1) {
            // A second opening confirms nothing more.
            sim.send("door 1 1");
            QTRY_COMPARE(doors.size(), 3);
            QCOMPARE(kalan(), credits);
        }
    }

    // Deleting a device asks first; on Yes its door permissions and its component go with it.
    void deleteAsksAndRemovesPermissions_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksAndRemovesPermissions()
    {
        QFETCH(bool, yes);
        Fixture f;
        f.network(1, 1, 1);
        f.network(2, 1, 1);
        f.t.exec("insert into kapiyetkileri (personel_id, cihazno, yetki) values (7, 1, 1), (8, 2, 1), (9, 2, 0)");
        START(f);
        f.kapi->kapinavInsert();
        f.datalar->cihaztable.cancel();
        QVERIFY(f.kapi->bilesen(3));
        f.datalar->cihaztable.locate("cihazno", 2);
        f.kapi->baglanbutonClick();
        QTRY_COMPARE(f.results.size(), 1);
        f.dialogs.answers = {yes};
        f.kapi->kapinavDelete();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Bu cihazı silmek istediğinizden emin misiniz? "));
        QCOMPARE(f.dialogs.shown[0].caption, QString());
        QCOMPARE(f.rows("cihazlar"), yes ? 1 : 2);
        QCOMPARE(f.rows("kapiyetkileri"), yes ? 1 : 3);
        QCOMPARE(f.rows("kapiyetkileri where cihazno=1"), 1);
        QCOMPARE(bool(f.kapi->bilesen(2)), !yes);
        QCOMPARE(f.datalar->cihaztable.count(), yes ? 1 : 2);
    }

    // A device deleted while its reader is still being waited for goes at once; the connect
    // under way ends on its own and hands nothing back.
    void deleteWhileTheReaderIsWaitedFor()
    {
        SimProcess sim({"--reader", "1=127.0.0.1:0"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        sim.send("hang 1");
        QVERIFY(sim.waitFor(ev(1, "hung")) >= 0);
        Fixture f;
        f.network(1, 1, sim.port(1));
        START(f, TCZKEM::Timeouts{3000, 500, 500});
        f.kapi->baglanbutonClick();
        QCOMPARE(f.kapi->bekleyenIsler(), 1);
        const std::weak_ptr<TCZKEM> z = f.kapi->bilesen(1);
        f.dialogs.answers = {true};
        f.kapi->kapinavDelete();
        QVERIFY(!f.kapi->bilesen(1));
        QCOMPARE(f.kapi->bekleyenIsler(), 0);
        // Still held by its worker, whose connect has not given up yet: the delete did not wait.
        QVERIFY(!z.expired());
        QTRY_VERIFY_WITH_TIMEOUT(z.expired(), 10000); // let go once its connect gave up
        QCOMPARE(f.results, QList<Result>{});
        QCOMPARE(f.rows("cihazlar"), 0);
    }

    // The window thread never waits for a reader: with ten readers that do not answer, the
    // connects and checks run on the readers' workers while a card at an eleventh reader is
    // decided, stored and answered. Prints the longest time the event loop was held.
    void tenSilentReadersDoNotHoldTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("switched off") << "off";
        QTest::newRow("hung") << "hang";
    }
    void tenSilentReadersDoNotHoldTheWindow()
    {
        QFETCH(QString, command);
        QStringList args;
        for (int n = 1; n <= 11; ++n)
            args << "--reader" << QStringLiteral("%1=127.0.0.1:0").arg(n);
        SimProcess sim(args);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        for (int n = 1; n <= 10; ++n)
            sim.send(QStringLiteral("%1 %2").arg(command).arg(n));
        QVERIFY(sim.sync());
        Fixture f;
        for (int n = 1; n <= 11; ++n)
            f.network(n, 1, sim.port(n));
        f.creditHolder("00042", "Ali", "Kaya", 5);
        // A connect time-out well above what deciding a card takes on a busy machine, so that the
        // card is certain to be decided while the hung readers are still waited for.
        START(f, TCZKEM::Timeouts{5000, 2000, 1000});

        qint64 longest = 0;
        QElapsedTimer sinceTick;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        QElapsedTimer whole;
        whole.start();
        sinceTick.start();
        probe.start();

        f.kapi->cihazlarabaglan();
        const qint64 connectCall = whole.elapsed();
        QVERIFY(sim.waitFor(ev(11, "registered")) >= 0);
        const bool silent = command == "hang";
        // Hung readers are still being waited for when the card at the live one is decided.
        int waiting = f.kapi->bekleyenIsler();
        sim.send("card 11 42");
        QTRY_COMPARE(f.replies, QList<int>{11});
        if (silent) {
            QVERIFY2(waiting >= 10, qPrintable(QString::number(waiting)));
            QVERIFY(f.kapi->bekleyenIsler() >= 10);
        }
        QCOMPARE(f.rows("hareketler"), 1);
        QCOMPARE(f.datalar->harekettable.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.results.size(), 11, 15000);
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(f.durum(n), 2);
        // A check round over the ten: again on the workers.
        const int before = int(f.results.size());
        f.at(121);
        waiting = f.kapi->bekleyenIsler();
        if (silent) QVERIFY(waiting >= 10);
        QTRY_COMPARE_WITH_TIMEOUT(f.results.size(), before + 10, 15000);
        probe.stop();
        qInfo("ten readers %s: cihazlarabaglan returned after %lld ms; longest event-loop stall %lld ms "
              "over %lld ms",
              qPrintable(command), connectCall, longest, whole.elapsed());
    }

    // The window: the grid's captions, the hidden device number, the navigator's insert and
    // delete done by the window, "Bağlan" only for a copy that drives the readers.
    void windowShowsTheDevices()
    {
        Fixture f;
        f.network(1, 1, 1);
        START(f);
        TKapiAyarForm form(*f.datalar, f.dialogs);
        QCOMPARE(form.windowTitle(), QStringLiteral("Kapı / Cihaz Ayarları"));
        DatasetGrid *grid = form.gridcihaz;
        const Dataset &t = f.datalar->cihaztable;
        QStringList shown;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{"Aktif", "Cihaz Adı", "Bağlantı Tipi", "Mk.No", "Port No", "Baudrate",
                                     "IP Adres", "IP Port", "Durum"}));
        f.t.exec("update cihazlar set durum = 2");
        f.datalar->cihaztable.refresh();
        const QModelIndex durum = grid->model()->index(0, grid->columns()->columnOf("durum"));
        QCOMPARE(durum.data().toString(), QStringLiteral("Bağlantı Kurulamadı"));
        QVERIFY(!durum.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!(durum.flags() & Qt::ItemIsEditable));

        form.kapinav->button(DatasetNavigator::Insert)->click();
        QCOMPARE(t.state(), Dataset::State::Insert);
        QCOMPARE(t.value("cihazno").toInt(), 2);
        form.BitBtn1->click(); // "Kapat" cancels the new row
        QCOMPARE(t.state(), Dataset::State::Browse);
        QCOMPARE(t.count(), 1);

        int yetki = 0;
        form.setProgramYetkisi([&yetki] { return yetki; });
        form.show();
        QVERIFY(!form.baglanbuton->isEnabled());
        form.hide();
        yetki = 1;
        form.show();
        QVERIFY(form.baglanbuton->isEnabled());
        form.hide();

        f.dialogs.answers = {false};
        form.kapinav->button(DatasetNavigator::Delete)->click();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(t.count(), 1);
    }
};

QTEST_MAIN(TestKapiAyar)
#include "tst_kapiayar.moc"

/*
 * Tests kartkontrol, the decision taken when a card is shown at a reader, against a test database
 * with meal periods, a settable clock and a link that records hand-overs. Site builds that
 * setting; each test adds holders, rights and earlier passes as SQL, presents a card at a given
 * time and checks the Decision fields. It also checks the hareketler movement row, the
 * personel_giriscikis consumption row, the credit left and the hand-over. Each decided
 * presentation is expected to leave one movement row and one hand-over, allowed ones also a
 * consumption row, and only credit passes lower kalankontor. Further tests cover repeat
 * suppression, program differences, text cuts, live dataset updates and failures part way through
 * the writes.
 */
#include "datalar.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "readerlink.h"
#include "testdb.h"

#include <QTest>

namespace
{

// The test day; the default dates of right() cover it, and the pass() rows fall on it unless told
// otherwise.
const QDate today(2024, 3, 7);

// Hand-overs received, as a reader link would get them.
struct RecordingLink : ReaderLink {
    QList<Pass> passes;
    // Stores every hand-over instead of sending it, so tests can count replies and read their
    // fields.
    void cihazagonder(const Pass &pass) override { passes.append(pass); }
};

// A site with breakfast (1), lunch 12:00-12:30 (3) and supper (7), and a data module connected
// as the given program drives readers of the given family.
struct Site {
    // Members are built in declaration order: ini needs t's path, and datalar needs ini and clock,
    // so they must stay above it.
    TestDatabase t;
    IniFile ini{t.iniPath()};
    // Starts at 12:10, inside the lunch period 3; at() moves it per presentation.
    FixedClock clock{QDateTime(today, QTime(12, 10))};
    Tdatalar datalar;
    RecordingLink link;
    bool ok = false;

    // On a database that is not ready the constructor returns early with ok false, which
    // REQUIRE_SITE reports. The reader family and the 5-second repeat interval are set before
    // baglan, then the link is attached.
    explicit Site(Program program = Program::Manager, int family = 0) : datalar(program, &ini, &clock)
    {
        if (!t.ok()) return;
        t.exec(
            "insert into yemek_ogun (id, ogun_adi, basla, bitis, ucret) values (1, 'Kahvaltı', '07:00:00', "
            "'09:00:00', 1), (3, 'Öğle', '12:00:00', '12:30:00', 1), (7, 'Akşam', '18:00:00', '20:00:00', "
            "2)");
        datalar.ayarlar.cihazmodel = family;
        datalar.ayarlar.okumaaraligi = 5;
        datalar.setReaderLink(&link);
        ok = datalar.baglan();
    }
    void run(const QStringList &statements)
    {
        for (const QString &s : statements)
            t.exec(s);
    }
    // Sets the clock to the test day at the given time, seconds kept, and decides the card at
    // device 1 unless told otherwise.
    Decision at(const QString &time, const QString &card, int device = 1)
    {
        clock.set(QDateTime(today, QTime::fromString(time, "HH:mm:ss")));
        return kartkontrol(datalar, card, device);
    }
    // The table name is pasted into the SQL, so only fixed names from this file are passed.
    int rows(const QString &table) { return t.scalar("select count(*) from " + table).toInt(); }
};

// do/while(0) makes the macro one statement; its checks return from the calling function, so it
// belongs in the test slot itself, not in a helper.
#define REQUIRE_SITE(s)                                                                                      \
    do {                                                                                                     \
        REQUIRE_DB((s).t);                                                                                   \
        QVERIFY2((s).ok, "data module could not connect");                                                   \
    } while (0)

QString holder(const QString &fields)
{
    // The fields text is appended as is, using MySQL's insert ... set form.
    return "insert into personel_kartlari set adi='Ali', soyadi='Kaya', " + fields;
}
// A rights row of holder 11 for a period, covering the test day unless dates are given.
QString right(int period, int amount, const QString &from = "2024-03-01", const QString &to = "2024-03-31",
              int holderId = 11)
{
    // The two-string arg fills %2 and %3 together; right(3, 1) gives values (11, '2024-03-01',
    // '2024-03-31', 3, 1).
    return QString("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) values "
                   "(%1, '%2', '%3', %4, %5)")
        .arg(holderId)
        .arg(from, to)
        .arg(period)
        .arg(amount);
}
// An earlier allowed pass (giris_izin 1 unless given) of a holder.
QString pass(int period, const QString &date = "2024-03-07", int holderId = 11, int izin = 1)
{
    // Every earlier pass is at 08:00:00; outcomes() relies on that time to tell setup rows from
    // the row a decision writes.
    return QString(
               "insert into personel_giriscikis (personel_id, tarih, giris_saat, giris_izin, ogun_id, cihaz, "
               "mesaj) values (%1, '%2', '08:00:00', %3, %4, 1, 1)")
        .arg(holderId)
        .arg(date)
        .arg(izin)
        .arg(period);
}

// What SDK readers report for a user they do not know.
const QString unknownUser(5, u'?');
// A credit holder (yemek_tip 1) with 5 credits; an A1 pass at lunch leaves kalan 4.
const QString credit = holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5");
// A rights holder (yemek_tip 0), whose meals come from yemek_haklari rows.
const QString rights = holder("id=11, kartno='00011', yemek_tip=0");

} // namespace

class TestKartkontrol : public QObject
{
    Q_OBJECT
private slots:
    // Every outcome of the decision table, and the order in which the checks refuse, each with
    // the rows it leaves and the hand-over it makes.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("gecisdurum");
        QTest::addColumn<int>("durummesaj");
        QTest::addColumn<int>("ogun");
        QTest::addColumn<int>("kalan");
        QTest::addColumn<bool>("holderRow"); // the movement row names the holder

        // kapiyetki=0 makes the kapiyetkileri rows decide whether this reader admits the holder.
        const QString noDoors = holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, kapiyetki=0");
        auto door = [](int device, int yetki) {
            return QString("insert into kapiyetkileri (personel_id, cihazno, yetki) values (11, %1, %2)")
                .arg(device)
                .arg(yetki);
        };
        // Read across the rows, the refusals are checked in the order R1, R2, R3, R4, R5, then R6
        // and R7 for credit holders, R8 and R9 for rights holders, and R10 for other meal modes.
        const QString t = "12:10:42";
        // clang-format off
        QTest::newRow("R1 reader does not know the user, never examined further")
            << QStringList{holder("id=11, kartno='" + unknownUser + "', yemek_tip=1, kalankontor=5")} << unknownUser << t << "R1" << 2 << 5 << -1 << -1 << false;
        // An unregistered card gets no holder: the movement row takes the card text and the
        // "Tanımsız Personel" name.
        QTest::newRow("R2 card not registered") << QStringList{credit} << "12345" << t << "R2" << 2 << 5 << -1 << -77 << false;
        // A text shaped like a SQL condition matches nothing, so the card is compared as a value
        // and not built into the SQL.
        QTest::newRow("R2 card text is a bound value") << QStringList{credit} << "1\" or \"1\"=\"1" << t << "R2" << 2 << 5 << -1 << -77 << false;
        QTest::newRow("R3 no permission row") << QStringList{noDoors} << "00011" << t << "R3" << 2 << 9 << 0 << -77 << true;
        QTest::newRow("R3 permission for another reader") << QStringList{noDoors, door(2, 1)} << "00011" << t << "R3" << 2 << 9 << 0 << -77 << true;
        QTest::newRow("R3 permission row with yetki 0") << QStringList{noDoors, door(1, 0)} << "00011" << t << "R3" << 2 << 9 << 0 << -77 << true;
        // This holder fails both the door and the employment check; R3 wins, so the door check
        // comes first.
        QTest::newRow("R3 before R4") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, kapiyetki=0, cikistarihi='2024-03-06'")}
            << "00011" << t << "R3" << 2 << 9 << 0 << -77 << true;
        QTest::newRow("A1 permission row for this reader") << QStringList{noDoors, door(1, 1)} << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        // This holder lacks kapiyetki=0, so reader 1 admits them even though a yetki 0 row names
        // it.
        QTest::newRow("A1 every reader despite a yetki 0 row") << QStringList{credit, door(1, 0)} << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        QTest::newRow("R4 employment starts tomorrow") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, giristarihi='2024-03-08'")}
            << "00011" << t << "R4" << 2 << 7 << -1 << -55 << true;
        QTest::newRow("R4 employment ended yesterday") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, cikistarihi='2024-03-06'")}
            << "00011" << t << "R4" << 2 << 7 << -1 << -55 << true;
        QTest::newRow("A1 first day of employment") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, giristarihi='2024-03-07'")}
            << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        QTest::newRow("A1 last day of employment") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, cikistarihi='2024-03-07'")}
            << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        QTest::newRow("A1 zero dates never refuse") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, giristarihi='0000-00-00', cikistarihi='0000-00-00'")}
            << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        QTest::newRow("R4 before R5") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, cikistarihi='2024-03-06'")}
            << "00011" << "10:00:00" << "R4" << 2 << 7 << -1 << -55 << true;
        // 10:00 falls between breakfast (07:00-09:00) and lunch (12:00-12:30), so no period is
        // current.
        QTest::newRow("R5 credit holder outside meal times") << QStringList{credit} << "00011" << "10:00:00" << "R5" << 2 << 4 << -1 << -44 << true;
        QTest::newRow("R5 rights holder outside meal times") << QStringList{rights, right(3, 1)} << "00011" << "10:00:00" << "R5" << 2 << 4 << -1 << -44 << true;
        QTest::newRow("R5 no right for the current period") << QStringList{rights, right(7, 1)} << "00011" << t << "R5" << 2 << 4 << -1 << -44 << true;
        // The right starts on the 8th, so on the 7th it does not count.
        QTest::newRow("R5 right not yet valid today") << QStringList{rights, right(3, 1, "2024-03-08")} << "00011" << t << "R5" << 2 << 4 << -1 << -44 << true;
        QTest::newRow("R6 no credit") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=0")} << "00011" << t << "R6" << 2 << 3 << 3 << -1111 << true;
        QTest::newRow("R6 negative credit") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=-3")} << "00011" << t << "R6" << 2 << 3 << 3 << -1111 << true;
        // No credit and the daily limit already reached; R6 comes out, so the credit check
        // precedes the limit.
        QTest::newRow("R6 before R7") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=0, AzamiHak=1"), pass(1)}
            << "00011" << t << "R6" << 2 << 3 << 3 << -1111 << true;
        // The earlier pass was at breakfast (period 1), yet with AzamiHak=1 it fills the day's
        // limit: the limit counts passes of every period.
        QTest::newRow("R7 daily limit with credits left") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, AzamiHak=1"), pass(1)}
            << "00011" << t << "R7" << 2 << 10 << 3 << -33 << true;
        QTest::newRow("A1 credit pass") << QStringList{credit} << "00011" << t << "A1" << 1 << 1 << 3 << 4 << true;
        QTest::newRow("R8 rights used up") << QStringList{rights, right(3, 1), pass(3)} << "00011" << t << "R8" << 2 << 2 << 0 << -33 << true;
        QTest::newRow("R8 before R9") << QStringList{holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=1"), right(3, 1), pass(3)}
            << "00011" << t << "R8" << 2 << 2 << 0 << -33 << true;
        // Two rights and one pass leave one right, but AzamiHak=1 is already used, so the daily
        // limit refuses.
        QTest::newRow("R9 daily limit with rights left") << QStringList{holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=1"), right(3, 2), pass(3)}
            << "00011" << t << "R9" << 2 << 10 << 0 << -33 << true;
        QTest::newRow("A2 rights pass") << QStringList{rights, right(3, 1)} << "00011" << t << "A2" << 1 << 1 << 3 << -11 << true;
        // yemek_tip 2 is neither credit nor rights; it is refused with the same codes as R8.
        QTest::newRow("R10 meal mode neither rights nor credits") << QStringList{holder("id=11, kartno='00011', yemek_tip=2, kalankontor=5")}
            << "00011" << t << "R10" << 2 << 2 << 0 << -33 << true;
        QTest::newRow("R5 before R10") << QStringList{holder("id=11, kartno='00011', yemek_tip=2, kalankontor=5")}
            << "00011" << "10:00:00" << "R5" << 2 << 4 << -1 << -44 << true;
        // clang-format on
    }
    void outcomes()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, card);
        QFETCH(QString, time);
        QFETCH(QString, outcome);
        QFETCH(int, gecisdurum);
        QFETCH(int, durummesaj);
        QFETCH(int, ogun);
        QFETCH(int, kalan);
        QFETCH(bool, holderRow);
        Site s;
        REQUIRE_SITE(s);
        s.run(setup);
        // Counted after setup so that only rows written by this decision are compared below.
        const int passesBefore = s.rows("personel_giriscikis");
        const int creditBefore = s.t.scalar("select kalankontor from personel_kartlari where id=11").toInt();

        const Decision k = s.at(time, card);
        QCOMPARE(outcomeName(k.outcome), outcome);
        QCOMPARE(k.gecisdurum, gecisdurum);
        QCOMPARE(k.durummesaj, durummesaj);
        QCOMPARE(k.ogun_id, ogun);
        QCOMPARE(k.kalan, kalan);

        // Refusals before the holder lookup record the card as shown and the unknown-holder name;
        // later ones record the holder's card and "adi soyadi".
        const QString kartno = holderRow ? "00011" : card;
        const QString isim = holderRow ? "Ali Kaya" : "Tanımsız Personel";
        QSqlQuery h = s.t.exec(
            "select kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, ogun_id from hareketler");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), kartno);
        QCOMPARE(h.value(1).toString(), isim);
        QCOMPARE(h.value(2).toDate(), today);
        // The movement time keeps hours and minutes only: 12:10:42 is stored as 12:10.
        const QTime minute = QTime::fromString(time.left(5), "HH:mm");
        QCOMPARE(h.value(3).toTime(), minute);
        QCOMPARE(h.value(4).toInt(), 1);
        QCOMPARE(h.value(5).toInt(), gecisdurum);
        QCOMPARE(h.value(6).toInt(), durummesaj);
        QCOMPARE(h.value(7).toInt(), ogun);
        QVERIFY(!h.next());

        QSqlQuery p =
            s.t.exec("select personel_id, tarih, giris_saat, ellegiris, giris_izin, ogun_id, cihaz, mesaj, "
                     "ucret, SensorDurum from personel_giriscikis where giris_saat <> '08:00:00'");
        if (gecisdurum == 1) {
            QVERIFY(p.next());
            QCOMPARE(p.value(0).toInt(), 11);
            QCOMPARE(p.value(1).toDate(), today);
            QCOMPARE(p.value(2).toTime(), minute);
            QCOMPARE(p.value(3).toInt(), 0);
            QCOMPARE(p.value(4).toInt(), 1);
            QCOMPARE(p.value(5).toInt(), ogun);
            QCOMPARE(p.value(6).toInt(), 1);
            QCOMPARE(p.value(7).toInt(), 1);
            QCOMPARE(p.value(8).toDouble(), 0.0);
            QCOMPARE(p.value(9).toInt(), 1);
        }
        QVERIFY(!p.next());
        QCOMPARE(s.rows("personel_giriscikis"), passesBefore + (gecisdurum == 1 ? 1 : 0));
        // Only a credit pass (A1) takes one credit; refusals and rights passes leave kalankontor
        // as it was.
        QCOMPARE(s.t.scalar("select kalankontor from personel_kartlari where id=11").toInt(),
                 creditBefore - (outcome == "A1" ? 1 : 0));

        // Every outcome, refusals included, is handed to the link exactly once.
        QCOMPARE(s.link.passes.size(), 1);
        const Pass &handed = s.link.passes.first();
        QCOMPARE(handed.cihaz, 1);
        QCOMPARE(handed.gecisdurum, gecisdurum);
        QCOMPARE(handed.kalan, kalan);
        QCOMPARE(handed.kartno, kartno);
        QCOMPARE(handed.isim, isim);
    }

    // Sequences of presentations of one card a minute apart: credits and rights running out,
    // daily limits, overlapping periods, summed rights, and which passes count.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("setup");
        // A minute apart is far beyond the 5-second repeat interval, so no presentation is
        // suppressed.
        QTest::addColumn<QString>("start");        // first presentation; each next one a minute later
        QTest::addColumn<QStringList>("expected"); // outcome/period/kalan

        const QString overlap =
            "insert into yemek_ogun (id, ogun_adi, basla, bitis) values (5, 'Öğle 2', '12:15:00', "
            "'13:00:00')";
        // clang-format off
        QTest::newRow("credit runs out") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=1")}
            << "12:10:00" << QStringList{"A1/3/0", "R6/3/-1111"};
        // The breakfast pass plus the first lunch pass reach AzamiHak=2, so the second lunch
        // presentation is refused with credits left.
        QTest::newRow("credit daily limit counts passes of every period") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=10, AzamiHak=2"), pass(1)}
            << "12:10:00" << QStringList{"A1/3/9", "R7/3/-33"};
        QTest::newRow("rights daily limit") << QStringList{holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=2"), right(3, 5)}
            << "12:10:00" << QStringList{"A2/3/-11", "A2/3/-11", "R9/0/-33"};
        // At 12:20 periods 3 and 5 are both current: the first pass uses period 3's right, the
        // second period 5's, and the third finds both used.
        QTest::newRow("overlapping periods with a right each") << QStringList{overlap, rights, right(3, 1), right(5, 1)}
            << "12:20:00" << QStringList{"A2/3/-11", "A2/5/-11", "R8/0/-33"};
        // Both rows cover the 7th, so their amounts add to 2 passes.
        QTest::newRow("rights rows of one period add up") << QStringList{rights, right(3, 1, "2024-03-01", "2024-03-07"), right(3, 1, "2024-03-07", "2024-03-31")}
            << "12:10:00" << QStringList{"A2/3/-11", "A2/3/-11", "R8/0/-33"};
        // Even a right of amount 0 admits one pass in its period before R8.
        QTest::newRow("first period admitted once even with amount 0") << QStringList{rights, right(3, 0)}
            << "12:10:00" << QStringList{"A2/3/-11", "R8/0/-33"};
        QTest::newRow("a pass in a current period without rights uses up amount 0") << QStringList{overlap, rights, right(3, 0), pass(5)}
            << "12:20:00" << QStringList{"R8/0/-33"};
        // Period 9 is not in yemek_ogun, so its two passes count neither against the rights nor
        // against AzamiHak=1.
        QTest::newRow("passes of deleted periods count nowhere") << QStringList{holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=1"), right(3, 1), pass(9), pass(9)}
            << "12:10:00" << QStringList{"A2/3/-11", "R8/0/-33"};
        // The period 9 pass does not fill AzamiHak=1, so the first lunch pass is allowed and the
        // second hits the limit.
        QTest::newRow("deleted periods and the credit daily limit") << QStringList{holder("id=11, kartno='00011', yemek_tip=1, kalankontor=5, AzamiHak=1"), pass(9)}
            << "12:10:00" << QStringList{"A1/3/4", "R7/3/-33"};
        // Passes of another day, of holder 12 and with giris_izin 2 are all left out of the
        // counts.
        QTest::newRow("yesterday, other holders and refused rows do not count") << QStringList{holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=1"), right(3, 1),
                pass(3, "2024-03-06"), pass(3, "2024-03-07", 12), pass(3, "2024-03-07", 11, 2)}
            << "12:10:00" << QStringList{"A2/3/-11", "R8/0/-33"};
        // clang-format on
    }
    void sequences()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, start);
        QFETCH(QStringList, expected);
        Site s;
        REQUIRE_SITE(s);
        s.run(setup);
        QTime time = QTime::fromString(start, "HH:mm:ss");
        QStringList got;
        // Each loop step moves the presentation on by 60 seconds and records outcome/period/kalan
        // in the form of the expected list.
        for (int i = 0; i < expected.size(); ++i, time = time.addSecs(60)) {
            const Decision k = s.at(time.toString("HH:mm:ss"), "00011");
            got << QString("%1/%2/%3").arg(outcomeName(k.outcome)).arg(k.ogun_id).arg(k.kalan);
        }
        QCOMPARE(got, expected);
    }

    // A period of 12:00-12:30 compared against the time text: seconds play no part.
    void periodBoundaries_data()
    {
        QTest::addColumn<QString>("holderRow");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("inPeriod");
        for (const auto &[kind, row] : {std::pair{"credit", credit}, std::pair{"rights", rights}}) {
            // Only hours and minutes are compared: 12:30:59 is still inside the period and
            // 12:31:00 is not.
            QTest::addRow("%s 11:59:59", kind) << row << "11:59:59" << false;
            QTest::addRow("%s 12:00:00", kind) << row << "12:00:00" << true;
            QTest::addRow("%s 12:30:59", kind) << row << "12:30:59" << true;
            QTest::addRow("%s 12:31:00", kind) << row << "12:31:00" << false;
        }
    }
    void periodBoundaries()
    {
        QFETCH(QString, holderRow);
        QFETCH(QString, time);
        QFETCH(bool, inPeriod);
        Site s;
        REQUIRE_SITE(s);
        s.run({holderRow, right(3, 1)});
        const Decision k = s.at(time, "00011");
        // durummesaj 1 with period 3 means admitted; 4 with period -1 means outside every period.
        QCOMPARE(k.durummesaj, inPeriod ? 1 : 4);
        QCOMPARE(k.ogun_id, inPeriod ? 3 : -1);
    }

    // The repeat suppression: strict at the interval, across readers and cards, only for the SDK
    // family in the management program, always in the panel program.
    void repeats_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("interval");
        // Each event is card letter, milliseconds after the start and device, split on '@'.
        QTest::addColumn<QStringList>("events"); // card@milliseconds@device
        // One character per event: '1' decided, '0' suppressed.
        QTest::addColumn<QString>("decided");
        const int m = int(Program::Manager), p = int(Program::Panel);
        // clang-format off
        QTest::newRow("same card within the interval") << m << 0 << 5 << QStringList{"A@0@1", "A@4999@1"} << "10";
        // 5000 ms after the first report equals the 5-second interval and is decided again.
        QTest::newRow("exactly the interval later") << m << 0 << 5 << QStringList{"A@0@1", "A@5000@1"} << "11";
        QTest::newRow("same card at another reader") << m << 0 << 5 << QStringList{"A@0@1", "A@1000@2"} << "10";
        // The B in between becomes the reader's last card, so A is decided again.
        QTest::newRow("A B A within a second") << m << 0 << 5 << QStringList{"A@0@1", "B@300@1", "A@600@1"} << "111";
        // B goes to reader 2, so reader 1 still holds A as its last card and the second A is
        // suppressed.
        QTest::newRow("double tap at one reader with another reader's card between") << m << 0 << 5 << QStringList{"A@0@1", "B@300@2", "A@600@1"} << "110";
        // Reader 1's A at 300 ms is suppressed since its last card is still A from 0 ms; at 6000
        // ms the interval has passed.
        QTest::newRow("each reader remembers its own last card") << p << 0 << 5 << QStringList{"A@0@1", "B@100@2", "B@200@2", "A@300@1", "A@6000@1"} << "11001";
        // The interval runs from the last decided report: 3000 ms is suppressed and 5000 ms,
        // counted from 0, is decided.
        QTest::newRow("a suppressed report does not restart the interval") << m << 0 << 5 << QStringList{"A@0@1", "A@3000@1", "A@5000@1"} << "101";
        QTest::newRow("interval 0 suppresses nothing") << m << 0 << 0 << QStringList{"A@0@1", "A@0@1"} << "11";
        QTest::newRow("EGS readers decide every report") << m << 1 << 5 << QStringList{"A@0@1", "A@100@1"} << "11";
        QTest::newRow("MW readers decide every report") << m << 2 << 5 << QStringList{"A@0@1", "A@100@1"} << "11";
        QTest::newRow("panel suppresses whatever the family") << p << 1 << 5 << QStringList{"A@0@1", "A@100@1", "B@200@1"} << "101";
        // clang-format on
    }
    void repeats()
    {
        QFETCH(int, program);
        QFETCH(int, family);
        QFETCH(int, interval);
        QFETCH(QStringList, events);
        QFETCH(QString, decided);
        Site s(Program(program), family);
        REQUIRE_SITE(s);
        // Overrides the 5-second interval set by Site, before any card is shown.
        s.datalar.ayarlar.okumaaraligi = interval;
        s.run({holder("id=11, kartno='0000A', yemek_tip=1, kalankontor=50"),
               holder("id=12, kartno='0000B', yemek_tip=1, kalankontor=50")});
        const QDateTime start(today, QTime(12, 10, 0, 250));
        QString got;
        for (const QString &e : events) {
            const QStringList f = e.split('@');
            s.clock.set(start.addMSecs(f[1].toInt()));
            // The letter completes the card number, so "A" becomes '0000A', holder 11's card.
            got += kartkontrol(s.datalar, "0000" + f[0], f[2].toInt()).suppressed() ? '0' : '1';
        }
        QCOMPARE(got, decided);
        // A suppressed report leaves no trace and gets no reply.
        QCOMPARE(s.rows("hareketler"), int(decided.count('1')));
        QCOMPARE(s.link.passes.size(), int(decided.count('1')));
    }

    // What differs between the programs: the hand-over by reader family and the date text
    // without leading zeros, which the server reads as the same date.
    void programs_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("handedOver");
        const int m = int(Program::Manager), p = int(Program::Panel);
        // In the management program reader families 0, 1 and 2 get the hand-over and family 3 does
        // not; the panel program hands over regardless.
        QTest::newRow("management program, SDK readers") << m << 0 << true;
        QTest::newRow("management program, EGS readers") << m << 1 << true;
        QTest::newRow("management program, MW readers") << m << 2 << true;
        QTest::newRow("management program, no reader family") << m << 3 << false;
        QTest::newRow("panel program") << p << 3 << true;
    }
    void programs()
    {
        QFETCH(int, program);
        QFETCH(int, family);
        QFETCH(bool, handedOver);
        Site s(Program(program), family);
        REQUIRE_SITE(s);
        // Two passes today with AzamiHak=3 and three rights: the first presentation is the third
        // pass of the day, and the second hits the limit with one right left.
        s.run({holder("id=11, kartno='00011', yemek_tip=0, AzamiHak=3"), right(3, 3), pass(3), pass(1)});
        QCOMPARE(outcomeName(s.at("12:10:00", "00011").outcome), QString("A2"));
        QCOMPARE(outcomeName(s.at("12:11:00", "00011").outcome), QString("R9"));
        // Two setup passes plus the one allowed pass are found by the zero-padded date text.
        QCOMPARE(s.t.scalar("select count(*) from personel_giriscikis where tarih='2024-03-07'").toInt(), 3);
        // Both decisions, allowed and refused, leave a movement row on the test day.
        QCOMPARE(s.t.scalar("select count(*) from hareketler where tarih='2024-03-07'").toInt(), 2);
        QCOMPARE(s.link.passes.size(), handedOver ? 2 : 0);
    }

    // The movement row keeps 15 characters of the card and 30 of the name; the reply gets them in
    // full (the name as the decision holds it, at most 40 characters). Times lose their seconds.
    void recordsCutTextsAndSeconds_data()
    {
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("soyadi");
        QTest::addColumn<QString>("handedName");
        const QString a20 = "Abdurrahman Şerafett", s14 = "Karaosmanoğlus", s20 = "Karaosmanoğlu Yılmaz";
        // 20 + 1 + 14 = 35 characters; with s20 it is 41, cut to 40.
        QTest::newRow("35 characters") << a20 << s14 << a20 + ' ' + s14;
        QTest::newRow("41 characters held as 40") << a20 << s20 << (a20 + ' ' + s20).left(40);
    }
    void recordsCutTextsAndSeconds()
    {
        QFETCH(QString, adi);
        QFETCH(QString, soyadi);
        QFETCH(QString, handedName);
        Site s;
        REQUIRE_SITE(s);
        s.t.exec(
            "insert into personel_kartlari (id, kartno, adi, soyadi, yemek_tip, kalankontor) values (11, "
            "'1234567890123456', ?, ?, 1, 5)",
            {adi, soyadi});
        // 12:07:59 is inside lunch; the stored times drop the seconds and keep 12:07.
        s.at("12:07:59", "1234567890123456");
        QSqlQuery h = s.t.exec("select kartno, isim, saat from hareketler");
        QVERIFY(h.next());
        // The 16-character card keeps its first 15 characters in the movement row.
        QCOMPARE(h.value(0).toString(), QString("123456789012345"));
        QCOMPARE(h.value(1).toString(), handedName.left(30));
        QCOMPARE(h.value(2).toTime(), QTime(12, 7));
        QCOMPARE(s.t.scalar("select giris_saat from personel_giriscikis").toTime(), QTime(12, 7));
        QCOMPARE(s.link.passes.first().isim, handedName);
        QCOMPARE(s.link.passes.first().kartno, QString("1234567890123456"));
    }

    // In the management program the pass list of the current holder and the movement list show
    // the new rows at once, without a refresh.
    void managerListsFollowThePasses()
    {
        Site s;
        REQUIRE_SITE(s);
        // Holder 11 also has a pass from the day before, which the pass list shows.
        s.run({credit, holder("id=12, kartno='00012', yemek_tip=1, kalankontor=5"), pass(1, "2024-03-06")});
        QVERIFY(s.datalar.baglantikur());
        Dataset &list = s.datalar.GirisCikisTable;
        Dataset &moves = s.datalar.harekettable;
        // After baglantikur the holder list stands on holder 11, so the pass list shows that
        // holder's passes.
        QCOMPARE(s.datalar.PersonelTable.value("id").toInt(), 11);
        QCOMPARE(list.count(), 1);
        QCOMPARE(moves.count(), 0);

        s.at("12:10:00", "00011");
        QCOMPARE(list.count(), 2);
        // The new pass is appended as the second row.
        QCOMPARE(list.value(1, "giris_saat").toTime(), QTime(12, 10));
        QCOMPARE(list.value(1, "ogun_id").toInt(), 3);
        QCOMPARE(moves.count(), 1);

        // Another holder's pass is not his; a refusal adds a movement row only.
        s.at("12:11:00", "00012");
        s.at("12:12:00", "99999");
        QCOMPARE(list.count(), 2);
        QCOMPARE(moves.count(), 3);
        QCOMPARE(moves.value(2, "kartno").toString(), QString("99999"));
        // 99999 is an unregistered card, so its row carries R2's durummesaj 5.
        QCOMPARE(moves.value(2, "durummesaj").toInt(), 5);

        // A row written by the other program shows with the next pass.
        s.t.exec("insert into hareketler (kartno, tarih) values ('X', '2024-03-07')");
        s.at("12:13:00", "00012");
        // The row from outside and the new pass both appear: 3 + 2 = 5.
        QCOMPARE(moves.count(), 5);
        s.datalar.PersonelTable.next();
        // Moving to holder 12 shows that holder's two passes, at 12:11 and 12:13.
        QCOMPARE(list.count(), 2);
    }

    // The other program empties the movement table (its start, "Tabloyu Temizle"): the numbering
    // starts again, and the movement list still shows the table as it is after the next pass.
    void movementListAfterTheTableWasEmptied_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("management program") << int(Program::Manager);
        QTest::newRow("panel program") << int(Program::Panel);
    }
    void movementListAfterTheTableWasEmptied()
    {
        QFETCH(int, program);
        // Reader family 1, so in the management program too every presentation is decided.
        Site s(Program(program), 1);
        REQUIRE_SITE(s);
        s.run({credit});
        QVERIFY(s.datalar.baglantikur());
        Dataset &moves = s.datalar.harekettable;
        QTime time(12, 0);
        for (int i = 0; i < 3; ++i, time = time.addSecs(60))
            s.at(time.toString("HH:mm:ss"), "99999");
        QCOMPARE(moves.count(), 3);

        s.t.exec("truncate hareketler");
        s.at("12:20:00", "00011");
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.value(0, "kartno").toString(), QString("00011"));
        QCOMPARE(moves.value(0, "gecisdurum").toInt(), 1);
    }

    // The last credit taken by another program between this decision's read and its write: the
    // decrement finds none left and the pass is refused for lack of credit, with its movement row
    // and hand-over, and no consumption row.
    void creditTakenMeanwhileIsRefused()
    {
        Site s;
        REQUIRE_SITE(s);
        s.run({holder("id=11, kartno='00011', yemek_tip=1, kalankontor=1")});
        QVERIFY(s.datalar.baglantikur()); // the holder's pass list is open
        s.clock.set(QDateTime(today, QTime(12, 10)));
        // Deciding and recording are called separately here, so the credit can be taken between
        // them.
        Decision k = kararver(s.datalar, "00011", 1);
        QCOMPARE(outcomeName(k.outcome), QString("A1"));
        s.t.exec("update personel_kartlari set kalankontor=0 where id=11");
        record(s.datalar, k);
        QCOMPARE(outcomeName(k.outcome), QString("R6"));
        // The failed credit check is added as the last check and the outcome changes from A1 to
        // R6.
        QCOMPARE(k.checks.last().name, "credit");
        QVERIFY(!k.checks.last().passed);
        QCOMPARE(s.t.scalar("select kalankontor from personel_kartlari where id=11").toInt(), 0);
        QCOMPARE(s.rows("personel_giriscikis"), 0);
        QCOMPARE(s.datalar.GirisCikisTable.count(), 0);
        QCOMPARE(
            s.t.scalar("select concat(gecisdurum,'|',durummesaj,'|',ogun_id) from hareketler").toString(),
            QString("2|3|3"));
        QCOMPARE(s.link.passes.size(), 1);
        QCOMPARE(s.link.passes[0].gecisdurum, 2);
        QCOMPARE(s.link.passes[0].kalan, -1111);
    }

    // The consumption row is written before the credit is taken: a pass interrupted between
    // the two never leaves a charge without its record.
    void noChargeWithoutItsRecord()
    {
        Site s;
        REQUIRE_SITE(s);
        s.run({credit});
        // Without the consumption table, the first write fails before the credit is taken, the
        // movement row is written or the hand-over is made.
        s.t.exec("rename table personel_giriscikis to personel_giriscikis_yok");
        QVERIFY_THROWS_EXCEPTION(SqlError, s.at("12:10:00", "00011"));
        // The credit is untouched, so the consumption row is written before the decrement.
        QCOMPARE(s.t.scalar("select kalankontor from personel_kartlari where id=11").toInt(), 5);
        QCOMPARE(s.rows("hareketler"), 0);
        QVERIFY(s.link.passes.isEmpty());
    }

    // A statement that fails after a write ends the decision with the error: nothing is done
    // twice and no reply is sent. With InnoDB the writes before the failure are taken back with
    // it; MyISAM keeps them.
    void failureAfterAWriteIsNotRetried()
    {
        Site s;
        REQUIRE_SITE(s);
        s.run({credit});
        QVERIFY(s.datalar.baglantikur()); // the holder's pass list is open
        // With the movement table gone, the failure comes after the consumption row and the credit
        // writes.
        s.t.exec("rename table hareketler to hareketler_yok");
        bool thrown = false;
        try {
            s.at("12:10:00", "00011");
        } catch (const SqlError &e) {
            thrown = true;
            // A missing table is a statement error, not a lost connection.
            QVERIFY(!e.connectionLost());
        }
        QVERIFY(thrown);
        // With InnoDB the earlier writes roll back; with MyISAM the consumption row and the taken
        // credit stay.
        const bool transactions = TestDatabase::engine() == "InnoDB";
        QCOMPARE(s.t.scalar("select kalankontor from personel_kartlari where id=11").toInt(),
                 transactions ? 5 : 4);
        QCOMPARE(s.rows("personel_giriscikis"), transactions ? 0 : 1);
        // The open pass list matches the table either way.
        QCOMPARE(s.datalar.GirisCikisTable.count(), s.rows("personel_giriscikis"));
        QVERIFY(s.link.passes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKartkontrol)
#include "tst_kartkontrol.moc"

#include "kartkontrol.h"

#include "datalar.h"
#include "kayit.h"

namespace
{

const QString unknownName = QStringLiteral("Tanımsız Personel");

// The card row and, in the same round trip, whether a door permission row grants this reader.
const char *const kartSorgusu =
    "select k.id, k.kartno, k.adi, k.soyadi, k.giristarihi, k.cikistarihi, k.kalankontor, k.yemek_tip, "
    "k.kapiyetki, k.AzamiHak, exists(select 1 from kapiyetkileri as y where (y.personel_id=k.id) and "
    "(y.cihazno=?) and (y.yetki=\"1\")) as yetkili from personel_kartlari as k where k.kartno=?";

// Credit holders: the current periods in the server's order (the first one is the period of the
// pass) and the holder's allowed passes of the day in periods that still exist (daily limit).
const char *const kontorSorgusu =
    "select o.id, (select count(p.id) from yemek_ogun as y inner join personel_giriscikis as p on "
    "(y.id=p.ogun_id) and (p.personel_id=?) where (p.tarih=?) and (p.giris_izin=\"1\")) as gunluk "
    "from yemek_ogun as o where (o.basla<=?) and (o.bitis>=?)";

// Rights holders, in one round trip: kind 0 the rights of the current periods summed over every
// rights row that covers the day, kind 1 the allowed passes of the day per current period, kind 2
// the allowed passes of the day in periods that still exist (daily limit).
const char *const hakSorgusu =
    "select 0 as tur, y.id, sum(yh.miktar) as miktar from yemek_ogun as y inner join yemek_haklari as yh "
    "on (y.id=yh.ogun_adi) and (yh.personel_id=?) and (yh.tarihinden<=?) and (yh.tarihine>=?) "
    "where (y.basla<=?) and (y.bitis>=?) group by y.id "
    "union all "
    "select 1, y.id, count(p.id) from yemek_ogun as y inner join personel_giriscikis as p on "
    "(y.id=p.ogun_id) and (p.personel_id=?) where (y.basla<=?) and (y.bitis>=?) and (p.giris_izin=\"1\") "
    "and (p.tarih=?) group by y.id "
    "union all "
    "select 2, 0, count(p.id) from yemek_ogun as y inner join personel_giriscikis as p on "
    "(y.id=p.ogun_id) and (p.personel_id=?) where (p.tarih=?) and (p.giris_izin=\"1\") "
    "order by 1, 2";

const char *const kontorDus = "update personel_kartlari set kalankontor=kalankontor-1 where id=?";

void setOutcome(Decision &k, Decision::Outcome outcome, int gecisdurum, int durummesaj, int ogun_id,
                int kalan)
{
    k.outcome = outcome;
    k.gecisdurum = gecisdurum;
    k.durummesaj = durummesaj;
    k.ogun_id = ogun_id;
    k.kalan = kalan;
    k.writeConsumption = gecisdurum == 1;
}

void addCheck(Decision &k, const char *name, bool passed, const QString &detail = QString())
{
    k.checks.append(Check{QString::fromLatin1(name), passed, detail});
}

// A date column as the decision reads it: null and the zero date are "no date".
QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString dailyDetail(qint64 count, qint64 limit)
{
    return QStringLiteral("%1 of %2 passes today").arg(count).arg(limit);
}

void reconnectOrThrow(Tdatalar &datalar)
{
    QString error;
    if (!datalar.yenidenbaglan(&error)) {
        datalar.setBaglantiKoptu(true);
        // Code 2003: the server could not be reached, so the next decision tries again.
        throw SqlError(QStringLiteral("Veritabanına yeniden bağlanılamadı: ") + error, QString(), 2003);
    }
}

} // namespace

QString outcomeName(Decision::Outcome outcome)
{
    static const char *const names[] = {"suppressed", "R1", "R2", "R3",  "R4", "R5", "R6",
                                        "R7",         "R8", "R9", "R10", "A1", "A2"};
    return QString::fromLatin1(names[int(outcome)]);
}

QString durummesajmetni(int durummesaj)
{
    switch (durummesaj) {
    case 1:
        return QStringLiteral("Geçiş İzni Verildi");
    case 2:
        return QStringLiteral("Yemek Hakkı Yok");
    case 3:
        return QStringLiteral("Yeterli Kontörü yok");
    case 4:
        return QStringLiteral("Yemek saati dışında giriş");
    case 5:
        return QStringLiteral("Tanımsız Personel");
    case 7:
        return QStringLiteral("Tarih hatası");
    case 8:
        return QStringLiteral("Tanımsız Cihaz");
    case 9:
        return QStringLiteral("Kapıdan Geçiş Yetkisi Yok");
    case 10:
        return QStringLiteral("Günlük yemek hakkını aştı");
    default:
        return QString();
    }
}

bool tekrarmi(Tdatalar &datalar, const QString &card, const QDateTime &now)
{
    // The management program suppresses repeats only for SDK readers, which report a held card
    // several times; the panel program drives nothing else.
    const bool applies = datalar.program() == Program::Panel || datalar.ayarlar.cihazmodel == 0;
    if (applies && card == datalar.sonkart && now.addSecs(-datalar.ayarlar.okumaaraligi) < datalar.sonzaman)
        return true;
    datalar.sonkart = card.left(20);
    datalar.sonzaman = now;
    return false;
}

Decision decide(Tdatalar &datalar, const QString &card, int cihaz, const QDateTime &now)
{
    using O = Decision::Outcome;
    Decision k;
    k.card = card;
    k.cihaz = cihaz;
    k.date = now.date();
    k.time = now.time();
    const QString dateText = tarihyaz(k.date, datalar.program());
    const QString timeText = saatyaz(k.time);

    if (card == QLatin1String("?????")) {
        addCheck(k, "unregistered_user", false, QStringLiteral("the reader does not know the user"));
        k.kartno = card;
        k.isim = unknownName;
        setOutcome(k, O::R1, 2, 5, -1, -1);
        return k;
    }

    Statement &kart = datalar.hazirla(kartSorgusu);
    kart.exec({cihaz, card});
    if (!kart.next()) {
        addCheck(k, "card", false, QStringLiteral("not registered"));
        k.kartno = card;
        k.isim = unknownName;
        setOutcome(k, O::R2, 2, 5, -1, -77);
        return k;
    }
    k.personelId = kart.integer(0);
    k.kartno = kart.text(1).left(20);
    k.isim = (kart.text(2) + u' ' + kart.text(3)).left(40);
    const QDate giris = dateOf(kart.text(4));
    const QDate cikis = dateOf(kart.text(5));
    const qint64 kalankontor = kart.integer(6);
    const qint64 yemekTip = kart.integer(7);
    const int kapiyetki = int(kart.integer(8) & 0xff);
    const qint64 azamiHak = kart.integer(9);
    const bool yetkili = kart.integer(10) != 0;
    addCheck(k, "card", true, QStringLiteral("holder %1").arg(k.personelId));

    if (!yetkili && kapiyetki != 1) {
        addCheck(k, "reader_permission", false, QStringLiteral("no permission for device %1").arg(cihaz));
        setOutcome(k, O::R3, 2, 9, 0, -77);
        return k;
    }
    addCheck(k, "reader_permission", true,
             kapiyetki == 1 ? QStringLiteral("every reader")
                            : QStringLiteral("granted for device %1").arg(cihaz));

    const QString dates = QStringLiteral("%1 to %2")
                              .arg(giris.isValid() ? giris.toString(Qt::ISODate) : QStringLiteral("-"),
                                   cikis.isValid() ? cikis.toString(Qt::ISODate) : QStringLiteral("-"));
    if ((giris.isValid() && k.date < giris) || (cikis.isValid() && k.date > cikis)) {
        addCheck(k, "employment_dates", false, dates);
        setOutcome(k, O::R4, 2, 7, -1, -55);
        return k;
    }
    addCheck(k, "employment_dates", true, dates);

    if (yemekTip != 0) {
        Statement &q = datalar.hazirla(kontorSorgusu);
        q.exec({k.personelId, dateText, timeText, timeText});
        if (!q.next()) {
            addCheck(k, "meal_period", false, QStringLiteral("no period at ") + timeText);
            setOutcome(k, O::R5, 2, 4, -1, -44);
            return k;
        }
        const int period = int(q.integer(0));
        const qint64 daily = q.integer(1);
        addCheck(k, "meal_period", true, QStringLiteral("period %1").arg(period));
        if (yemekTip != 1) {
            // Neither rights nor credits: refused as having no meal right.
            addCheck(k, "meal_mode", false, QStringLiteral("unknown meal mode %1").arg(yemekTip));
            setOutcome(k, O::R10, 2, 2, 0, -33);
            return k;
        }
        if (kalankontor <= 0) {
            addCheck(k, "credit", false, QStringLiteral("kalankontor %1").arg(kalankontor));
            setOutcome(k, O::R6, 2, 3, period, -1111);
            return k;
        }
        addCheck(k, "credit", true, QStringLiteral("kalankontor %1").arg(kalankontor));
        if (azamiHak != 0 && daily >= azamiHak) {
            addCheck(k, "daily_limit", false, dailyDetail(daily, azamiHak));
            setOutcome(k, O::R7, 2, 10, period, -33);
            return k;
        }
        addCheck(k, "daily_limit", true,
                 azamiHak != 0 ? dailyDetail(daily, azamiHak) : QStringLiteral("no limit"));
        k.decrementCredit = true;
        setOutcome(k, O::A1, 1, 1, period, int(kalankontor - 1));
        return k;
    }

    Statement &q = datalar.hazirla(hakSorgusu);
    q.exec({k.personelId, dateText, dateText, timeText, timeText, k.personelId, timeText, timeText, dateText,
            k.personelId, dateText});
    struct Right {
        qint64 period;
        qint64 left;
    };
    QList<Right> rights;
    QList<Right> used;
    qint64 daily = 0;
    while (q.next()) {
        switch (q.integer(0)) {
        case 0:
            rights.append({q.integer(1), q.integer(2)});
            break;
        case 1:
            used.append({q.integer(1), q.integer(2)});
            break;
        default:
            daily = q.integer(2);
            break;
        }
    }
    if (rights.isEmpty()) {
        addCheck(k, "meal_period", false, QStringLiteral("no period with a right at ") + timeText);
        setOutcome(k, O::R5, 2, 4, -1, -44);
        return k;
    }
    QStringList listed;
    for (const Right &r : std::as_const(rights))
        listed << QStringLiteral("%1:%2").arg(r.period).arg(r.left);
    addCheck(k, "meal_period", true, QStringLiteral("rights by period ") + listed.join(u' '));

    qint64 chosen = rights.first().period;
    if (!used.isEmpty()) {
        for (const Right &u : std::as_const(used))
            for (Right &r : rights)
                if (r.period == u.period) r.left -= u.left;
        chosen = -1;
        for (const Right &r : std::as_const(rights))
            if (r.left > 0) {
                chosen = r.period;
                break;
            }
    }
    if (chosen == -1) {
        addCheck(k, "meal_rights", false, QStringLiteral("used up"));
        setOutcome(k, O::R8, 2, 2, 0, -33);
        return k;
    }
    addCheck(k, "meal_rights", true, QStringLiteral("period %1").arg(chosen));
    if (azamiHak != 0 && daily >= azamiHak) {
        addCheck(k, "daily_limit", false, dailyDetail(daily, azamiHak));
        setOutcome(k, O::R9, 2, 10, 0, -33);
        return k;
    }
    addCheck(k, "daily_limit", true,
             azamiHak != 0 ? dailyDetail(daily, azamiHak) : QStringLiteral("no limit"));
    setOutcome(k, O::A2, 1, 1, int(chosen), -11);
    return k;
}

void record(Tdatalar &datalar, const Decision &k)
{
    if (k.suppressed()) return;
    try {
        if (k.decrementCredit) datalar.hazirla(kontorDus).exec({k.personelId});
        if (k.writeConsumption)
            giriskaydet(datalar, k.personelId, k.cihaz, k.durummesaj, k.date, k.time, 1, k.ogun_id);
        hareketkaydet(datalar, k.cihaz, k.isim, k.kartno, k.gecisdurum, k.date, k.time, k.durummesaj,
                      k.ogun_id, k.kalan);
    } catch (const SqlError &e) {
        // No retry here: a statement may have been done already. The next card reconnects.
        if (e.connectionLost()) datalar.setBaglantiKoptu(true);
        throw;
    }
}

Decision kararver(Tdatalar &datalar, const QString &card, int cihaz)
{
    const QDateTime now = datalar.clock()->now();
    if (tekrarmi(datalar, card, now)) {
        Decision k;
        k.card = card;
        k.cihaz = cihaz;
        k.date = now.date();
        k.time = now.time();
        addCheck(k, "repeat", false,
                 QStringLiteral("same card within %1 seconds").arg(datalar.ayarlar.okumaaraligi));
        return k;
    }
    bool reconnected = false;
    if (datalar.baglantiKoptu()) {
        reconnectOrThrow(datalar);
        reconnected = true;
    }
    for (;;) {
        try {
            Decision k = decide(datalar, card, cihaz, now);
            const bool applies = datalar.program() == Program::Panel || datalar.ayarlar.cihazmodel == 0;
            k.checks.prepend(Check{
                QStringLiteral("repeat"), true,
                applies ? QStringLiteral("not a repeat within %1 seconds").arg(datalar.ayarlar.okumaaraligi)
                        : QStringLiteral("not checked for this reader family")});
            return k;
        } catch (const SqlError &e) {
            if (!e.connectionLost()) throw;
            datalar.setBaglantiKoptu(true);
            if (reconnected) throw;
            reconnectOrThrow(datalar);
            reconnected = true;
        }
    }
}

Decision kartkontrol(Tdatalar &datalar, const QString &card, int cihaz)
{
    const Decision k = kararver(datalar, card, cihaz);
    record(datalar, k);
    return k;
}

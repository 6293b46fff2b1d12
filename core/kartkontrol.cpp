#include "kartkontrol.h"

#include "datalar.h"
#include "kayit.h"
#include "logging.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace
{

const QString unknownName = QStringLiteral("Tanımsız Personel");

// The decision reads with single-table lookups on indexed columns and does the joins of the rules
// itself (a period's rights, the passes of a period, the passes of periods that still exist), with
// the same answers as joined queries: each lookup stays as cheap as the server allows, whatever
// the size of the pass history, and is run only when the rule before it has passed.
const char *const kartSorgusu =
    "select id, kartno, adi, soyadi, giristarihi, cikistarihi, kalankontor, yemek_tip, "
    "kapiyetki, AzamiHak from personel_kartlari where kartno=?";
const char *const kapiSorgusu =
    "select 1 from kapiyetkileri where (personel_id=?) and (cihazno=?) and (yetki=\"1\") limit 1";
// Every period in the server's order, each with whether it covers the time text: the first current
// one is the period of a credit pass, and only passes of existing periods count.
const char *const ogunSorgusu = "select id, (basla<=?) and (bitis>=?) from yemek_ogun";
const char *const hakSorgusu =
    "select ogun_adi, miktar from yemek_haklari where (personel_id=?) and (tarihinden<=?) and (tarihine>=?)";
const char *const gunSorgusu =
    "select ogun_id from personel_giriscikis where (personel_id=?) and (tarih=?) and (giris_izin=\"1\")";

const char *const kontorDus =
    "update personel_kartlari set kalankontor=kalankontor-1 where id=? and kalankontor>0";
const char *const girisSil = "delete from personel_giriscikis where id=?";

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
    k.checks.append(Check{name, passed, detail});
}

// A date column as the decision reads it: null and the zero date are "no date".
QDate dateOf(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return QDate();
    return QDate(QStringView(text).left(4).toInt(), QStringView(text).mid(5, 2).toInt(),
                 QStringView(text).mid(8, 2).toInt());
}

QString dailyDetail(qint64 count, qint64 limit)
{
    return QStringLiteral("%1 of %2 passes today").arg(count).arg(limit);
}

void reconnectOrThrow(Tdatalar &datalar)
{
    QString error;
    if (!datalar.yenidenbaglan(&error)) {
        qCInfo(lcDatabase).noquote() << "veritabanına yeniden bağlanılamadı:" << error;
        datalar.setBaglantiKoptu(true);
        // Code 2003: the server could not be reached, so the next decision tries again.
        throw SqlError(QStringLiteral("Veritabanına yeniden bağlanılamadı: ") + error, QString(), 2003);
    }
    qCInfo(lcDatabase) << "veritabanına yeniden bağlanıldı";
}

void markLost(Tdatalar &datalar, const SqlError &e)
{
    if (!datalar.baglantiKoptu())
        qCInfo(lcDatabase).noquote() << "veritabanı bağlantısı koptu:" << e.message();
    datalar.setBaglantiKoptu(true);
}

// Takes back the writes of a failed pass and reads again the lists that showed them.
void undo(Tdatalar &datalar)
{
    try {
        datalar.isci.execute(QStringLiteral("rollback"));
        for (Dataset *list : {&datalar.GirisCikisTable, &datalar.harekettable})
            if (list->isOpen()) list->refresh();
    } catch (const SqlError &) {
        // The connection is gone: the server has taken the transaction back itself.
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

bool tekrarmi(Tdatalar &datalar, const QString &card, int cihaz, const QDateTime &now)
{
    // The management program suppresses repeats only for SDK readers, which report a held card
    // several times; the panel program drives nothing else.
    const bool applies = datalar.program() == Program::Panel || datalar.ayarlar.cihazmodel == 0;
    const auto recent = [&](const QString &last, const QDateTime &at) {
        return card == last && now.addSecs(-datalar.ayarlar.okumaaraligi) < at;
    };
    // With many readers another reader's card often comes between two taps at one reader: each
    // reader also remembers its own last card.
    Tdatalar::SonKart &own = datalar.cihazSonKart[cihaz];
    if (applies && (recent(datalar.sonkart, datalar.sonzaman) || recent(own.kart, own.zaman)))
        return true;
    datalar.sonkart = card.left(20);
    datalar.sonzaman = now;
    own = {datalar.sonkart, now};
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
    kart.exec({card});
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
    addCheck(k, "card", true, QStringLiteral("holder %1").arg(k.personelId));

    // A holder who may pass at every reader needs no look at his permission rows.
    if (kapiyetki != 1) {
        Statement &kapi = datalar.hazirla(kapiSorgusu);
        kapi.exec({k.personelId, cihaz});
        if (!kapi.next()) {
            addCheck(k, "reader_permission", false, QStringLiteral("no permission for device %1").arg(cihaz));
            setOutcome(k, O::R3, 2, 9, 0, -77);
            return k;
        }
        addCheck(k, "reader_permission", true, QStringLiteral("granted for device %1").arg(cihaz));
    } else {
        addCheck(k, "reader_permission", true, QStringLiteral("every reader"));
    }

    const QString dates = QStringLiteral("%1 to %2")
                              .arg(giris.isValid() ? giris.toString(Qt::ISODate) : QStringLiteral("-"),
                                   cikis.isValid() ? cikis.toString(Qt::ISODate) : QStringLiteral("-"));
    if ((giris.isValid() && k.date < giris) || (cikis.isValid() && k.date > cikis)) {
        addCheck(k, "employment_dates", false, dates);
        setOutcome(k, O::R4, 2, 7, -1, -55);
        return k;
    }
    addCheck(k, "employment_dates", true, dates);

    // Periods: all ids (passes of deleted periods count nowhere) and the current ones in order.
    QSet<qint64> periodIds;
    QList<qint64> current;
    {
        Statement &ogun = datalar.hazirla(ogunSorgusu);
        ogun.exec({timeText, timeText});
        while (ogun.next()) {
            if (ogun.isNull(0)) continue;
            periodIds.insert(ogun.integer(0));
            if (ogun.integer(1) != 0) current.append(ogun.integer(0));
        }
    }
    // The holder's allowed passes of the day, by period.
    auto todaysPasses = [&]() {
        QList<qint64> passes;
        Statement &gun = datalar.hazirla(gunSorgusu);
        gun.exec({k.personelId, dateText});
        while (gun.next())
            if (!gun.isNull(0)) passes.append(gun.integer(0));
        return passes;
    };
    auto dailyCount = [&](const QList<qint64> &passes) {
        return std::count_if(passes.begin(), passes.end(), [&](qint64 p) { return periodIds.contains(p); });
    };

    if (yemekTip != 0) {
        if (current.isEmpty()) {
            addCheck(k, "meal_period", false, QStringLiteral("no period at ") + timeText);
            setOutcome(k, O::R5, 2, 4, -1, -44);
            return k;
        }
        const int period = int(current.first());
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
        if (azamiHak != 0) {
            const qint64 daily = dailyCount(todaysPasses());
            if (daily >= azamiHak) {
                addCheck(k, "daily_limit", false, dailyDetail(daily, azamiHak));
                setOutcome(k, O::R7, 2, 10, period, -33);
                return k;
            }
            addCheck(k, "daily_limit", true, dailyDetail(daily, azamiHak));
        } else {
            addCheck(k, "daily_limit", true, QStringLiteral("no limit"));
        }
        k.decrementCredit = true;
        setOutcome(k, O::A1, 1, 1, period, int(kalankontor - 1));
        return k;
    }

    // Rights list: per current period with a rights row covering the day, the sum of the rows'
    // amounts, in ascending period id.
    QMap<qint64, qint64> rights;
    if (!current.isEmpty()) {
        Statement &hak = datalar.hazirla(hakSorgusu);
        hak.exec({k.personelId, dateText, dateText});
        while (hak.next())
            if (!hak.isNull(0) && current.contains(hak.integer(0))) rights[hak.integer(0)] += hak.integer(1);
    }
    if (rights.isEmpty()) {
        addCheck(k, "meal_period", false, QStringLiteral("no period with a right at ") + timeText);
        setOutcome(k, O::R5, 2, 4, -1, -44);
        return k;
    }
    QStringList listed;
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        listed << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    addCheck(k, "meal_period", true, QStringLiteral("rights by period ") + listed.join(u' '));

    // Today's passes in the current periods use up the rights of their period; without any, the
    // first listed period is taken whatever its amount.
    const QList<qint64> passes = todaysPasses();
    bool anyInCurrent = false;
    for (qint64 p : passes) {
        if (!current.contains(p)) continue;
        anyInCurrent = true;
        if (rights.contains(p)) --rights[p];
    }
    qint64 chosen = rights.firstKey();
    if (anyInCurrent) {
        chosen = -1;
        for (auto it = rights.cbegin(); it != rights.cend(); ++it)
            if (it.value() > 0) {
                chosen = it.key();
                break;
            }
    }
    if (chosen == -1) {
        addCheck(k, "meal_rights", false, QStringLiteral("used up"));
        setOutcome(k, O::R8, 2, 2, 0, -33);
        return k;
    }
    addCheck(k, "meal_rights", true, QStringLiteral("period %1").arg(chosen));
    if (azamiHak != 0) {
        const qint64 daily = dailyCount(passes);
        if (daily >= azamiHak) {
            addCheck(k, "daily_limit", false, dailyDetail(daily, azamiHak));
            setOutcome(k, O::R9, 2, 10, 0, -33);
            return k;
        }
        addCheck(k, "daily_limit", true, dailyDetail(daily, azamiHak));
    } else {
        addCheck(k, "daily_limit", true, QStringLiteral("no limit"));
    }
    setOutcome(k, O::A2, 1, 1, int(chosen), -11);
    return k;
}

void record(Tdatalar &datalar, Decision &k)
{
    if (k.suppressed()) return;
    // With InnoDB tables the writes of a pass are one transaction: a write that fails takes the
    // others back with it. MyISAM knows no transactions; there each write stands alone.
    const bool transaction = datalar.connection.transactions();
    try {
        if (transaction) datalar.isci.execute(QStringLiteral("start transaction"));
        // The consumption row first, then the credit: an interruption between the statements may
        // leave a record without its charge (the credit recount heals it), never a charge without
        // its record.
        const QString dateText = tarihyaz(k.date, datalar.program());
        const QString timeText = saatyaz(k.time);
        quint64 consumption = 0;
        if (k.writeConsumption)
            consumption =
                giriskaydet(datalar, k.personelId, k.cihaz, k.durummesaj, dateText, timeText, 1, k.ogun_id);
        // The credit is taken only while some is left: another program deciding the same holder
        // at the same moment may have taken the last one since it was read. The pass that finds
        // none left is refused for lack of credit, and its consumption row goes again.
        if (k.decrementCredit) {
            Statement &dus = datalar.hazirla(kontorDus);
            dus.exec({k.personelId});
            if (dus.affectedRows() == 0) {
                datalar.hazirla(girisSil).exec({qulonglong(consumption)});
                if (datalar.GirisCikisTable.isOpen()) datalar.GirisCikisTable.refresh();
                addCheck(k, "credit", false, QStringLiteral("taken by another pass meanwhile"));
                k.decrementCredit = false;
                setOutcome(k, Decision::Outcome::R6, 2, 3, k.ogun_id, -1111);
            }
        }
        hareketyaz(datalar, k.cihaz, k.isim, k.kartno, k.gecisdurum, dateText, timeText, k.durummesaj,
                   k.ogun_id);
        if (transaction) datalar.isci.execute(QStringLiteral("commit"));
    } catch (const SqlError &e) {
        // No retry here: a statement may have been done already. The next card reconnects.
        if (e.connectionLost()) markLost(datalar, e);
        if (transaction) undo(datalar);
        throw;
    }
    gecisiteslimet(datalar, Pass{k.cihaz, k.gecisdurum, k.kalan, k.kartno, k.isim});
}

Decision kararver(Tdatalar &datalar, const QString &card, int cihaz)
{
    const QDateTime now = datalar.clock()->now();
    if (tekrarmi(datalar, card, cihaz, now)) {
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
                "repeat", true,
                applies ? QStringLiteral("not a repeat within %1 seconds").arg(datalar.ayarlar.okumaaraligi)
                        : QStringLiteral("not checked for this reader family")});
            return k;
        } catch (const SqlError &e) {
            if (!e.connectionLost()) throw;
            markLost(datalar, e);
            if (reconnected) throw;
            reconnectOrThrow(datalar);
            reconnected = true;
        }
    }
}

Decision kartkontrol(Tdatalar &datalar, const QString &card, int cihaz)
{
    Decision k = kararver(datalar, card, cihaz);
    record(datalar, k);
    return k;
}

#include "raporgrafik.h"

#include "store/raporlar.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QMap>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace raporgrafik
{

QChart *olustur(const QSqlDatabase &db, const RaporIstegi &istek)
{
    const QList<store::raporlar::GunlukSayi> sayilar =
        store::raporlar::gunlukSayilar(db, istek.kisiler, istek.ogunler, istek.tarihinden, istek.tarihine);
    // One bar per day of the range, also the days without meals.
    QStringList gunler;
    for (QDate d = istek.tarihinden; d.isValid() && d <= istek.tarihine; d = d.addDays(1))
        gunler << d.toString(QStringLiteral("dd.MM"));
    const QHash<int, QString> adlar = store::raporlar::adlar(db, store::raporlar::Adlar::Ogun);
    QMap<qint64, QBarSet *> setler;
    auto *seri = new QStackedBarSeries;
    auto seti = [&](qint64 ogun) {
        QBarSet *&set = setler[ogun];
        if (!set) {
            set = new QBarSet(adlar.value(int(ogun), QString::number(ogun)));
            for (int i = 0; i < gunler.size(); ++i)
                set->append(0);
        }
        return set;
    };
    qint64 enCok = 0;
    QMap<qint64, qint64> gunToplami;
    for (const auto &s : sayilar) {
        const qint64 gun = istek.tarihinden.daysTo(s.tarih);
        if (gun < 0 || gun >= gunler.size()) continue;
        seti(s.ogun)->replace(int(gun), double(s.adet));
        enCok = std::max(enCok, gunToplami[gun] += s.adet);
    }
    for (QBarSet *set : std::as_const(setler))
        seri->append(set);
    auto *grafik = new QChart;
    grafik->setTitle(QStringLiteral("Günlük Öğün Sayıları"));
    grafik->addSeries(seri);
    auto *x = new QBarCategoryAxis;
    x->append(gunler);
    x->setLabelsAngle(-90);
    grafik->addAxis(x, Qt::AlignBottom);
    seri->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(0, double(std::max<qint64>(enCok, 1)));
    y->setLabelFormat(QStringLiteral("%d"));
    grafik->addAxis(y, Qt::AlignLeft);
    seri->attachAxis(y);
    grafik->legend()->setAlignment(Qt::AlignBottom);
    return grafik;
}

bool kaydet(QChart *grafik, const QString &yol, const QSize &boyut)
{
    QChartView gorunum(grafik);
    gorunum.setRenderHint(QPainter::Antialiasing);
    gorunum.resize(boyut);
    const bool ok = gorunum.grab().save(yol);
    // The view owns the chart it shows: hand it back to the caller.
    gorunum.setChart(new QChart);
    return ok;
}

} // namespace raporgrafik

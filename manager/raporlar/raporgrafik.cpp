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

QChart *olustur(const RaporIstegi &istek, const QList<store::raporlar::GunlukSayi> &sayilar,
               const QHash<int, QString> &adlar)
{
    // One bar per day of the range, also the days without meals.
    QStringList gunler;
    for (QDate d = istek.tarihinden; d.isValid() && d <= istek.tarihine; d = d.addDays(1))
        gunler << d.toString(QStringLiteral("dd.MM"));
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
    // Many days: upright labels in a smaller font, so that each stays under its bar.
    if (gunler.size() > 16) {
        x->setLabelsAngle(-90);
        QFont yazi = x->labelsFont();
        yazi.setPointSize(7);
        x->setLabelsFont(yazi);
    }
    grafik->addAxis(x, Qt::AlignBottom);
    seri->attachAxis(x);
    auto *y = new QValueAxis;
    // Whole numbers of meals on the scale: a step of 1, 2, 5, 10, 20, ... giving at most ten steps.
    qint64 adim = 1;
    for (qint64 taban = 1; enCok / adim > 10; taban *= 10)
        for (qint64 kat : {1, 2, 5})
            if (enCok / adim > 10) adim = taban * kat;
    const qint64 ust = std::max<qint64>((enCok + adim - 1) / adim * adim, adim);
    y->setRange(0, double(ust));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(double(adim));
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

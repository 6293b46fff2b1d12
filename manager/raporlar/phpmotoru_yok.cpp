// Stands in for the PHP engine until it is built into the program: nothing runs, every run says why.
#include "phpmotoru.h"

#include <QPromise>

namespace
{
const QString yok = QStringLiteral("PHP motoru bu yapıda yok");
}

struct PhpMotoru::Ic {
};

PhpMotoru &PhpMotoru::motor()
{
    static PhpMotoru m;
    return m;
}

PhpMotoru::~PhpMotoru() = default;

bool PhpMotoru::hazirla(const QString &, QString *hata)
{
    if (hata) *hata = yok;
    return false;
}

bool PhpMotoru::hazir() const
{
    return false;
}

QFuture<PhpMotoru::Sonuc> PhpMotoru::calistir(const QString &, const QList<Degisken> &, int)
{
    QPromise<Sonuc> p;
    p.start();
    Sonuc s;
    s.hata = yok;
    p.addResult(s);
    p.finish();
    return p.future();
}

void PhpMotoru::kapat() {}

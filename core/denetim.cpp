/*
 * Records each insert, update and delete of a followed dataset in the change trail. izle hooks
 * four steps onto a dataset. The before-post and before-delete checks note the stored row in
 * m_bekleyen, keyed by dataset. The after-post and after-delete listeners take that note back,
 * compare it with the saved row through farklar and write one trail row through yaz. A cancel or
 * the dataset's destruction drops its note, so a later post never pairs with an old one; toplu
 * writes bulk summaries directly, and setAskida stops notes from being taken.
 */
#include "denetim.h"

#include "clock.h"
#include "dataset.h"
#include "store/degisiklikler.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlField>

namespace
{

// Turns a field value into JSON. Dates and times become ISO text, byte arrays become base64 text
// and nulls become JSON null; anything else goes through QJsonValue's own conversion.
QJsonValue json(const QVariant &v)
{
    if (v.isNull()) return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return QJsonValue::fromVariant(v);
    }
}

} // namespace

Denetim::Denetim(const QSqlDatabase *db, Clock *clock, const QString &program, QObject *parent)
    : QObject(parent), m_db(db), m_clock(clock), m_program(program)
{
}

// Names match without regard to case, so "Sifre" is kept out as well as "sifre".
bool Denetim::gizli(const QString &column)
{
    static const QStringList columns{QStringLiteral("sifre"), QStringLiteral("jetonozeti"),
                                     QStringLiteral("personelresmi")};
    return columns.contains(column, Qt::CaseInsensitive);
}

QJsonObject Denetim::farklar(const QSqlRecord &eski, const QSqlRecord &yeni)
{
    QJsonObject out;
    // Column names come from the new row, or from the old one for a delete, where the new row is
    // empty.
    const QSqlRecord &names = yeni.isEmpty() ? eski : yeni;
    for (int i = 0; i < names.count(); ++i) {
        const QString column = names.fieldName(i);
        if (column == QLatin1String("id")) continue; // the row's id has a column of its own
        const bool oldHas = eski.contains(column), newHas = yeni.contains(column);
        const QVariant oldValue = oldHas ? eski.value(column) : QVariant();
        const QVariant newValue = newHas ? yeni.value(column) : QVariant();
        // An insert lists what was given, a delete what was there; an update what differs.
        if (oldHas && newHas && oldValue.isNull() == newValue.isNull() && oldValue == newValue) continue;
        // On an insert there is no old row, so a column the new row leaves null is not listed; the
        // next line does the same for a delete.
        if (!oldHas && newValue.isNull()) continue;
        if (!newHas && oldValue.isNull()) continue;
        // Secret columns show only that they changed, never a value.
        if (gizli(column)) {
            out.insert(column, QJsonObject{{QStringLiteral("changed"), true}});
            continue;
        }
        QJsonObject change;
        if (oldHas) change.insert(QStringLiteral("old"), json(oldValue));
        if (newHas) change.insert(QStringLiteral("new"), json(newValue));
        out.insert(column, change);
    }
    return out;
}

void Denetim::izle(Dataset &d)
{
    // Every hook is registered with this object as owner or context, so it goes away when the
    // trail object does.
    d.beforePost.add(this, [this](Dataset &ds) { onceYaz(ds); });
    d.beforeDelete.add(this, [this](Dataset &ds) { onceSil(ds); });
    d.listen(&Dataset::afterPost, this, [this](Dataset &ds) { sonraYaz(ds); });
    d.listen(&Dataset::afterDelete, this, [this](Dataset &ds) { sonraSil(ds); });
    d.listen(&Dataset::afterCancel, this, [this](Dataset &ds) { m_bekleyen.remove(&ds); });
    connect(&d, &QObject::destroyed, this, [this, p = &d] { m_bekleyen.remove(p); });
}

void Denetim::onceYaz(Dataset &d)
{
    // While suspended no note is taken, so the matching after-event finds none and writes nothing.
    if (m_askida) return;
    Bekleyen b;
    b.ekleme = d.state() == Dataset::State::Insert;
    // Only an edit keeps the stored row: record(row) gives it without the pending edits, and those
    // edits are the new values.
    if (!b.ekleme) b.eski = d.record(d.currentRow());
    m_bekleyen.insert(&d, b);
}

void Denetim::sonraYaz(Dataset &d)
{
    const auto it = m_bekleyen.constFind(&d);
    if (it == m_bekleyen.cend()) return;
    const Bekleyen b = *it;
    // The note is dropped before writing, so a failed write leaves no note behind for the next
    // post.
    m_bekleyen.erase(it);
    const QSqlRecord yeni = d.record(d.currentRow());
    const QJsonObject degerler = farklar(b.eski, yeni);
    if (!b.ekleme && degerler.isEmpty()) return; // saved without a change
    yaz(d.table(), yeni.value(QStringLiteral("id")), kartnosu(yeni),
        b.ekleme ? QStringLiteral("insert") : QStringLiteral("update"), degerler);
}

void Denetim::onceSil(Dataset &d)
{
    if (m_askida) return;
    Bekleyen b;
    b.eski = d.record(d.currentRow());
    b.kartno = kartnosu(b.eski); // the person may go with the row
    m_bekleyen.insert(&d, b);
}

void Denetim::sonraSil(Dataset &d)
{
    const auto it = m_bekleyen.constFind(&d);
    if (it == m_bekleyen.cend()) return;
    const Bekleyen b = *it;
    m_bekleyen.erase(it);
    // A delete lists every non-null column of the removed row as an old value. It uses the card
    // number noted before the row was removed.
    yaz(d.table(), b.eski.value(QStringLiteral("id")), b.kartno, QStringLiteral("delete"),
        farklar(b.eski, QSqlRecord()));
}

void Denetim::toplu(const QString &tablo, const QJsonObject &ozet)
{
    // A bulk row has no row id and no card number.
    yaz(tablo, QVariant(), QString(), QStringLiteral("bulk"), ozet);
}

QString Denetim::kartnosu(const QSqlRecord &r) const
{
    // Takes the card number straight from the row, or else looks it up from the row's personel_id;
    // it is empty when the row has neither.
    if (r.contains(QStringLiteral("kartno"))) return r.value(QStringLiteral("kartno")).toString();
    if (r.contains(QStringLiteral("personel_id")))
        return store::degisiklikler::kartnosu(*m_db, r.value(QStringLiteral("personel_id")));
    return {};
}

void Denetim::yaz(const QString &tablo, const QVariant &id, const QString &kartno, const QString &islem,
                  const QJsonObject &degerler)
{
    // The changed values are stored as compact JSON text, together with the current time, the user
    // and the program.
    store::degisiklikler::ekle(
        *m_db, {m_clock->now(), m_kullanici, m_program, tablo, id, kartno, islem,
                QString::fromUtf8(QJsonDocument(degerler).toJson(QJsonDocument::Compact))});
}

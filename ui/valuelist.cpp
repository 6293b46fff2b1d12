/*
 * Builds code-to-text lists from a dataset's rows or from fixed tables, looks texts up by code and
 * loads them into combo boxes. Lookup scans in order and returns the first match, so with a
 * duplicate code the first text wins. The fixed lists are built once, on first call, and shared by
 * reference.
 */
#include "valuelist.h"

#include "dataset.h"

#include <QComboBox>

ValueList ValueList::of(const Dataset &table, const QString &keyField, const QString &textField)
{
    ValueList list;
    // Each key goes through toInt, so a non-numeric key becomes code 0.
    for (int row = 0; row < table.count(); ++row)
        list.m_items.append({table.value(row, keyField).toInt(), table.value(row, textField).toString()});
    return list;
}

QString ValueList::text(const QVariant &code) const
{
    if (code.isNull()) return QString();
    // A code such as "abc" fails the conversion and shows empty instead of matching code 0.
    bool ok = false;
    const int c = code.toInt(&ok);
    if (!ok) return QString();
    for (const auto &[k, t] : m_items)
        if (k == c) return t;
    return QString();
}

void ValueList::fill(QComboBox *box) const
{
    // Clearing first makes a second fill replace the items rather than append them.
    box->clear();
    for (const auto &[k, t] : m_items)
        box->addItem(t, k);
}

const ValueList &gecisdurumListesi()
{
    static const ValueList list{
        {1, QStringLiteral("İZİN VERİLDİ")},
        {2, QStringLiteral("GEÇİŞ İZNİ VERİLMEDİ")},
        {3, QStringLiteral("Tanımsız Cihaz")},
    };
    return list;
}

const ValueList &durummesajListesi()
{
    // Code 6 has no entry, so it shows empty.
    static const ValueList list{
        {1, QStringLiteral("Geçiş İzni Verildi")},
        {2, QStringLiteral("Yemek Hakkı Yok")},
        {3, QStringLiteral("Yeterli Kontörü yok")},
        {4, QStringLiteral("Yemek saati dışında giriş")},
        {5, QStringLiteral("Tanımsız Personel")},
        {7, QStringLiteral("Tarih hatası")},
        {8, QStringLiteral("Tanımsız Cihaz")},
        {9, QStringLiteral("Kapıdan Geçiş Yetkisi Yok")},
        {10, QStringLiteral("Günlük yemek hakkını aştı")},
    };
    return list;
}

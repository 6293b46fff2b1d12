/*
 * Shows the device table to the grid through an identity proxy: each column's field name is the
 * source model's header text, and that name picks the caption, the value list, the state icon or
 * the check-box handling. Anything else passes through unchanged.
 */
#include "cihazkolonlari.h"

#include "stateicons.h"
#include "valuelist.h"

#include <QHash>

namespace {

// Field name to column caption; a field not listed here keeps its own name as its caption (see
// headerData).
const QHash<QString, QString> &captions()
{
    static const QHash<QString, QString> c{
        {QStringLiteral("aktif"), QStringLiteral("Aktif")},
        {QStringLiteral("cihazno"), QStringLiteral("Cz.No")},
        {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı")},
        {QStringLiteral("baglantitipi"), QStringLiteral("Bağlan.Tipi")},
        {QStringLiteral("makineno"), QStringLiteral("Mk.No")},
        {QStringLiteral("portno"), QStringLiteral("Port")},
        {QStringLiteral("baudrate"), QStringLiteral("Baudrate")},
        {QStringLiteral("ipadres"), QStringLiteral("IP Adres")},
        {QStringLiteral("ipport"), QStringLiteral("IP Port")},
        {QStringLiteral("durum"), QStringLiteral("Durum")},
    };
    return c;
}

// Stored codes per field and the text shown for each; for example, a baudrate of 3 shows "38400"
// and a baglantitipi of 2 shows "Comm Port". Only DisplayRole uses them, so editing still works on
// the code.
const QHash<QString, ValueList> &valueLists()
{
    static const QHash<QString, ValueList> v{
        {QStringLiteral("baglantitipi"), ValueList{{1, QStringLiteral("Ethernet")}, {2, QStringLiteral("Comm Port")}}},
        {QStringLiteral("portno"),
         ValueList{{1, QStringLiteral("Com1")}, {2, QStringLiteral("Com2")}, {3, QStringLiteral("Com3")},
                   {4, QStringLiteral("Com4")}}},
        {QStringLiteral("baudrate"),
         ValueList{{1, QStringLiteral("9600")},
                   {2, QStringLiteral("19200")},
                   {3, QStringLiteral("38400")},
                   {4, QStringLiteral("57600")},
                   {5, QStringLiteral("115200")}}},
        {QStringLiteral("durum"),
         ValueList{{1, QStringLiteral("Bağlantı Kuruldu")}, {2, QStringLiteral("Bağ. Kurulamadı")}}},
    };
    return v;
}

} // namespace

const QStringList &CihazKolonlari::shownFields()
{
    static const QStringList f{QStringLiteral("aktif"),    QStringLiteral("cihazno"), QStringLiteral("cihazadi"),
                               QStringLiteral("baglantitipi"), QStringLiteral("makineno"), QStringLiteral("portno"),
                               QStringLiteral("baudrate"), QStringLiteral("ipadres"), QStringLiteral("ipport"),
                               QStringLiteral("durum")};
    return f;
}

// The field name is read from the source's header, not from a fixed list, so it follows whatever
// column order the source has; it is empty when there is no source model.
QString CihazKolonlari::field(int column) const
{
    return sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal).toString() : QString();
}

QVariant CihazKolonlari::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString f = field(section);
        return captions().value(f, f);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant CihazKolonlari::data(const QModelIndex &index, int role) const
{
    const QString f = field(index.column());
    // The checks below look at the stored code, read as EditRole, not at any text the source
    // displays.
    const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
    // An "aktif" of 1 is checked and any other value unchecked; its DisplayRole is empty, so no
    // number appears beside the box.
    if (f == QLatin1String("aktif")) {
        if (role == Qt::CheckStateRole)
            return raw.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QVariant();
    }
    if (f == QLatin1String("durum") && role == Qt::DecorationRole)
        return durumIkonu(raw.toInt());
    // Other roles, such as EditRole, keep the raw code.
    if (role == Qt::DisplayRole && valueLists().contains(f))
        return valueLists().value(f).text(raw);
    return QIdentityProxyModel::data(index, role);
}

bool CihazKolonlari::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Ticking stores 1 and clearing stores 0, written as EditRole so that data() reads back the
    // same codes.
    if (field(index.column()) == QLatin1String("aktif") && role == Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags CihazKolonlari::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const QString name = field(index.column());
    if (name == QLatin1String("durum"))
        f &= ~Qt::ItemIsEditable;
    // The check box is the only way to change "aktif".
    if (name == QLatin1String("aktif"))
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

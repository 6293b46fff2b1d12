/*
 * Presents the device table through a pass-through proxy that changes only how some cells look and
 * behave, depending on which window shows them. Each column's field name is read from the source
 * model's horizontal header, and that name picks the caption, the value list, the state icon or
 * the check box; any other field passes through unchanged. "aktif" becomes a check box that stores
 * 1 or 0, and "durum" is read-only with an icon made from its code. Coded fields display their
 * list text, while the edit role still carries the stored code.
 */
#include "cihazkolonlari.h"

#include "stateicons.h"
#include "valuelist.h"

#include <QHash>

namespace {

using Pencere = CihazKolonlari::Pencere;

// A window's own caption wins over the common one, and a field found in neither keeps its name as
// the caption: "cihazno" gives "Cz.No" in the panel, "ipport" gives "IP Port" in both windows, and
// an unknown "x" stays "x".
QString caption(Pencere pencere, const QString &field)
{
    static const QHash<QString, QString> common{
        {QStringLiteral("aktif"), QStringLiteral("Aktif")},
        {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı")},
        {QStringLiteral("makineno"), QStringLiteral("Mk.No")},
        {QStringLiteral("baudrate"), QStringLiteral("Baudrate")},
        {QStringLiteral("ipadres"), QStringLiteral("IP Adres")},
        {QStringLiteral("ipport"), QStringLiteral("IP Port")},
        {QStringLiteral("durum"), QStringLiteral("Durum")},
    };
    static const QHash<QString, QString> panel{
        {QStringLiteral("cihazno"), QStringLiteral("Cz.No")},
        {QStringLiteral("baglantitipi"), QStringLiteral("Bağlan.Tipi")},
        {QStringLiteral("portno"), QStringLiteral("Port")},
    };
    static const QHash<QString, QString> kapiAyar{
        {QStringLiteral("cihazno"), QStringLiteral("Cihaz No")},
        {QStringLiteral("baglantitipi"), QStringLiteral("Bağlantı Tipi")},
        {QStringLiteral("portno"), QStringLiteral("Port No")},
    };
    const QHash<QString, QString> &own = pencere == Pencere::Panel ? panel : kapiAyar;
    return own.value(field, common.value(field, field));
}

// Returns a pointer into function-local statics, so it stays valid for the life of the program. A
// nullptr means the field has no list and shows its raw value.
const ValueList *valueList(Pencere pencere, const QString &field)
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
    };
    static const ValueList panelDurum{{1, QStringLiteral("Bağlantı Kuruldu")}, {2, QStringLiteral("Bağ. Kurulamadı")}};
    static const ValueList kapiDurum{{1, QStringLiteral("Bağlantı Kuruldu")},
                                     {2, QStringLiteral("Bağlantı Kurulamadı")}};
    // Only "durum" has different texts per window, so it is answered before the shared table,
    // which has no entry for it.
    if (field == QLatin1String("durum")) return pencere == Pencere::Panel ? &panelDurum : &kapiDurum;
    const auto it = v.constFind(field);
    return it == v.cend() ? nullptr : &it.value();
}

} // namespace

CihazKolonlari::CihazKolonlari(Pencere pencere, QObject *parent) : QIdentityProxyModel(parent), m_pencere(pencere)
{
}

const QStringList &CihazKolonlari::shownFields() const
{
    static const QStringList panel{QStringLiteral("aktif"),    QStringLiteral("cihazno"), QStringLiteral("cihazadi"),
                                   QStringLiteral("baglantitipi"), QStringLiteral("makineno"), QStringLiteral("portno"),
                                   QStringLiteral("baudrate"), QStringLiteral("ipadres"), QStringLiteral("ipport"),
                                   QStringLiteral("durum")};
    // The door window keeps the device number out of sight: the window gives it.
    static const QStringList kapiAyar{QStringLiteral("aktif"),   QStringLiteral("cihazadi"),
                                      QStringLiteral("baglantitipi"), QStringLiteral("makineno"),
                                      QStringLiteral("portno"),  QStringLiteral("baudrate"),
                                      QStringLiteral("ipadres"), QStringLiteral("ipport"),
                                      QStringLiteral("durum")};
    // A reference to a static list is returned, so callers may keep it.
    return m_pencere == Pencere::Panel ? panel : kapiAyar;
}

// Reads the source's header rather than this proxy's, so the lookups do not recurse into the
// captions. Without a source, every column has an empty name and matches no special case.
QString CihazKolonlari::field(int column) const
{
    return sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal).toString() : QString();
}

QVariant CihazKolonlari::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are replaced; other roles and the vertical header come from
    // the source unchanged.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return caption(m_pencere, field(section));
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant CihazKolonlari::data(const QModelIndex &index, int role) const
{
    const QString f = field(index.column());
    // The stored value is read in the edit role whatever role was asked for, so the check state,
    // the icon and the list text all work from the code rather than from the source's display
    // text.
    const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
    if (f == QLatin1String("aktif")) {
        // Only a stored 1 is ticked; 0, null or any other number shows unchecked. The display text
        // is emptied so no digit appears beside the box.
        if (role == Qt::CheckStateRole)
            return raw.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QVariant();
    }
    if (f == QLatin1String("durum") && role == Qt::DecorationRole)
        return durumIkonu(raw.toInt());
    // Display role only: for example, a stored baudrate 3 shows "38400", while the edit role still
    // yields 3 for the editor.
    if (role == Qt::DisplayRole)
        if (const ValueList *list = valueList(m_pencere, f)) return list->text(raw);
    return QIdentityProxyModel::data(index, role);
}

bool CihazKolonlari::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The check box reports Qt::Checked, which is stored as 1; anything else is stored as 0. Both
    // go through the edit role so the source sees a plain number.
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
    // Editable is removed so a double click cannot open a text editor on the number; the value
    // changes only by toggling the check box.
    if (name == QLatin1String("aktif"))
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
}

#pragma once

#include <QIdentityProxyModel>

// The device grids' view of `cihazlar`: captions, value lists, the state icon, the "Aktif" check
// box; every other cell edits the stored value. The panel's window and the management program's
// door window differ in a few captions and the shown fields.
class CihazKolonlari : public QIdentityProxyModel
{
    Q_OBJECT
public:
    enum class Pencere { Panel, KapiAyar };

    explicit CihazKolonlari(Pencere pencere = Pencere::Panel, QObject *parent = nullptr);

    // Fields in the order the grid shows them; the others are hidden.
    const QStringList &shownFields() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString field(int column) const;

    Pencere m_pencere;
};

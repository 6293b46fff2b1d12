#pragma once

#include <QIdentityProxyModel>

// The device grid's view of `cihazlar`: captions, value lists, the state icon, the "Aktif" check
// box; every other cell edits the stored value.
class CihazKolonlari : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Fields in the order the grid shows them; the others are hidden.
    static const QStringList &shownFields();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString field(int column) const;
};

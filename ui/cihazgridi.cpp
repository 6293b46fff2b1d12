/*
 * Builds a DatasetGrid over cihaztable, with the columns defined in a DatasetColumns. Panel
 * layouts add the cihazno column and use shorter captions. Value lists turn stored integers into
 * texts for display and give the Choice editors their items. Errors from the grid and its columns
 * go to dialogs.sqlError on the grid's window. The grid is returned, and both objects are created
 * with parent as their Qt parent.
 */
#include "cihazgridi.h"

#include "datasetcolumns.h"
#include "datasetgrid.h"
#include "dialogs.h"
#include "stateicons.h"
#include "valuelist.h"

#include <QHeaderView>

DatasetGrid *cihazGridi(Dataset &cihaztable, CihazGridi pencere, Dialogs &dialogs, QWidget *parent)
{
    using Editor = DatasetColumns::Editor;
    const bool panel = pencere == CihazGridi::Panel;
    // Built once, since their texts never change; durum below is built on each call because one of
    // its texts depends on panel.
    static const ValueList baglantitipi{{1, QStringLiteral("Ethernet")}, {2, QStringLiteral("Comm Port")}};
    static const ValueList portno{{1, QStringLiteral("Com1")},
                                  {2, QStringLiteral("Com2")},
                                  {3, QStringLiteral("Com3")},
                                  {4, QStringLiteral("Com4")}};
    static const ValueList baudrate{{1, QStringLiteral("9600")},
                                    {2, QStringLiteral("19200")},
                                    {3, QStringLiteral("38400")},
                                    {4, QStringLiteral("57600")},
                                    {5, QStringLiteral("115200")}};
    const ValueList durum{
        {1, QStringLiteral("Bağlantı Kuruldu")},
        {2, panel ? QStringLiteral("Bağ. Kurulamadı") : QStringLiteral("Bağlantı Kurulamadı")}};

    auto *columns = new DatasetColumns(parent);
    columns->setDataset(&cihaztable);
    // Returns the new column's index; a display mapping is set only for a non-empty list, and
    // Choice editors get a function returning a copy of the list.
    const auto add = [columns](const QString &caption, const char *field, Editor editor,
                               const ValueList &list = {}) {
        DatasetColumns::Column c{caption, QString::fromLatin1(field), {}, {}, {}};
        if (!list.items().isEmpty()) c.display = DatasetColumns::valueList(list);
        const int at = columns->addColumn(c);
        if (editor == Editor::Choice)
            columns->setEditor(at, editor, [list] { return list; });
        else
            columns->setEditor(at, editor);
        return at;
    };
    add(QStringLiteral("Aktif"), "aktif", Editor::Check);
    if (panel) add(QStringLiteral("Cz.No"), "cihazno", Editor::Integer);
    add(QStringLiteral("Cihaz Adı"), "cihazadi", Editor::Text);
    add(panel ? QStringLiteral("Bağlan.Tipi") : QStringLiteral("Bağlantı Tipi"), "baglantitipi",
        Editor::Choice, baglantitipi);
    add(QStringLiteral("Mk.No"), "makineno", Editor::Integer);
    add(panel ? QStringLiteral("Port") : QStringLiteral("Port No"), "portno", Editor::Choice, portno);
    add(QStringLiteral("Baudrate"), "baudrate", Editor::Choice, baudrate);
    add(QStringLiteral("IP Adres"), "ipadres", Editor::Text);
    add(QStringLiteral("IP Port"), "ipport", Editor::Integer);
    // Added without an editor: the state is only shown, as its text and an icon from durumIkonu on
    // the stored integer.
    const int durumSutunu = columns->addColumn(
        {QStringLiteral("Durum"), QStringLiteral("durum"), DatasetColumns::valueList(durum), {}, {}});
    columns->setIcon(durumSutunu, [](const QVariant &v) { return QVariant(durumIkonu(v.toInt())); });

    auto *grid = new DatasetGrid(parent);
    grid->setObjectName(QStringLiteral("gridcihaz"));
    grid->setColumns(columns);
    grid->setEditable(true);
    grid->setAlternatingRowColors(true);
    // Captures dialogs by reference, so dialogs must outlive the grid.
    const auto hata = [&dialogs, grid](const SqlError &e) { dialogs.sqlError(grid->window(), e); };
    grid->onError = hata;
    columns->onError = hata;
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
    // A state change of a reader shows at once, its text fitting the column.
    QObject::connect(columns, &QAbstractItemModel::dataChanged, grid,
                     [grid, durumSutunu] { grid->resizeColumnToContents(durumSutunu); });
    // After a reset, every column is fitted again, since any value may have changed.
    QObject::connect(columns, &QAbstractItemModel::modelReset, grid,
                     [grid] { grid->resizeColumnsToContents(); });
    return grid;
}

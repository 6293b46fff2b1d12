#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The panel program's command line: the instance name, then up to ten device numbers it serves
// (positions beyond the eleventh are ignored; an argument that is not a whole number is skipped).
struct PanelArgs
{
    QString instanceName;
    QList<int> devices;

    // `arguments` without the program's own name.
    static PanelArgs parse(const QStringList &arguments);

    // The single-instance key: one running copy per instance name.
    QString instanceKey() const { return QStringLiteral("AccessKontrolPanel") + instanceName; }
};

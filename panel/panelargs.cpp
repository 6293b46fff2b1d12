/*
 * Takes the first argument as the instance name and positions 1 to 10 as device numbers, skipping
 * any that are not whole numbers.
 */
#include "panelargs.h"

PanelArgs PanelArgs::parse(const QStringList &arguments)
{
    PanelArgs a;
    if (!arguments.isEmpty())
        a.instanceName = arguments.first();
    for (int i = 1; i < arguments.size() && i <= 10; ++i) {
        bool ok = false;
        const int n = arguments[i].trimmed().toInt(&ok);
        if (ok)
            a.devices << n;
    }
    return a;
}

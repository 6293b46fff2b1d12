#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The SQL of the device table `cihazlar`.
namespace store::cihazlar
{

// Every device row, or only the given devices when the list is not empty, in device order.
QString selectText(const QList<int> &devices = {});
// Marks the devices (all of them when the list is empty) as not connected.
void durumSifirla(const QSqlDatabase &db, const QList<int> &devices = {});
// Writes a device's link state (0 not tried, 1 connected, 2 not reachable).
void durumYaz(const QSqlDatabase &db, int cihazno, int durum);

} // namespace store::cihazlar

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
// Removes every device row (automatic addressing of EGS readers starts from an empty table).
void bosalt(const QSqlDatabase &db);
// The row of the n-th EGS reader found by automatic addressing: device number n, name "Cihaz" + n,
// bus address `cihazadres`, active, serial connection.
void egsCihaziEkle(const QSqlDatabase &db, int n, int cihazadres);

// The device numbers in use, in ascending order.
QList<int> numaralar(const QSqlDatabase &db);
// A link was made: state 1, the failed attempts cleared.
void baglandi(const QSqlDatabase &db, int cihazno);
// A link could not be made: state 2 and one failed attempt more; returns the attempts counted now.
int baglanamadi(const QSqlDatabase &db, int cihazno);
// The failed attempts counted since the last link.
void denemesayisiYaz(const QSqlDatabase &db, int cihazno, int denemesayisi);
// Whether the device is tried at all (1) or left alone (0).
void aktifYaz(const QSqlDatabase &db, int cihazno, int aktif);

} // namespace store::cihazlar

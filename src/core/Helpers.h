#pragma once

#include "platform/Money.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Small operations shared by every window.

// An integer in French words for invoices and delivery notes ("Quatre-Vingt Un").
QString NumberToWords(qint64 n);
// An amount in words as the invoices write it: "… Dinars ." for whole dinars, else
// "… Dinars et 32 Cts." (the cents taken from the fixed-point amount).
QString AmountInWords(Money amount);
// True when the text is a number in the program's format ("." decimals), not "." alone.
bool IsNumber(const QString& text);
// Makes a file the program wrote readable by its owner only, and by the group too when
// `reference` (the year's database) is group-readable (a shared set-up); never by others.
void keepFromOthers(const QString& path, const QString& reference);
// Removes the files of `folder` matching `patterns` last written more than `days` days ago.
void removeOlderThan(const QString& folder, const QStringList& patterns, int days);

// Whether two names are one, their case and accents aside ("sonelgaz" and "SONELGAZ", "Béjaïa"
// and "BEJAIA"), as the database's UNICODE_CI_AI collation compares them.
bool sameName(const QString& a, const QString& b);
// Puts `fill` in front of `text` once for each character `text` lacks to reach `width`.
QString PadLeft(const QString& text, const QString& fill, qint16 width);
// "2.0.0.1": major, minor, release and build of the program.
QString VersionString();
// The program file's name without extension, " v. ", and the version.
QString AppCaption();
// Whether the system has a route to the internet (a default route on an interface that is up);
// sends nothing on the network.
bool IsInternetConnected();

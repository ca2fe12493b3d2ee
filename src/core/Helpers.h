#pragma once

#include "platform/Money.h"

#include <QString>
#include <QtGlobal>

// Small operations shared by every window.

// An integer in French words for invoices and delivery notes ("Quatre-Vingt Un").
QString NumberToWords(qint64 n);
// An amount in words as the invoices write it: "… Dinars ." for whole dinars, else
// "… Dinars et 32 Cts." (the cents taken from the fixed-point amount).
QString AmountInWords(Money amount);
// True when the text is a number in the program's format ("." decimals), not "." alone.
bool IsNumber(const QString& text);
// Puts `fill` in front of `text` once for each character `text` lacks to reach `width`.
QString PadLeft(const QString& text, const QString& fill, qint16 width);
// "2.0.0.1": major, minor, release and build of the program.
QString VersionString();
// The program file's name without extension, " v. ", and the version.
QString AppCaption();
// Whether the system has a route to the internet (a default route on an interface that is up);
// sends nothing on the network.
bool IsInternetConnected();

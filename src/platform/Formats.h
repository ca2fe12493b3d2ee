#pragma once

#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

class QImage;

// The program's own formats, applied inside the program whatever the desktop's regional
// settings say: dates dd/MM/yyyy, "." decimals, blank-grouped thousands.
namespace formats {

inline constexpr const char* DateFormat = "dd/MM/yyyy";
inline constexpr const char* TimeFormat = "HH:mm:ss";

QString date(const QDate& d);
QString time(const QTime& t);
// An amount in dinars as the windows and documents say it: "1 234.50 DA".
QString dinars(Money m);
// Strict dd/MM/yyyy (one or two digits for day and month accepted); empty when not a real date.
std::optional<QDate> parseDate(const QString& text);
// A date as a clerk types it: "15/03/1985", "15031985", "15/3/85" (or with "." or "-"). A
// two-digit year is, for a past date (a birth, a licence), of this century up to this year, else
// of the last one; for any other date (a rental, an insurance end), the one nearest this year.
enum class TwoDigitYear { Past, Nearest };
std::optional<QDate> parseTypedDate(const QString& text, const QDate& today = QDate::currentDate(),
                                    TwoDigitYear rule = TwoDigitYear::Past);
// The form a date is typed in, for the messages that refuse one.
QString typedDateHint();
// A plain number in the program's format: optional sign, digits, at most one ".".
// Empty when the text is not such a number.
std::optional<double> parseNumber(const QString& text);

// Applies the formats to the program itself (Qt's default locale, and Qt's own dialogs in French): the
// desktop settings are left alone.
void applyToApplication();

// A picture's file bytes in `format` ("PNG", or "JPEG" at `quality` 0-100; -1: the format's own).
QByteArray imageBytes(const QImage& image, const char* format = "PNG", int quality = -1);

} // namespace formats

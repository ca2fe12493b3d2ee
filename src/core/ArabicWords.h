#pragma once

#include "platform/Money.h"

#include <QString>

// Numbers and amounts in Arabic words, for documents printed in Arabic.
namespace arabic {

// A whole number in words: "ثلاثة آلاف ومائتان وخمسون"; the counted thousands, millions and
// billions take the dual (ألفان), the plural after three to ten (آلاف), the singular accusative
// after eleven to ninety-nine (ألفا), the singular after a hundred (مائة ألف); a dual hundred
// before them loses its nūn (مائتا ألف). Negative numbers are said as their size.
QString numberInWords(qint64 n);

// An amount as a document writes it: "فقط <dinars> دينار جزائري لا غير", with
// "و<centimes> سنتيم" before "لا غير" when there are centimes (rounded to two decimals).
QString amountInWords(Money amount);

} // namespace arabic

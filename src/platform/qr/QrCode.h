#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// QR codes (libqrencode): a text to a black-on-white picture a phone or a scanner reads.
namespace qr {

// The code of `text` (its UTF-8 bytes, error correction M) with its quiet zone of four modules,
// `module` pixels a module; a null image when the text is too long for a code.
QImage image(const QString& text, int module = 8);
// The same as PNG bytes (empty when the text cannot be encoded).
QByteArray png(const QString& text, int module = 8);

} // namespace qr

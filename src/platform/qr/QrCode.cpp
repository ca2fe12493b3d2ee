/*
 * Turns a text into a QR picture: libqrencode lays out the modules, one byte each, these are
 * enlarged into a one-bit image, and the PNG form is encoded from that same image.
 */
#include "QrCode.h"

#include "platform/Formats.h"

#include <memory>
#include <qrencode.h>

namespace qr {

QImage image(const QString& text, int module)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    // A null code means the library could not encode the text; a module below 1 would give no
    // pixels.
    if (!code || module < 1) return {};
    constexpr int quiet = 4;
    // For a code 21 modules wide at 8 pixels: (21 + 8) * 8 = 232.
    const int side = (code->width + 2 * quiet) * module;
    QImage img(side, side, QImage::Format_Mono);
    img.fill(1); // white: index 1 of the mono table below
    img.setColor(0, qRgb(0, 0, 0));
    img.setColor(1, qRgb(255, 255, 255));
    // Only the lowest bit of a byte tells dark from light.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < module; ++dy)
                    for (int dx = 0; dx < module; ++dx)
                        img.setPixel((quiet + x) * module + dx, (quiet + y) * module + dy, 0);
    return img;
}

QByteArray png(const QString& text, int module)
{
    const QImage img = image(text, module);
    return img.isNull() ? QByteArray() : formats::imageBytes(img);
}

} // namespace qr

/*
 * Has libqrencode compute the module grid for some bytes and copies it into a Qt image.
 */
#include "app/QRCodeImage.h"

#include <memory>
#include <qrencode.h>

namespace bcv {

QImage EncodeQRCode(const QByteArray &AData)
{
    if (AData.isEmpty())
        return {};
    // The deleter frees the library's structure on every return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(AData.size()), reinterpret_cast<const unsigned char *>(AData.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    constexpr int kQuietZone = 4;
    const int width = code->width;
    // A grid 21 modules wide gives a 29-pixel square.
    QImage image(width + 2 * kQuietZone, width + 2 * kQuietZone, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The grid is stored row by row, and the lowest bit of each byte marks a dark module.
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                image.setPixel(x + kQuietZone, y + kQuietZone, qRgb(0, 0, 0));
    return image;
}

} // namespace bcv

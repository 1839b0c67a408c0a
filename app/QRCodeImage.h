// QR codes drawn as images.
#pragma once

#include <QByteArray>
#include <QImage>

namespace bcv {

/// The QR code of the bytes: one pixel per module, black on white, with a quiet zone of four modules on
/// every side. A null image for empty data or data the encoder refuses. Any thread.
QImage EncodeQRCode(const QByteArray &AData);

} // namespace bcv

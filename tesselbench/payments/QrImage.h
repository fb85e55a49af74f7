#pragma once
// The on-screen QR code of the payment page, drawn offscreen: the text
// encoded as UTF-8 with the encoding mode chosen automatically, a quiet zone
// of 2 modules, one pixel a module; then scaled into the paint box.

#include <QImage>
#include <QSize>
#include <QString>

constexpr int kQrQuietZone = 2;

// One pixel a module, quiet zone included: black dark modules, white
// otherwise. A null image for an empty text or one too long for a QR code.
QImage QrBitmap(const QString& Text);

// The paint box's picture: white, with the bitmap stretched from (0, 0) by
// the factor box width / bitmap width when the box is narrower than it is
// tall, else box height / bitmap height, its size cut to whole pixels. A
// null bitmap leaves the box white.
QImage DrawQrInBox(const QImage& Bitmap, QSize Box);

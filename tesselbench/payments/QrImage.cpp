/*
 * Turns text into a QR bitmap with ZXing, one pixel a module, and then resamples that bitmap into
 * a white picture of the paint box's size. QrBitmap's null image carries an empty text or an
 * encoding failure to DrawQrInBox, which then leaves the box blank.
 */
#include "tesselbench/payments/QrImage.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

QImage QrBitmap(const QString& Text) {
  if (Text.isEmpty()) return {};
  ZXing::BitMatrix Matrix;
  try {
    ZXing::MultiFormatWriter Writer(ZXing::BarcodeFormat::QRCode);
    Writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(kQrQuietZone);
    // Width and height 0: one pixel a module.
    Matrix = Writer.encode(Text.toStdWString(), 0, 0);
  } catch (const std::exception&) {
    return {};  // the text does not fit any version
  }
  QImage Bitmap(Matrix.width(), Matrix.height(), QImage::Format_RGB32);
  for (int Y = 0; Y < Matrix.height(); ++Y)
    for (int X = 0; X < Matrix.width(); ++X)
      Bitmap.setPixel(X, Y, Matrix.get(X, Y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return Bitmap;
}

QImage DrawQrInBox(const QImage& Bitmap, QSize Box) {
  // expandedTo keeps the picture at least 1x1, so a zero or negative box still yields a valid
  // white image.
  QImage Out(Box.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  Out.fill(Qt::white);
  if (Bitmap.isNull() || Box.isEmpty()) return Out;
  const double Factor = Box.width() < Box.height()
                            ? static_cast<double>(Box.width()) / Bitmap.width()
                            : static_cast<double>(Box.height()) / Bitmap.height();
  // Nearest-neighbour scaling: a 25-module bitmap in a 100x200 box gives Factor 4 and W = H = 100,
  // and output pixel 7 samples source pixel 7*25/100 = 1.
  const int W = static_cast<int>(Bitmap.width() * Factor);
  const int H = static_cast<int>(Bitmap.height() * Factor);
  for (int Y = 0; Y < std::min(H, Out.height()); ++Y)
    for (int X = 0; X < std::min(W, Out.width()); ++X)
      Out.setPixel(X, Y, Bitmap.pixel(X * Bitmap.width() / W, Y * Bitmap.height() / H));
  return Out;
}

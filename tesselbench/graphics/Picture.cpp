/*
 * Reads pictures through QImageReader into RGB32 with transparency laid over white, turns picture
 * rows into device dot bytes, and makes two 1-bit pictures. Both readers share Read, and both
 * conversions build their result through MonoOf from a per-pixel decision. Their black, colour
 * index 1, is pure black, which is exactly what GetLineData counts as a dot.
 */
#include "tesselbench/graphics/Picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>

#include "common/text/Intl.h"

int RowBytes(TGraphBuffer Buffer) {
  return Buffer == TGraphBuffer::Graphics512 ? kGraphics512RowBytes : kExtendedRowBytes;
}

namespace {

std::optional<QImage> Read(QImageReader& Reader, const QString& Name, QString& Why) {
  const auto Fail = [&](const QString& Reason) -> std::optional<QImage> {
    Why = QString::fromUtf8(_("Не удалось прочитать изображение «%1»: %2")).arg(Name, Reason);
    return std::nullopt;
  };
  // The format is judged from the bytes, not the file suffix, and orientation metadata is ignored,
  // so rows print as stored.
  Reader.setDecideFormatFromContent(true);
  Reader.setAutoTransform(false);
  // size() can be invalid before decoding; the check after read() covers that case.
  const QSize Size = Reader.size();
  if (Size.isValid() &&
      (Size.width() > kMaxPictureSide || Size.height() > kMaxPictureSide)) {
    return Fail(QString::fromUtf8(_("изображение больше %1 точек")).arg(kMaxPictureSide));
  }
  QImage Image;
  if (!Reader.read(&Image) || Image.isNull()) return Fail(Reader.errorString());
  if (Image.width() > kMaxPictureSide || Image.height() > kMaxPictureSide)
    return Fail(QString::fromUtf8(_("изображение больше %1 точек")).arg(kMaxPictureSide));
  // Transparent pixels over white paper.
  QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  QImage Out(Argb.size(), QImage::Format_RGB32);
  for (int Y = 0; Y < Argb.height(); ++Y) {
    const auto* Src = reinterpret_cast<const QRgb*>(Argb.constScanLine(Y));
    auto* Dst = reinterpret_cast<QRgb*>(Out.scanLine(Y));
    for (int X = 0; X < Argb.width(); ++X) {
      const int A = qAlpha(Src[X]);
      // Alpha blend onto white, rounded: A = 0 gives 255 for any C, A = 255 gives C, and A = 128
      // with C = 0 gives (32385 + 127) / 255 = 127.
      const auto Blend = [A](int C) { return (C * A + 255 * (255 - A) + 127) / 255; };
      Dst[X] = qRgb(Blend(qRed(Src[X])), Blend(qGreen(Src[X])), Blend(qBlue(Src[X])));
    }
  }
  return Out;
}

// A 1-bit picture (colour 0 white, 1 black) of the decision for every pixel.
template <typename TIsBlack>
QImage MonoOf(QSize Size, const TIsBlack& IsBlack) {
  QImage Out(Size, QImage::Format_Mono);
  Out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  Out.fill(0);
  for (int Y = 0; Y < Size.height(); ++Y) {
    uchar* Line = Out.scanLine(Y);
    for (int X = 0; X < Size.width(); ++X)
      if (IsBlack(X, Y)) Line[X >> 3] |= static_cast<uchar>(0x80 >> (X & 7));
  }
  return Out;
}

}  // namespace

std::optional<QImage> ReadPicture(const QString& FileName, QString& Why) {
  QImageReader Reader(FileName);
  return Read(Reader, QFileInfo(FileName).fileName(), Why);
}

std::optional<QImage> ReadPictureData(const QByteArray& Data, const QString& Name, QString& Why) {
  QBuffer Buffer;
  Buffer.setData(Data);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer);
  return Read(Reader, Name, Why);
}

QString PictureSizeText(const QImage& Picture) {
  return QStringLiteral("%1x%2").arg(Picture.width()).arg(Picture.height());
}

QByteArray GetLineData(const QImage& Picture, int Row, TGraphBuffer Buffer, bool Clip) {
  int Length = RowBytes(Buffer);
  // Clip example: a width of 100 gives (100 + 7) / 8 = 13 bytes instead of 40 or 64.
  if (Clip) Length = std::min(Length, (Picture.width() + 7) / 8);
  QByteArray Data(Length, '\0');
  if (Row < 0 || Row >= Picture.height()) return Data;
  // Pixels past Length · 8 are dropped, so a 500-wide picture in the extended buffer yields its
  // first 320 columns.
  const int Columns = std::min(Picture.width(), Length * 8);
  for (int X = 0; X < Columns; ++X) {
    // Alpha is masked off; unlike Format_Mono, the leftmost pixel of each byte goes to bit 0.
    if ((Picture.pixel(X, Row) & 0xFFFFFF) == 0)
      Data[X / 8] = static_cast<char>(static_cast<std::uint8_t>(Data[X / 8]) | (1u << (X % 8)));
  }
  return Data;
}

QImage Monochrome1(const QImage& Picture) {
  if (Picture.isNull()) return {};
  const QImage Rgb = Picture.convertToFormat(QImage::Format_RGB32);
  const auto Intensity = [&Rgb](int X, int Y) -> std::int64_t {
    const std::int64_t R = qRed(reinterpret_cast<const QRgb*>(Rgb.constScanLine(Y))[X]);
    return 3 * R * R;
  };
  std::int64_t Sum = 0;
  for (int Y = 0; Y < Rgb.height(); ++Y)
    for (int X = 0; X < Rgb.width(); ++X) Sum += Intensity(X, Y);
  // Example: two pixels with R 0 and 255 give Sum 195075 and Count 2, so only the first turns
  // black; a uniform picture turns all white.
  const std::int64_t Count = static_cast<std::int64_t>(Rgb.width()) * Rgb.height();
  // mean > v, compared without dividing: Sum > v · Count.
  return MonoOf(Rgb.size(), [&](int X, int Y) { return Sum > Intensity(X, Y) * Count; });
}

QImage Monochrome2(const QImage& Picture) {
  if (Picture.isNull()) return {};
  const QImage Rgb = Picture.convertToFormat(QImage::Format_RGB32);
  const int W = Rgb.width(), H = Rgb.height();
  const auto Pixel = [&Rgb](int X, int Y) {
    return reinterpret_cast<const QRgb*>(Rgb.constScanLine(Y))[X];
  };
  const auto Brightness = [&Pixel](int X, int Y) {
    const QRgb C = Pixel(X, Y);
    return qRed(C) + qGreen(C) + qBlue(C);
  };
  const auto IsBlackNow = [&Pixel](int X, int Y) { return (Pixel(X, Y) & 0xFFFFFF) == 0; };
  return MonoOf(Rgb.size(), [&](int X, int Y) {
    // Tested before the first column and row, so a picture one pixel wide or high comes out all
    // white.
    if (X == W - 1 || Y == H - 1) return false;
    if (X == 0 || Y == 0) return IsBlackNow(X, Y);  // unchanged (as black or not)
    int Around = 0;
    for (int DY = -1; DY <= 1; ++DY)
      for (int DX = -1; DX <= 1; ++DX)
        if (DX || DY) Around += Brightness(X + DX, Y + DY);
    // Brightness reads Rgb, never the result, so neighbours are taken before any change. Example:
    // 300 amid eight 765s gives 2400 < 6120, black; a flat area gives equality, white.
    return 8 * Brightness(X, Y) < Around;
  });
}

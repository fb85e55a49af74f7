/*
 * Turns a picture, read from a file or from bytes in memory, into rows of kImageRowBytes bytes of
 * dot bits. Both public functions wrap their source in a QImageReader and pass it to Rows. Rows
 * refuses pictures that are too high, decodes the picture, converts it to ARGB32 and sets a bit
 * for each dark, opaque pixel. Error messages name the file without its directory, or "-" for
 * data.
 */
#include "tessel/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "common/text/Intl.h"

namespace tessel {

namespace {

bool Rows(QImageReader& Reader, const QString& Name, bool Center, std::vector<QByteArray>& Out,
          QString& Why) {
  const auto Fail = [&](const QString& Reason) {
    Why = QString::fromUtf8(_("Не удалось загрузить изображение «%1»: %2")).arg(Name, Reason);
    return false;
  };
  Reader.setDecideFormatFromContent(true);
  const QSize Size = Reader.size();
  if (Size.isValid() && Size.height() > kMaxImageLines)
    return Fail(QString::fromUtf8(_("выше %1 строк графики")).arg(kMaxImageLines));
  if (Size.isValid() && Size.width() > 16384) return Fail(Reader.errorString());
  QImage Image;
  if (!Reader.read(&Image) || Image.isNull()) return Fail(Reader.errorString());
  if (Image.height() > kMaxImageLines)
    return Fail(QString::fromUtf8(_("выше %1 строк графики")).arg(kMaxImageLines));
  const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
  const int Dots = kImageRowBytes * 8;
  const int Width = std::min(Argb.width(), Dots);
  // Centring example: 320 dots and a picture 200 pixels wide give Left = 60, so its pixels land on
  // dots 60..259.
  const int Left = Center ? (Dots - Width) / 2 : 0;
  std::vector<QByteArray> Result;
  for (int Y = 0; Y < Argb.height(); ++Y) {
    QByteArray Row(kImageRowBytes, '\0');
    const auto* Line = reinterpret_cast<const QRgb*>(Argb.constScanLine(Y));
    for (int X = 0; X < Width; ++X) {
      if (qAlpha(Line[X]) < 128 || qGray(Line[X]) >= 128) continue;
      const int Dot = Left + X;
      // Dot 61 sets bit 5 of byte 7; bit 0 is the leftmost dot.
      Row[Dot / 8] = static_cast<char>(static_cast<std::uint8_t>(Row[Dot / 8]) | (1u << (Dot % 8)));
    }
    Result.push_back(Row);
  }
  // Out changes only here, so any failure leaves it as it was.
  Out.swap(Result);
  return true;
}

}  // namespace

bool ReadImageRows(const QString& FileName, bool Center, std::vector<QByteArray>& Out,
                   QString& Why) {
  QImageReader Reader(FileName);
  return Rows(Reader, QFileInfo(FileName).fileName(), Center, Out, Why);
}

bool ImageRowsFromData(const QByteArray& Data, bool Center, std::vector<QByteArray>& Out,
                       QString& Why) {
  QBuffer Buffer;
  Buffer.setData(Data);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer);
  return Rows(Reader, QStringLiteral("-"), Center, Out, Why);
}

}  // namespace tessel

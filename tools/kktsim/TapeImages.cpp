/*
 * Draws one finished document as a white image 576 dots wide and saves it as a PNG.
 * RenderTapeImage sizes the image first, then walks the lines in order: a dot line fills one pixel
 * row, and a text line is drawn in a 24-pixel band. WriteTapeImage names the file after the
 * document and writes it through QSaveFile.
 */
#include "tools/kktsim/TapeImages.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include "common/text/Intl.h"

namespace {

constexpr int kPaperDots = 576;
constexpr int kCharWidth = 12;
constexpr int kLineHeight = 24;
constexpr int kMargin = 8;  // blank paper above and below

}  // namespace

QImage RenderTapeImage(const tessel::TPrintedDocument& Document) {
  int Height = 2 * kMargin;
  // Height example: 3 text lines and 100 dot lines give 16 + 72 + 100 = 188 pixels.
  for (const tessel::TPrintedLine& L : Document.Lines) Height += L.Dots.empty() ? kLineHeight : 1;
  QImage Image(kPaperDots, Height, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  QFont Font(QStringLiteral("Monospace"));
  Font.setStyleHint(QFont::Monospace);
  Font.setPixelSize(20);
  Painter.setFont(Font);
  Painter.setPen(Qt::black);
  int Y = kMargin;
  for (const tessel::TPrintedLine& L : Document.Lines) {
    if (!L.Dots.empty()) {
      auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
      // Dot n is bit n % 8 of byte n / 8, counting from the least significant bit. Dots past the
      // data or past 576 stay white.
      for (int Dot = 0; Dot < kPaperDots && Dot / 8 < static_cast<int>(L.Dots.size()); ++Dot)
        if (static_cast<std::uint8_t>(L.Dots[static_cast<std::size_t>(Dot / 8)]) >> (Dot % 8) & 1)
          Row[Dot] = qRgb(0, 0, 0);
      ++Y;
      continue;
    }
    // Every character in a cell of its own, so that columns line up as on
    // the paper; a line longer than the receipt font's 48 characters (a
    // narrower font) gets narrower cells.
    const QString Text = QString::fromStdString(L.Text);
    const int Count = static_cast<int>(Text.size());
    // Cell example: 48 characters give 12-pixel cells, and 64 characters give 576 / 64 = 9.
    const double Cell = Count > kPaperDots / kCharWidth ? double(kPaperDots) / Count : kCharWidth;
    for (int I = 0; I < Count; ++I) {
      if (Text[I].isSpace()) continue;
      Painter.drawText(QRectF(I * Cell, Y, Cell, kLineHeight), Qt::AlignCenter, QString(Text[I]));
    }
    Y += kLineHeight;
  }
  return Image;
}

bool WriteTapeImage(const QString& Dir, const tessel::TPrintedDocument& Document, QString& Why) {
  QString Name = QString::fromStdString(Document.Name);
  // Only ASCII letters, digits, underscores and hyphens are kept in the file name.
  Name.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")));
  const QString Path = QDir(Dir).filePath(Name + QStringLiteral(".png"));
  QSaveFile File(Path);
  // Without a successful commit, QSaveFile leaves any existing file at Path unchanged.
  if (!File.open(QIODevice::WriteOnly) || !RenderTapeImage(Document).save(&File, "PNG") ||
      !File.commit()) {
    Why = QString::fromUtf8(_("kktsim: не удается записать %1: %2")).arg(Path, File.errorString());
    return false;
  }
  return true;
}

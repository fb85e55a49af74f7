#pragma once
// Pictures for the image printing pages, free of widgets: reading a picture
// file, the two conversions to black and white, and the dot rows the device
// loads into its graphics memory.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The device's graphics buffers: "Буфер расшир. графики" holds rows of 320
// dots (40 bytes), "Буфер графики 512" rows of 512 dots (64 bytes).
enum class TGraphBuffer { Extended = 0, Graphics512 = 1 };
constexpr int kExtendedRowBytes = 40;
constexpr int kGraphics512RowBytes = 64;
int RowBytes(TGraphBuffer Buffer);

// The largest picture a page takes, in either direction: far beyond any
// paper, small enough that a hostile file cannot exhaust memory.
constexpr int kMaxPictureSide = 16384;

// Reads a picture (BMP, PNG, JPEG or any other format the picture reader
// knows), from a file or from its bytes. Transparent pixels are laid over
// white, so that they print as paper. On failure nothing is returned and Why
// holds the reason, translated, naming the file.
std::optional<QImage> ReadPicture(const QString& FileName, QString& Why);
std::optional<QImage> ReadPictureData(const QByteArray& Data, const QString& Name, QString& Why);

// "%dx%d": width and height.
QString PictureSizeText(const QImage& Picture);

// One picture row as dot bytes: RowBytes(Buffer) bytes, or with Clip at most
// ceil(width / 8). Bit i (value 1 << i) of byte c is set exactly when the
// pixel in column 8c + i is pure black; columns beyond the picture, and rows
// outside it, give no dots.
QByteArray GetLineData(const QImage& Picture, int Row, TGraphBuffer Buffer, bool Clip);

// Conversion 1: a pixel becomes black when the mean of 3·R² over the picture
// (R the red channel) is greater than its own 3·R², else white. The sums are
// 64-bit, so pictures of any size are measured exactly.
QImage Monochrome1(const QImage& Picture);
// Conversion 2: an inner pixel becomes black when 8 times its brightness
// (R + G + B) is less than the sum of its eight neighbours' brightness
// (measured before any change), else white; the last column and the last row
// become white; the first column and row stay as they were. Pictures
// narrower or lower than 3 pixels have no inner pixels.
QImage Monochrome2(const QImage& Picture);

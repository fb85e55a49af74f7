// kktsim --tape-images: every finished piece of paper becomes a PNG at the
// printer's 576 dots, named by its document number; a QR code the driver
// printed through kktsim reads back with zxing's reader; the picture of a
// document shows its text lines.
#include <gtest/gtest.h>
// zxing-cpp's reader gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "support/Kktsim.h"
#include "support/TempDir.h"
#include "tessel/Tessel.h"

namespace {

QString ReadBarcode(const QImage& Picture) {
  const QImage Gray = Picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView View(Gray.constBits(), Gray.width(), Gray.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(Gray.bytesPerLine()));
  const ZXing::Result R = ZXing::ReadBarcode(View);
  return R.isValid() ? QString::fromStdString(R.text()) : QString();
}

TEST(KktsimTapeImages, DocumentsBecomePicturesAndTheirBarcodesReadBack) {
  TempDir Dir;
  const std::string Map = (Dir.path() / "ports.ini").string();
  std::ofstream(Map) << "[Ports]\n";
  setenv("VARKON_PORTS", Map.c_str(), 1);
  const std::string Images = (Dir.path() / "images").string();
  TKktsim Sim({"--serial", "6", "--tape", (Dir.path() / "tape.txt").string(), "--tape-images",
               Images},
              Map);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  Driver.SetConnectionType(0);
  Driver.SetComNumber(6);
  Driver.SetBaudRate(6);
  Driver.SetTimeout(1000);
  Driver.SetPassword(30);
  const QString Link = QStringLiteral("https://qr.example/pay?sum=10.50&text=Оплата");
  Driver.SetBarCode(Link);
  Driver.SetBarcodeType(3);
  Driver.SetBarcodeParameter3(5);
  ASSERT_EQ(Driver.LoadAndPrint2DBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetCutType(true);
  ASSERT_EQ(Driver.CutCheck(), 0);
  ASSERT_EQ(Driver.OpenSession(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.Disconnect();
  EXPECT_EQ(Sim.Stop(SIGTERM), 0) << Sim.Process().Err();

  const QDir Folder(QString::fromStdString(Images));
  const QStringList Files = Folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(Files.size(), 2) << Files.join(' ').toStdString() << Sim.Process().Err();
  // The QR code's piece ended with the cut after the last document ("N-1"),
  // the shift's opening report is a document of its own, named by its number.
  const QString QrName = Files.filter(QStringLiteral("-")).value(0);
  ASSERT_TRUE(QrName.endsWith(QStringLiteral("-1.png"))) << Files.join(' ').toStdString();
  const QString Number = QrName.section(QLatin1Char('-'), 0, 0);
  const QImage Qr(Folder.filePath(QrName));
  ASSERT_FALSE(Qr.isNull());
  EXPECT_EQ(Qr.width(), 576);
  EXPECT_EQ(ReadBarcode(Qr), Link);
  const QImage Report(Folder.filePath(QStringLiteral("%1.png").arg(Number.toInt() + 1)));
  ASSERT_FALSE(Report.isNull()) << Files.join(' ').toStdString();
  EXPECT_EQ(Report.width(), 576);
  EXPECT_GT(Report.height(), 5 * 24);
  int Dark = 0;
  for (int Y = 0; Y < Report.height(); ++Y)
    for (int X = 0; X < Report.width(); ++X) Dark += qGray(Report.pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 500);  // its text is drawn
}

}  // namespace

// The graphics and barcode methods the driver composes on the virtual KKT:
// a data block from its hexadecimal text (bad text refused before anything
// is sent), a 2D barcode from a text or from the file's bytes, a whole
// picture's rows in several commands, a picture file loaded by LoadImage.
#include <gtest/gtest.h>

#ifdef VARKON_HAVE_VKKT

#include <QImage>

#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tests/support/TempDir.h"

namespace {

class GraphicsMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    tessel::SetInProcessDeviceFactory({});
    tessel::InProcessDevice()->KeepDocuments(true);
    Driver.SetPassword(30);
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  // The dot rows printed since the last cut, after a cut.
  std::vector<std::string> CutRows() {
    Driver.SetCutType(true);
    EXPECT_EQ(Driver.CutCheck(), 0);
    std::vector<std::string> Rows;
    for (const auto& Piece : tessel::InProcessDevice()->TakeDocuments())
      for (const auto& Line : Piece.Lines)
        if (!Line.Dots.empty()) Rows.push_back(Line.Dots);
    return Rows;
  }

  TTessel Driver;
};

TEST_F(GraphicsMethods, BlocksFromHexTextAndTwoDBarcodes) {
  Driver.SetBlockType(0);
  Driver.SetBlockNumber(0);
  for (const char* Bad : {"0G", "123", ""}) {
    Driver.SetBlockDataHex(QString::fromLatin1(Bad));
    EXPECT_EQ(Driver.LoadBlockData(), kResultBadValue) << Bad;
  }
  Driver.SetBlockDataHex(QStringLiteral("41 42 43 "));
  ASSERT_EQ(Driver.LoadBlockData(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetBarcodeType(3);
  Driver.SetBarcodeStartBlockNumber(0);
  Driver.SetBarcodeDataLength(3);
  Driver.SetBarcodeParameter3(4);
  ASSERT_EQ(Driver.Print2DBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_FALSE(CutRows().empty());

  // From BarCode's text, or without one from the bytes of BlockDataHex; the
  // block settings stay as the page left them.
  Driver.SetBarCode(QStringLiteral("Оплата 10.50"));
  Driver.SetBlockNumber(7);
  ASSERT_EQ(Driver.LoadAndPrint2DBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.BlockNumber(), 7);
  Driver.SetBarCode(QString());
  Driver.SetBlockDataHex(QString(200, QLatin1Char('A')).replace(QStringLiteral("AA"), QStringLiteral("41 ")));
  Driver.SetBarcodeType(0);
  Driver.SetBarcodeParameter3(2);
  ASSERT_EQ(Driver.LoadAndPrint2DBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetBlockDataHex(QString());
  EXPECT_EQ(Driver.LoadAndPrint2DBarcode(), kResultBadValue);
}

TEST_F(GraphicsMethods, AWholePictureInSeveralCommandsAndAFileByName) {
  // 13 rows of 40 bytes: more than one command carries.
  QByteArray Rows;
  for (int Row = 0; Row < 13; ++Row) Rows += QByteArray(1, static_cast<char>(1 << (Row % 8))) + QByteArray(39, '\0');
  Driver.SetLineNumber(100);
  Driver.SetLineData(Rows);
  ASSERT_EQ(Driver.WideLoadLineData(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetFirstLineNumber(100);
  Driver.SetLastLineNumber(112);
  ASSERT_EQ(Driver.Draw(), 0);
  const auto Drawn = CutRows();
  ASSERT_EQ(Drawn.size(), 13u);
  EXPECT_EQ(static_cast<std::uint8_t>(Drawn[12][0]), 1u << (12 % 8));
  Driver.SetLineData(QByteArray(41, '\xFF'));
  EXPECT_EQ(Driver.WideLoadLineData(), kResultBadValue);

  TempDir Dir;
  QImage Picture(10, 3, QImage::Format_RGB32);
  Picture.fill(Qt::white);
  Picture.setPixel(0, 1, qRgb(0, 0, 0));
  const QString Name = QString::fromStdString((Dir.path() / "logo.bmp").string());
  ASSERT_TRUE(Picture.save(Name, "BMP"));
  Driver.SetFileName(Name);
  Driver.SetLineNumber(1);
  Driver.SetCenterImage(false);
  ASSERT_EQ(Driver.LoadImage(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.FirstLineNumber(), 1);
  EXPECT_EQ(Driver.LastLineNumber(), 3);
  ASSERT_EQ(Driver.Draw(), 0);
  const auto Image = CutRows();
  ASSERT_EQ(Image.size(), 3u);
  EXPECT_EQ(static_cast<std::uint8_t>(Image[1][0]), 1u);
  Driver.SetFileName(Name + QStringLiteral(".missing"));
  EXPECT_EQ(Driver.LoadImage(), kResultFileNotRead);
  EXPECT_TRUE(Driver.ResultCodeDescription().contains(QStringLiteral("logo.bmp.missing")));
}

}  // namespace

#endif

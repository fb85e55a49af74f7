// The payment, barcode and image sequences through the stand-in driver on
// the virtual KKT, as the pages will run them: no call answers the driver's
// "not supported"; the QR code printed for a payment reads back from the
// paper with the amount it was made for beside it; the Kintal text is signed
// with the MAC the terminal computes; the picture loads reach the device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
// zxing-cpp's reader gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include "common/text/CodePage.h"
#include "driver/ResultCodes.h"
#include "tessel/Crc32.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/PictureLoad.h"
#include "tesselbench/payments/Kintal.h"
#include "tesselbench/payments/OnlinePay.h"
#include "tesselbench/payments/Zelvo.h"
#include "TempDir.h"

namespace {

// Each test runs TTessel on a freshly reset in-process virtual device that keeps its printed
// documents, so Paper() can turn what was printed into an image.
class OnTheVirtualKkt : public ::testing::Test {
 protected:
  void SetUp() override {
    // SaveParams writes the driver's settings: into the test's own folder.
    setenv("XDG_CONFIG_HOME", Config.path().c_str(), 1);
    // An empty factory resets the in-process device, so no state carries over from an earlier
    // test. TearDown does the same on the way out.
    tessel::SetInProcessDeviceFactory({});
    tessel::InProcessDevice()->KeepDocuments(true);
    // Password 30 is set before any call, since every sequence here sends it.
    Driver.SetPassword(30);
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }

  // The paper's dot rows since the last look, one pixel a dot.
  QImage Paper() {
    std::vector<std::string> Rows;
    // Only lines that carry dots become image rows, so text lines are left out of the picture.
    for (const auto& Piece : tessel::InProcessDevice()->TakeDocuments())
      for (const auto& Line : Piece.Lines)
        if (!Line.Dots.empty()) Rows.push_back(Line.Dots);
    // 576 dots wide. Each dot row is 72 bytes, least significant bit first: X = 10 reads bit 2 of
    // byte 1.
    QImage Image(576, static_cast<int>(Rows.size()), QImage::Format_Grayscale8);
    // Starting white means only set bits become black (0).
    Image.fill(255);
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < 576; ++X)
        if (static_cast<std::uint8_t>(Rows[static_cast<std::size_t>(Y)][X / 8]) >> (X % 8) & 1)
          Image.scanLine(Y)[X] = 0;
    return Image;
  }

  TempDir Config;
  TTessel Driver;
};

// It expects an 8-bit grey image such as Paper() returns. No format hint is given, so it serves
// the QR and the other symbologies alike.
QString ReadCode(const QImage& Image) {
  const ZXing::ImageView View(Image.constBits(), Image.width(), Image.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(Image.bytesPerLine()));
  const ZXing::Result R = ZXing::ReadBarcode(View);
  return R.isValid() ? QString::fromStdString(R.text()) : QString();
}

TEST_F(OnTheVirtualKkt, AZelvoPaymentItsStatusAndItsQrOnPaper) {
  TZelvoQrState State;
  TZelvoPayment Shown;
  TZelvoLog Log;
  ASSERT_EQ(ZelvoCreatePayment(Driver, TMoney::FromUnits(105000), "10.50", State, Shown, Log), 0)
      << Driver.ResultCodeDescription().toStdString();
  ASSERT_TRUE(State.Qr());
  EXPECT_FALSE(Shown.ServerPaymentID.isEmpty());
  bool Final = false;
  EXPECT_EQ(ZelvoWaitFinalStatus(Driver, kMaxZelvoStatusQueries, Final), 0);
  EXPECT_TRUE(Final);
  // Waiting for the final status leaves the payment paid (4). After the refund it reads 8.
  EXPECT_EQ(Driver.ZelvoPayStatus(), 4);
  EXPECT_EQ(ZelvoCancelPayment(Driver, Log), 4);  // a paid payment is not cancelled: wrong mode
  EXPECT_EQ(ZelvoRefundPayment(Driver, Shown.ServerPaymentID, TMoney::FromUnits(105000), Log), 0);
  EXPECT_EQ(Driver.ZelvoPayStatus(), 8);

  // Taking the printed text here clears it, so the tape read later holds only the QR print.
  tessel::InProcessDevice()->TakePrinted();
  ASSERT_EQ(PrintZelvoQr(Driver, State), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetCutType(true);
  ASSERT_EQ(Driver.CutCheck(), 0);
  EXPECT_EQ(ReadCode(Paper()), State.Qr()->Text);
  std::vector<std::string> Tape = tessel::InProcessDevice()->TakePrinted();
  EXPECT_THAT(Tape, ::testing::Contains(
                        std::string(11, ' ') + "Сумма к оплате: 10.50руб."));  // (48 - 25) div 2

  TZelvoPayment Link;
  ASSERT_EQ(ZelvoCreateLink(Driver, "10.50", State, Link, Log), 0);
  // Creating a link remembers its cash-register code as the QR to print.
  EXPECT_EQ(State.Qr()->Text, Link.CashRegisterCode);
  EXPECT_EQ(ZelvoCreatePaymentByLink(Driver, Link.CashRegisterCode, TMoney::FromUnits(10000), "1.00",
                                     State, Shown, Log),
            0);
  EXPECT_EQ(ZelvoCheckStatus(Driver, Log), 0);
}

TEST_F(OnTheVirtualKkt, OnlinePaymentAndTheKintalTerminal) {
  ASSERT_EQ(MakeOnlinePayment(Driver, 0, 0, 0, TMoney::FromUnits(105000), "42"), 0)
      << Driver.ResultCodeDescription().toStdString();
  TLastPayment Last;
  ASSERT_EQ(ReadLastPayment(Driver, Last), 0);
  EXPECT_EQ(Last.SystemIndex, 0);
  EXPECT_EQ(Last.PaymentId, "42");
  EXPECT_EQ(Last.Sum, TMoney::FromUnits(105000));
  QString Value;
  EXPECT_EQ(ReadLastRequisite(Driver, 6, Value), 0);  // 7: the shop's transaction id
  EXPECT_EQ(Value, "42");
  QStringList Lines;
  ASSERT_EQ(ReadWholeKintalReceipt(Driver, Lines), 0);
  // The online payment above leaves a six-line terminal receipt whose third line is the amount.
  EXPECT_EQ(Lines.size(), 6);
  EXPECT_EQ(Lines[2], "СУММА: 10.50");
  QStringList Shown;
  EXPECT_EQ(KintalReceiptStep(Driver, TKintalStep::Mac, Shown), 0);

  const QString Text = QString(300, QChar(u'ж')) + QString(200, 'a');
  int KPK = 0;
  ASSERT_EQ(SignKintalText(Driver, Text, KPK), 0) << Driver.ResultCodeDescription().toStdString();
  // The virtual terminal's MAC is CRC-32 over the text's CP1251 bytes, one byte per character
  // here, kept to nine decimal digits by mod 10⁹.
  const QByteArray Bytes = QByteArray::fromStdString(varkon::Utf8ToCp1251(Text.toStdString()));
  EXPECT_EQ(static_cast<std::uint32_t>(KPK), tessel::Crc32(Bytes) % 1000000000u);
}

TEST_F(OnTheVirtualKkt, BarcodePagesSequences) {
  QByteArray Data = "https://example.org/ticket/";
  while (Data.size() < 130) Data += 'x';
  QString Why;
  ASSERT_EQ(UploadBarcodeBlocks(Driver, Data, Why), 0) << Driver.ResultCodeDescription().toStdString();
  T2DParams Qr;
  Qr.TypeIndex = 3;
  Qr.Parameters = {0, 0, 3, 0, 1};
  // The length passed is the length uploaded, so the printed code holds exactly the uploaded bytes
  // and reads back as Data.
  ASSERT_EQ(PrintLoadedBarcode(Driver, static_cast<int>(Data.size()), Qr, true), 0)
      << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(ReadCode(Paper()), QString::fromLatin1(Data));
  ASSERT_EQ(PrintBarcodeFromString(Driver, "Data Matrix", {1, 0, {0, 0, 4, 0, 0}, 0, false}, true), 0);
  TPdf417Params Pdf;
  Pdf.ModuleWidth = 2;
  EXPECT_EQ(PrintPdf417(Driver, "PDF417 from a file", Pdf, true, Why), 0)
      << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(PrinterWidthTest(Driver), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(FullWidthLineTest(Driver), 0);
  EXPECT_EQ(FullWidthGraphicsTest(Driver), 0);
  // The print-all run stops where the printer cannot carry the sample: UPC-E
  // takes no 12-digit number that does not compress.
  const int Code = PrintAllPrinterBarcodes(Driver, {}, true, true);
  EXPECT_NE(Code, kResultNotSupported);
  EXPECT_EQ(Code, 2);
}

TEST_F(OnTheVirtualKkt, PictureLoadsAndPrints) {
  QImage Picture(100, 300, QImage::Format_RGB32);
  Picture.fill(Qt::white);
  // Row Y has one black pixel at column Y % 100, which draws three diagonals over the 300 rows.
  for (int Y = 0; Y < 300; ++Y) Picture.setPixel(Y % 100, Y, qRgb(0, 0, 0));
  const TLoadCallbacks None;
  EXPECT_TRUE(LoadLineByLine(Driver, Picture, TGraphBuffer::Extended, None).Completed)
      << Driver.ResultCodeDescription().toStdString();
  EXPECT_TRUE(LoadExtended(Driver, Picture, {true, 255, 1, 1}, None).Completed)
      << Driver.ResultCodeDescription().toStdString();
  EXPECT_TRUE(LoadExtended(Driver, Picture.copy(0, 0, 100, 20), {false, 255, 1, 1}, None).Completed);
  EXPECT_TRUE(LoadWide(Driver, Picture, 1).Completed) << Driver.ResultCodeDescription().toStdString();
  for (const TGraphBuffer B : {TGraphBuffer::Extended, TGraphBuffer::Graphics512})
    EXPECT_TRUE(LoadGraphics512(Driver, Picture, B, 1, 255, None).Completed)
        << Driver.ResultCodeDescription().toStdString();
  int First = 0, Last = 0;
  // It finds the line range the loaded picture occupies. Each of the four draw kinds then prints
  // it.
  ASSERT_TRUE(PictureLineRange(Driver, Picture.height(), First, Last));
  TPictureDrawParams Params{First, Last};
  for (const TPictureDraw Kind :
       {TPictureDraw::Draw, TPictureDraw::DrawEx, TPictureDraw::DrawScale, TPictureDraw::Graphics512})
    EXPECT_EQ(DrawPicture(Driver, Kind, Params), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetCutType(true);
  Driver.CutCheck();
  const QImage Paper4 = Paper();
  // Four draws of 300 rows each give 1200 dot rows.
  EXPECT_EQ(Paper4.height(), 4 * 300);
  EXPECT_EQ(Paper4.pixelColor(0, 0).value(), 0);  // row 0: dot 1
  EXPECT_EQ(Paper4.pixelColor(99, 99).value(), 0);
}

}  // namespace

// The virtual KKT's payment terminal and graphics: a Zelvo payment goes on
// to paid and is refunded no further than its sum, a final one is not
// cancelled; an online payment leaves a receipt read back with its MAC; the
// Kintal buffer takes blocks only in order; graphics lines and 2D barcodes
// come out on the paper as dots that zxing's reader reads back; symbologies
// the printer lacks answer "not supported".
#include <gtest/gtest.h>
// zxing-cpp's reader gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include "tessel/GraphicsCommandCodes.h"
#include "tessel/PaymentCommandCodes.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tests/vkkt/CommandCall.h"

using namespace vkkt;
namespace cmd = tessel::cmd;

namespace {

// Scales the argument by 100 before TMoney::FromUnits and wraps it in a QVariant for the field
// map, so Sum(1050) passes FromUnits(105000).
QVariant Sum(std::int64_t Kopecks) {
  return QVariant::fromValue(TMoney::FromUnits(Kopecks * 100));
}

// The dot rows of the pieces of paper as a picture, one pixel a dot.
QImage Paper(const std::vector<tessel::TPrintedDocument>& Pieces) {
  // Only lines that carry dots become rows, so text-only lines add no height and row 0 is the
  // first dot line printed.
  std::vector<std::string> Rows;
  for (const auto& P : Pieces)
    for (const auto& L : P.Lines)
      if (!L.Dots.empty()) Rows.push_back(L.Dots);
  // The width is fixed at 576, so each row is read up to byte 71. Bit X%8 of byte X/8 is dot X,
  // low bit first: 0x01 in byte 0 lights X=0, and 0x80 in byte 39 lights X=39*8+7=319.
  QImage Image(576, static_cast<int>(Rows.size()), QImage::Format_Grayscale8);
  // White paper with black dots gives the reader dark modules on a light ground.
  Image.fill(255);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < 576; ++X)
      if (static_cast<std::uint8_t>(Rows[static_cast<std::size_t>(Y)][X / 8]) >> (X % 8) & 1)
        Image.scanLine(Y)[X] = 0;
  return Image;
}

QString Read(const QImage& Image) {
  // The view uses the image's own bytesPerLine, because QImage rows are padded to 32-bit
  // boundaries.
  const ZXing::ImageView View(Image.constBits(), Image.width(), Image.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(Image.bytesPerLine()));
  const ZXing::Result R = ZXing::ReadBarcode(View);
  // A failed read gives an empty string, so it compares unequal to any expected text.
  return R.isValid() ? QString::fromStdString(R.text()) : QString();
}

TEST(VkktPayments, ZelvoPaymentLifeCycle) {
  TDevice D;
  // A zero sum is refused before any payment is made.
  EXPECT_EQ(CallCommand(D, cmd::kZelvoCreatePayData, {{"Summ", Sum(0)}}).Error, kBadParameter);
  const auto Created = CallCommand(D, cmd::kZelvoCreatePayData, {{"Summ", Sum(1050)}});
  ASSERT_EQ(Created.Error, kOk);
  const QString Id = Created.Fields.Text("ServerPaymentID");
  EXPECT_TRUE(Created.Fields.Text("Link").endsWith(Id));
  std::vector<int> Statuses;
  // Each status request moves the payment on: the first poll gives 3, and later ones stay at 4.
  for (int I = 0; I < 3; ++I) {
    const auto S = CallCommand(D, cmd::kZelvoGetPayStatus, {{"ServerPaymentID", Id}});
    Statuses.push_back(static_cast<int>(S.Fields.UInt("Status")));
  }
  EXPECT_EQ(Statuses, (std::vector<int>{3, 4, 4}));
  // A payment at status 4 cannot be cancelled; it can only be refunded.
  EXPECT_EQ(CallCommand(D, cmd::kZelvoCancel, {{"ServerPaymentID", Id}}).Error, kWrongMode);
  // A refund of 2000 exceeds the 1050 paid and is refused. A refund of 50 gives status 7, and a
  // further 1000 brings the total to 1050, which gives status 8.
  EXPECT_EQ(CallCommand(D, cmd::kZelvoRefund, {{"ServerPaymentID", Id}, {"Summ", Sum(2000)}}).Error,
            kBadParameter);
  EXPECT_EQ(CallCommand(D, cmd::kZelvoRefund, {{"ServerPaymentID", Id}, {"Summ", Sum(50)}})
                .Fields.UInt("Status"),
            7u);
  EXPECT_EQ(CallCommand(D, cmd::kZelvoRefund, {{"ServerPaymentID", Id}, {"Summ", Sum(1000)}})
                .Fields.UInt("Status"),
            8u);
  EXPECT_EQ(CallCommand(D, cmd::kZelvoGetPayStatus, {{"ServerPaymentID", "nope"}}).Error,
            kBadParameter);
  // A payment by link needs the link this device made.
  EXPECT_EQ(CallCommand(D, cmd::kZelvoCreatePayDataByCode, {{"Summ", Sum(100)}, {"Link", "x"}}).Error,
            kBadParameter);
  // The link from kZelvoCreateCashRegisterCode is the one kZelvoCreatePayDataByCode accepts, while
  // "x" was refused above.
  const QString Link =
      CallCommand(D, cmd::kZelvoCreateCashRegisterCode).Fields.Text("Link");
  EXPECT_EQ(CallCommand(D, cmd::kZelvoCreatePayDataByCode, {{"Summ", Sum(100)}, {"Link", Link}}).Error,
            kOk);
}

TEST(VkktPayments, OnlinePaymentReceiptAndKintalBuffer) {
  TDevice D;
  // Before any online payment, there is no receipt to read.
  EXPECT_EQ(CallCommand(D, cmd::kReadLastReceipt).Error, kEndOfData);
  EXPECT_EQ(CallCommand(D, cmd::kOnlinePay, {{"System", 2}, {"TransactionType", 1}, {"Summ", Sum(100)}})
                .Error,
            kBadParameter);
  ASSERT_EQ(CallCommand(D, cmd::kOnlinePay,
                        {{"System", 1}, {"TransactionType", 1}, {"Summ", Sum(1050)},
                         {"PaymentId", "77"}})
                .Error,
            kOk);
  const auto Last = CallCommand(D, cmd::kOPGetLastStatus);
  EXPECT_EQ(Last.Fields.UInt("Status"), 3u);
  EXPECT_EQ(Last.Fields.Text("PaymentId"), "77");
  ASSERT_EQ(CallCommand(D, cmd::kReadLastReceipt).Error, kOk);
  int Lines = 0;
  while (CallCommand(D, cmd::kReadLastReceiptLine).Error == kOk) ++Lines;
  EXPECT_EQ(Lines, 6);
  EXPECT_NE(CallCommand(D, cmd::kReadLastReceiptMac).Fields.UInt("KPK"), 0u);

  EXPECT_EQ(CallCommand(D, cmd::kKintalClearBuffer).Error, kOk);
  // The buffer takes blocks only in order from 0, so block 1 on an empty buffer is refused.
  EXPECT_EQ(CallCommand(D, cmd::kKintalAddTextBlock, {{"Number", 1}, {"Text", "b"}}).Error,
            kBadParameter);  // out of order
  EXPECT_EQ(CallCommand(D, cmd::kKintalAddTextBlock, {{"Number", 0}, {"Text", "a"}}).Error, kOk);
  // Block 1 is now in order, but a 246-character text is still refused.
  EXPECT_EQ(CallCommand(D, cmd::kKintalAddTextBlock, {{"Number", 1}, {"Text", QString(246, 'x')}})
                .Error,
            kBadParameter);
  // A MAC over 2 blocks is refused while the buffer holds only one.
  EXPECT_EQ(CallCommand(D, cmd::kKintalCreateMac, {{"Count", 2}}).Error, kBadParameter);
  const auto Mac = CallCommand(D, cmd::kKintalCreateMac, {{"Count", 1}});
  EXPECT_EQ(Mac.Error, kOk);
  EXPECT_LT(Mac.Fields.UInt("KPK"), 1000000000u);
}

TEST(VkktGraphics, LoadedLinesAndBarcodesComeOutAsDots) {
  TDevice D;
  // Without KeepPaper, TakePaper below would have no pieces to return.
  D.KeepPaper(true);
  // 40 bytes: 0x01 first and 0x80 last light dots 0 and 319.
  const QByteArray Line = QByteArray(1, '\x01') + QByteArray(38, '\0') + QByteArray(1, '\x80');
  ASSERT_EQ(CallCommand(D, cmd::kLoadLineData, {{"Line", 5}, {"Data", Line}}).Error, kOk);
  ASSERT_EQ(CallCommand(D, cmd::kDraw, {{"First", 5}, {"Last", 5}}).Error, kOk);
  // A range whose First is after its Last is refused.
  EXPECT_EQ(CallCommand(D, cmd::kDraw, {{"First", 6}, {"Last", 5}}).Error, kBadParameter);
  EXPECT_EQ(CallCommand(D, cmd::kLoadLineDataEx, {{"Line", 0}, {"Data", QByteArray(41, 'x')}}).Error,
            kBadParameter);

  // A QR code from two loaded blocks.
  const QByteArray Text = "https://example.org/оплата?id=12345678901234567890123456789012345";
  // The text is UTF-8, so its Cyrillic letters take two bytes each; its length over 64 bytes
  // forces a second block.
  ASSERT_GT(Text.size(), 64);
  ASSERT_EQ(CallCommand(D, cmd::kLoadBlockData, {{"Type", 0}, {"Number", 0}, {"Data", Text.left(64)}})
                .Error,
            kOk);
  // Length spans both blocks, but only block 0 is loaded.
  EXPECT_EQ(CallCommand(D, cmd::kPrint2DBarcode,
                        {{"Type", 3}, {"Length", static_cast<int>(Text.size())}, {"Parameter3", 4}})
                .Error,
            kBadParameter);  // the second block is not loaded
  ASSERT_EQ(CallCommand(D, cmd::kLoadBlockData, {{"Type", 0}, {"Number", 1}, {"Data", Text.mid(64)}})
                .Error,
            kOk);
  ASSERT_EQ(CallCommand(D, cmd::kPrint2DBarcode,
                        {{"Type", 3}, {"Length", static_cast<int>(Text.size())}, {"Parameter3", 4}})
                .Error,
            kOk);
  // The cut closes the piece, so all output so far is one piece of paper.
  ASSERT_EQ(CallCommand(D, cmd::kCutCheck).Error, kOk);
  const auto Pieces = D.TakePaper();
  ASSERT_EQ(Pieces.size(), 1u);
  const QImage Image = Paper(Pieces);
  // The drawn line: dot 1 and dot 320.
  EXPECT_EQ(Image.pixelColor(0, 0).value(), 0);
  EXPECT_EQ(Image.pixelColor(319, 0).value(), 0);
  EXPECT_EQ(Image.pixelColor(1, 0).value(), 255);
  // Row 0 is the drawn line, so the picture is cropped from row 1 down to leave only the QR code
  // for the reader.
  EXPECT_EQ(Read(Image.copy(0, 1, 576, Image.height() - 1)), QString::fromUtf8(Text));
  // The text tape shows the QR code as a bracketed mark rather than as dots.
  EXPECT_TRUE(D.Tape().join('\n').contains("[QR Code: https://example.org"));
}

TEST(VkktGraphics, LinearBarcodesAndWhatThePrinterLacks) {
  TDevice D;
  D.KeepPaper(true);
  // Each case pairs a command and a barcode type with its data and the error the device should
  // give.
  struct TCase {
    std::uint16_t Code;
    int Type;
    const char* Data;
    std::uint8_t Error;
  };
  for (const TCase C : {TCase{cmd::kPrintBarcodeUsingPrinter, 2, "4601234567893", kOk},
                        TCase{cmd::kPrintBarcodeUsingPrinter, 11, "1234567890123", kNotSupported},
                        TCase{cmd::kPrintBarcodeUsingPrinter, 20, "123", kNotSupported},
                        TCase{cmd::kPrintBarcodeUsingPrinter, 9, "123", kBadParameter},
                        TCase{cmd::kPrintBarcodeUsingPrinter, 3, "abc", kBadParameter},
                        TCase{cmd::kPrintBarcodeLine, 3, "qr only as graphics", kBadParameter},
                        TCase{cmd::kPrintBarcodeGraph, 0, "line only", kBadParameter},
                        TCase{cmd::kPrintBarcodeLine, 4, "12345678901234567890", kOk}}) {
    // All cases share one height and bar width.
    const auto A = CallCommand(D, C.Code,
                               {{"Type", C.Type}, {"Data", C.Data}, {"Height", 60}, {"BarWidth", 2}});
    EXPECT_EQ(A.Error, C.Error) << C.Type << " " << C.Data;
  }
  // All the barcodes printed are in this one piece.
  CallCommand(D, cmd::kCutCheck);
  const auto Pieces = D.TakePaper();
  ASSERT_EQ(Pieces.size(), 1u);
  const QImage Image = Paper(Pieces);
  // Only the top 80 rows are read, so the reader decodes the first barcode, printed 60 dots high,
  // and not the later one.
  EXPECT_EQ(Read(Image.copy(0, 0, 576, 80)), "4601234567893");
}

}  // namespace

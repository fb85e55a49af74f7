// The payment pages' logic on the recording driver: the on-screen QR read
// back with zxing's reader, the centred amount line and the line width
// without a division by zero, the QR forgotten on an empty text and printed
// with the amount it was drawn for, the checked print sequence, the capped
// status loop, the Kintal text's blocks, the receipt file appended to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QFile>
// zxing-cpp's reader gives its text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include "RecordingDriver.h"
#include "TempDir.h"
#include "tesselbench/payments/Kintal.h"
#include "tesselbench/payments/OnlinePay.h"
#include "tesselbench/payments/QrImage.h"
#include "tesselbench/payments/Zelvo.h"

using ::testing::ElementsAre;
using M = TMethodId;
using P = TPropertyId;

namespace {

// The text zxing's reader finds in the picture, or "" when it finds none.
QString ReadQr(const QImage& Picture) {
  // zxing's Lum view reads one byte per pixel, so the picture is first made 8-bit grey whatever
  // format it came in. The stride is passed as bytesPerLine because Qt may pad each scan line, so
  // a row can be longer than the width.
  const QImage Gray = Picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView View(Gray.constBits(), Gray.width(), Gray.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(Gray.bytesPerLine()));
  ZXing::DecodeHints Hints;
  // Only QR is searched for, so a stray match of another symbology cannot come back as the text.
  Hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result Result = ZXing::ReadBarcode(View, Hints);
  // A failed read gives an empty string, which never equals a non-empty expected text, so the
  // comparison fails instead of passing by accident.
  return Result.isValid() ? QString::fromStdString(Result.text()) : QString();
}

TEST(ZelvoQr, TheDrawnCodeReadsBackAsItsText) {
  // Cyrillic and the numero sign make the round trip carry multi-byte UTF-8, which the UTF-8
  // define above makes the reader return.
  const QString Text = QStringLiteral("https://qr.example/pay?id=Оплата №17&sum=10.50");
  const QImage Bitmap = QrBitmap(Text);
  ASSERT_FALSE(Bitmap.isNull());
  // One pixel a module: 21 + 4k modules and the quiet zone of two.
  EXPECT_EQ((Bitmap.width() - 2 * kQrQuietZone - 21) % 4, 0);
  // The corner lies in the quiet zone and must be white. The mask drops the alpha byte that
  // pixel() returns.
  EXPECT_EQ(Bitmap.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  // The first pixel inside the quiet zone is the corner of the top-left finder pattern, which is
  // dark.
  EXPECT_EQ(Bitmap.pixel(kQrQuietZone, kQrQuietZone) & 0xFFFFFF, 0u);  // finder pattern
  // A box taller than wide scales by its width, to whole pixels.
  const QImage Box = DrawQrInBox(Bitmap, QSize(200, 260));
  // The output keeps the box's size. The part the whole-pixel scaled code does not fill is left
  // white, which is why the bottom-right pixel is checked.
  EXPECT_EQ(Box.size(), QSize(200, 260));
  EXPECT_EQ(Box.pixel(199, 259) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ReadQr(Box), Text);
  // A box wider than tall scales by its height instead and must still read back.
  EXPECT_EQ(ReadQr(DrawQrInBox(Bitmap, QSize(300, 150))), Text);
  EXPECT_TRUE(QrBitmap(QString()).isNull());
  // 8000 bytes exceed the byte capacity of QR's largest version, so no bitmap is made.
  EXPECT_TRUE(QrBitmap(QString(8000, 'x')).isNull());  // too long for any version
}

TEST(ZelvoPrint, TheAmountLineIsCentredByCharacters) {
  // The amount line is 25 characters. With 32 columns it gets (32 − 25) / 2 = 3 leading spaces.
  // With 20 columns the line is longer than the width and gets none.
  EXPECT_EQ(PaymentSumLine("10.50", 32), QString("   Сумма к оплате: 10.50руб."));
  EXPECT_EQ(PaymentSumLine("10.50", 20), QString("Сумма к оплате: 10.50руб."));
  struct TCase {
    int Code, PrintWidth, CharWidth, Expected;
  };
  // 576 / 12 gives 48 columns. A zero character width, a failing GetFontMetrics (code 1) or a zero
  // print width each fall back to 40, so no division by zero happens.
  for (const TCase C : {TCase{0, 576, 12, 48}, TCase{0, 576, 0, 40}, TCase{1, 576, 12, 40},
                        TCase{0, 0, 12, 40}}) {
    TRecordingDriver D;
    D.Script(M::GetFontMetrics,
             {C.Code, {{P::PrintWidth, C.PrintWidth}, {P::CharWidth, C.CharWidth}}});
    EXPECT_EQ(PaymentLineWidth(D), C.Expected) << C.PrintWidth << "/" << C.CharWidth;
  }
}

TEST(ZelvoPrint, PrintsTheRememberedQrWithItsOwnAmountAndStopsAtAFailure) {
  TZelvoQrState State;
  TRecordingDriver D;
  // With nothing remembered, printing returns 0 without touching the driver.
  EXPECT_EQ(PrintZelvoQr(D, State), 0);
  EXPECT_TRUE(D.Calls().empty());  // nothing drawn yet

  State.Remember("link-1", "10.50");
  // The empty text drops the earlier code even though a sum comes with it.
  State.Remember(QString(), "99.00");  // an empty text forgets the old code
  EXPECT_FALSE(State.Qr());
  EXPECT_EQ(PrintZelvoQr(D, State), 0);
  EXPECT_TRUE(D.Calls().empty());

  State.Remember("link-2", "10.50");
  D.SetBarCode("saved");
  // 384 / 12 = 32 columns, which gives the three-space indent checked on the second PrintString.
  D.Script(M::GetFontMetrics, {0, {{P::PrintWidth, 384}, {P::CharWidth, 12}}});
  EXPECT_EQ(PrintZelvoQr(D, State), 0);
  // The code is printed first, then a string, the font metrics used to centre the amount, the
  // amount line and a feed.
  EXPECT_THAT(D.MethodNames(), ElementsAre("LoadAndPrint2DBarcode", "PrintString", "GetFontMetrics",
                                           "PrintString", "FeedDocument"));
  const auto Calls = D.Calls();
  EXPECT_EQ(Calls[0].Setting(P::BarCode).toString(), "link-2");
  // The barcode type and parameters are pinned here, so a change to how the remembered code is
  // sent shows up in this test.
  EXPECT_EQ(Calls[0].Setting(P::BarcodeType).toInt(), 3);
  EXPECT_EQ(Calls[0].Setting(P::BarcodeParameter3).toInt(), 7);
  EXPECT_EQ(Calls[0].Setting(P::BarcodeParameter5).toInt(), 1);
  EXPECT_EQ(Calls[3].Setting(P::StringForPrinting).toString(), "   Сумма к оплате: 10.50руб.");
  EXPECT_EQ(Calls[4].Setting(P::StringQuantity).toInt(), 14);
  // The driver's BarCode property is put back to what it held before the print.
  EXPECT_EQ(D.BarCode(), "saved");

  TRecordingDriver F;
  F.SetBarCode("saved");
  // The first call fails with 0x37. That code is returned, nothing after it runs, and BarCode is
  // still restored.
  F.Script(M::LoadAndPrint2DBarcode, {0x37});
  EXPECT_EQ(PrintZelvoQr(F, State), 0x37);
  EXPECT_THAT(F.MethodNames(), ElementsAre("LoadAndPrint2DBarcode"));
  EXPECT_EQ(F.BarCode(), "saved");
}

TEST(ZelvoPayments, AFailedPaymentLeavesNoQrAndTheStatusLoopIsCapped) {
  TZelvoQrState State;
  TZelvoPayment Shown;
  TZelvoLog Log;
  TRecordingDriver D;
  // A failing create-by-link returns the device's code and must leave no QR remembered.
  D.Script(M::ZelvoCreatePayDataByCode, {5});
  EXPECT_EQ(ZelvoCreatePaymentByLink(D, "link", TMoney::FromUnits(105000), "10.50", State, Shown,
                                     Log),
            5);
  EXPECT_FALSE(State.Qr());
  D.Script(M::ZelvoCreatePayData, {0,
                                   {{P::BarCode, QString("pay-qr")},
                                    {P::ZelvoServerPaymentID, QString("S1")},
                                    {P::ZelvoClientPaymentID, QString("C1")},
                                    {P::ZelvoProcessingResponse, QString("{}")}}});
  // On success the returned BarCode becomes the remembered QR, together with the sum string it was
  // made for, and the server id goes to the shown payment.
  EXPECT_EQ(ZelvoCreatePayment(D, TMoney::FromUnits(105000), "10.50", State, Shown, Log), 0);
  ASSERT_TRUE(State.Qr());
  EXPECT_EQ(State.Qr()->Text, "pay-qr");
  EXPECT_EQ(State.Qr()->Sum, "10.50");
  EXPECT_EQ(Shown.ServerPaymentID, "S1");
  // The processing response is the last thing logged.
  EXPECT_EQ(Log.Lines.back(), "Processing response: {}");

  // Every status query answers "not final". Forgetting earlier calls makes the call count below
  // count only those queries.
  D.ScriptDefault(M::ZelvoGetPayStatus, {0, {{P::ZelvoIsStatusFinal, false}}});
  D.ForgetCalls();
  bool Final = true;
  int Pauses = 0;
  // With a cap of 7 the loop makes 7 queries and pauses only between them, which gives 6 pauses.
  // It still returns 0, with Final left false.
  EXPECT_EQ(ZelvoWaitFinalStatus(D, 7, Final, [&] { ++Pauses; }), 0);
  EXPECT_FALSE(Final);
  EXPECT_EQ(D.Calls().size(), 7u);
  EXPECT_EQ(Pauses, 6);
  EXPECT_EQ(ZelvoStatusName(4), "успешно выполнен");
  // A status code with no name gives the unknown text instead of failing.
  EXPECT_EQ(ZelvoStatusName(10), "Неизвестный");
}

TEST(OnlinePayments, TheLastPaymentSelectsOnlyItemsTheListsHave) {
  // Only OPSystem 1 maps to a list item (index 0). Values 2 and 0 have no item and give −1, so no
  // list entry is selected.
  for (const auto& [System, Index] : {std::pair{1, 0}, std::pair{2, -1}, std::pair{0, -1}}) {
    TRecordingDriver D;
    D.Script(M::OPGetLastStatus, {0,
                                  {{P::OPSystem, System},
                                   {P::OPTransactionType, 3},
                                   {P::OPTransactionStatus, 3},
                                   {P::OPIdPayment, QString("42")}}});
    TLastPayment Shown;
    EXPECT_EQ(ReadLastPayment(D, Shown), 0);
    EXPECT_EQ(Shown.SystemIndex, Index) << System;
    // Transaction type 3 selects item 2 of the type list.
    EXPECT_EQ(Shown.TypeIndex, 2);
    EXPECT_EQ(Shown.Status, "3 - Транзакция завершена успешно(одобрена)");
  }
  // Requisite index 10 maps to code 254, which is also the last entry of the requisite list.
  EXPECT_EQ(RequisiteCode(10), 254);
  EXPECT_EQ(RequisiteItems().back(), "254 - Текст последней ошибки");
}

TEST(Kintal, A500CharacterTextIsSignedInThreeBlocks) {
  // The text is 300 + 200 = 500 characters, split by character count and not by encoded bytes: 245
  // + 245 + 10.
  const QString Text = QString(300, QChar(u'ж')) + QString(200, 'a');
  TRecordingDriver D;
  D.Script(M::KintalCreateMac, {0, {{P::KPKNumber, 123456}}});
  int KPK = 0;
  EXPECT_EQ(SignKintalText(D, Text, KPK), 0);
  EXPECT_EQ(KPK, 123456);
  EXPECT_THAT(D.MethodNames(), ElementsAre("KintalClearBuffer", "KintalAddTextBlock",
                                           "KintalAddTextBlock", "KintalAddTextBlock",
                                           "KintalCreateMac"));
  const auto Calls = D.Calls();
  std::vector<int> Numbers, Lengths;
  for (int I = 1; I <= 3; ++I) {
    Numbers.push_back(Calls[I].Setting(P::TextBlockNumber).toInt());
    Lengths.push_back(static_cast<int>(Calls[I].Setting(P::TextBlock).toString().size()));
  }
  EXPECT_THAT(Numbers, ElementsAre(0, 1, 2));
  EXPECT_THAT(Lengths, ElementsAre(245, 245, 10));
  // The MAC call carries the number of blocks sent, 3.
  EXPECT_EQ(Calls[4].Setting(P::TextBlockNumber).toInt(), 3);
  // A character outside the basic plane is not cut in two.
  const QStringList Blocks = KintalTextBlocks(QString(244, 'a') + QString::fromUtf8("😀") + "b");
  EXPECT_EQ(Blocks[0].size(), 244);
  EXPECT_EQ(Blocks[1], QString::fromUtf8("😀") + "b");
  TRecordingDriver F;
  // The second block fails with 3. The signing returns that code and never asks for the MAC.
  F.Script(M::KintalAddTextBlock, {0});
  F.Script(M::KintalAddTextBlock, {3});
  EXPECT_EQ(SignKintalText(F, Text, KPK), 3);
  EXPECT_EQ(F.MethodNames().back(), "KintalAddTextBlock");
}

TEST(Kintal, TheReceiptIsReadToItsEndAndAppendedToTheFile) {
  TRecordingDriver D;
  D.Script(M::ReadLastReceiptLine, {0, {{P::LineData, QByteArray("\xd7\xc5\xca", 3)}}});
  D.Script(M::ReadLastReceiptLine, {0, {{P::LineData, QByteArray("TOTAL 1.00")}}});
  // Code 8 ends the receipt: the lines read so far are the result and 0 is returned.
  D.Script(M::ReadLastReceiptLine, {8});
  QStringList Lines;
  EXPECT_EQ(ReadWholeKintalReceipt(D, Lines), 0);
  // The first line arrives as raw bytes, so the reader's conversion to text is exercised and not
  // only a plain copy.
  EXPECT_THAT(Lines, ElementsAre("ЧЕК", "TOTAL 1.00"));
  EXPECT_EQ(D.MethodNames().back(), "ClearResult");  // the end is no error
  // A link lost in the middle is the failure it is, not the receipt's end.
  TRecordingDriver Lost;
  Lost.Script(M::ReadLastReceiptLine, {0, {{P::LineData, QByteArray("A")}}});
  // Any other failure, here −1, is returned as it came. ClearResult is not called.
  Lost.Script(M::ReadLastReceiptLine, {-1});
  EXPECT_EQ(ReadWholeKintalReceipt(Lost, Lines), -1);
  // Lines held two entries from the previous read but now holds only "A", so each read starts from
  // an empty list.
  EXPECT_THAT(Lines, ElementsAre("A"));
  EXPECT_NE(Lost.MethodNames().back(), "ClearResult");
  // A terminal that never ends its receipt is read only so far.
  TRecordingDriver Endless;
  Endless.ScriptDefault(M::ReadLastReceiptLine, {0});
  EXPECT_EQ(ReadWholeKintalReceipt(Endless, Lines), 0);
  // The count equals the cap and not the cap plus the earlier lines, again because the list is
  // emptied first.
  EXPECT_EQ(Lines.size(), kMaxKintalReceiptLines);

  TRecordingDriver Steps;
  Steps.Script(M::ReadLastReceiptMac, {0, {{P::OperatorNumber, 30}, {P::KPKNumber, 987654}}});
  QStringList Shown;
  EXPECT_EQ(KintalReceiptStep(Steps, TKintalStep::Mac, Shown), 0);
  // The MAC step formats the operator and KPK outputs as two indented lines.
  EXPECT_THAT(Shown, ElementsAre(" Номер оператора: 30", " Номер КПК: 987654"));
  Steps.Script(M::ReadLastReceiptLine, {8});
  EXPECT_EQ(KintalReceiptStep(Steps, TKintalStep::Line, Shown), 8);
  // The failing line step returns its code and leaves the earlier lines cleared.
  EXPECT_TRUE(Shown.isEmpty());

  TempDir Dir;
  // The test does not make the Varkon folder, so the first append has to create it.
  const QString Name = QString::fromStdString((Dir.path() / "Varkon" / "Receipt.txt").string());
  QString Why;
  ASSERT_TRUE(AppendKintalReceipt(Name, "ЧЕК 1", Why)) << Why.toStdString();
  // A text without a final newline gets one. A text that ends with one is not doubled, as the file
  // content shows.
  ASSERT_TRUE(AppendKintalReceipt(Name, "ЧЕК 2\n", Why));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(F.readAll()), "ЧЕК 1\nЧЕК 2\n");
  // Naming the directory itself cannot be opened as a file. The append fails and gives a reason.
  EXPECT_FALSE(AppendKintalReceipt(QString::fromStdString(Dir.path().string()), "x", Why));
  EXPECT_FALSE(Why.isEmpty());
}

}  // namespace

// The barcode and image pages' logic on the recording driver: dot rows and
// their bit order, both conversions (no 32-bit overflow, tiny pictures), the
// load modes' group sizes and call counts, pictures read with transparency
// over white, the data file's blocks and limits, the cut only after a
// successful print, the print-all order and the width test's dot lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include "RecordingDriver.h"
#include "TempDir.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/Picture.h"
#include "tesselbench/graphics/PictureLoad.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using M = TMethodId;
using P = TPropertyId;

namespace {

// An opaque picture of the given size with every pixel white, so only the pixels a test sets can
// become dots.
QImage White(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Qt::white);
  return I;
}

// Builds the expected list of method names when one method is called a given number of times.
std::vector<std::string> Repeat(const std::string& Name, int Times) {
  return std::vector<std::string>(static_cast<std::size_t>(Times), Name);
}

// A row is 40 bytes in the Extended buffer and 64 in Graphics512. Column X goes to bit X mod 8 of
// byte X div 8, so columns 0, 9 and 99 give 0x01, 0x02 and 0x08 in bytes 0, 1 and 12.
TEST(PictureRows, BitZeroIsTheLeftmostDotAndOnlyPureBlackCounts) {
  QImage Row = White(100, 1);
  for (int X : {0, 9, 99}) Row.setPixel(X, 0, qRgb(0, 0, 0));
  Row.setPixel(10, 0, qRgb(1, 0, 0));  // nearly black is no dot
  const QByteArray Wide = GetLineData(Row, 0, TGraphBuffer::Extended, false);
  ASSERT_EQ(Wide.size(), 40);
  EXPECT_EQ(static_cast<std::uint8_t>(Wide[0]), 0x01);
  EXPECT_EQ(static_cast<std::uint8_t>(Wide[1]), 0x02);
  EXPECT_EQ(static_cast<std::uint8_t>(Wide[12]), 0x08);  // column 99 = 8·12 + 3
  EXPECT_EQ(Wide.mid(13), QByteArray(27, '\0'));      // nothing past the picture
  // With the last argument true, the row is cut to the bytes the picture covers: 100 dots need 13
  // bytes.
  EXPECT_EQ(GetLineData(Row, 0, TGraphBuffer::Extended, true), Wide.left(13));
  EXPECT_EQ(GetLineData(Row, 0, TGraphBuffer::Graphics512, false).size(), 64);
  // A row number past the picture's height gives a row of zeros of the full buffer width.
  EXPECT_EQ(GetLineData(Row, 5, TGraphBuffer::Extended, false), QByteArray(40, '\0'));
}

TEST(PictureConversions, FirstConversionMeasuresLargePicturesWithoutOverflow) {
  // 4000 x 4000: the sum of 3·R² is far beyond 32 bits.
  constexpr int N = 4000;
  QImage Gradient(N, N, QImage::Format_RGB32);
  // ColumnSum is the sum of 3·R² along one row. Every row is the same, so the picture's total is N
  // times ColumnSum and its mean per pixel is ColumnSum.
  std::int64_t ColumnSum = 0;
  for (int X = 0; X < N; ++X) {
    const int R = X * 255 / (N - 1);
    ColumnSum += 3LL * R * R;
  }
  for (int Y = 0; Y < N; ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Gradient.scanLine(Y));
    for (int X = 0; X < N; ++X) Line[X] = qRgb(X * 255 / (N - 1), 0, 0);
  }
  const QImage Mono = Monochrome1(Gradient);
  ASSERT_EQ(Mono.format(), QImage::Format_Mono);
  // The mean over the picture is the mean of one row.
  for (int X : {0, 1000, 2000, 2300, 2400, 3999}) {
    const std::int64_t R = X * 255 / (N - 1);
    // A pixel is expected black when its 3·R² is below that mean, written without division as
    // ColumnSum > 3·R²·N; index 1 in the mono picture is black.
    const bool Black = ColumnSum > 3 * R * R * N;
    EXPECT_EQ(Mono.pixelIndex(X, N - 1), Black ? 1 : 0) << X;
  }
  // The leftmost column (R = 0) is black and the rightmost (R = 255) is white on every row, the
  // first one included.
  EXPECT_EQ(Mono.pixelIndex(0, 0), 1);
  EXPECT_EQ(Mono.pixelIndex(N - 1, 0), 0);
}

TEST(PictureConversions, SecondConversionComparesEachPixelWithItsNeighbours) {
  // 5 x 5: a dark centre among light pixels, a light pixel among darker ones.
  const int G[5][5] = {{200, 200, 200, 200, 200},
                       {200, 50, 200, 200, 0},
                       {200, 200, 200, 10, 10},
                       {200, 200, 10, 200, 10},
                       {0, 200, 10, 10, 10}};
  QImage I(5, 5, QImage::Format_RGB32);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 5; ++X) I.setPixel(X, Y, qRgb(G[Y][X], G[Y][X], G[Y][X]));
  // Going by the expected rows, the 10s at (3,2) and (2,3) are much darker than most of their
  // neighbours and turn black. The 200 at (3,3), whose neighbours are mostly 10, stays white.
  const QImage M2 = Monochrome2(I);
  // Inner pixels: (1,1) 8·150 < 1600 black; (2,1) light among light: 8·600 = 4800 vs
  // 150+600·5+30+... white; (3,3) 8·600 vs neighbours 30·... white.
  QStringList Rows;
  for (int Y = 0; Y < 5; ++Y) {
    QString Row;
    for (int X = 0; X < 5; ++X) Row += M2.pixelIndex(X, Y) ? '#' : '.';
    Rows << Row;
  }
  // First row and column keep their colours (none pure black but (0,4));
  // last row and column are white.
  EXPECT_THAT(Rows, ElementsAre(".....", ".#...", "...#.", "..#..", "....."));
}

TEST(PictureConversions, TinyPicturesHaveNoInnerPixels) {
  // A picture under three pixels in either direction has no pixel with all eight neighbours. The
  // second conversion still keeps its size, and the bottom-right pixel comes out white even when
  // the source is all black.
  for (const QSize Size : {QSize(1, 1), QSize(2, 2), QSize(1, 5), QSize(5, 2)}) {
    QImage Black(Size, QImage::Format_RGB32);
    Black.fill(Qt::black);
    const QImage M2 = Monochrome2(Black);
    ASSERT_EQ(M2.size(), Size);
    EXPECT_EQ(M2.pixelIndex(Size.width() - 1, Size.height() - 1), 0);
    EXPECT_EQ(Monochrome1(Black).size(), Size);
  }
  // A null picture gives a null result from both conversions.
  EXPECT_TRUE(Monochrome1(QImage()).isNull());
  EXPECT_TRUE(Monochrome2(QImage()).isNull());
}

TEST(PictureFiles, FormatsAreReadAndTransparencyBecomesPaper) {
  TempDir Dir;
  QImage Source(4, 2, QImage::Format_ARGB32);
  Source.fill(qRgba(0, 0, 0, 0));         // transparent
  Source.setPixel(1, 0, qRgba(0, 0, 0, 255));  // opaque black
  // Each format is saved and read back with its size kept. Only PNG is checked pixel by pixel,
  // since it keeps the alpha channel that reading must flatten onto white.
  for (const char* Format : {"png", "bmp", "jpg"}) {
    const QString Name = QString::fromStdString((Dir.path() / "p.").string()) + Format;
    ASSERT_TRUE(Source.save(Name, Format)) << Format;
    QString Why;
    const auto Read = ReadPicture(Name, Why);
    ASSERT_TRUE(Read) << Format << Why.toStdString();
    EXPECT_EQ(Read->size(), QSize(4, 2));
    if (QByteArray(Format) == "png") {
      EXPECT_EQ(Read->pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // over white
      EXPECT_EQ(Read->pixel(1, 0) & 0xFFFFFF, 0u);
    }
  }
  QString Why;
  // Bytes that are not a picture fail, and the reason names the file given with them.
  EXPECT_FALSE(ReadPictureData("not a picture", "x.bmp", Why));
  EXPECT_TRUE(Why.contains("x.bmp"));
}

// A null picture makes every load mode return without a driver call; line by line also reports the
// load as not completed.
TEST(PictureLoads, NoPictureSendsNothing) {
  TRecordingDriver D;
  const TLoadCallbacks None;
  EXPECT_FALSE(LoadLineByLine(D, QImage(), TGraphBuffer::Extended, None).Completed);
  LoadExtended(D, QImage(), {true, 250, 1, 1}, None);
  LoadWide(D, QImage(), 1);
  LoadGraphics512(D, QImage(), TGraphBuffer::Graphics512, 1, 255, None);
  EXPECT_TRUE(D.Calls().empty());
}

// Each case runs one load mode on a fresh recording driver and checks the method called, how
// often, and the LineNumber setting of each call.
TEST(PictureLoads, GroupSizesAndCallCounts) {
  struct TCase {
    const char* Name;
    std::function<TLoadResult(IDriver&)> Run;
    std::vector<std::string> Calls;
    std::vector<int> LineNumbers;
  };
  const QImage Tall = White(100, 300);
  const QImage Thirteen = White(100, 13);
  const TLoadCallbacks None;
  const std::vector<TCase> Cases = {
      {"line by line stops at row 200",
       [&](IDriver& D) { return LoadLineByLine(D, Tall, TGraphBuffer::Extended, None); },
       Repeat("LoadLineData", 200), {}},
      {"blocks of (250 - 10) div 40 = 6 rows",
       [&](IDriver& D) { return LoadExtended(D, Thirteen, {true, 250, 5, 1}, None); },
       Repeat("LoadLineDataEx", 3), {5, 11, 17}},
      {"a command too short for a row still loads one a call",
       [&](IDriver& D) { return LoadExtended(D, White(8, 3), {true, 20, 1, 1}, None); },
       Repeat("LoadLineDataEx", 3), {1, 2, 3}},
      {"row by row from the first line",
       [&](IDriver& D) { return LoadExtended(D, White(8, 3), {false, 250, 1, 7}, None); },
       Repeat("LoadLineDataEx", 3), {7, 8, 9}},
      {"graphics 512: 13-byte rows, (255 - 12) div 13 = 18 a call",
       [&](IDriver& D) {
         // A 100-dot row needs 13 bytes, so 40 rows go as 18, 18 and 4; in this mode the
         // LineNumber setting carries those row counts.
         return LoadGraphics512(D, White(100, 40), TGraphBuffer::Graphics512, 1, 255, None);
       },
       Repeat("LoadGraphics512", 3), {18, 18, 4}},
      {"graphics 512 with a command shorter than a row",
       [&](IDriver& D) {
         return LoadGraphics512(D, White(100, 2), TGraphBuffer::Extended, 1, 0, None);
       },
       Repeat("LoadGraphics512", 2), {1, 1}},
  };
  for (const TCase& C : Cases) {
    TRecordingDriver D;
    const TLoadResult R = C.Run(D);
    EXPECT_TRUE(R.Completed) << C.Name;
    EXPECT_EQ(D.MethodNames(), C.Calls) << C.Name;
    std::vector<int> Lines;
    for (const auto& Call : D.Calls()) Lines.push_back(Call.Setting(P::LineNumber).toInt());
    // An empty expected list leaves the LineNumber settings unchecked, as in the line-by-line
    // case.
    if (!C.LineNumbers.empty()) {
      EXPECT_EQ(Lines, C.LineNumbers) << C.Name;
    }
  }
  TRecordingDriver D;
  LoadExtended(D, Thirteen, {true, 250, 5, 1}, None);
  // The same 13-row load again: the first call carries 6 rows of 40 bytes, and the third carries
  // the one row left.
  EXPECT_EQ(D.Calls()[0].Setting(P::LineData).toByteArray().size(), 6 * 40);
  EXPECT_EQ(D.Calls()[2].Setting(P::LineData).toByteArray().size(), 40);
}

// The script answers each LoadLineData call in turn. Row 1 succeeds and row 2 fails with 80; the
// answer yes sends row 2 again. Row 3 succeeds, row 4 fails, and the answer no stops the load, so
// row 5 is never sent.
TEST(PictureLoads, AFailureAsksAndYesRepeatsTheRowNoStops) {
  TRecordingDriver D;
  D.Script(M::LoadLineData, {0});
  D.Script(M::LoadLineData, {80, {}, "busy"});
  D.Script(M::LoadLineData, {0});
  D.Script(M::LoadLineData, {0});
  D.Script(M::LoadLineData, {80, {}, "busy"});
  int Asked = 0;
  TLoadCallbacks C;
  C.Ask = [&](int Code, const QString& Text) {
    EXPECT_EQ(Code, 80);
    EXPECT_EQ(Text, "busy");
    return ++Asked == 1;  // yes the first time, no the second
  };
  const TLoadResult R = LoadLineByLine(D, White(8, 5), TGraphBuffer::Extended, C);
  EXPECT_FALSE(R.Completed);
  std::vector<int> Lines;
  for (const auto& Call : D.Calls()) Lines.push_back(Call.Setting(P::LineNumber).toInt());
  EXPECT_THAT(Lines, ElementsAre(1, 2, 2, 3, 4));
  EXPECT_EQ(LoadErrorQuestion(80, "busy"), "Error 80: busy\nContinue?");
}

// Model parameter 27 gives the first line, 5, and the last follows as 5 + 100 - 1 = 104. When the
// driver refuses the read with code 93, the range call returns false and leaves Last as it was.
TEST(PicturePrint, LineRangeFromTheModelAndTheDrawCalls) {
  TRecordingDriver D;
  D.Script(M::ReadModelParamValue, {0, {{P::ModelParamValue, 5}}});
  D.Script(M::ReadModelParamValue, {93});
  int First = 1, Last = 200;
  EXPECT_TRUE(PictureLineRange(D, 100, First, Last));
  EXPECT_EQ(First, 5);
  EXPECT_EQ(Last, 104);
  EXPECT_FALSE(PictureLineRange(D, 7, First, Last));
  EXPECT_EQ(Last, 104);  // kept
  EXPECT_EQ(D.Calls()[0].Setting(P::ModelParamNumber).toInt(), 27);
  D.ForgetCalls();
  TPictureDrawParams Params;
  Params.VertScale = 3;
  // Draw gets neither the vertical scale nor the ribbon choice, while Graphics512 sends both, with
  // the ribbon set to true.
  DrawPicture(D, TPictureDraw::Draw, Params);
  DrawPicture(D, TPictureDraw::Graphics512, Params);
  const auto Calls = D.Calls();
  EXPECT_FALSE(Calls[0].HasSetting(P::VertScale));
  EXPECT_FALSE(Calls[0].HasSetting(P::UseReceiptRibbon));
  EXPECT_EQ(Calls[1].Setting(P::VertScale).toInt(), 3);
  EXPECT_TRUE(Calls[1].Setting(P::UseReceiptRibbon).toBool());
  EXPECT_THAT(D.MethodNames(), ElementsAre("Draw", "PrintGraphics512"));
}

// 130 bytes go in blocks of 64: 64, 64 and 2, numbered from 0, all of type 0. Each byte is written
// as two hex digits and a blank, so a full block is 192 characters and the last block holds bytes
// 128 and 129.
TEST(Barcodes, A130ByteFileGoesAsThreeNumberedBlocks) {
  QByteArray Data;
  for (int I = 0; I < 130; ++I) Data += static_cast<char>(I);
  TRecordingDriver D;
  QString Why;
  EXPECT_EQ(UploadBarcodeBlocks(D, Data, Why), 0);
  EXPECT_TRUE(Why.isEmpty());
  ASSERT_THAT(D.MethodNames(), ElementsAre("LoadBlockData", "LoadBlockData", "LoadBlockData"));
  const auto Calls = D.Calls();
  for (int N = 0; N < 3; ++N) {
    EXPECT_EQ(Calls[N].Setting(P::BlockNumber).toInt(), N);
    EXPECT_EQ(Calls[N].Setting(P::BlockType).toInt(), 0);
  }
  EXPECT_TRUE(Calls[0].Setting(P::BlockDataHex).toString().startsWith("00 01 02 "));
  EXPECT_EQ(Calls[1].Setting(P::BlockDataHex).toString().size(), 64 * 3);
  EXPECT_EQ(Calls[2].Setting(P::BlockDataHex).toString(), "80 81 ");
}

// One byte more than 256 blocks of 64 is refused with a reason and no driver call, for the block
// upload and the PDF417 print alike; the return value stays 0 either way.
TEST(Barcodes, DataBeyondTheLimitsIsRefusedBeforeAnythingIsSent) {
  for (const qsizetype Size : {qsizetype(256 * 64 + 1), qsizetype(65536)}) {
    TRecordingDriver D;
    QString Why;
    EXPECT_EQ(UploadBarcodeBlocks(D, QByteArray(Size, 'x'), Why), 0);
    EXPECT_FALSE(Why.isEmpty()) << Size;
    EXPECT_TRUE(D.Calls().empty());
    EXPECT_EQ(PrintPdf417(D, QByteArray(Size, 'x'), {}, true, Why), 0);
    EXPECT_TRUE(D.Calls().empty());
  }
  // A 70000-byte file and a missing file are both refused by the file reader, the first with its
  // name in the reason.
  TempDir Dir;
  const QString Name = QString::fromStdString((Dir.path() / "big.bin").string());
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(QByteArray(70000, 'x'));
  F.close();
  QString Why;
  EXPECT_FALSE(ReadBarcodeFile(Name, Why));
  EXPECT_TRUE(Why.contains("big.bin"));
  EXPECT_FALSE(ReadBarcodeFile(Name + ".missing", Why));
  TRecordingDriver D;
  // Exactly 256 full blocks pass and go as 256 calls.
  EXPECT_EQ(UploadBarcodeBlocks(D, QByteArray(256 * 64, 'x'), Why), 0);
  EXPECT_EQ(D.Calls().size(), 256u);
}

// The print's code 3 is returned, and neither a feed nor a cut follows it.
TEST(Barcodes, NoCutAfterAFailedPrint) {
  TRecordingDriver D;
  D.Script(M::LoadAndPrint2DBarcode, {3});
  EXPECT_EQ(PrintBarcodeFromString(D, "abc", {}, true), 3);
  EXPECT_THAT(D.MethodNames(), ElementsAre("LoadAndPrint2DBarcode"));
  D.ForgetCalls();
  // After a successful print with cutting asked for, the paper is fed 10 lines and then cut. The
  // fifth value of the parameter list reaches the driver as BarcodeParameter5.
  EXPECT_EQ(PrintBarcodeFromString(D, "abc", {4, 0, {1, 2, 3, 4, 5}, 2, true}, true), 0);
  EXPECT_THAT(D.MethodNames(), ElementsAre("LoadAndPrint2DBarcode", "FeedDocument", "CutCheck"));
  const auto Print = D.Calls()[0];
  EXPECT_EQ(Print.Setting(P::BarcodeType).toInt(), 131);  // ЕГАИС
  EXPECT_EQ(Print.Setting(P::BarcodeParameter5).toInt(), 5);
  EXPECT_EQ(D.Calls()[1].Setting(P::StringQuantity).toInt(), 10);
  EXPECT_TRUE(D.Calls()[2].Setting(P::CutType).toBool());
  // Symbology 4 shows the same five parameter labels as symbology 3.
  for (int I = 0; I < 5; ++I)
    EXPECT_STREQ(TwoDSymbology(4).Labels[I], TwoDSymbology(3).Labels[I]);
}

// Seventeen types are printed, skipping code 9, each as a separator, a label and the barcode. So
// the first type's barcode is call 2 and call 20 holds the seventh type's. Four more calls make up
// the total, the last being a PrintLine.
TEST(Barcodes, PrintAllRunsTheTableInOrder) {
  TRecordingDriver D;
  EXPECT_EQ(PrintAllPrinterBarcodes(D, {80, 3, 2, 1}, true, true), 0);
  const auto Calls = D.Calls();
  std::vector<int> Codes;
  for (const auto& C : Calls)
    if (C.Method == M::PrintBarcodeUsingPrinter) Codes.push_back(C.Setting(P::BarcodeType).toInt());
  EXPECT_THAT(Codes, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17));
  ASSERT_EQ(Calls.size(), 17u * 3 + 4);
  EXPECT_EQ(Calls[0].Setting(P::StringForPrinting).toString(), QString(35, '-'));
  EXPECT_EQ(Calls[1].Setting(P::StringForPrinting).toString(), "UPC-A: ");
  EXPECT_EQ(Calls[2].Setting(P::BarCode).toString(), "123456789012");
  EXPECT_EQ(Calls[0].Setting(P::LineNumber).toInt(), 80);  // set once, before the run
  EXPECT_EQ(Calls[20].Setting(P::BarCode).toString(), "A123456789012D");
  EXPECT_EQ(D.MethodNames().back(), "PrintLine");
  // A failure in the middle ends the run: no cut.
  TRecordingDriver F;
  // The scripted codes let the first type's three calls and the second type's two strings succeed.
  // The second barcode fails with 55, which is returned after six calls with nothing after them.
  F.Script(M::PrintString, {0});
  F.Script(M::PrintString, {0});
  F.Script(M::PrintBarcodeUsingPrinter, {0});
  F.Script(M::PrintString, {0});
  F.Script(M::PrintString, {0});
  F.Script(M::PrintBarcodeUsingPrinter, {55});
  EXPECT_EQ(PrintAllPrinterBarcodes(F, {}, true, true), 55);
  EXPECT_EQ(F.MethodNames().size(), 6u);
}

// Each line is 72 bytes with bit 0 as the leftmost dot. The lines are: a full line; the leftmost
// dot plus the last 17 dots at the right edge; only the leftmost dot; only the rightmost dot, bit
// 7 of byte 71. The width test prints them in this order with PrintLine.
TEST(Barcodes, TheWidthTestsDotLines) {
  const auto Lines = WidthTestLines();
  EXPECT_EQ(Lines[0], QByteArray(72, '\xFF'));
  EXPECT_EQ(Lines[1], QByteArray(1, '\x01') + QByteArray(68, '\0') + QByteArray("\x80\xFF\xFF", 3));
  EXPECT_EQ(Lines[2], QByteArray(1, '\x01') + QByteArray(71, '\0'));
  EXPECT_EQ(Lines[3], QByteArray(71, '\0') + QByteArray(1, '\x80'));
  for (const auto& L : Lines) EXPECT_EQ(L.size(), 72);
  TRecordingDriver D;
  EXPECT_EQ(PrinterWidthTest(D), 0);
  std::vector<QByteArray> Printed;
  for (const auto& C : D.Calls())
    if (C.Method == M::PrintLine) Printed.push_back(C.Setting(P::LineData).toByteArray());
  EXPECT_THAT(Printed, ElementsAreArray(Lines));
}

}  // namespace

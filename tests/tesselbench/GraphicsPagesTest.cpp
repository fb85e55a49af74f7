// The barcode and image printing pages: every button answered by the virtual
// KKT with fixture files chosen through the dialogs, the printed tape as a
// user sees it, and through the recording driver what must not reach the
// device (no cut after a failed print, no load without a picture) and the
// groups of a load when the device's command length leaves room for none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "BenchFixture.h"
#include "KktFixture.h"
#include "tesselbench/graphics/pages/fmu2DBarcode.h"
#include "tesselbench/graphics/pages/fmuPDF417.h"
#include "tesselbench/graphics/pages/fmuPrintBarcode.h"
#include "tesselbench/graphics/pages/fmuPrintBarcodePrinter.h"
#include "tesselbench/graphics/pages/fmuPrintImage.h"
#include "tesselbench/graphics/pages/fmuPrintImage2.h"
#include "tesselbench/shell/EngineLoadedPicture.h"

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

void SetChecked(TEnginePage& P, const char* Name, bool On) {
  // setChecked and setCurrentIndex emit the usual Qt change signals, so the page reacts as it
  // would to a user.
  qobject_cast<QCheckBox*>(P.Control(QString::fromLatin1(Name)))->setChecked(On);
}

void SetIndex(TEnginePage& P, const char* Name, int Index) {
  qobject_cast<QComboBox*>(P.Control(QString::fromLatin1(Name)))->setCurrentIndex(Index);
}

QString LabelText(TEnginePage& P, const char* Name) {
  // Ampersands mark access keys in label text and are removed, so the comparison sees only the
  // visible words.
  return P.Label(QString::fromLatin1(Name))->text().remove(QLatin1Char('&'));
}

// A picture with a black frame and a black diagonal on white.
QImage Fixture(int Width, int Height) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  Picture.fill(Qt::white);
  for (int X = 0; X < Width; ++X) {
    Picture.setPixel(X, 0, qRgb(0, 0, 0));
    Picture.setPixel(X, Height - 1, qRgb(0, 0, 0));
  }
  for (int Y = 0; Y < Height; ++Y) {
    Picture.setPixel(0, Y, qRgb(0, 0, 0));
    Picture.setPixel(Width - 1, Y, qRgb(0, 0, 0));
    // Row Y maps to column Y*(Width-1)/(Height-1), which runs corner to corner. For 120x40, row 20
    // gives 2380/39 = 61. std::max keeps a one-row picture from dividing by zero.
    Picture.setPixel(Y * (Width - 1) / std::max(1, Height - 1), Y, qRgb(0, 0, 0));
  }
  return Picture;
}

// Writes fixture files into the test's temporary folder and returns their paths, which the dialog
// stub hands to the pages.
class TGraphicsFiles {
 public:
  explicit TGraphicsFiles(const std::filesystem::path& Dir) : FDir(Dir) {}
  QString Path(const char* Name) const {
    return QString::fromStdString((FDir / Name).string());
  }
  QString Picture(const char* Name, const QImage& Image) const {
    const QString P = Path(Name);
    // A failed save is recorded as a failure, but the path is still returned.
    EXPECT_TRUE(Image.save(P));
    return P;
  }
  QString Bytes(const char* Name, const QByteArray& Data) const {
    // The QFile is closed when the function returns, so the data is on disk before a page opens
    // it.
    QFile F(Path(Name));
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
    return Path(Name);
  }

 private:
  std::filesystem::path FDir;
};

QByteArray Counting(int Size) {
  QByteArray Data;
  // Bytes cycle through A to Z, so 130 bytes are five full alphabets and a known run such as
  // "ABCDEFGHIJ" can be found on the tape.
  for (int I = 0; I < Size; ++I) Data.append(static_cast<char>('A' + I % 26));
  return Data;
}

// ---- On the virtual KKT ------------------------------------------------------

class GraphicsPagesOnKkt : public TKktBenchTest {
 protected:
  TGraphicsFiles Files{FTemp.path()};
  // Lines are joined with newlines, so a search string can span only what is printed, in tape
  // order.
  bool TapeHas(const QString& Part) const {
    return Kkt->Device.Tape().join(QLatin1Char('\n')).contains(Part);
  }
  bool TapeCut() const {
    // A line starting with "~~~~" is what these tests take as the device's cut on the tape.
    for (const QString& L : Kkt->Device.Tape())
      if (L.startsWith(QStringLiteral("~~~~"))) return true;
    return false;
  }
};

TEST_F(GraphicsPagesOnKkt, EveryButtonIsAnsweredByTheDevice) {
  // The picture pages with a picture, the data pages with a file, the cut
  // and the full-width tests on.
  FDialogs.FileName = Files.Picture("frame.bmp", Fixture(120, 40));
  // The dialog stub answers every open dialog with FileName, so each page's open button loads this
  // picture.
  TfmPrintImage Image;
  Image.Press(QStringLiteral("btnOpenFile"));
  ASSERT_FALSE(LoadedPicture(Image, QStringLiteral("imgPicture")).isNull());
  // PressAll presses every button on the page, and the checks at the end require that none of them
  // showed an error or a question.
  PressAll(Image);
  TfmPrintImage2 Image2;
  Image2.Press(QStringLiteral("btnOpen"));
  PressAll(Image2);

  // From here on, the data pages open the 130-byte counting file.
  FDialogs.FileName = Files.Bytes("data.bin", Counting(130));
  Tfm2DBarcode Barcode2D;
  Barcode2D.Press(QStringLiteral("btnOpenFile"));
  Barcode2D.SetText(QStringLiteral("edtBarcode"), QStringLiteral("https://example.ru/1"));
  SetChecked(Barcode2D, "chbCutPaper", true);
  PressAll(Barcode2D);
  TfmPDF417 Pdf;
  Pdf.Press(QStringLiteral("btnOpenFile"));
  PressAll(Pdf);
  TfmPrintBarcode Barcode;
  SetChecked(Barcode, "chbPrintFullWidth", true);
  SetChecked(Barcode, "chbCutPaper", true);
  PressAll(Barcode);
  TfmPrintBarcodePrinter Printer;
  SetChecked(Printer, "chbPrintFullWidth", true);
  PressAll(Printer);
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(FDialogs.Questions.isEmpty()) << FDialogs.Questions.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GraphicsPagesOnKkt, APictureIsLoadedEveryWayAndPrinted) {
  FDialogs.FileName = Files.Picture("frame.png", Fixture(100, 30));
  TfmPrintImage Page;
  Page.Press(QStringLiteral("btnOpenFile"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtPictureSize")), QStringLiteral("100x30"));
  // The range follows the device's first graphics line (1 on this model).
  EXPECT_EQ(Page.IntValue(QStringLiteral("seFirstLineNumber")), 1);
  // The last line equals the picture's height of 30, one line per pixel row.
  EXPECT_EQ(Page.IntValue(QStringLiteral("seLastLineNumber")), 30);
  // Each load runs on a fresh tape and is followed by btnDrawEx, and the print must leave
  // something on the tape.
  for (const char* Load : {"btnLoadLineData", "btnLoadLineDataEx", "btnWideLoadLineData"}) {
    Kkt->Device.TakeTape();
    Page.Press(QString::fromLatin1(Load));
    ASSERT_EQ(Driver()->ResultCode(), 0) << Load << ": " << Driver()->ResultCodeDescription().toStdString();
    Page.Press(QStringLiteral("btnDrawEx"));
    ASSERT_EQ(Driver()->ResultCode(), 0) << Load << ": " << Driver()->ResultCodeDescription().toStdString();
    EXPECT_FALSE(Kkt->Device.Tape().isEmpty()) << Load;
  }
  // After the loads, the progress bar stands at the picture's 30 rows.
  EXPECT_EQ(qobject_cast<QProgressBar*>(Page.Control(QStringLiteral("pbLoad")))->value(), 30);
  SetIndex(Page, "cbGraphBufferType", 1);
  Page.Press(QStringLiteral("btnLoadGraphics512"));
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  Page.Press(QStringLiteral("btnPrintGraphics512"));
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(FDialogs.Questions.isEmpty());
}

TEST_F(GraphicsPagesOnKkt, TheDriverLoadsTheBitmapAndThePageTakesItsLines) {
  const QString File = Files.Picture("logo.bmp", Fixture(64, 48));
  FDialogs.FileName = File;
  TfmPrintImage2 Page;
  Page.Press(QStringLiteral("btnOpen"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtFileName")), File);
  EXPECT_EQ(Page.Text(QStringLiteral("edtPictureSize")), QStringLiteral("64x48"));
  Page.SetText(QStringLiteral("seLastLineNumber"), QStringLiteral("7"));
  Page.Press(QStringLiteral("btnLoadImage"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  // The page takes the line range from the loaded bitmap and replaces the typed 7: 48 rows give
  // last = first + 47.
  EXPECT_EQ(Page.IntValue(QStringLiteral("seLastLineNumber")),
            Page.IntValue(QStringLiteral("seFirstLineNumber")) + 47);
  // A file that is no picture leaves the page as it was.
  FDialogs.FileName = Files.Bytes("broken.bmp", QByteArray("BM not a bitmap"));
  Page.Press(QStringLiteral("btnOpen"));
  // A bad file shows exactly one error, and the file name and the 64x48 picture stay as they were.
  EXPECT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_EQ(Page.Text(QStringLiteral("edtFileName")), File);
  EXPECT_EQ(LoadedPicture(Page, QStringLiteral("imgPicture")).size(), QSize(64, 48));
}

TEST_F(GraphicsPagesOnKkt, AFailedBarcodeIsNotFollowedByACut) {
  Tfm2DBarcode Page;
  SetChecked(Page, "chbCutPaper", true);
  SetIndex(Page, "cbBarcodeType", 3);  // QR Code
  // Printed: then cut.
  Page.SetText(QStringLiteral("edtBarcode"), QStringLiteral("0123456789"));
  Page.Press(QStringLiteral("btnLoadAndPrint"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(TapeCut());
  // Refused (no text, no data): nothing printed, nothing cut.
  Kkt->Device.TakeTape();
  Page.SetText(QStringLiteral("edtBarcode"), QString());
  Page.Press(QStringLiteral("btnLoadAndPrint"));
  EXPECT_NE(Driver()->ResultCode(), 0);
  EXPECT_FALSE(TapeCut());
  // The same for the loaded data printed past what was loaded.
  Page.SetText(QStringLiteral("edtDataLength"), QStringLiteral("500"));
  // Nothing was loaded, so printing 500 bytes of loaded data must fail, and no cut may follow.
  Page.Press(QStringLiteral("btnPrint2DBarcode"));
  EXPECT_NE(Driver()->ResultCode(), 0);
  EXPECT_FALSE(TapeCut());
}

TEST_F(GraphicsPagesOnKkt, DataFromAFileIsUploadedInBlocksAndPrinted) {
  FDialogs.FileName = Files.Bytes("data.bin", Counting(130));
  Tfm2DBarcode Page;
  EXPECT_EQ(Page.Text(QStringLiteral("edtFileStatus")), QString::fromUtf8("Файл не открыт"));
  Page.Press(QStringLiteral("btnOpenFile"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtFileStatus")), QString::fromUtf8("Файл открыт, длина 130 байт"));
  // The typed start block 5 is reset to 0 by the load, and the data length is taken from the
  // file's 130 bytes.
  Page.SetText(QStringLiteral("edtStartBlock"), QStringLiteral("5"));
  Page.Press(QStringLiteral("btnLoadData"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_EQ(Page.IntValue(QStringLiteral("edtStartBlock")), 0);
  EXPECT_EQ(Page.IntValue(QStringLiteral("edtDataLength")), 130);
  SetIndex(Page, "cbBarcodeType", 3);  // QR Code
  Page.Press(QStringLiteral("btnPrint2DBarcode"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  // The first ten counting bytes must appear on the virtual tape.
  EXPECT_TRUE(TapeHas(QStringLiteral("ABCDEFGHIJ")));
}

TEST_F(GraphicsPagesOnKkt, ThePrintAllRunStopsAtTheFirstBarcodeThePrinterRefuses) {
  // UPC-E cannot carry the run's sample of 12 digits: the device itself
  // refuses it, and nothing after it is printed or cut.
  TfmPrintBarcodePrinter Page;
  SetChecked(Page, "chbCutPaper", true);
  Page.Press(QStringLiteral("btnPrintAll"));
  EXPECT_NE(Driver()->ResultCode(), 0);
  // The code is nonzero but not kResultNotSupported, so the device refused this barcode rather
  // than the method.
  EXPECT_NE(Driver()->ResultCode(), kResultNotSupported);
  const QString Tape = Kkt->Device.Tape().join(QLatin1Char('\n'));
  // The titles up to UPC-E are printed and EAN13 after it is not, which shows the run stopped at
  // the refused barcode.
  EXPECT_TRUE(Tape.contains(QStringLiteral("UPC-A:")));
  EXPECT_TRUE(Tape.contains(QStringLiteral("UPC-E:")));
  EXPECT_FALSE(Tape.contains(QStringLiteral("EAN13:")));
  EXPECT_FALSE(TapeCut());
  // One barcode the printer takes prints, and is cut.
  SetIndex(Page, "cbBarcodeType", 8);  // CODE128
  Page.Press(QStringLiteral("btnPrintBarcode"));
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(TapeCut());
}

// ---- On the recording driver ---------------------------------------------------

class GraphicsPages : public TBenchTest {
 protected:
  TGraphicsFiles Files{FTemp.path()};
  // The device's model parameters as ReadModelParamValue answers them.
  void ModelParams(std::map<int, QVariant> Values) {
    // Each ReadModelParamValue call looks up its ModelParamNumber in the map. A number that is not
    // in the map gets code 93 instead of a value.
    Recorder().ScriptBy(TMethodId::ReadModelParamValue,
                        [Values](const TRecordingDriver::TCall& Call) {
                          const int Id = Call.Setting(TPropertyId::ModelParamNumber).toInt();
                          const auto It = Values.find(Id);
                          if (It == Values.end()) return TRecordingDriver::TAnswer(93);
                          return TRecordingDriver::TAnswer(
                              0, {{TPropertyId::ModelParamValue, It->second}});
                        });
  }
};

TEST_F(GraphicsPages, WithoutAPictureNothingIsLoadedOrConverted) {
  TfmPrintImage Page;
  for (const char* Name : {"btnMonochrome1", "btnMonochrome2", "btnLoadLineData",
                           "btnLoadLineDataEx", "btnWideLoadLineData", "btnLoadGraphics512"})
    Page.Press(QString::fromLatin1(Name));
  // With no picture, none of these buttons may call the driver or show an error.
  EXPECT_THAT(Recorder().Transcript(), ElementsAre());
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
  EXPECT_TRUE(LoadedPicture(Page, QStringLiteral("imgPicture")).isNull());
}

TEST_F(GraphicsPages, ACommandTooShortForARowStillLoadsOneRowPerCall) {
  FDialogs.FileName = Files.Picture("tall.png", Fixture(16, 5));
  // Room for no row: (10 − 10) div 40 and (12 − 12) div 2 rows per call.
  ModelParams({{27, 1}, {51, true}, {53, 10}});
  TfmPrintImage Page;
  Page.Press(QStringLiteral("btnOpenFile"));
  // Calls made while opening the picture are forgotten, so only the load's calls are counted.
  Recorder().ForgetCalls();
  Page.Press(QStringLiteral("btnLoadLineDataEx"));
  std::vector<int> Lines;
  for (const auto& Call : Recorder().Calls())
    if (Call.Method == TMethodId::LoadLineDataEx)
      Lines.push_back(Call.Setting(TPropertyId::LineNumber).toInt());
  EXPECT_THAT(Lines, ElementsAre(1, 2, 3, 4, 5));

  // Only parameter 53 is answered now. Each group of the 512-byte load must still carry one row.
  ModelParams({{53, 12}});
  Recorder().ForgetCalls();
  Page.Press(QStringLiteral("btnLoadGraphics512"));
  std::vector<std::pair<int, int>> Groups;  // first line, rows
  for (const auto& Call : Recorder().Calls())
    if (Call.Method == TMethodId::LoadGraphics512)
      Groups.emplace_back(Call.Setting(TPropertyId::FirstLineNumber).toInt(),
                          Call.Setting(TPropertyId::LineNumber).toInt());
  EXPECT_THAT(Groups, ElementsAre(std::pair(1, 1), std::pair(2, 1), std::pair(3, 1),
                                  std::pair(4, 1), std::pair(5, 1)));
}

TEST_F(GraphicsPages, AFailedLoadAsksAndNoStopsIt) {
  FDialogs.FileName = Files.Picture("frame.png", Fixture(40, 10));
  ModelParams({{27, 1}});
  TfmPrintImage Page;
  Page.Press(QStringLiteral("btnOpenFile"));
  Recorder().ForgetCalls();
  // Scripted answers are used in order: the first row succeeds and the next two calls fail with
  // 88.
  Recorder().Script(TMethodId::LoadLineData, {0});
  Recorder().Script(TMethodId::LoadLineData, {88, {}, QString::fromUtf8("Нет бумаги")});
  Recorder().Script(TMethodId::LoadLineData, {88, {}, QString::fromUtf8("Нет бумаги")});
  FDialogs.AskAnswer = true;  // Yes: the same row again, which fails once more
  Page.Press(QStringLiteral("btnLoadLineData"));
  EXPECT_EQ(FDialogs.Questions.size(), 2);
  // Each failure asks once, giving the application name, the code and the device's text.
  EXPECT_THAT(FDialogs.Questions,
              Each(QString::fromUtf8("%1|Error 88: Нет бумаги\nContinue?")
                       .arg(QCoreApplication::applicationName())));
  std::vector<int> Rows;
  for (const auto& Call : Recorder().Calls())
    Rows.push_back(Call.Setting(TPropertyId::LineNumber).toInt());
  // Row 1, row 2 failing twice, then row 2 and the rest: all ten rows.
  EXPECT_EQ(Rows.size(), 12u);
  EXPECT_THAT(std::vector<int>(Rows.begin(), Rows.begin() + 4), ElementsAre(1, 2, 2, 2));

  // No ends the load at the failed row.
  Recorder().ForgetCalls();
  FDialogs.Questions.clear();
  FDialogs.AskAnswer = false;
  Recorder().Script(TMethodId::LoadLineData, {88, {}, QString::fromUtf8("Нет бумаги")});
  Page.Press(QStringLiteral("btnLoadLineData"));
  EXPECT_EQ(FDialogs.Questions.size(), 1);
  // The failed row is the only call made, and 88 stays as the driver's result.
  EXPECT_EQ(Recorder().Calls().size(), 1u);
  EXPECT_EQ(Driver()->ResultCode(), 88);
}

TEST_F(GraphicsPages, TheSymbologyChoosesTheCodeAndTheParametersLabels) {
  Tfm2DBarcode Page;
  // The default symbology labels the first parameter as a column count.
  EXPECT_EQ(LabelText(Page, "edtParameter1"), QString::fromUtf8("Количество столбцов:"));
  SetIndex(Page, "cbBarcodeType", 4);  // ЕГАИС
  EXPECT_EQ(LabelText(Page, "edtParameter1"), QString::fromUtf8("Версия, 0=авто:"));
  EXPECT_EQ(LabelText(Page, "edtParameter4"), QString::fromUtf8("Не используется"));
  Page.SetText(QStringLiteral("edtBarcode"), QStringLiteral("text"));
  Page.Press(QStringLiteral("btnLoadAndPrint"));
  ASSERT_FALSE(Recorder().Calls().empty());
  const auto Print = Recorder().Calls().back();
  EXPECT_EQ(Print.Method, TMethodId::LoadAndPrint2DBarcode);
  // After the symbology change, the page sends these type and parameter values to
  // LoadAndPrint2DBarcode.
  EXPECT_EQ(Print.Setting(TPropertyId::BarcodeType), 131);
  EXPECT_EQ(Print.Setting(TPropertyId::BarcodeParameter3), 6);
  EXPECT_EQ(Print.Setting(TPropertyId::BarcodeParameter5), 2);
}

TEST_F(GraphicsPages, APrintThatFailsIsNotCutOnAnyPage) {
  struct TCase {
    const char* Button;
    TMethodId Fails;
  };
  FDialogs.FileName = Files.Bytes("data.bin", Counting(10));
  Tfm2DBarcode Barcode2D;
  Barcode2D.Press(QStringLiteral("btnOpenFile"));
  Barcode2D.SetText(QStringLiteral("edtBarcode"), QStringLiteral("text"));
  TfmPDF417 Pdf;
  Pdf.Press(QStringLiteral("btnOpenFile"));
  TfmPrintBarcode Barcode;
  TfmPrintBarcodePrinter Printer;
  const std::vector<std::pair<TEnginePage*, TCase>> Cases = {
      {&Barcode2D, {"btnLoadAndPrint", TMethodId::LoadAndPrint2DBarcode}},
      {&Barcode2D, {"btnPrint2DBarcode", TMethodId::Print2DBarcode}},
      {&Pdf, {"btnPrint", TMethodId::LoadAndPrint2DBarcode}},
      {&Barcode, {"btnPrintBarcodeLine", TMethodId::PrintBarcodeLine}},
      {&Barcode, {"btnPrintBarcodeGraph", TMethodId::PrintBarcodeGraph}},
      {&Barcode, {"btnPrintBarcode", TMethodId::PrintBarCode}},
      {&Barcode, {"btnTest", TMethodId::PrintStringWithFont}},
      {&Printer, {"btnPrintBarcode", TMethodId::PrintBarcodeUsingPrinter}},
      {&Printer, {"btnPrintAll", TMethodId::PrintBarcodeUsingPrinter}},
  };
  for (const auto& [Page, Case] : Cases) {
    SetChecked(*Page, "chbCutPaper", true);
    Recorder().ForgetCalls();
    // Only the next call of the failing method is scripted with 0x6B. The second press gets the
    // recorder's default answer and must be cut, which proves the cut was turned on.
    Recorder().Script(Case.Fails, {0x6B});
    Page->Press(QString::fromLatin1(Case.Button));
    const auto Names = Recorder().MethodNames();
    // Neither a cut nor a paper feed may follow the failed print, and 0x6B must remain the result.
    EXPECT_THAT(Names, Not(Contains("CutCheck"))) << Case.Button;
    EXPECT_THAT(Names, Not(Contains("FeedDocument"))) << Case.Button;
    EXPECT_EQ(Driver()->ResultCode(), 0x6B) << Case.Button;
    // The same print succeeding is cut.
    Recorder().ForgetCalls();
    Page->Press(QString::fromLatin1(Case.Button));
    EXPECT_THAT(Recorder().MethodNames(), Contains("CutCheck")) << Case.Button;
  }
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GraphicsPages, DataFilesBeyondTheDevicesLimitsAreRefused) {
  Tfm2DBarcode Page;
  FDialogs.FileName = Files.Bytes("small.bin", Counting(130));
  Page.Press(QStringLiteral("btnOpenFile"));
  // 256 blocks of 64 bytes are the most a block number counts.
  FDialogs.FileName = Files.Bytes("large.bin", Counting(256 * 64 + 1));
  Page.Press(QStringLiteral("btnOpenFile"));
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].contains(QStringLiteral("large.bin")));
  EXPECT_EQ(Page.Text(QStringLiteral("edtFileStatus")), QString::fromUtf8("Файл открыт, длина 130 байт"));
  Page.Press(QStringLiteral("btnLoadData"));
  std::vector<std::pair<int, qsizetype>> Blocks;  // number, hex text length
  for (const auto& Call : Recorder().Calls())
    Blocks.emplace_back(Call.Setting(TPropertyId::BlockNumber).toInt(),
                        Call.Setting(TPropertyId::BlockDataHex).toString().size());
  // Each block carries three characters per byte: 64 bytes give 192, and the last 2 of the 130
  // bytes give 6.
  EXPECT_THAT(Blocks, ElementsAre(std::pair(0, qsizetype{192}), std::pair(1, qsizetype{192}),
                                  std::pair(2, qsizetype{6})));

  // PDF417 without a file asks nothing of the device.
  TfmPDF417 Pdf;
  Recorder().ForgetCalls();
  Pdf.Press(QStringLiteral("btnPrint"));
  EXPECT_THAT(Recorder().Transcript(), ElementsAre());
  // The second error is PDF417's refusal without a file, added to the one from large.bin.
  EXPECT_EQ(FDialogs.Errors.size(), 2);
}

}  // namespace

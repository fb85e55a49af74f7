// The virtual KKT's text printing beyond a single line: non-fiscal
// documents, document titles, the cliche (table 4) and the advertising text
// (table 11), attributes, the print buffer, the test run and dot lines. An FN
// model has no control ribbon and keeps no user font: those commands answer
// "not supported".

#include "common/text/Intl.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;

constexpr int kTableCliche = 4;
constexpr int kTableTrailer = 11;
constexpr int kTextTableRows = 4;
constexpr int kMaxLineBytes = 72;  // model parameter 55: dots across the paper / 8
constexpr int kMaxTestPeriod = 99;

// A dot row as the tape shows it: '#' for a dot, ' ' for none.
QString DotRow(const QByteArray& Data, bool Swap) {
  QString Row;
  Row.reserve(Data.size() * 8);
  for (const char C : Data) {
    const auto Byte = static_cast<std::uint8_t>(C);
    for (int Bit = 0; Bit < 8; ++Bit) {
      const int Shift = Swap ? Bit : 7 - Bit;
      Row += (Byte >> Shift & 1) ? QLatin1Char('#') : QLatin1Char(' ');
    }
  }
  return Row;
}

// A buffer line read back in one of the formats: 0 as printed, 1 the text
// alone (no trailing blanks), 2 every character.
QString BufferLine(const QString& Line, int Format) {
  if (Format != 1) return Line;
  QString Out = Line;
  while (!Out.isEmpty() && Out.back().isSpace()) Out.chop(1);
  return Out;
}

}  // namespace

std::uint8_t TDevice::HandlePrinting(const tessel::TRequest& Request, tessel::TFieldValues& A) {
  const tessel::TFieldValues& R = Request.Fields;
  const std::uint32_t Pw = Request.Password;
  if (std::uint8_t E = Authenticate(Pw)) return E;
  NoteOperator(Pw);
  const int Operator = OperatorOf(Pw);
  // The text rows of a table (on the slip model table 11 holds line
  // intervals, which are no text to print).
  const auto PrintTable = [this](int Table) {
    for (int Row = 1; Row <= kTextTableRows; ++Row) {
      TFieldValue Value;
      if (FTables.Read(Table, Row, 1, Value) != kOk) continue;
      const QString* Line = std::get_if<QString>(&Value);
      if (Line && !Line->trimmed().isEmpty()) PrintCentered(*Line);
    }
  };
  switch (Request.Command->Code) {
    case cmd::kOpenNonfiscalDocument:
      if (FReceipt) return kReceiptOpen;
      if (FPrinting.NonFiscalOpen) return kWrongMode;
      FPrinting.NonFiscalOpen = true;
      BeginDocument();
      return kOk;
    case cmd::kCloseNonfiscalDocument:
      if (!FPrinting.NonFiscalOpen) return kWrongMode;
      FPrinting.NonFiscalOpen = false;
      PrintDocumentFooter(Operator);
      return kOk;
    case cmd::kPrintDocumentTitle: {
      if (FReceipt) return kReceiptOpen;
      BeginDocument();
      PrintCentered(R.Text("DocumentName").left(LineWidth(1)));
      const int Number = static_cast<int>(R.UInt("DocumentNumber"));
      if (Number > 0) PrintCentered(QStringLiteral("№ %1").arg(Number));
      NextDocument();
      A.Set("DocNumber", FDocuments & 0xFFFF);
      return kOk;
    }
    case cmd::kPrintCliche:
      PrintTable(kTableCliche);
      return kOk;
    case cmd::kPrintTrailer:
      PrintTable(kTableTrailer);
      return kOk;
    case cmd::kPrintAttribute: {
      const QString Value = R.Text("Value");
      if (Value.isEmpty()) return kBadParameter;
      Print(QStringLiteral("%1: %2")
                .arg(R.UInt("Number"), 3, 10, QLatin1Char('0'))
                .arg(Value)
                .left(LineWidth(1)));
      return kOk;
    }
    case cmd::kPrintBufferLineCount:
      A.Set("BufferLines", static_cast<int>(FPrinting.Buffer.size()));
      A.Set("PrintedLines", static_cast<qulonglong>(FPrinting.Printed & 0xFFFFFFFF));
      return kOk;
    case cmd::kPrintBufferLine: {
      const auto Line = static_cast<qsizetype>(R.UInt("Line"));
      const int Format = static_cast<int>(R.UInt("Format"));
      if (Line >= FPrinting.Buffer.size() || Format > 2) return kBadParameter;
      A.Set("Text", BufferLine(FPrinting.Buffer[Line], Format));
      return kOk;
    }
    case cmd::kClearPrintBuffer:
      FPrinting.Buffer.clear();
      return kOk;
    case cmd::kTestRun: {
      const int Period = static_cast<int>(R.UInt("Period"));
      if (Period > kMaxTestPeriod) return kBadParameter;
      if (FReceipt) return kReceiptOpen;
      // The model prints its test page at once, whatever the period.
      PrintCentered(_("ТЕСТОВЫЙ ПРОГОН"));
      for (int Font = 1; Font <= kFontCount; ++Font) {
        Print(QStringLiteral("%1 %2").arg(QString::fromUtf8(_("ШРИФТ"))).arg(Font));
      }
      Print(QString(LineWidth(1), '-'));
      return kOk;
    }
    case cmd::kInterruptTest:
      return kOk;
    case cmd::kPrintLine: {
      const QByteArray Data = R.Bytes("Data");
      const int Repeat = static_cast<int>(R.UInt("Repeat"));
      if (Data.isEmpty() || Data.size() > kMaxLineBytes || Repeat < 1) return kBadParameter;
      const QString Row = DotRow(Data, R.UInt("Swap") != 0);
      // The picture of the paper shows the dots as the text tape does.
      QByteArray Dots(kMaxLineBytes, '\0');
      for (int Dot = 0; Dot < Row.size(); ++Dot)
        if (Row[Dot] == QLatin1Char('#')) Dots[Dot / 8] = static_cast<char>(Dots[Dot / 8] | (1 << (Dot % 8)));
      for (int I = 0; I < Repeat; ++I) PrintDots(Dots, Row);
      return kOk;
    }
    case cmd::kJournalOperation:
    case cmd::kLoadFont:
    case cmd::kReadFontHash:
    case cmd::kResetFont:
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

// The virtual KKT's slip station (the journal model's). A slip document is a
// fiscal receipt made on a loose sheet: opening, items, discounts, charges
// and closing are the receipt's own operations, so the fiscal result is made
// once, as on the tape; the lines the receipt printed become the sheet's
// fiscal information. The station also keeps 200 lines of unfiscal
// information, prints the sheet (fiscal part, unfiscal part or both),
// prints it again and ejects it. The layout values a program sends are
// taken as they come: this model prints its own layout.

#include <cmath>

#include "tessel/SlipCommandCodes.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;
using tessel::TFieldValues;

TMoneyUnits Kopecks(const TMoney& Value) {
  return Value.Units() / (TMoney::kScale / 100);
}

TItem ItemOf(const TFieldValues& R) {
  TItem I;
  I.Quantity = static_cast<std::int64_t>(std::llround(R.Quantity("Quantity") * 1'000'000.0));
  I.Price = Kopecks(R.Money("Price"));
  I.Department = static_cast<int>(R.UInt("Department"));
  I.Taxes = {static_cast<int>(R.UInt("Tax1")), static_cast<int>(R.UInt("Tax2")),
             static_cast<int>(R.UInt("Tax3")), static_cast<int>(R.UInt("Tax4"))};
  I.Text = R.Text("Text");
  return I;
}

// The slip document's receipt is open (and is the one the station opened).
bool DocumentOpen(TDevice& Device, const TSlipStation& Slip) {
  return Slip.DocumentOpen && Device.ECRMode() == kModeReceiptOpen;
}

std::uint8_t Open(TDevice& Device, TSlipStation& Slip, std::uint32_t Pw, const TFieldValues& R) {
  const int Type = static_cast<int>(R.UInt("CheckType"));
  if (Type < 0 || Type > 3 || R.UInt("CopyType") > 1) return kBadParameter;
  const qsizetype Mark = Device.Tape().size();
  if (std::uint8_t E = Device.OpenReceipt(Pw, static_cast<TReceiptType>(Type))) return E;
  Slip.DocumentOpen = true;
  Slip.TapeMark = Mark;
  Slip.Fiscal.clear();
  return kOk;
}

std::uint8_t Close(TDevice& Device, TSlipStation& Slip, std::uint32_t Pw, const TFieldValues& R) {
  if (!DocumentOpen(Device, Slip)) return kNoReceipt;
  TCloseParams Params;
  const char* Summs[] = {"Summ1", "Summ2", "Summ3", "Summ4"};
  for (int I = 0; I < 4; ++I) Params.Payments[static_cast<std::size_t>(I)] = Kopecks(R.Money(Summs[I]));
  const double Discount = R.Quantity("Discount");
  if (Discount < 0 || Discount >= 100) return kBadParameter;
  Params.DiscountPercent = static_cast<int>(std::llround(Discount * 100));
  Params.Text = R.Text("Text");
  TMoneyUnits Change = 0;
  if (std::uint8_t E = Device.CloseReceipt(Pw, Params, Change)) return E;
  const QStringList Tape = Device.Tape();
  Slip.Fiscal = Tape.mid(std::min(Slip.TapeMark, Tape.size()));
  Slip.DocumentOpen = false;
  return kOk;
}

std::uint8_t Configure(TSlipStation& Slip, const TFieldValues& R) {
  const int Orientation = static_cast<int>(R.UInt("Orientation"));
  if (Orientation > 3) return kBadParameter;
  Slip.Width = static_cast<int>(R.UInt("Width"));
  Slip.Length = static_cast<int>(R.UInt("Length"));
  Slip.Orientation = Orientation;
  Slip.Intervals = R.Bytes("Intervals");
  return kOk;
}

std::uint8_t BufferLine(const TFieldValues& R, int& Index) {
  const int Line = static_cast<int>(R.UInt("Line"));
  if (Line < 1 || Line > kSlipBufferLines) return kBadParameter;
  Index = Line - 1;
  return kOk;
}

std::uint8_t PrintSheet(TDevice& Device, TSlipStation& Slip, std::uint32_t Pw, const QStringList& Lines) {
  if (std::uint8_t E = Device.PrintString(Pw, QStringLiteral("-------- ПД --------"))) return E;
  for (const QString& Line : Lines)
    if (std::uint8_t E = Device.PrintString(Pw, Line)) return E;
  Slip.LastSheet = Lines;
  Slip.SheetIn = false;  // a printed sheet leaves the station
  return kOk;
}

std::uint8_t Print(TDevice& Device, TSlipStation& Slip, std::uint32_t Pw, const TFieldValues& R) {
  const int InfoType = static_cast<int>(R.UInt("InfoType"));
  if (InfoType > 2) return kBadParameter;
  if (DocumentOpen(Device, Slip)) return kReceiptOpen;
  QStringList Lines;
  if (InfoType != 0) Lines += Slip.Fiscal;
  if (InfoType != 1) {
    // Unfiscal lines as far as the last one filled.
    int Last = kSlipBufferLines;
    while (Last > 0 && Slip.Buffer[static_cast<std::size_t>(Last - 1)].isEmpty()) --Last;
    for (int I = 0; I < Last; ++I) Lines.append(Slip.Buffer[static_cast<std::size_t>(I)]);
  }
  if (std::uint8_t E = PrintSheet(Device, Slip, Pw, Lines)) return E;
  if (R.UInt("Clear") & 1) Slip.Buffer.fill(QString());
  Slip.Fiscal.clear();
  return kOk;
}

}  // namespace

std::uint8_t HandleSlipCommand(TDevice& Device, const tessel::TRequest& Request, TFieldValues& A) {
  (void)A;
  // A model without a slip station does not know these commands.
  if (Device.Model() != TModel::Journal) return kNotSupported;
  const std::uint32_t Pw = Request.Password;
  if (!Device.OperatorOf(Pw)) return kWrongPassword;
  const TFieldValues& R = Request.Fields;
  TSlipStation& Slip = Device.BenchDevices().Slip;
  const std::uint16_t Code = Request.Command->Code;
  switch (Code) {
    case cmd::kSlipOpen:
    case cmd::kSlipOpenStandard:
      return Open(Device, Slip, Pw, R);
    case cmd::kSlipRegistration:
    case cmd::kSlipRegistrationStandard:
      if (!DocumentOpen(Device, Slip)) return kNoReceipt;
      return Device.Register(Pw, static_cast<TReceiptType>(Device.ECRModeStatus()), ItemOf(R));
    case cmd::kSlipDiscount:
    case cmd::kSlipDiscountStandard:
      if (!DocumentOpen(Device, Slip)) return kNoReceipt;
      return Device.Discount(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kSlipCharge:
    case cmd::kSlipChargeStandard:
      if (!DocumentOpen(Device, Slip)) return kNoReceipt;
      return Device.Charge(Pw, Kopecks(R.Money("Summ")), R.Text("Text"));
    case cmd::kSlipClose:
    case cmd::kSlipCloseStandard:
      return Close(Device, Slip, Pw, R);
    case cmd::kSlipConfigure:
      return Configure(Slip, R);
    case cmd::kSlipConfigureStandard:
      Slip.Width = Slip.Length = Slip.Orientation = 0;
      Slip.Intervals = QByteArray(kSlipIntervals, static_cast<char>(kSlipDefaultInterval));
      return kOk;
    case cmd::kSlipClearBuffer:
      Slip.Buffer.fill(QString());
      return kOk;
    case cmd::kSlipClearBufferLine:
    case cmd::kSlipFillBufferLine: {
      int Index = 0;
      if (std::uint8_t E = BufferLine(R, Index)) return E;
      Slip.Buffer[static_cast<std::size_t>(Index)] =
          Code == cmd::kSlipFillBufferLine ? R.Text("Text") : QString();
      return kOk;
    }
    case cmd::kSlipPrint:
      return Print(Device, Slip, Pw, R);
    case cmd::kSlipReprint:
      if (Slip.LastSheet.isEmpty()) return kWrongMode;
      return PrintSheet(Device, Slip, Pw, Slip.LastSheet);
    case cmd::kSlipEject: {
      const int Direction = static_cast<int>(R.UInt("Direction"));
      if (Direction > 2) return kBadParameter;
      Slip.SheetIn = Direction == 2;
      return kOk;
    }
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

// The virtual KKT's attached devices and links: the status in the form of an
// IBM-compatible fiscal printer, the modem's parameters and the ping of a
// host. The model has no presenter and no bill acceptor (model parameters 17
// and 19) and no payment service: those commands answer "not supported".

#include "tessel/FfdTags.h"
#include "tessel/PeripheralCommandCodes.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/Registers.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;
namespace doc = tessel::ffd::doc;
namespace tlv = tessel::tlv;
using tessel::TFieldValues;

// The longest value, in characters, that a modem parameter write accepts.
constexpr qsizetype kModemValueLength = 200;

// Readable and Writable decide whether reading and writing the parameter are accepted. A writable
// parameter that is not readable is never stored.
struct TModemParameter {
  int Number;
  bool Readable, Writable;
  const char* Value;  // the modem's own value until one is written
};

// The modem's parameters, as the modem page lists them.
constexpr TModemParameter kModemParameters[] = {
    {0, true, false, "2.4.1"},   {1, true, true, ""},         {2, true, true, "internet"},
    {3, true, true, ""},         {4, true, true, ""},         {5, true, true, "ofd.example:7777"},
    {6, true, true, ""},         {7, true, true, ""},         {8, true, true, ""},
    {9, true, true, ""},         {10, true, true, ""},        {11, true, true, ""},
    {12, true, true, ""},        {13, true, true, ""},        {200, true, true, "0"},
    {201, true, true, "60"},     {202, true, true, ""},       {203, true, true, ""},
    {204, true, true, "0"},      {205, true, true, ""},       {206, true, true, "0"},
    {207, true, false, "1500"},  {208, true, false, "300"},   {209, true, false, "0"},
    {210, true, false, "1"},     {211, true, false, "1"},     {212, true, true, "0"},
    {213, true, true, "1"},      {214, false, true, ""},      {220, true, true, ""},
    {221, false, true, ""},      {230, true, false, "0"},     {231, true, false, "0 0"},
    {232, true, false, "0 0"},   {235, true, false, "0"},     {240, true, true, "1"},
    {241, true, true, "0"},      {248, true, false, "35"},    {249, true, false, "20"},
    {250, true, false, "12000"}, {251, true, false, "5000"},  {252, true, false, "3300"},
    {253, true, false, "3300"},
};

// A linear search. An unknown number gives nullptr, which Modem answers with kBadParameter.
const TModemParameter* FindModemParameter(int Number) {
  for (const TModemParameter& P : kModemParameters)
    if (P.Number == Number) return &P;
  return nullptr;
}

// The receipts of each type the FN holds (tag 1054: 1 income, 2 its
// return, 3 expense, 4 its return).
std::array<int, 5> ReceiptCounts(const TFiscalStorage& FN) {
  // Index 0 is never counted, so Counts[S] holds the receipts with sign S.
  std::array<int, 5> Counts{};
  for (const TFNDocument& D : FN.Documents()) {
    if (D.Type != doc::kReceipt) continue;
    // A document whose TLV does not parse, or that lacks tag 1054, gets the sign 0 and is not
    // counted.
    const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
    const tlv::TItem* Sign = tlv::Find(Items, 1054);
    const int S = Sign ? static_cast<int>(tlv::ToUInt(Sign->Value).value_or(0)) : 0;
    if (S >= 1 && S <= 4) ++Counts[static_cast<std::size_t>(S)];
  }
  return Counts;
}

// Printer ready: command complete, both home positions, buffer empty.
void SetStatusBytes(TFieldValues& A, const TDevice& Device) {
  const int Bytes[] = {0x0B, 0x48, 0x80, 0x00, 0x20, 0, 0x20, 0x00};
  for (int I = 0; I < 8; ++I) A.Set("Byte" + std::to_string(I + 1), Bytes[I]);
  // Replaces the Byte6 set by the loop above. For example, a tape of 300 lines gives 44.
  A.Set("Byte6", Device.Tape().size() % 256);  // the current line count
}

std::uint8_t IBMStatus(TDevice& Device, std::uint32_t Pw, TFieldValues& A) {
  const QDateTime Now = Device.Now();
  // Held as a value, so the receipt counts and the shift search below read the same documents.
  const TFiscalStorage FN = Device.FN();
  const std::array<int, 5> Counts = ReceiptCounts(FN);
  A.Set("Date", Now.date());
  // Drops the milliseconds.
  A.Set("Time", QTime(Now.time().hour(), Now.time().minute(), Now.time().second()));
  A.Set("LastShift", Device.LastClosedShift());
  A.Set("Document", Device.DocumentNumber());
  A.Set("Sales", Counts[1]);
  A.Set("SaleReturns", Counts[2]);
  A.Set("Buys", Counts[3]);
  A.Set("BuyReturns", Counts[4]);
  // The open shift's start: the FN's last shift opening.
  QDateTime Start;
  // Without an open shift, or without any opening document, Start stays invalid and every shift
  // field is 0. With several openings, the last one in document order wins.
  if (Device.CurrentShift() != 0) {
    for (const TFNDocument& D : FN.Documents())
      if (D.Type == doc::kOpenShift) Start = D.Time;
  }
  A.Set("ShiftDay", Start.isValid() ? Start.date().day() : 0);
  A.Set("ShiftMonth", Start.isValid() ? Start.date().month() : 0);
  A.Set("ShiftYear", Start.isValid() ? Start.date().year() % 100 : 0);
  A.Set("ShiftHour", Start.isValid() ? Start.time().hour() : 0);
  A.Set("ShiftMin", Start.isValid() ? Start.time().minute() : 0);
  A.Set("ShiftSec", Start.isValid() ? Start.time().second() : 0);
  TMoneyUnits Cash = 0;
  QString Name;
  Device.CashRegister(Pw, reg::CashInDrawer, Cash, Name);
  A.Set("Cash", QVariant::fromValue(TMoney::FromUnits(Cash * (TMoney::kScale / 100))));
  SetStatusBytes(A, Device);
  // The serial counts as set unless every character is '0'. An empty serial therefore counts as
  // not set.
  const bool Serialised = Device.Identity().SerialNumber.count(QLatin1Char('0')) !=
                          Device.Identity().SerialNumber.size();
  const bool Fiscal = FN.Phase() != TFiscalStorage::TPhase::Ready;
  // Bit 1 means the serial is set, bit 2 the FN is past Ready, bit 4 the FN is in its fiscal
  // phase, bit 8 a shift is open and bit 16 the shift has passed 24 hours. A set serial with a
  // fiscal FN and an open shift gives 15.
  int Flags = (Serialised ? 1 : 0) | (Fiscal ? 2 : 0) | (FN.Phase() == TFiscalStorage::TPhase::Fiscal ? 4 : 0);
  if (Device.CurrentShift() != 0) Flags |= 8;
  if (Device.ECRMode() == kModeShiftOver24Hours) Flags |= 16;
  A.Set("Flags", Flags);
  return kOk;
}

std::uint8_t Modem(TDevice& Device, const tessel::TRequest& Request, TFieldValues& A) {
  const TFieldValues& R = Request.Fields;
  const int Number = static_cast<int>(R.UInt("Number"));
  const TModemParameter* P = FindModemParameter(Number);
  TModem& State = Device.BenchDevices().Modem;
  if (Request.Command->Code == cmd::kReadModemParameter) {
    if (!P || !P->Readable) return kBadParameter;
    const auto It = State.Values.find(Number);
    // A value written earlier wins over the modem's own value.
    A.Set("Value", It != State.Values.end() ? It->second : QString::fromLatin1(P->Value));
    return kOk;
  }
  const QString Value = R.Text("Value");
  // Refuses an unknown parameter, a read-only one, or a value longer than 200 characters.
  if (!P || !P->Writable || Value.size() > kModemValueLength) return kBadParameter;
  if (P->Readable) State.Values[Number] = Value;  // a write-only one is an action
  return kOk;
}

}  // namespace

std::uint8_t HandlePeripheralCommand(TDevice& Device, const tessel::TRequest& Request,
                                     TFieldValues& A) {
  const std::uint16_t Code = Request.Command->Code;
  // These commands answer "not supported" before the password is checked, so even a wrong password
  // gets that answer.
  switch (Code) {
    case cmd::kPresenterOutput:
    case cmd::kPresenterOpenScreen:
    case cmd::kPresenterCloseScreen:
    case cmd::kCashAcceptorStatus:
    case cmd::kCashAcceptorRegisters:
    case cmd::kBanknoteCount:
    case cmd::kCashAcceptorReport:
    case cmd::kMonoToken:
      return kNotSupported;
    default:
      break;
  }
  const std::uint32_t Pw = Request.Password;
  // Every command that follows needs the password of a known operator.
  if (!Device.OperatorOf(Pw)) return kWrongPassword;
  switch (Code) {
    case cmd::kIBMStatus:
      return IBMStatus(Device, Pw, A);
    case cmd::kIBMShortStatus:
      SetStatusBytes(A, Device);
      A.Set("Flags", 1);  // the print buffer is empty: lines print at once
      return kOk;
    case cmd::kReadModemParameter:
    case cmd::kWriteModemParameter:
      return Modem(Device, Request, A);
    case cmd::kPing: {
      const QString Url = Request.Fields.Text("URL").trimmed();
      // Only a blank URL is refused. The URL is not otherwise examined.
      if (Url.isEmpty()) return kBadParameter;
      // The virtual network answers while the OFD's link is up (table 19, field 7 not 1).
      TFieldValue Link;
      // The link counts as down only when the table read succeeds and field 7 holds the integer 1.
      // A failed read counts as up, which gives Result 0 and a time of 12.
      const bool Down = Device.ReadTable(Pw, 19, 1, 7, Link) == kOk &&
                        std::holds_alternative<std::int64_t>(Link) && std::get<std::int64_t>(Link) == 1;
      A.Set("Result", Down ? 1 : 0);
      A.Set("Time", Down ? 0 : 12);
      return kOk;
    }
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

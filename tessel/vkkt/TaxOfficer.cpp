// The virtual KKT's tax officer functions and the country variants' numbers.
// A KKT with an FN keeps no fiscal memory of its own and no tax inspector
// password: its registrations and shift reports are the FN's documents, and
// these commands read and print them. The fiscalization with a tax
// inspector password, the journal's short reports and activation, the
// operational tax report and the Belarusian and Tajik registration numbers
// are functions this model lacks ("not supported").

#include "tessel/FfdTags.h"
#include "tessel/PeripheralCommandCodes.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/BenchDevices.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;
namespace doc = tessel::ffd::doc;
namespace tlv = tessel::tlv;
using tessel::TFieldValues;

// FFD tag numbers read from the FN documents' TLV: the registration number, the INN and the shift
// number.
constexpr std::uint16_t kTagRNM = 1037;
constexpr std::uint16_t kTagINN = 1018;
constexpr std::uint16_t kTagShift = 1038;

// A document whose TLV does not parse counts as having no items. A missing tag therefore gives an
// empty text, and a found value is trimmed.
QString TagText(const TFNDocument& D, std::uint16_t Tag) {
  const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  const tlv::TItem* I = tlv::Find(Items, Tag);
  return I ? tlv::ToString(I->Value).trimmed() : QString();
}

// A missing tag, or a value that is not an unsigned integer, gives 0.
int TagInt(const TFNDocument& D, std::uint16_t Tag) {
  const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  const tlv::TItem* I = tlv::Find(Items, Tag);
  return I ? static_cast<int>(tlv::ToUInt(I->Value).value_or(0)) : 0;
}

// The shift reports of the FN, oldest first.
std::vector<const TFNDocument*> ShiftReports(const TFiscalStorage& FN) {
  // The pointers point into FN, so they are valid only while that TFiscalStorage object lives;
  // callers keep it in a local. The order is that of Documents().
  std::vector<const TFNDocument*> Out;
  for (const TFNDocument& D : FN.Documents())
    if (D.Type == doc::kCloseShift) Out.push_back(&D);
  return Out;
}

// Shifts must not be empty, since front() and back() are read. The dates and shift numbers come
// from the first and last entries as listed.
void SetRange(const std::vector<const TFNDocument*>& Shifts, TFieldValues& A) {
  A.Set("FirstDate", Shifts.front()->Time.date());
  A.Set("LastDate", Shifts.back()->Time.date());
  A.Set("FirstShift", TagInt(*Shifts.front(), kTagShift));
  A.Set("LastShift", TagInt(*Shifts.back(), kTagShift));
}

std::uint8_t FiscalizationParams(TDevice& Device, int Number, TFieldValues& A) {
  const TFiscalStorage FN = Device.FN();
  const TFNDocument* Registration = FN.Registration(Number);
  if (!Registration) return kFNNoData;
  // LastShift is the shift number of the latest shift report numbered below the registration, or 0
  // if there is none. For example, with reports 10 (shift 1), 25 (shift 2) and 40 (shift 3) and
  // registration 30, it is 2. The password answered is always 0.
  int LastShift = 0;
  for (const TFNDocument* S : ShiftReports(FN))
    if (S->Number < Registration->Number) LastShift = TagInt(*S, kTagShift);
  A.Set("Password", 0);
  A.Set("RNM", TagText(*Registration, kTagRNM));
  A.Set("INN", TagText(*Registration, kTagINN));
  A.Set("Shift", LastShift);
  A.Set("Date", Registration->Time.date());
  return kOk;
}

std::uint8_t FiscalReport(TDevice& Device, std::uint32_t Pw, const TFieldValues& R, bool ByDates,
                          TFieldValues& A) {
  // An open receipt is refused before anything is printed.
  if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
  std::vector<const TFNDocument*> Selected;
  const TFiscalStorage FN = Device.FN();
  const std::vector<const TFNDocument*> Shifts = ShiftReports(FN);
  for (const TFNDocument* S : Shifts) {
    // Both ends are inclusive. By dates, the report's date is compared; by shifts, its shift tag
    // is compared. For example, FirstShift 2 and LastShift 3 select shifts 2 and 3.
    const bool In = ByDates ? S->Time.date() >= R.Date("FirstDate") && S->Time.date() <= R.Date("LastDate")
                            : TagInt(*S, kTagShift) >= static_cast<int>(R.UInt("FirstShift")) &&
                                  TagInt(*S, kTagShift) <= static_cast<int>(R.UInt("LastShift"));
    if (In) Selected.push_back(S);
  }
  // When no shift matches, nothing is printed and kFNNoData is returned.
  if (Selected.empty()) return kFNNoData;
  // Any nonzero ReportType gives the full report, whose lines add the document number and the
  // fiscal sign.
  const bool Full = R.UInt("ReportType") != 0;
  const auto Line = [&](const QString& Text) { return Device.PrintString(Pw, Text); };
  if (std::uint8_t E = Line(Full ? QStringLiteral("ПОЛНЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")
                                 : QStringLiteral("СОКРАЩЕННЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")))
    return E;
  for (const TFNDocument* S : Selected) {
    QString Text = QStringLiteral("СМЕНА %1  %2").arg(TagInt(*S, kTagShift)).arg(S->Time.toString(QStringLiteral("dd.MM.yy")));
    if (Full) Text += QStringLiteral("  ФД %1  ФП %2").arg(S->Number).arg(S->FiscalSign);
    // A print error stops the report part-way: lines already printed stay, and the range answer is
    // not set.
    if (std::uint8_t E = Line(Text)) return E;
  }
  // The answered range covers the selected shifts only, not every shift in the FN.
  SetRange(Selected, A);
  return kOk;
}

}  // namespace

std::uint8_t HandleTaxOfficerCommand(TDevice& Device, const tessel::TRequest& Request,
                                     TFieldValues& A) {
  const std::uint16_t Code = Request.Command->Code;
  // These commands answer kNotSupported before the password is checked, so even a wrong password
  // gets kNotSupported for them.
  switch (Code) {
    case cmd::kTaxFiscalization:
    case cmd::kTaxFiscalizationLongRNM:
    case cmd::kTaxOperationalReport:
    case cmd::kTaxShortReportSessions:
    case cmd::kTaxShortReportDates:
    case cmd::kTaxEKLZActivationParams:
    case cmd::kWriteRNMTj:
    case cmd::kReadRNMTj:
      return kNotSupported;
    default:
      break;
  }
  const std::uint32_t Pw = Request.Password;
  if (!Device.OperatorOf(Pw)) return kWrongPassword;
  const TFieldValues& R = Request.Fields;
  switch (Code) {
    case cmd::kTaxFiscalizationParams:
      return FiscalizationParams(Device, static_cast<int>(R.UInt("Number")), A);
    case cmd::kTaxRangeDatesAndSessions: {
      const TFiscalStorage FN = Device.FN();
      const auto Shifts = ShiftReports(FN);
      if (Shifts.empty()) return kFNNoData;
      SetRange(Shifts, A);
      return kOk;
    }
    case cmd::kTaxReportDates:
      return FiscalReport(Device, Pw, R, true, A);
    case cmd::kTaxReportSessions:
      return FiscalReport(Device, Pw, R, false, A);
    case cmd::kTaxInterruptReport:
      return kOk;  // reports print whole here: there is nothing to interrupt
    case cmd::kLongSerialAndRNM: {
      const TFiscalStorage FN = Device.FN();
      const int Count = FN.RegistrationCount();
      // Registrations are numbered from 1, so the latest is number Count. With none, the RNM is
      // empty.
      const TFNDocument* Last = Count > 0 ? FN.Registration(Count) : nullptr;
      A.Set("Serial", Device.Identity().SerialNumber);
      A.Set("RNM", Last ? TagText(*Last, kTagRNM) : QString());
      return kOk;
    }
    case cmd::kSetLongSerial:
      return Device.EnterSerialNumber(Pw, R.Text("Serial"));
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

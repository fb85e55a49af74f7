// The virtual KKT and its fiscal storage: registration, the documents of
// shifts, receipts and reports, and the exchange with the OFD.

#include <QStringList>
#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>

#include "common/text/Crc.h"
#include "common/text/Intl.h"
#include "tessel/FfdTags.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;
using TPhase = TFiscalStorage::TPhase;

// Table and field numbers of the device settings kept in FTables; the FFD version chosen in the
// settings is field 17 of table 17, while the registration, the OFD answer mode and the automat
// number are read from row 1 of tables 18, 19 and 24.
constexpr int kTableFFD = 17;
constexpr int kFieldFFD = 17;
constexpr int kTableFN = 18;
constexpr int kTableOfd = 19;
constexpr int kTableAutomat = 24;

// Fields of table 18.
enum : int {
  // FNBuildRegistration writes the INN, registration number, tax systems, work mode and registered
  // FFD version into row 1 of this table, and MakeDocument reads the number, INN, user, address
  // and place back when a later document carries no registered value of its own.
  kFNINN = 2,
  kFNRegistrationNumber = 3,
  kFNSerial = 4,
  kFNTaxSystems = 5,
  kFNWorkMode = 6,
  kFNUser = 7,
  kFNCashier = 8,
  kFNAddress = 9,
  kFNOfdName = 10,
  kFNTaxSite = 13,
  kFNPlace = 14,
  kFNSenderEmail = 15,
  kFNAgent = 16,
  kFNRegisteredFFD = 17,
  kFNExcise = 18,
  kFNGambling = 19,
  kFNLottery = 20,
  kFNWorkModeEx = 21,
  kFNReasonsEx = 22,
};
// The OFD's INN is checked with InnValid and becomes tag 1017 when the device is registered to
// work with an OFD.
constexpr int kFNOfdINN = 12;

// Fields of table 19: how the virtual OFD answers.
constexpr int kOfdInterval = 4;
// Any mode other than kOfdNoLink counts as linked in OfdLinked, but ServiceOfd confirms documents
// only in kOfdAtOnce and kOfdPaced and leaves them waiting under any other value.
constexpr int kOfdMode = 7;
enum TOfdMode { kOfdAtOnce = 0, kOfdNoLink = 1, kOfdPaced = 2 };

// Work-mode bits of a registration.
constexpr int kWorkAutonomous = 0x02;
// An autonomous registration skips the OFD name and INN checks and tags; an automatic one adds tag
// 1036 from field 1 of table 24.
constexpr int kWorkAutomatic = 0x04;

// kMaxSum caps prices, given amounts, payments, totals and VAT sums in money units; kMaxNameLength
// limits the item name in FNOperation.
constexpr int kMaxNameLength = 128;
constexpr TMoneyUnits kMaxSum = 100'000'000'000'000;

// Only the low byte is kept, so Byte(0x1FF) encodes 0xFF; UInt32 likewise keeps the low 32 bits in
// four bytes.
QByteArray Byte(int Value) {
  return tlv::UInt(static_cast<std::uint64_t>(Value) & 0xFF, 1);
}
QByteArray UInt32(std::uint64_t Value) {
  return tlv::UInt(Value & 0xFFFFFFFFu, 4);
}
// A negative amount is encoded as 0, since the variable-length form is unsigned.
QByteArray Sum(TMoneyUnits Value) {
  return tlv::Vln(static_cast<std::uint64_t>(std::max<TMoneyUnits>(Value, 0)));
}

// An empty text does not count as digits, so an empty registration number fails the check.
bool IsDigits(const QString& Text) {
  return !Text.isEmpty() &&
         std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= '0' && C <= '9'; });
}

// A longer text keeps its rightmost Width characters and a shorter one is filled with '0' on the
// left: PadLeft("12345", 3) gives "345", PadLeft("7", 4) gives "0007".
QString PadLeft(const QString& Text, int Width) {
  return Text.size() >= Width ? Text.right(Width) : QString(Width - Text.size(), '0') + Text;
}

// The registration number is ten digits and the six-digit CRC-16/CCITT-FALSE
// of those ten digits, the taxpayer number (12 digits) and the device's
// serial number (20 digits), both padded with leading zeros.
bool RegistrationNumberFits(const QString& Number, const QString& INN, const QString& Serial) {
  // The 42 characters hashed are the first ten digits, the 12-place INN and the 20-place serial.
  if (Number.size() != 16 || !IsDigits(Number)) return false;
  const QByteArray Data = (Number.left(10) + PadLeft(INN, 12) + PadLeft(Serial, 20)).toLatin1();
  const std::uint16_t Crc =
      varkon::Crc16Ccitt(std::string_view(Data.constData(), static_cast<std::size_t>(Data.size())));
  // The last six digits are read as an integer, so leading zeros are allowed ("012345" equals
  // 12345); since a 16-bit CRC is at most 65535, a larger tail never fits.
  return Number.mid(10).toInt() == Crc;
}

// Gives the calculation-sign byte (tag 1054) of a receipt type, 1 to 4; a value outside the four
// cases falls back to 1.
int CheckTypeOf(TReceiptType Type) {
  switch (Type) {
    case TReceiptType::Sale:
      return 1;
    case TReceiptType::ReturnSale:
      return 2;
    case TReceiptType::Buy:
      return 3;
    case TReceiptType::ReturnBuy:
      return 4;
  }
  return 1;
}

// The VAT included in an amount at a rate (tag 1199), rounded half up.
TMoneyUnits VatOf(TMoneyUnits Amount, int Rate) {
  // Rates 3, 4 and any other code carry no VAT and give 0.
  int Percent = 0;
  switch (Rate) {
    case 1:
    case 5:
      Percent = 20;
      break;
    case 2:
    case 6:
      Percent = 10;
      break;
    case 7:
    case 9:
      Percent = 5;
      break;
    case 8:
    case 10:
      Percent = 7;
      break;
    default:
      return 0;
  }
  // Doubling numerator and denominator rounds Amount*Percent/(100+Percent) half up: 100 at 20%
  // gives (4000 + 120) / 240 = 17, where the exact share is 16.67.
  return (Amount * Percent * 2 + (100 + Percent)) / (2 * (100 + Percent));
}

// The receipt's tag for the sums of a rate: VAT for 20% and 10% and the
// computed rates, the turnover for 0% and without VAT; 0 for the rates the
// receipt has no tag for.
std::uint16_t ReceiptVatTag(int Rate) {
  // Index 0 is a placeholder so that rate 1 maps to 1102 and rate 6 to 1107.
  static constexpr std::uint16_t Tags[] = {0, 1102, 1103, 1104, 1105, 1106, 1107};
  return Rate >= 1 && Rate <= 6 ? Tags[Rate] : 0;
}

// The short name of a tax system (one bit of tag 1055) as receipts print it.
const char* TaxSystemName(int TaxSystem) {
  // Only a single set bit is named; zero or a combination of bits gives an empty string.
  switch (TaxSystem) {
    case 0x01:
      return _("ОСН");
    case 0x02:
      return _("УСН доход");
    case 0x04:
      return _("УСН доход - расход");
    case 0x08:
      return _("ЕНВД");
    case 0x10:
      return _("ЕСХН");
    case 0x20:
      return _("ПСН");
  }
  return "";
}

// The current-document code of a document type.
int CurrentOf(int Type) {
  // CanMakeDocument compares this code with the document the FN has begun, so a type without a
  // case gets kNone.
  switch (Type) {
    case ffd::doc::kRegistration:
      return ffd::current::kRegistration;
    case ffd::doc::kOpenShift:
      return ffd::current::kOpenShift;
    case ffd::doc::kReceipt:
      return ffd::current::kReceipt;
    case ffd::doc::kCloseShift:
      return ffd::current::kCloseShift;
    case ffd::doc::kCloseFN:
      return ffd::current::kCloseFN;
    case ffd::doc::kReregistration:
      return ffd::current::kReregistration;
    case ffd::doc::kCalculationReport:
      return ffd::current::kCalculationReport;
    case ffd::doc::kCorrectionReceipt:
      return ffd::current::kCorrection;
  }
  return ffd::current::kNone;
}

// Spreads Difference over the amounts in proportion to them, whole kopecks,
// so that they add up to their sum plus Difference and none turns negative.
void Spread(std::vector<TMoneyUnits>& Amounts, TMoneyUnits Difference) {
  // Trace: amounts {300, 100}, Difference -10, Total 400; shares truncate toward zero to -7 and
  // -2, leaving Left = -1, which goes to the largest amount: {292, 98}, summing to 390. The
  // 128-bit product keeps Difference*A from overflowing.
  const TMoneyUnits Total = std::accumulate(Amounts.begin(), Amounts.end(), TMoneyUnits{0});
  // With no difference, or nothing positive to spread over, the amounts stay as they are.
  if (Difference == 0 || Total <= 0) return;
  TMoneyUnits Left = Difference;
  for (TMoneyUnits& A : Amounts) {
    const auto Share = static_cast<TMoneyUnits>(static_cast<__int128>(Difference) * A / Total);
    A += Share;
    Left -= Share;
  }
  // The kopecks the division left: one each, largest amounts first.
  std::vector<std::size_t> Order(Amounts.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](std::size_t X, std::size_t Y) { return Amounts[X] > Amounts[Y]; });
  // Step is the sign of what is left; each pass gives one kopeck per amount in size order until
  // nothing is left.
  const TMoneyUnits Step = Left > 0 ? 1 : -1;
  while (Left != 0) {
    bool Moved = false;
    for (std::size_t I : Order) {
      if (Left == 0) break;
      // An amount that would turn negative is passed over.
      if (Amounts[I] + Step < 0) continue;
      Amounts[I] += Step;
      Left -= Step;
      Moved = true;
    }
    // If a full pass moved nothing, every amount is at zero for a negative remainder, and the loop
    // stops instead of spinning.
    if (!Moved) break;
  }
}

}  // namespace

// ---- State -------------------------------------------------------------------

TFiscalStorage TDevice::FN() const {
  // Returns a copy of the FN taken under the device mutex.
  TLock L(FMutex);
  return FFN;
}

// Takes no lock itself; the registration and document methods call it while holding FMutex.
bool TDevice::Fiscal() const {
  return FFN.Phase() == TPhase::Fiscal;
}

int TDevice::ReceiptsInShift() const {
  TLock L(FMutex);
  return FReceiptsInShift;
}

// The version the FN was registered with comes first, then the one set in table 17, and 1 when
// both are zero.
int TDevice::FFDVersion() const {
  const std::int64_t Registered = FTables.Int(kTableFN, 1, kFNRegisteredFFD);
  const std::int64_t Version = Registered ? Registered : FTables.Int(kTableFFD, 1, kFieldFFD);
  return Version ? static_cast<int>(Version) : 1;
}

bool TDevice::Autonomous() const {
  return (FTables.Int(kTableFN, 1, kFNWorkMode) & kWorkAutonomous) != 0;
}

int TDevice::RegisteredTaxSystems() const {
  return static_cast<int>(FTables.Int(kTableFN, 1, kFNTaxSystems));
}

// Chooses the tax system of a receipt: 0 means the lowest registered bit, otherwise exactly one
// bit that is registered.
std::uint8_t TDevice::ReceiptTaxSystem(int Requested, int& TaxSystem) const {
  const int Registered = RegisteredTaxSystems();
  if (Requested == 0) {
    // Registered & -Registered keeps the lowest set bit: 0b110 gives 0b010; with nothing
    // registered the result is 0.
    TaxSystem = Registered & -Registered;  // the first registered system
    return kOk;
  }
  // A value with two bits set, or a bit not registered, is refused: with 0x05 registered, 0x04
  // passes, 0x06 and 0x02 fail.
  if ((Requested & (Requested - 1)) != 0 || (Requested & Registered) == 0) return kFNTaxSystem;
  TaxSystem = Requested;
  return kOk;
}

// The checks run in this order, so a closed archive reports kFNArchiveClosed before any other
// state error.
std::uint8_t TDevice::CanMakeDocument(int Type) const {
  if (FFN.Phase() == TPhase::Closed) return kFNArchiveClosed;
  if (FFN.Phase() != TPhase::Fiscal) return kFNState;
  // Only the closing report of the FN may still be made after its validity date.
  if (Type != ffd::doc::kCloseFN && FClock.Now().date() > FFN.ValidUntil()) return kFNExpired;
  // A full FN reports the same code as an expired one.
  if (static_cast<int>(FFN.Documents().size()) >= TFiscalStorage::kCapacity) return kFNExpired;
  // A begun document blocks every other type: after FNBegin(kOpenShift) a calculation report gets
  // kFNState.
  if (FFN.Begun() != ffd::current::kNone && FFN.Begun() != CurrentOf(Type)) return kFNState;
  // A clock set back before the last document's time refuses new documents.
  if (const TFNDocument* Last = FFN.Last(); Last && FClock.Now() < Last->Time)
    return kDateBeforeLast;
  if (OfdOverdueBlocks(Type)) return kFNOfdOverdue;
  return kOk;
}

// Builds a document from the caller's tag values plus device values, keeps only the tags listed
// for its type in their listed order, and stores it in the FN under the next number.
const TFNDocument& TDevice::MakeDocument(int Type, const TTagValues& Values, int Operator) {
  const TFNDocument* Last = FFN.Last();
  // Numbers run on from the last stored document, starting at 1 on an empty FN.
  const std::uint32_t Number = Last ? Last->Number + 1 : 1;
  std::multimap<std::uint16_t, QByteArray> ByTag;
  for (const tlv::TItem& V : Values) ByTag.emplace(V.Tag, V.Value);
  const auto Listed = ffd::DocumentTags(Type);
  // A device value is added only when the caller did not give that tag and the type lists it.
  const auto Head = [&](std::uint16_t Tag, const QByteArray& Value) {
    if (!ByTag.count(Tag) && std::find(Listed.begin(), Listed.end(), Tag) != Listed.end())
      ByTag.emplace(Tag, Value);
  };
  Head(1012, tlv::UnixTime(FClock.Now()));
  Head(1040, UInt32(Number));
  Head(1041, tlv::String(FFN.Serial()));
  // A registration report takes its data from the tables; every other
  // document from the FN's registration.
  const bool Registering = Type == ffd::doc::kRegistration || Type == ffd::doc::kReregistration;
  const auto Registered = [&](std::uint16_t Tag, int Field) {
    // A registered value wins for ordinary documents; a registration report uses what
    // FNBuildRegistration has just written to the tables.
    if (!Registering)
      if (const auto Value = RegisteredValue(Tag)) return *Value;
    return tlv::String(FTables.Text(kTableFN, 1, Field));
  };
  Head(1037, Registered(1037, kFNRegistrationNumber));
  Head(1018, Registered(1018, kFNINN));
  Head(1048, Registered(1048, kFNUser));
  Head(1009, Registered(1009, kFNAddress));
  Head(1187, Registered(1187, kFNPlace));
  Head(1021, tlv::String(OperatorName(Operator)));
  Head(1209, Byte(FFDVersion()));
  // A tag the program sent stands in place of the device's own value.
  if (const auto Sent = tlv::Parse(FFN.DocumentTags()))
    for (const tlv::TItem& I : *Sent) ByTag.erase(I.Tag);
  tlv::TItems Items;
  // Tags come out in the order ffd::DocumentTags gives; repeated values of one tag keep their
  // insertion order, as equal_range returns them.
  for (std::uint16_t Tag : Listed) {
    const auto [From, To] = ByTag.equal_range(Tag);
    for (auto It = From; It != To; ++It) {
      const tessel::ffd::TTagDef* Def = ffd::FindTag(Tag);
      // An empty text is a datum the user did not give: no tag.
      if (It->second.isEmpty() && Def && Def->Kind == ffd::TTagKind::String) continue;
      Items.push_back({Tag, It->second});
    }
    ByTag.erase(Tag);
  }
  // A leftover tag means a caller passed a tag this type does not list, which is a programming
  // error, so it throws rather than dropping the value.
  if (!ByTag.empty()) {
    throw std::logic_error("tag " + std::to_string(ByTag.begin()->first) +
                           " is not listed for document type " + std::to_string(Type));
  }
  // The closing document of a shift counts itself, which MakeCloseShiftDocument relies on when it
  // adds 1 to the count before making it.
  if (FShiftOpen || Type == ffd::doc::kCloseShift) ++FDocumentsInShift;
  return FFN.Store(Type, FClock.Now(), Items, Autonomous());
}

void TDevice::PrintFiscalSign(const TFNDocument& Document) {
  PrintTwoColumns(_("ФН"), FFN.Serial());
  PrintTwoColumns(_("ФД"), QString::number(Document.Number));
  PrintTwoColumns(_("ФП"), QString::number(Document.FiscalSign));
}

bool TDevice::OfdLinked() const {
  return FTables.Int(kTableOfd, 1, kOfdMode) != kOfdNoLink;
}

// Both validity flags are set within three days of the end date; the memory flag is set at 90% of
// capacity (900 documents of 1000); the OFD flag is set when the oldest unconfirmed document is
// more than 30 days old.
int TDevice::FNWarningFlags() const {
  const QDateTime Now = FClock.Now();
  const qint64 DaysLeft = Now.date().daysTo(FFN.ValidUntil());
  const TFNDocument* First = FFN.FirstUnconfirmed();
  int Flags = 0;
  if (DaysLeft <= 3) Flags |= kWarnReplaceNow;
  if (DaysLeft <= 30) Flags |= kWarnValidityEnds;
  if (FFN.Documents().size() * 10 >= static_cast<std::size_t>(TFiscalStorage::kCapacity) * 9)
    Flags |= kWarnMemoryFull;
  if (First && First->Time.daysTo(Now) > 30) Flags |= kWarnOfdOverdue;
  return Flags;
}

// Runs the backlog and marking exchanges, then confirms documents according to field 7 of table
// 19.
void TDevice::ServiceOfd() {
  ServiceOfdBacklog();
  ServiceMarkingNotifications();
  const QDateTime Now = FClock.Now();
  switch (FTables.Int(kTableOfd, 1, kOfdMode)) {
    case kOfdAtOnce:
      // Confirms every waiting document at the current time; the loop ends when ConfirmFirst finds
      // nothing to confirm.
      while (FFN.ConfirmFirst(Now)) {
      }
      break;
    case kOfdPaced: {
      // The interval is at least one second.
      const qint64 Interval = std::max<qint64>(1, FTables.Int(kTableOfd, 1, kOfdInterval));
      while (const TFNDocument* First = FFN.FirstUnconfirmed()) {
        QDateTime From = FFN.LastExchange();
        // Each document is confirmed Interval seconds after the later of the last exchange and its
        // own time: with a 60-second interval, a document at 10:00:00 after an exchange at
        // 09:59:30 is confirmed at 10:01:00, and a next one made at 10:00:10 at 10:02:00.
        if (!From.isValid() || From < First->Time) From = First->Time;
        const QDateTime Due = From.addSecs(Interval);
        // A document not yet due stops the loop, and it and those after it wait for a later call.
        if (Due > Now) break;
        FFN.ConfirmFirst(Due);
      }
      break;
    }
    default:  // no link to the OFD: the documents wait
      break;
  }
}

// ---- Registration ----------------------------------------------------------------

std::uint8_t TDevice::FNBeginRegistration(std::uint32_t Password, int ReportType) {
  // Begins a registration report: ReportType 0 to 2 selects registration, reregistration with a
  // new FN or plain reregistration.
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (ReportType < 0 || ReportType > 2) return kBadParameter;
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  if (FFN.Phase() == TPhase::Closed) return kFNArchiveClosed;
  const auto Type = static_cast<TReportType>(ReportType);
  // A plain reregistration needs a fiscal FN; the other two need one not yet fiscal.
  if ((Type == TReportType::Reregistration) != Fiscal()) return kFNState;
  const int Current = Type == TReportType::Registration ? ffd::current::kRegistration
                      : Type == TReportType::NewFN      ? ffd::current::kReregistrationNewFN
                                                        : ffd::current::kReregistration;
  return FFN.Begin(Current) ? kOk : kFNState;
}

std::uint8_t TDevice::FNBuildRegistration(std::uint32_t Password, const TRegistrationData& Data,
                                          bool Reregistration, TDocumentResult& Document) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  if (FFN.Phase() == TPhase::Closed) return kFNArchiveClosed;
  // Without a begun document, the kind is chosen from the Reregistration flag and whether the FN
  // is already fiscal.
  int Current = FFN.Begun();
  if (Current == ffd::current::kNone) {
    Current = !Reregistration ? ffd::current::kRegistration
              : Fiscal()      ? ffd::current::kReregistration
                              : ffd::current::kReregistrationNewFN;
  }
  if (Current != ffd::current::kRegistration && Current != ffd::current::kReregistration &&
      Current != ffd::current::kReregistrationNewFN)
    return kFNState;
  // A first registration and a new-FN reregistration both need a non-fiscal FN, a plain
  // reregistration a fiscal one.
  const bool NewFN = Current != ffd::current::kReregistration;
  if (NewFN == Fiscal()) return kFNState;
  if (Current == ffd::current::kReregistrationNewFN &&
      FTables.Text(kTableFN, 1, kFNRegistrationNumber).trimmed().isEmpty())
    return kFNState;  // the replacement of an FN needs a registered device
  if (FClock.Now().date() > FFN.ValidUntil()) return kFNExpired;
  if (FFN.RegistrationCount() >= TFiscalStorage::kMaxRegistrations) return kFNRegistrationsSpent;
  const QString INN = Data.INN.trimmed();
  if (!ffd::InnValid(INN)) return kFNBadINN;
  const QString Number = Data.RegistrationNumber.trimmed();
  if (!RegistrationNumberFits(Number, INN, FIdentity.SerialNumber)) return kFNBadRegistrationNumber;
  // Tax systems take six bits, the ones TaxSystemName knows; the work mode and reason code must
  // each fit in a byte.
  if (Data.TaxSystems < 1 || Data.TaxSystems > 63 || Data.WorkMode < 0 || Data.WorkMode > 255 ||
      Data.ReasonCode < 0 || Data.ReasonCode > 255)
    return kBadParameter;
  // A device that works with an OFD is registered with its name and INN.
  if (!(Data.WorkMode & kWorkAutonomous)) {
    // Missing the OFD's name gives kFNTagMissing, a bad OFD INN kFNBadINN.
    if (FTables.Text(kTableFN, 1, kFNOfdName).trimmed().isEmpty()) return kFNTagMissing;
    if (!ffd::InnValid(FTables.Text(kTableFN, 1, kFNOfdINN).trimmed())) return kFNBadINN;
  }

  const int Operator = OperatorOf(Password);
  const int Version = static_cast<int>(FTables.Int(kTableFFD, 1, kFieldFFD));
  // The registration data become the device's.
  FTables.Set(kTableFN, 1, kFNINN, INN);
  FTables.Set(kTableFN, 1, kFNRegistrationNumber, Number);
  FTables.Set(kTableFN, 1, kFNTaxSystems, static_cast<std::int64_t>(Data.TaxSystems));
  FTables.Set(kTableFN, 1, kFNWorkMode, static_cast<std::int64_t>(Data.WorkMode));
  FTables.Set(kTableFN, 1, kFNRegisteredFFD, static_cast<std::int64_t>(Version ? Version : 1));
  // The INN was checked by InnValid above, so the digits convert to a number.
  FIdentity.INN = INN.toULongLong();

  // One byte, 0 or 1, per work-mode bit: WorkMode 0x06 gives 1 under tags 1002 and 1001 and 0
  // under the others.
  const auto Flag = [&Data](int Bit) { return Byte((Data.WorkMode >> Bit) & 1); };
  const std::int64_t WorkModeEx = FTables.Int(kTableFN, 1, kFNWorkModeEx);
  // A flag is set when the bit is set in the extended mode or when its own table field is nonzero.
  const auto ExFlag = [&](int Bit, int Field) {
    return Byte(((WorkModeEx >> Bit) & 1) | (FTables.Int(kTableFN, 1, Field) ? 1 : 0));
  };
  TTagValues V{{1013, tlv::String(FIdentity.SerialNumber)},
               {1062, Byte(Data.TaxSystems)},
               {1056, Flag(0)},
               {1002, Flag(1)},
               {1001, Flag(2)},
               {1109, Flag(3)},
               {1110, Flag(4)},
               {1108, Flag(5)},
               {1207, ExFlag(0, kFNExcise)},
               {1193, ExFlag(1, kFNGambling)},
               {1126, ExFlag(2, kFNLottery)},
               {1221, Byte((WorkModeEx >> 3) & 1)},
               {1060, tlv::String(FTables.Text(kTableFN, 1, kFNTaxSite))},
               {1117, tlv::String(FTables.Text(kTableFN, 1, kFNSenderEmail))},
               {1188, tlv::String(FIdentity.ECRSoftVersion)},
               {1189, Byte(4)},
               {1190, Byte(4)}};
  if (Data.WorkMode & kWorkAutomatic)
    V.push_back({1036, tlv::String(FTables.Text(kTableAutomat, 1, 1))});
  // The low byte of the extended mode is joined with work-mode bits 6 and 7 moved to bits 8 and 9:
  // extended mode 0x05 and work mode 0xC0 give 0x305.
  if (FFDVersion() >= 4)
    V.push_back({1290, UInt32((WorkModeEx & 0xFF) | ((Data.WorkMode >> 6 & 0x3) << 8))});
  if (const std::int64_t Agent = FTables.Int(kTableFN, 1, kFNAgent))
    V.push_back({1057, Byte(Agent)});
  if (!(Data.WorkMode & kWorkAutonomous)) {
    V.push_back({1017, tlv::String(FTables.Text(kTableFN, 1, kFNOfdINN))});
    V.push_back({1046, tlv::String(FTables.Text(kTableFN, 1, kFNOfdName))});
  }
  const QString Cashier = FTables.Text(kTableFN, 1, kFNCashier);
  if (!Cashier.isEmpty()) V.push_back({1021, tlv::String(Cashier)});
  // Only a first registration is a registration report; the other two are reregistrations and
  // carry the reason code.
  const bool Report = Current == ffd::current::kRegistration;
  if (!Report) {
    V.push_back({1101, Byte(Data.ReasonCode)});
    if (FFDVersion() >= 4) V.push_back({1205, UInt32(FTables.Int(kTableFN, 1, kFNReasonsEx))});
  }
  // The shift numbers of a new FN start again at 1.
  if (NewFN) FShiftNumber = 0;  // the shifts of a new FN are numbered from 1
  FFN.SetPhase(TPhase::Fiscal);
  const TFNDocument& D =
      MakeDocument(Report ? ffd::doc::kRegistration : ffd::doc::kReregistration, V, Operator);
  Document = {D.Number, D.FiscalSign};

  PrintCentered(Report ? _("ОТЧЕТ О РЕГИСТРАЦИИ") : _("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ"));
  PrintTwoColumns(_("ИНН"), INN);
  PrintTwoColumns(_("РН ККТ"), Number);
  PrintFiscalSign(D);
  PrintDocumentFooter(Operator);
  return kOk;
}

// ---- Documents of the FN -------------------------------------------------------------

std::uint8_t TDevice::FNBegin(std::uint32_t Password, int Current) {
  TLock L(FMutex);
  // Closing the FN needs the administrator; every other document, any operator.
  const bool Admin = Current == ffd::current::kCloseFN;
  if (std::uint8_t E = Admin ? AuthenticateAdministrator(Password) : Authenticate(Password))
    return E;
  NoteOperator(Password);
  if (FFN.Phase() == TPhase::Closed) return kFNArchiveClosed;
  if (!Fiscal()) return kFNState;
  if (FReceipt) return kReceiptOpen;
  // A shift or FN closing needs no open shift, a shift closing or correction needs one open, a
  // calculation report either; any other code is refused.
  switch (Current) {
    case ffd::current::kOpenShift:
    case ffd::current::kCloseFN:
      if (FShiftOpen) return kShiftOpen;
      break;
    case ffd::current::kCloseShift:
    case ffd::current::kCorrection:
      if (!FShiftOpen) return kShiftClosed;
      break;
    case ffd::current::kCalculationReport:
      break;
    default:
      return kBadParameter;
  }
  return FFN.Begin(Current) ? kOk : kFNState;
}

std::uint8_t TDevice::FNCancelDocument(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  // The begun document is cancelled first, then any open receipt is cancelled through
  // CancelReceipt.
  FFN.Cancel();
  if (FReceipt) return CancelReceipt(Password);
  return kOk;
}

void TDevice::MakeOpenShiftDocument(int Operator) {
  // The open-shift document carries only the shift number; everything else comes from
  // MakeDocument's device values.
  const TFNDocument& D =
      MakeDocument(ffd::doc::kOpenShift, {{1038, UInt32(FShiftNumber)}}, Operator);
  PrintFiscalSign(D);
}

void TDevice::MakeCloseShiftDocument(int Operator) {
  const TFNDocument* First = FFN.FirstUnconfirmed();
  const int Warnings = FNWarningFlags();
  // The document count includes the closing document itself, which MakeDocument counts only when
  // it is stored.
  TTagValues V{{1038, UInt32(FShiftNumber)},
               {1111, UInt32(static_cast<std::uint64_t>(FDocumentsInShift + 1))},
               {1118, UInt32(static_cast<std::uint64_t>(FReceiptsInShift))},
               {1097, UInt32(static_cast<std::uint64_t>(FFN.UnconfirmedCount()))},
               {1050, Byte(FClock.Now().date() >= FFN.ValidUntil() ? 1 : 0)},
               {1051, Byte(Warnings & kWarnReplaceNow ? 1 : 0)},
               {1052, Byte(Warnings & kWarnMemoryFull ? 1 : 0)},
               {1053, Byte(Warnings & kWarnOfdOverdue ? 1 : 0)}};
  if (First) V.push_back({1098, tlv::UnixTime(First->Time)});
  // Tag 1194 is added only for FFD version 3 and above.
  if (FFDVersion() >= 3) V.push_back({1194, ShiftCounters()});  // from FFD 1.1 on
  const TFNDocument& D = MakeDocument(ffd::doc::kCloseShift, V, Operator);
  PrintFiscalSign(D);
}

std::uint8_t TDevice::FNCalculationReport(std::uint32_t Password, TDocumentResult& Document,
                                          int& Unconfirmed, QDateTime& FirstUnconfirmed) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (std::uint8_t E = CanMakeDocument(ffd::doc::kCalculationReport)) return E;
  const int Operator = OperatorOf(Password);
  const TFNDocument* First = FFN.FirstUnconfirmed();
  // The count and first time are returned to the caller as well as written into the report.
  Unconfirmed = FFN.UnconfirmedCount();
  FirstUnconfirmed = First ? First->Time : QDateTime();
  TTagValues V{{1097, UInt32(static_cast<std::uint64_t>(Unconfirmed))},
               {1116, UInt32(First ? First->Number : 0)}};
  if (First) V.push_back({1098, tlv::UnixTime(First->Time)});
  PrintCentered(_("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ"));
  PrintTwoColumns(_("НЕПЕРЕДАННЫХ ФД"), QString::number(Unconfirmed));
  const TFNDocument& D = MakeDocument(ffd::doc::kCalculationReport, V, Operator);
  Document = {D.Number, D.FiscalSign};
  PrintFiscalSign(D);
  PrintDocumentFooter(Operator);
  return kOk;
}

std::uint8_t TDevice::FNCloseFiscalMode(std::uint32_t Password, TDocumentResult& Document) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  if (std::uint8_t E = CanMakeDocument(ffd::doc::kCloseFN)) return E;
  const int Operator = OperatorOf(Password);
  PrintCentered(_("ОТЧЕТ О ЗАКРЫТИИ ФН"));
  const TFNDocument& D = MakeDocument(ffd::doc::kCloseFN, {}, Operator);
  Document = {D.Number, D.FiscalSign};
  // The FN is closed only after its closing document is stored; CanMakeDocument refuses documents
  // in the closed phase.
  FFN.SetPhase(TPhase::Closed);
  PrintFiscalSign(D);
  PrintDocumentFooter(Operator);
  return kOk;
}

std::uint8_t TDevice::ReplaceFN(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  // The new serial is the old one plus one, wrapping after sixteen nines: "0000000000000042"
  // becomes "0000000000000043", and a serial that does not read as a number starts again from 1.
  const QString Serial =
      PadLeft(QString::number(FFN.Serial().toULongLong() % 9'999'999'999'999'999ull + 1), 16);
  // The replacement FN is empty, not fiscal, and valid for 36 months from today.
  FFN = TFiscalStorage(Serial, FClock.Now().date().addMonths(36));
  FTables.Set(kTableFN, 1, kFNSerial, Serial);
  FTlvRead.reset();
  return kOk;
}

// ---- Receipts in the FN ----------------------------------------------------------------

std::uint8_t TDevice::FNOperation(std::uint32_t Password, const TFNOperation& Op) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  // Every field is range-checked before anything is changed, so a refused operation leaves the
  // receipt as it was.
  if (Op.CheckType < 1 || Op.CheckType > 4 || Op.VatRate < 1 || Op.VatRate > kVatRateCount ||
      Op.PaymentTypeSign < 1 || Op.PaymentTypeSign > 7 || Op.PaymentItemSign < 1 ||
      Op.PaymentItemSign > 33 || Op.Department < 0 || Op.Department > kDepartmentCount ||
      Op.MeasureUnit < 0 || Op.MeasureUnit > 255 || Op.Name.size() > kMaxNameLength ||
      Op.Price < 0 || Op.Price > kMaxSum)
    return kBadParameter;
  std::int64_t Quantity = Op.Quantity;
  if (Op.Fractional) {
    // A fraction must be proper (1 ≤ numerator < denominator); the quantity is in millionths,
    // rounded half up: 1/3 gives 333333, 2/3 gives 666667.
    if (Op.Numerator < 1 || Op.Denominator < 1 || Op.Numerator >= Op.Denominator)
      return kBadParameter;
    Quantity = static_cast<std::int64_t>(
        (static_cast<__int128>(Op.Numerator) * 1'000'000 + Op.Denominator / 2) / Op.Denominator);
  }
  static constexpr TReceiptType Types[] = {TReceiptType::Sale, TReceiptType::ReturnSale,
                                           TReceiptType::Buy, TReceiptType::ReturnBuy};
  TItem Item;
  Item.Quantity = Quantity;
  Item.Price = Op.Price;
  Item.Department = Op.Department;
  // A VAT rate beyond the device's tax groups gives the item no tax group.
  Item.Taxes = {Op.VatRate <= kTaxGroupCount ? Op.VatRate : 0, 0, 0, 0};
  Item.Text = Op.Name;
  TMoneyUnits Amount = 0;
  // An amount given by the program takes the place of price × quantity, but then the quantity must
  // be positive.
  if (Op.Amount) {
    if (*Op.Amount < 0 || *Op.Amount > kMaxSum || Quantity <= 0) return kBadParameter;
    Amount = *Op.Amount;
  } else if (std::uint8_t E = ItemAmount(Item, Amount)) {
    return E;
  }
  if (Op.VatSum && (*Op.VatSum < 0 || *Op.VatSum > Amount)) return kBadParameter;
  // The FN's checks on an item's values apply only once the FN is fiscal.
  if (Fiscal())
    if (std::uint8_t E = CheckItemValues(Op, Quantity, Amount)) return E;
  TFNItem F;
  F.Name = Op.Name;
  F.Price = Op.Price;
  F.Quantity = Quantity;
  F.Amount = Amount;
  F.VatRate = Op.VatRate;
  F.VatSum = Op.VatSum;
  F.PaymentTypeSign = Op.PaymentTypeSign;
  F.PaymentItemSign = Op.PaymentItemSign;
  F.MeasureUnit = Op.MeasureUnit;
  // Department 0 is stored as 1, the same mapping StornoItem uses, so storno finds these items.
  F.Department = Item.Department == 0 ? 1 : Item.Department;
  if (Op.Fractional) {
    F.Numerator = Op.Numerator;
    F.Denominator = Op.Denominator;
  }
  // CheckType 1 to 4, checked above, indexes Types.
  return AddItem(Password, Types[Op.CheckType - 1], Item, Amount, F);
}

std::uint8_t TDevice::FNOpenCorrection(std::uint32_t Password, TReceiptType Type,
                                       int CorrectionType) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (CorrectionType < 0 || CorrectionType > 1) return kBadParameter;
  // A correction receipt needs a fiscal FN; a closed one reports kFNArchiveClosed.
  if (FFN.Phase() != TPhase::Fiscal)
    return FFN.Phase() == TPhase::Closed ? kFNArchiveClosed : kFNState;
  if (std::uint8_t E = OpenReceipt(Password, Type)) return E;
  FReceipt->Correction = true;
  FReceipt->CorrectionType = CorrectionType;
  return kOk;
}

std::uint8_t TDevice::FNBuildCorrection(std::uint32_t Password, const TCorrectionData& Data,
                                        TDocumentResult& Document, int& ReceiptNumber) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (std::uint8_t E = CanMakeDocument(ffd::doc::kCorrectionReceipt)) return E;
  if (!FShiftOpen) return kShiftClosed;
  if (ShiftOver24Hours()) return kShiftOver24Hours;
  if (Data.CorrectionType < 0 || Data.CorrectionType > 1 || Data.CalculationSign < 1 ||
      Data.CalculationSign > 4 || Data.Total < 0 || Data.Total > kMaxSum)
    return kBadParameter;
  for (TMoneyUnits P : Data.Payments)
    if (P < 0 || P > kMaxSum) return kBadParameter;
  for (TMoneyUnits S : Data.VatSums)
    if (S < 0 || S > kMaxSum) return kBadParameter;
  // The payments must add up exactly to the total: 100 cash and 50 electronic fit a total of 150
  // only.
  if (std::accumulate(Data.Payments.begin(), Data.Payments.end(), TMoneyUnits{0}) != Data.Total)
    return kBadParameter;
  int TaxSystem = 0;
  if (std::uint8_t E = ReceiptTaxSystem(Data.TaxSystem, TaxSystem)) return E;
  // A zero total passes the range check but is refused by the FN.
  if (Data.Total == 0) return kFNBadValue;
  if (CorrectionBasisMissing()) return kFNTagMissing;
  const int Operator = OperatorOf(Password);
  // The receipt counter of the shift advances only after every check has passed.
  ReceiptNumber = ++FReceiptsInShift;
  TTagValues V{{1038, UInt32(FShiftNumber)},      {1042, UInt32(ReceiptNumber)},
               {1173, Byte(Data.CorrectionType)}, {1054, Byte(Data.CalculationSign)},
               {1055, Byte(TaxSystem)},           {1020, Sum(Data.Total)},
               {1031, Sum(Data.Payments[0])},     {1081, Sum(Data.Payments[1])}};
  // Payments 2 to 4 go under tags 1215 to 1217 and only when nonzero; payments 0 and 1 are always
  // written.
  for (int I = 2; I < 5; ++I)
    if (Data.Payments[I])
      V.push_back({static_cast<std::uint16_t>(1213 + I), Sum(Data.Payments[I])});
  for (int Rate = 1; Rate <= 6; ++Rate)
    if (Data.VatSums[Rate - 1]) V.push_back({ReceiptVatTag(Rate), Sum(Data.VatSums[Rate - 1])});
  PrintCentered(_("КАССОВЫЙ ЧЕК КОРРЕКЦИИ"));
  PrintTwoColumns(_("ИТОГ"), "=" + MoneyText(Data.Total));
  const TFNDocument& D = MakeDocument(ffd::doc::kCorrectionReceipt, V, Operator);
  Document = {D.Number, D.FiscalSign};
  PrintFiscalSign(D);
  PrintDocumentFooter(Operator);
  return kOk;
}

// Searches from the last item back for one with the same price and department and at least the
// quantity and amount to remove.
std::uint8_t TDevice::StornoItem(const TItem& Item, TMoneyUnits Amount) {
  const int Department = Item.Department == 0 ? 1 : Item.Department;
  for (auto It = FReceipt->Items.rbegin(); It != FReceipt->Items.rend(); ++It) {
    if (It->Price != Item.Price || It->Department != Department || It->Quantity < Item.Quantity ||
        It->Amount < Amount)
      continue;
    It->Quantity -= Item.Quantity;
    It->Amount -= Amount;
    // std::next(It).base() is the forward iterator of the element It points to; an item whose
    // quantity reaches zero is removed.
    if (It->Quantity == 0) FReceipt->Items.erase(std::next(It).base());
    return kOk;
  }
  // Without a fiscal document the storno needs no item to match.
  return Fiscal() ? kStornoExceeds : kOk;
}

void TDevice::MakeReceiptDocument(const TReceipt& R, const TCloseParams& Params, TMoneyUnits Total,
                                  TMoneyUnits NetCash, int TaxSystem, TDocumentResult& Document) {
  // Discounts, charges and rounding of the whole receipt are spread over its
  // items, so that the items add up to the receipt's sum.
  std::vector<TMoneyUnits> Amounts;
  TMoneyUnits ItemsTotal = 0;
  for (const TFNItem& I : R.Items) {
    Amounts.push_back(I.Amount);
    ItemsTotal += I.Amount;
  }
  // Rounding, discounts and charges on the whole receipt are spread so that the items add up to
  // Total.
  Spread(Amounts, Total - ItemsTotal);

  std::array<TMoneyUnits, kVatRateCount + 1> Vat{};
  std::array<bool, kVatRateCount + 1> Rates{};
  TTagValues V{{1038, UInt32(FShiftNumber)},
               {1042, UInt32(static_cast<std::uint64_t>(FReceiptsInShift))},
               {1054, Byte(CheckTypeOf(R.Type))},
               {1055, Byte(TaxSystem)}};
  if (R.Correction) V.push_back({1173, Byte(R.CorrectionType)});
  for (std::size_t N = 0; N < R.Items.size(); ++N) {
    const TFNItem& I = R.Items[N];
    const TMoneyUnits Amount = Amounts[N];
    // A changed amount gives a new unit price, the quantity being in millionths: amount 290 over
    // 2'000'000 gives (290'000'000 + 1'000'000) / 2'000'000 = 145.
    const TMoneyUnits Price =
        Amount == I.Amount || I.Quantity <= 0
            ? I.Price
            : static_cast<TMoneyUnits>(
                  (static_cast<__int128>(Amount) * 1'000'000 + I.Quantity / 2) / I.Quantity);
    // A VAT sum given with the item is kept only while its amount is unchanged; otherwise it is
    // computed from the new amount.
    const TMoneyUnits ItemVat =
        I.VatSum && Amount == I.Amount ? *I.VatSum : VatOf(Amount, I.VatRate);
    tlv::TItems Item;
    if (!I.Name.isEmpty()) Item.push_back({1030, tlv::String(I.Name)});
    Item.push_back({1079, Sum(Price)});
    // The quantity in millionths becomes a decimal, 1'500'000 giving 1.5.
    Item.push_back({1023, tlv::Fvln(*tlv::FvlnOf(static_cast<double>(I.Quantity) / 1e6))});
    if (I.MeasureUnit >= 0 && FFDVersion() >= 4) Item.push_back({2108, Byte(I.MeasureUnit)});
    if (I.Denominator > 0) {
      const QString Fraction = QStringLiteral("%1/%2").arg(I.Numerator).arg(I.Denominator);
      Item.push_back({1291, tlv::Encode(tlv::TItems{{1292, tlv::String(Fraction)},
                                                    {1293, tlv::Vln(I.Numerator)},
                                                    {1294, tlv::Vln(I.Denominator)}})});
    }
    Item.push_back({1199, Byte(ffd::FfdVatCode(I.VatRate))});
    // VatOf(1000, rate) tests whether the rate carries VAT at all; rates without it get tag 1200
    // only when a VAT sum was given.
    if (VatOf(1000, I.VatRate) != 0 || I.VatSum) Item.push_back({1200, Sum(ItemVat)});
    Item.push_back({1043, Sum(Amount)});
    Item.push_back({1214, Byte(I.PaymentTypeSign)});
    Item.push_back({1212, Byte(I.PaymentItemSign)});
    V.push_back({1059, tlv::Encode(Item) + I.Tags});
    Rates[I.VatRate] = true;
    // Rates 3 and 4 add up their turnover, the others their VAT; these totals fill the receipt's
    // rate tags.
    Vat[I.VatRate] += (I.VatRate == 3 || I.VatRate == 4) ? Amount : ItemVat;
  }
  const auto Payment = [&Params](int Kind) { return Params.Payments[Kind - 1]; };
  TMoneyUnits Electronic = 0;
  // Payment kinds 2 to 13 add up to the electronic sum; kinds 14 to 16 go under tags 1215 to 1217
  // when nonzero.
  for (int K = 2; K <= 13; ++K) Electronic += Payment(K);
  V.push_back({1020, Sum(Total)});
  V.push_back({1031, Sum(NetCash)});
  V.push_back({1081, Sum(Electronic)});
  for (int K = 14; K <= 16; ++K)
    if (Payment(K)) V.push_back({static_cast<std::uint16_t>(1215 + K - 14), Sum(Payment(K))});
  // A VAT sum the program gave for a rate overrides the one added up from the items; a rate with
  // neither is left out.
  for (int Rate = 1; Rate <= 6; ++Rate) {
    const TMoneyUnits Given = Params.VatSums[Rate - 1];
    if (Given)
      V.push_back({ReceiptVatTag(Rate), Sum(Given)});
    else if (Rates[Rate])
      V.push_back({ReceiptVatTag(Rate), Sum(Vat[Rate])});
  }
  const TFNDocument& D =
      MakeDocument(R.Correction ? ffd::doc::kCorrectionReceipt : ffd::doc::kReceipt, V, R.Operator);
  Document = {D.Number, D.FiscalSign};
  QueueMarkingNotification(R.Items);
  // As a real receipt reads: whose it is, the device's registration, the tax system.
  const auto Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  const auto TextOf = [&Items](std::uint16_t Tag) {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToString(I->Value) : QString();
  };
  const tlv::TItem* System = tlv::Find(Items, 1055);
  PrintTwoColumns(_("ИНН"), TextOf(1018));
  PrintTwoColumns(_("РН ККТ"), TextOf(1037));
  PrintTwoColumns(_("СНО"), TaxSystemName(static_cast<int>(
                                System ? tlv::ToUInt(System->Value).value_or(0) : 0)));
  PrintFiscalSign(D);
}

}  // namespace vkkt

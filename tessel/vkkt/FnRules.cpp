// The rules the virtual KKT's fiscal storage keeps as a real FN does: which
// tags a program may send for which document, the taxpayer numbers in them,
// the registration data the documents take, and the 30-day limit of
// documents the OFD has not received.

#include <algorithm>
#include <array>
#include <iterator>

#include "tessel/FfdTags.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;
using TPhase = TFiscalStorage::TPhase;

bool Lists(std::span<const std::uint16_t> Tags, std::uint16_t Tag) {
  return std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

// The INNs an item holds, inside STLVs too, carry their check digits.
bool InnsValid(const tlv::TItems& Items) {
  for (const tlv::TItem& I : Items) {
    if (ffd::CarriesInn(I.Tag) && !ffd::InnValid(tlv::ToString(I.Value).trimmed())) return false;
    const ffd::TTagDef* Def = ffd::FindTag(I.Tag);
    if (Def && Def->Kind == ffd::TTagKind::Stlv)
      if (const auto Inner = tlv::Parse(I.Value); Inner && !InnsValid(*Inner)) return false;
  }
  return true;
}

// Text tags hold text: no control characters (binary data sent as a string).
bool TextsValid(const tlv::TItems& Items) {
  for (const tlv::TItem& I : Items) {
    const ffd::TTagDef* Def = ffd::FindTag(I.Tag);
    if (!Def) continue;
    if (Def->Kind == ffd::TTagKind::String &&
        std::any_of(I.Value.begin(), I.Value.end(),
                    [](char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7F; }))
      return false;
    if (Def->Kind == ffd::TTagKind::Stlv)
      if (const auto Inner = tlv::Parse(I.Value); Inner && !TextsValid(*Inner)) return false;
  }
  return true;
}

}  // namespace

int TDevice::SentTagsDocument() const {
  if (FReceipt) return FReceipt->Correction ? ffd::doc::kCorrectionReceipt : ffd::doc::kReceipt;
  switch (FFN.Begun()) {
    case ffd::current::kRegistration:
      return ffd::doc::kRegistration;
    case ffd::current::kReregistration:
    case ffd::current::kReregistrationNewFN:
      return ffd::doc::kReregistration;
    case ffd::current::kOpenShift:
      return ffd::doc::kOpenShift;
    case ffd::current::kCloseShift:
      return ffd::doc::kCloseShift;
    case ffd::current::kCloseFN:
      return ffd::doc::kCloseFN;
    case ffd::current::kCalculationReport:
      return ffd::doc::kCalculationReport;
    case ffd::current::kCorrection:
      return ffd::doc::kCorrectionReceipt;
    case ffd::current::kReceipt:
      return ffd::doc::kReceipt;
  }
  return 0;
}

std::uint8_t TDevice::CheckSentTags(const tlv::TItems& Items, const QByteArray& Already,
                                    int DocType, bool ToItem) const {
  const auto Sendable = ToItem ? ffd::SendableItemTags() : ffd::SendableTags(DocType);
  const tlv::TItems Before = tlv::Parse(Already).value_or(tlv::TItems{});
  for (std::size_t N = 0; N < Items.size(); ++N) {
    const tlv::TItem& I = Items[N];
    if (ffd::FormedByFN(I.Tag)) return kFNTagFormedByFN;
    if (ffd::FindTag(I.Tag) && !Lists(Sendable, I.Tag)) return kFNTagNotTaken;
    if (!ffd::Repeatable(I.Tag)) {
      const auto Same = [&I](const tlv::TItem& Other) { return Other.Tag == I.Tag; };
      if (std::any_of(Before.begin(), Before.end(), Same) ||
          std::any_of(Items.begin(), Items.begin() + static_cast<std::ptrdiff_t>(N), Same))
        return kFNTagRepeated;
    }
    if (!TextsValid({I})) return kFNBadText;
    if (!InnsValid({I})) return kFNBadINN;
    if (I.Tag == 1055) {
      const int System = static_cast<int>(tlv::ToUInt(I.Value).value_or(0));
      int Taken = 0;
      if (System == 0 || ReceiptTaxSystem(System, Taken) != kOk) return kFNTaxSystem;
    }
  }
  return kOk;
}

std::uint8_t TDevice::FNSendTags(std::uint32_t Password, const QByteArray& Tlv, bool ToItem) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  const auto Items = tlv::Parse(Tlv);
  if (!Items || Items->empty()) return kFNBadTag;
  for (const tlv::TItem& I : *Items)
    if (!ffd::ValueFits(I.Tag, I.Value)) return kFNBadTag;
  if (ToItem) {
    if (!FReceipt || FReceipt->Items.empty()) return kFNState;
    QByteArray& Tags = FReceipt->Items.back().Tags;
    if (std::uint8_t E = CheckSentTags(*Items, Tags, SentTagsDocument(), true)) return E;
    if (Tags.size() + Tlv.size() > TFiscalStorage::kMaxDocumentTags) return kFNTlvTooLong;
    Tags += Tlv;
    return kOk;
  }
  if (!FReceipt && FFN.Begun() == ffd::current::kNone) return kFNState;
  if (std::uint8_t E = CheckSentTags(*Items, FFN.DocumentTags(), SentTagsDocument(), false))
    return E;
  return FFN.AddDocumentTags(Tlv) ? kOk : kFNTlvTooLong;
}

std::optional<QByteArray> TDevice::RegisteredValue(std::uint16_t Tag) const {
  const TFNDocument* Report = FFN.Registration(FFN.RegistrationCount());
  if (!Report) return std::nullopt;
  const auto Items = tlv::Parse(Report->Tlv);
  if (!Items) return std::nullopt;
  const tlv::TItem* Item = tlv::Find(*Items, Tag);
  return Item ? Item->Value : QByteArray();
}

std::uint8_t TDevice::CheckItemValues(const TFNOperation& Op, std::int64_t Quantity,
                                      TMoneyUnits Amount) const {
  // The cost is the price times the quantity, rounded to the kopeck.
  const __int128 Exact = static_cast<__int128>(Op.Price) * Quantity;
  const __int128 Cost = static_cast<__int128>(Amount) * 1'000'000;
  if (Cost - Exact > 1'000'000 || Exact - Cost > 1'000'000) return kFNBadValue;
  // No VAT sum at 0% or without VAT.
  if (Op.VatSum && *Op.VatSum != 0 && (Op.VatRate == 3 || Op.VatRate == 4)) return kFNBadValue;
  // The measures of quantity of FFD 1.2 (tag 2108).
  static constexpr int Measures[] = {0,  10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41,
                                     42, 50, 51, 70, 71, 72, 73, 80, 81, 82, 83, 255};
  if (FFDVersion() >= 4 &&
      std::find(std::begin(Measures), std::end(Measures), Op.MeasureUnit) == std::end(Measures))
    return kFNBadValue;
  return kOk;
}

std::uint8_t TDevice::CheckReceiptValues(const TReceipt& R, const TCloseParams& Params,
                                         TMoneyUnits Total) const {
  if (Total == 0) return kFNBadValue;
  // Payment type 14 is the advance offset (1215); a full prepayment (1214 =
  // 1) is what an advance is, not what pays one off.
  if (Params.Payments[13] != 0 &&
      std::any_of(R.Items.begin(), R.Items.end(),
                  [](const TFNItem& I) { return I.PaymentTypeSign == 1; }))
    return kFNBadValue;
  if (R.Correction && CorrectionBasisMissing()) return kFNTagMissing;
  return kOk;
}

bool TDevice::CorrectionBasisMissing() const {
  if (FFDVersion() < 4) return false;
  const auto Sent = tlv::Parse(FFN.DocumentTags());
  return !Sent || !tlv::Find(*Sent, 1174);
}

QByteArray TDevice::ShiftCounters() const {
  // Per calculation sign (1054 = 1..4): receipts, then the sums of the
  // receipts' tags in the order the counters list them.
  static constexpr std::uint16_t From[] = {1031, 1081, 1215, 1216, 1217, 1102, 1103,
                                           1106, 1107, 1104, 1105, 1020};
  static constexpr std::uint16_t To[] = {1136, 1138, 1218, 1219, 1220, 1139, 1140,
                                         1141, 1142, 1143, 1183, 1201};
  std::array<std::array<std::uint64_t, std::size(From) + 1>, 4> Sums{};
  const auto& Documents = FFN.Documents();
  for (auto It = Documents.rbegin(); It != Documents.rend(); ++It) {
    const auto Items = tlv::Parse(It->Tlv);
    if (!Items) continue;
    const tlv::TItem* Shift = tlv::Find(*Items, 1038);
    if (!Shift) continue;  // a report outside the shifts' numbering
    if (tlv::ToUInt(Shift->Value).value_or(0) != static_cast<std::uint64_t>(FShiftNumber)) break;
    if (It->Type != ffd::doc::kReceipt && It->Type != ffd::doc::kCorrectionReceipt) continue;
    const tlv::TItem* Sign = tlv::Find(*Items, 1054);
    const std::uint64_t S = Sign ? tlv::ToUInt(Sign->Value).value_or(0) : 0;
    if (S < 1 || S > 4) continue;
    auto& Row = Sums[S - 1];
    ++Row[0];
    for (std::size_t N = 0; N < std::size(From); ++N)
      if (const tlv::TItem* I = tlv::Find(*Items, From[N]))
        Row[N + 1] += tlv::ToUInt(I->Value).value_or(0);
  }
  tlv::TItems Counters;
  std::uint64_t All = 0;
  for (const auto& Row : Sums) All += Row[0];
  Counters.push_back({1134, tlv::UInt(All, 4)});
  for (std::size_t S = 0; S < 4; ++S) {
    tlv::TItems Row{{1135, tlv::UInt(Sums[S][0], 4)}};
    for (std::size_t N = 0; N < std::size(To); ++N)
      Row.push_back({To[N], tlv::Vln(Sums[S][N + 1])});
    Counters.push_back({static_cast<std::uint16_t>(1129 + S), tlv::Encode(Row)});
  }
  return tlv::Encode(Counters);
}

bool TDevice::RegistrationFieldLocked(int Table, int Field) const {
  // Table 18: INN, registration number, tax systems, work modes, the FFD
  // version of the registration.
  static constexpr int Locked[] = {2, 3, 5, 6, 17};
  return Table == 18 && FFN.Phase() != TPhase::Ready &&
         std::find(std::begin(Locked), std::end(Locked), Field) != std::end(Locked);
}

bool TDevice::OfdOverdueBlocks(int Type) const {
  if (Type != ffd::doc::kOpenShift && Type != ffd::doc::kReceipt &&
      Type != ffd::doc::kCorrectionReceipt)
    return false;
  // An OFD that answers at once has every document by now, even where no
  // command has run its exchange yet.
  if (FTables.Int(19, 1, 7) == 0) return false;
  return (FNWarningFlags() & kWarnOfdOverdue) != 0;
}

}  // namespace vkkt

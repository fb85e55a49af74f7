// The rules the virtual KKT's fiscal storage keeps as a real FN does: which
// tags a program may send for which document, the taxpayer numbers in them,
// the registration data the documents take, and the 30-day limit of
// documents the OFD has not received.

#include <algorithm>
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

/*
 * Keeps a fiscal storage's state: its life phase, the one document being built with the extra tag
 * bytes collected for it, and a numbered archive of signed documents with their OFD queue status.
 * Begin and AddDocumentTags collect a document. Store numbers it one past the last, places the
 * collected tags after the given items, signs the bytes, appends tag 1077 and calls Cancel so the
 * next document starts empty. ConfirmFirst works through the queue oldest first. FromJson rebuilds
 * the state in a separate object, rechecking every number and sign, and replaces this one only
 * when every check passes.
 */
#include "tessel/vkkt/FiscalStorage.h"

#include <QJsonArray>
#include <algorithm>

#include "common/text/Crc.h"
#include "common/text/Intl.h"
#include "tessel/FfdTags.h"
#include "tessel/vkkt/StateJson.h"

namespace vkkt {

namespace {

namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;

// Tag carrying the fiscal sign; Store always appends it last, and FromJson requires it as the last
// item.
constexpr std::uint16_t kFiscalSignTag = 1077;

// The value of tag 1077: two zero bytes, then the sign, most significant byte first.
QByteArray SignValue(std::uint32_t Sign) {
  // Sign 0x01020304 gives 00 00 01 02 03 04: six bytes, the value size FromJson demands.
  QByteArray Out(2, '\0');
  for (int Shift = 24; Shift >= 0; Shift -= 8)
    Out.append(static_cast<char>((Sign >> Shift) & 0xFF));
  return Out;
}

// Inverse of SignValue: bytes 2 to 5 are read most significant first and the two leading bytes are
// ignored; Value must hold at least six bytes, which FromJson checks before calling.
std::uint32_t SignOfValue(const QByteArray& Value) {
  std::uint32_t Sign = 0;
  for (int I = 2; I < 6; ++I) Sign = (Sign << 8) | static_cast<unsigned char>(Value[I]);
  return Sign;
}

// The size is given explicitly, so zero bytes inside the data are kept.
std::string_view View(const QByteArray& B) {
  return std::string_view(B.constData(), static_cast<std::size_t>(B.size()));
}

using state::BytesOf;
using state::HexOf;
using state::TimeOf;
using state::TimeText;

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// These names must match the strings FromJson accepts; the empty string is reached only for a
// value outside the enum.
const char* PhaseName(TFiscalStorage::TPhase Phase) {
  switch (Phase) {
    case TFiscalStorage::TPhase::Ready:
      return "ready";
    case TFiscalStorage::TPhase::Fiscal:
      return "fiscal";
    case TFiscalStorage::TPhase::Closed:
      return "closed";
  }
  return "";
}

}  // namespace

TFiscalStorage::TFiscalStorage() : TFiscalStorage("9960440300112233", QDate(2029, 1, 31)) {}

TFiscalStorage::TFiscalStorage(const QString& Serial, const QDate& ValidUntil)
    : FSerial(Serial), FValidUntil(ValidUntil) {}

// Bits accumulate with the phase: Closed with an empty queue gives 0x0F, and with one document
// still waiting it gives 0x07.
int TFiscalStorage::LifeState() const {
  switch (FPhase) {
    case TPhase::Ready:
      return kSetUp;
    case TPhase::Fiscal:
      return kSetUp | kFiscalMode;
    case TPhase::Closed:
      return kSetUp | kFiscalMode | kArchiveClosed | (UnconfirmedCount() == 0 ? kAllSent : 0);
  }
  return 0;
}

bool TFiscalStorage::Begin(int Current) {
  // Beginning the same kind again is allowed and keeps the tags already added.
  if (FBegun != ffd::current::kNone && FBegun != Current) return false;
  FBegun = Current;
  return true;
}

void TFiscalStorage::Cancel() {
  FBegun = ffd::current::kNone;
  FDocumentTags.clear();
}

bool TFiscalStorage::AddDocumentTags(const QByteArray& Tlv) {
  // The limit counts bytes. With 1000 bytes held, adding 30 fails and leaves the held tags
  // unchanged.
  if (FDocumentTags.size() + Tlv.size() > kMaxDocumentTags) return false;
  FDocumentTags += Tlv;
  return true;
}

const TFNDocument& TFiscalStorage::Store(int Type, const QDateTime& Time, const tlv::TItems& Items,
                                         bool Autonomous) {
  TFNDocument D;
  // Numbers run 1, 2, … with no gaps, which lets Find index the vector directly.
  D.Number = FDocuments.empty() ? 1 : FDocuments.back().Number + 1;
  D.Type = Type;
  D.Time = Time;
  D.Tlv = tlv::Encode(Items) + FDocumentTags;
  // The sign covers the items and tags but not tag 1077, which is appended afterwards; FromJson
  // recomputes it over the same prefix.
  D.FiscalSign = FiscalSignOf(FSerial, D.Number, D.Tlv);
  D.Tlv += tlv::Encode(kFiscalSignTag, SignValue(D.FiscalSign));
  // Autonomous documents are never queued, so UnconfirmedCount and ConfirmFirst skip them.
  D.Queued = !Autonomous;
  // The returned reference stays valid only until the next push_back into FDocuments.
  Cancel();
  FDocuments.push_back(std::move(D));
  return FDocuments.back();
}

const TFNDocument* TFiscalStorage::Find(std::uint32_t Number) const {
  // Number 0 and numbers past the count give null; document n sits at index n-1.
  if (Number < 1 || Number > FDocuments.size()) return nullptr;
  return &FDocuments[Number - 1];  // numbered 1, 2, ... with no gaps
}

const TFNDocument* TFiscalStorage::Last() const {
  return FDocuments.empty() ? nullptr : &FDocuments.back();
}

int TFiscalStorage::RegistrationCount() const {
  return static_cast<int>(
      std::count_if(FDocuments.begin(), FDocuments.end(), [](const TFNDocument& D) {
        return D.Type == ffd::doc::kRegistration || D.Type == ffd::doc::kReregistration;
      }));
}

// Number is an ordinal among registration reports counted from 1; zero or a negative Number never
// matches and gives null.
const TFNDocument* TFiscalStorage::Registration(int Number) const {
  int Seen = 0;
  for (const TFNDocument& D : FDocuments) {
    if (D.Type != ffd::doc::kRegistration && D.Type != ffd::doc::kReregistration) continue;
    if (++Seen == Number) return &D;
  }
  return nullptr;
}

int TFiscalStorage::UnconfirmedCount() const {
  return static_cast<int>(
      std::count_if(FDocuments.begin(), FDocuments.end(),
                    [](const TFNDocument& D) { return D.Queued && !D.Confirmed; }));
}

const TFNDocument* TFiscalStorage::FirstUnconfirmed() const {
  for (const TFNDocument& D : FDocuments)
    if (D.Queued && !D.Confirmed) return &D;
  return nullptr;
}

// Confirms only the oldest queued, unconfirmed document and also records Time as the last
// exchange.
bool TFiscalStorage::ConfirmFirst(const QDateTime& Time) {
  for (TFNDocument& D : FDocuments) {
    if (!D.Queued || D.Confirmed) continue;
    D.Confirmed = true;
    D.TicketTime = Time;
    FLastExchange = Time;
    return true;
  }
  return false;
}

std::uint32_t TFiscalStorage::FiscalSignOf(const QString& Serial, std::uint32_t Number,
                                           const QByteArray& Tlv) {
  // Each Crc32 call is seeded with the previous result, so serial, number and TLV are hashed in
  // that order.
  std::uint32_t Crc = varkon::Crc32(Serial.toStdString());
  Crc = varkon::Crc32(View(tlv::UInt(Number, 4)), Crc);
  return varkon::Crc32(View(Tlv), Crc);
}

QByteArray TFiscalStorage::OperatorSignOf(const TFNDocument& Document) {
  QByteArray Out;
  std::uint32_t Crc = Document.FiscalSign;
  // Each round hashes the number and the running CRC, seeded by that CRC, and adds four bytes;
  // five rounds give 20 bytes, which are cut to 18.
  while (Out.size() < 18) {
    Crc = varkon::Crc32(View(tlv::UInt(Document.Number, 4) + tlv::UInt(Crc, 4)), Crc);
    Out += tlv::UInt(Crc, 4);
  }
  return Out.left(18);
}

QJsonObject TFiscalStorage::ToJson() const {
  QJsonArray Docs;
  for (const TFNDocument& D : FDocuments) {
    Docs.append(QJsonObject{{"number", static_cast<qint64>(D.Number)},
                            {"type", D.Type},
                            {"time", TimeText(D.Time)},
                            {"tlv", HexOf(D.Tlv)},
                            {"queued", D.Queued},
                            {"confirmed", D.Confirmed},
                            {"ticketTime", TimeText(D.TicketTime)}});
  }
  return QJsonObject{{"serial", FSerial},
                     {"validUntil", FValidUntil.toString(Qt::ISODate)},
                     {"phase", PhaseName(FPhase)},
                     {"begun", FBegun},
                     {"documentTags", HexOf(FDocumentTags)},
                     {"lastExchange", TimeText(FLastExchange)},
                     {"documents", Docs}};
}

bool TFiscalStorage::FromJson(const QJsonObject& J, QString& Why) {
  // All parsing goes into N, so a failure leaves this object untouched.
  TFiscalStorage N(J.value("serial").toString(),
                   QDate::fromString(J.value("validUntil").toString(), Qt::ISODate));
  const auto Fail = [&Why](const QString& Text) {
    Why = Text;
    return false;
  };
  if (N.FSerial.size() != 16 ||
      !std::all_of(N.FSerial.begin(), N.FSerial.end(), [](QChar C) { return C.isDigit(); }))
    return Fail(Tr("номер ФН не из 16 цифр"));
  if (!N.FValidUntil.isValid()) return Fail(Tr("нет срока действия ФН"));
  const QString Phase = J.value("phase").toString();
  if (Phase == "ready") {
    N.FPhase = TPhase::Ready;
  } else if (Phase == "fiscal") {
    N.FPhase = TPhase::Fiscal;
  } else if (Phase == "closed") {
    N.FPhase = TPhase::Closed;
  } else {
    return Fail(Tr("неизвестная фаза ФН «%1»").arg(Phase));
  }
  // A missing "begun" becomes -1 and is refused; only 0 to 255 pass.
  N.FBegun = J.value("begun").toInt(-1);
  if (N.FBegun < 0 || N.FBegun > 255) return Fail(Tr("неверный открытый документ ФН"));
  // TimesOk is shared by every TimeOf call, so one bad time anywhere fails the load.
  bool TimesOk = true;
  if (!BytesOf(J.value("documentTags"), N.FDocumentTags) || !tlv::Parse(N.FDocumentTags))
    return Fail(Tr("повреждены реквизиты открытого документа ФН"));
  N.FLastExchange = TimeOf(J.value("lastExchange"), TimesOk);
  for (const QJsonValue& V : J.value("documents").toArray()) {
    const QJsonObject O = V.toObject();
    TFNDocument D;
    D.Number = static_cast<std::uint32_t>(O.value("number").toInteger());
    D.Type = O.value("type").toInt();
    // The type must have a known tag list, and the JSON number must equal the int, so 1.5 is
    // refused.
    if (ffd::DocumentTags(D.Type).empty() || O.value("type").toDouble() != D.Type)
      return Fail(Tr("документ ФН %1 повреждён").arg(N.FDocuments.size() + 1));
    D.Time = TimeOf(O.value("time"), TimesOk);
    const bool BytesOk = BytesOf(O.value("tlv"), D.Tlv);
    D.Queued = O.value("queued").toBool();
    D.Confirmed = O.value("confirmed").toBool();
    D.TicketTime = TimeOf(O.value("ticketTime"), TimesOk);
    const auto Items = tlv::Parse(D.Tlv);
    // Documents must arrive numbered 1, 2, … in order, and the last item must be tag 1077 with a
    // six-byte value.
    if (!BytesOk || !TimesOk || D.Number != N.FDocuments.size() + 1 || !D.Time.isValid() ||
        !Items || Items->empty() || Items->back().Tag != kFiscalSignTag ||
        Items->back().Value.size() != 6)
      return Fail(Tr("документ ФН %1 повреждён").arg(N.FDocuments.size() + 1));
    // Drops the 1077 item (its header plus six value bytes), leaving exactly the bytes Store
    // signed.
    const QByteArray Signed = D.Tlv.left(D.Tlv.size() - tlv::kHeaderSize - 6);
    D.FiscalSign = SignOfValue(Items->back().Value);
    if (D.FiscalSign != FiscalSignOf(N.FSerial, D.Number, Signed))
      return Fail(
          Tr("фискальный признак документа ФН %1 не соответствует его данным").arg(D.Number));
    N.FDocuments.push_back(std::move(D));
  }
  if (!TimesOk) return Fail(Tr("повреждено время в данных ФН"));
  *this = std::move(N);
  return true;
}

}  // namespace vkkt

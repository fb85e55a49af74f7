// The marking methods whose request carries a code: the code is taken from
// BarcodeHex when that holds hexadecimal text, else from BarCode (whose
// characters must be single bytes), and for a check the item's TLV data
// (TLVDataHex) follows it. The answers say which checks ran; a check that
// did not run stands as -1 in its result property.

#include <cctype>
#include <optional>

#include "driver/ResultCodes.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/Tessel.h"

using namespace tessel;
using P = TPropertyId;
using M = TMethodId;

namespace {

// Hexadecimal digits with any white space between bytes; nothing for any
// other character or an odd digit.
std::optional<QByteArray> StrictHex(const QString& Text) {
  QByteArray Digits;
  for (const QChar C : Text) {
    if (C.isSpace()) continue;
    if (!std::isxdigit(static_cast<unsigned char>(C.toLatin1())) || C.unicode() > 0x7F)
      return std::nullopt;
    Digits.append(C.toLatin1());
  }
  if (Digits.size() % 2 != 0) return std::nullopt;
  return QByteArray::fromHex(Digits);
}

}  // namespace

bool TTessel::RunMarkingMethod(TMethodId Id, int& Code) {
  if (Id != M::FNSendItemBarcode && Id != M::FNCheckItemBarcode && Id != M::FNSendItemCodeData)
    return false;
  const auto BadValue = [&] {
    Code = FinishCode(kResultBadValue);
    return true;
  };
  QByteArray Bytes;
  const QString Hex = Stored(P::BarcodeHex).toString();
  if (Id == M::FNSendItemCodeData && Stored(P::MarkingType).toInt() == 17485) {
    Bytes = Stored(P::SerialNumber).toString().toLatin1();
  } else if (!Hex.trimmed().isEmpty()) {
    const auto Decoded = StrictHex(Hex);
    if (!Decoded) return BadValue();
    Bytes = *Decoded;
  } else {
    const QString Text = Stored(P::BarCode).toString();
    for (const QChar C : Text)
      if (C.unicode() > 0xFF) return BadValue();
    Bytes = Text.toLatin1();
  }
  if (Bytes.isEmpty() || Bytes.size() > 0xFF) return BadValue();
  QByteArray Data = Bytes;
  if (Id == M::FNCheckItemBarcode) {
    const auto Tlv = StrictHex(Stored(P::TLVDataHex).toString());
    if (!Tlv) return BadValue();
    Data += *Tlv;
  }
  const TCommandDef* Command = CommandOfMethod(Id);
  TFieldValues Request(Command->Request);
  TAnswer Answer;
  try {
    ReadBindings(Request, [this](TPropertyId Property) { return Stored(Property); });
    Request.Set("CodeLength", static_cast<int>(Bytes.size()));
    Request.Set("Data", Data);
  } catch (const ECodecError&) {
    return BadValue();
  }
  if (const int Failed = Exchange(*Command, Stored(P::Password).toInt(), Request, Answer)) {
    Code = Failed;
    return true;
  }
  WriteBindings(Answer.Fields, [this](TPropertyId Property, const QVariant& V) { Store(Property, V); });
  AfterAnswer(Answer);
  if (Answer.Fields.Has("Done")) {
    const std::uint64_t Done = Answer.Fields.UInt("Done");
    if (!(Done & 1)) Store(P::CheckItemLocalResult, -1);
    if (!(Done & 2)) Store(P::KMServerErrorCode, -1);
  }
  if (Answer.Fields.Has("ServerTlv")) Store(P::TLVDataHex, HexText(Answer.Fields.Bytes("ServerTlv")));
  Code = FinishCode(kResultOk);
  return true;
}

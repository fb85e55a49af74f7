// The fiscal storage's methods that the stand-in driver composes from the
// commands of the table: tags encoded from the tag properties, STLV items
// built in the driver, TLV data longer than one command sent in pieces, and
// documents read item by item and rendered as text.

#include <QSaveFile>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/DeviceErrors.h"
#include "tessel/FfdTags.h"
#include "tessel/Tessel.h"
#include "tessel/Tlv.h"

using namespace tessel;
using P = TPropertyId;
using M = TMethodId;

// Encodes the stored value property that matches TagType's kind as the bytes of a TLV value. It
// returns false for an unknown type code, a number too wide for its kind, an invalid date, an FVLN
// that cannot be formed or is longer than TagValueLength.
bool TTessel::TagValue(QByteArray& Value) const {
  const auto Kind = ffd::KindOfTagType(Stored(P::TagType).toInt());
  if (!Kind) return false;
  // Going through quint32 turns a negative property into a large positive number, so -1 becomes
  // 4294967295: it fails the Byte and UInt16 limits below but is accepted for UInt32 as four 0xFF
  // bytes.
  const qint64 Int = static_cast<quint32>(Stored(P::TagValueInt).toInt());
  switch (*Kind) {
    case ffd::TTagKind::Byte:
      if (Int > 0xFF) return false;
      Value = tlv::UInt(static_cast<std::uint64_t>(Int), 1);
      return true;
    case ffd::TTagKind::UInt16:
      if (Int > 0xFFFF) return false;
      Value = tlv::UInt(static_cast<std::uint64_t>(Int), 2);
      return true;
    case ffd::TTagKind::UInt32:
      Value = tlv::UInt(static_cast<std::uint64_t>(Int), 4);
      return true;
    case ffd::TTagKind::Vln:
    case ffd::TTagKind::Bits:
    case ffd::TTagKind::Bytes:
      Value = Stored(P::TagValueBin).toByteArray();
      return true;
    case ffd::TTagKind::UnixTime: {
      const QDateTime T = Stored(P::TagValueDateTime).toDateTime();
      if (!T.isValid()) return false;
      Value = tlv::UnixTime(T);
      return true;
    }
    case ffd::TTagKind::String:
      Value = tlv::String(Stored(P::TagValueStr).toString());
      return true;
    case ffd::TTagKind::Fvln: {
      const auto F = tlv::FvlnOf(Stored(P::TagValueFVLND).toDouble());
      if (!F) return false;
      Value = tlv::Fvln(*F);
      const int Length = Stored(P::TagValueLength).toInt();
      // A TagValueLength of zero or less sets no limit; otherwise the encoded FVLN must fit in
      // that many bytes.
      return Length <= 0 || Value.size() <= Length;
    }
    case ffd::TTagKind::Stlv:
      // The STLV item FNBeginSTLVTag began for this tag, or an empty one.
      Value = FSTLVTag == Stored(P::TagNumber).toInt() ? FSTLVData : QByteArray();
      return true;
  }
  // Reached only when Kind holds a value that none of the cases above names.
  return false;
}

// Splits the TLV buffer into pieces of kTlvPiece bytes and sends each with the command for the
// receipt or for the current item. It stops at the first failing exchange and returns that code.
// Because the loop is do-while, an empty buffer still goes out as one empty piece.
int TTessel::SendTlv(const QByteArray& Tlv, bool ToItem) {
  const TCommandDef& Command = *FindCommand(ToItem ? cmd::kFNSendTLVOperation : cmd::kFNSendTLV);
  const int Password = Stored(P::Password).toInt();
  qsizetype Offset = 0;
  do {
    const QByteArray Piece = Tlv.mid(Offset, kTlvPiece);
    Offset += Piece.size();
    TFieldValues Request(Command.Request);
    // Offset has already moved past this piece, so Flags is 1 while more data follows and 0 on the
    // last piece. A buffer two and a half pieces long goes in three commands flagged 1, 1, 0.
    Request.Set("Flags", Offset < Tlv.size() ? 1 : 0);
    Request.Set("Data", Piece);
    TAnswer Answer;
    if (const int Code = Exchange(Command, Password, Request, Answer)) return Code;
  } while (Offset < Tlv.size());
  return Finish(kResultOk, TesselResultDescription(kResultOk));
}

// Asks the device for document Number, which yields its type and total TLV length. It then
// collects the pieces from repeated read commands until the device answers end of data. Tlv is
// cleared first, so a failure leaves only the pieces read so far.
int TTessel::ReadDocument(std::uint32_t Number, int& Type, QByteArray& Tlv) {
  const int Password = Stored(P::Password).toInt();
  const TCommandDef& Request = *FindCommand(cmd::kFNRequestDocumentTLV);
  TFieldValues Fields(Request.Request);
  Fields.Set("DocumentNumber", QVariant::fromValue<quint64>(Number));
  TAnswer Answer;
  if (const int Code = Exchange(Request, Password, Fields, Answer)) return Code;
  Type = static_cast<int>(Answer.Fields.UInt("DocumentType"));
  const auto Length = static_cast<qsizetype>(Answer.Fields.UInt("DataLength"));
  Tlv.clear();
  const TCommandDef& Read = *FindCommand(cmd::kFNReadDocumentTLV);
  // Every answer carries at least one byte, so the document ends within
  // Length reads; a device that goes on is not believed.
  for (qsizetype Reads = 0; Reads <= Length; ++Reads) {
    TAnswer Piece;
    const int Code = Exchange(Read, Password, TFieldValues(Read.Request), Piece);
    // End of data is the only successful way out. The collected bytes must match the announced
    // length exactly and parse into whole items, so later callers may dereference tlv::Parse
    // without checking.
    if (Code == err::kEndOfData) {
      if (Tlv.size() != Length || !tlv::Parse(Tlv))
        return Finish(kResultBadAnswer, TesselResultDescription(kResultBadAnswer));
      return 0;
    }
    if (Code != 0) return Code;
    Tlv += Piece.Fields.Bytes("Data");
  }
  // Reached when Length + 1 reads never produced end of data.
  return Finish(kResultBadAnswer, TesselResultDescription(kResultBadAnswer));
}

// When Registration is set, the registration report numbered RegistrationNumber (1 to 255) is
// first resolved to its document number. That number replaces DocumentNumber for the read.
int TTessel::ReadNamedDocument(bool Registration, int& Type, tlv::TItems& Items) {
  auto Number = static_cast<std::uint32_t>(Stored(P::DocumentNumber).toInt());
  if (Registration) {
    const int Report = Stored(P::RegistrationNumber).toInt();
    if (Report < 1 || Report > 0xFF)
      return Finish(kResultBadValue, TesselResultDescription(kResultBadValue));
    const TCommandDef& Command = *FindCommand(cmd::kFNRegistrationByNumber);
    TFieldValues Fields(Command.Request);
    Fields.Set("RegistrationNumber", Report);
    TAnswer Answer;
    if (const int Code = Exchange(Command, Stored(P::Password).toInt(), Fields, Answer))
      return Code;
    Number = static_cast<std::uint32_t>(Answer.Fields.UInt("DocumentNumber"));
  }
  QByteArray Tlv;
  if (const int Code = ReadDocument(Number, Type, Tlv)) return Code;
  Items = *tlv::Parse(Tlv);  // ReadDocument accepts only whole items
  return 0;
}

// Returns false for a method it does not handle and true with Code set otherwise. Done routes
// every local result through Finish, so the result description is set as well.
bool TTessel::RunFNMethod(TMethodId Id, int& Code) {
  const auto Done = [this, &Code](int Result) {
    Code = Finish(Result, TesselResultDescription(Result));
    return true;
  };
  const auto BadValue = [&Done] { return Done(kResultBadValue); };
  // Builds one complete TLV item from TagNumber and the tag value properties. It fails when the
  // number does not fit in 16 bits or the value exceeds the largest single-item length.
  const auto CurrentTag = [this](QByteArray& Item) {
    QByteArray Value;
    const int Tag = Stored(P::TagNumber).toInt();
    if (Tag < 0 || Tag > 0xFFFF || !TagValue(Value) || Value.size() > tlv::kMaxValueLength)
      return false;
    Item = tlv::Encode(static_cast<std::uint16_t>(Tag), Value);
    return true;
  };
  // A text with characters CP866 has not would reach the FN as "?": the
  // device's refusal of such a text instead.
  const auto TextLost = [this] {
    if (ffd::KindOfTagType(Stored(P::TagType).toInt()) != ffd::TTagKind::String) return false;
    const QString Text = Stored(P::TagValueStr).toString();
    // Encodes the string and decodes it back; any difference means the encoding lost characters.
    return tlv::ToString(tlv::String(Text)) != Text;
  };
  switch (Id) {
    case M::FNSendTLV:
    case M::FNSendTLVOperation: {
      const QByteArray Tlv = Stored(P::TLVData).toByteArray();
      // Empty data is refused here because SendTlv would otherwise send a single empty piece.
      if (Tlv.isEmpty()) return BadValue();
      Code = SendTlv(Tlv, Id == M::FNSendTLVOperation);
      return true;
    }
    case M::FNSendTag:
    case M::FNSendTagOperation: {
      QByteArray Item;
      // The lost-text check comes before CurrentTag, so a string the encoding cannot carry is
      // reported as kFNBadText rather than as a bad value.
      if (TextLost()) return Done(err::kFNBadText);
      if (!CurrentTag(Item)) return BadValue();
      Code = SendTlv(Item, Id == M::FNSendTagOperation);
      return true;
    }
    case M::GetTagAsTLV: {
      QByteArray Item;
      if (!CurrentTag(Item)) return BadValue();
      Store(P::TLVData, Item);
      Store(P::TLVDataHex, HexText(Item));
      return Done(kResultOk);
    }
    // Starts a new STLV item, dropping anything gathered before. FSTLVTag stays 0 until this
    // succeeds, and FNAddTag and the STLV sends check for that.
    case M::FNBeginSTLVTag: {
      const int Tag = Stored(P::TagNumber).toInt();
      if (Tag < ffd::kFirstTag || Tag > ffd::kLastTag) return BadValue();
      FSTLVTag = Tag;
      FSTLVData.clear();
      return Done(kResultOk);
    }
    case M::FNAddTag: {
      QByteArray Item;
      if (TextLost()) return Done(err::kFNBadText);
      // Keeping the gathered body within tlv::kMaxValueLength ensures the enclosing item built at
      // send time still fits one item's value.
      if (FSTLVTag == 0 || !CurrentTag(Item) ||
          FSTLVData.size() + Item.size() > tlv::kMaxValueLength)
        return BadValue();
      FSTLVData += Item;
      return Done(kResultOk);
    }
    case M::FNSendSTLVTag:
    case M::FNSendSTLVTagOperation: {
      // The gathered STLV data is not cleared after sending, so the same item can be sent again or
      // extended with FNAddTag.
      if (FSTLVTag == 0) return BadValue();
      Code = SendTlv(tlv::Encode(static_cast<std::uint16_t>(FSTLVTag), FSTLVData),
                     Id == M::FNSendSTLVTagOperation);
      return true;
    }
    case M::FNGetTagDescription: {
      const int Tag = Stored(P::TagNumber).toInt();
      const ffd::TTagDef* Def =
          Tag >= 0 && Tag <= 0xFFFF ? ffd::FindTag(static_cast<std::uint16_t>(Tag)) : nullptr;
      // A number outside 16 bits or a tag absent from the table both give kFNBadTag.
      if (!Def) return Done(err::kFNBadTag);
      Store(P::TagType, ffd::TagTypeCode(Def->Kind));
      Store(P::TagValueLength, Def->MaxLength);
      Store(P::TagDescription, QString::fromUtf8(_(Def->Name)));
      return Done(kResultOk);
    }
    case M::FNGetDocumentAsString: {
      int Type = 0;
      tlv::TItems Items;
      if (const int C =
              ReadNamedDocument(Stored(P::RequestDocumentType).toInt() == 1, Type, Items)) {
        Code = C;
        return true;
      }
      Store(P::StringForPrinting,
            ffd::DocumentText(Type, Items, Stored(P::ShowTagNumber).toBool()));
      return Done(kResultOk);
    }
    case M::FNRequestRegistrationTLV: {
      int Type = 0;
      tlv::TItems Items;
      if (const int C = ReadNamedDocument(true, Type, Items)) {
        Code = C;
        return true;
      }
      const int Tag = Stored(P::TagNumber).toInt();
      const tlv::TItem* Item =
          Tag >= 0 && Tag <= 0xFFFF ? tlv::Find(Items, static_cast<std::uint16_t>(Tag)) : nullptr;
      // A tag the document lacks is reported as kFNNoData, not as a bad value.
      if (!Item) return Done(err::kFNNoData);
      Store(P::TLVData, tlv::Encode(*Item));
      return Done(kResultOk);
    }
    case M::FNPrintDocument: {
      int Type = 0;
      tlv::TItems Items;
      if (const int C =
              ReadNamedDocument(Stored(P::RequestDocumentType).toInt() == 1, Type, Items)) {
        Code = C;
        return true;
      }
      // The print command gets the number from the document's own tag 1040, the tag the QR text
      // also uses as the document number. It falls back to 0 when the tag is absent or not an
      // unsigned number.
      const tlv::TItem* Number = tlv::Find(Items, 1040);
      const TCommandDef& Print = *FindCommand(cmd::kFNPrintDocument);
      TFieldValues Fields(Print.Request);
      Fields.Set("DocumentNumber",
                 QVariant::fromValue<quint64>(Number ? tlv::ToUInt(Number->Value).value_or(0) : 0));
      TAnswer Answer;
      if (const int C = Exchange(Print, Stored(P::Password).toInt(), Fields, Answer)) {
        Code = C;
        return true;
      }
      // The text is stored only after the device accepted the print command.
      Store(P::StringForPrinting,
            ffd::DocumentText(Type, Items, Stored(P::ShowTagNumber).toBool()));
      return Done(kResultOk);
    }
    case M::FNReadFiscalBarcode:
      Code = RunReadFiscalBarcode();
      return true;
    case M::FNBeginReadArchive:
      // Starts an archive by replacing any earlier list with an empty one.
      FArchive.emplace();
      return Done(kResultOk);
    case M::FNReadArchiveItem: {
      // FNReadArchiveItem needs FNBeginReadArchive first. A failed read leaves the list unchanged.
      if (!FArchive) return BadValue();
      TArchiveItem Item;
      Item.Number = static_cast<std::uint32_t>(Stored(P::DocumentNumber).toInt());
      if (const int C = ReadDocument(Item.Number, Item.Type, Item.Tlv)) {
        Code = C;
        return true;
      }
      FArchive->push_back(std::move(Item));
      return Done(kResultOk);
    }
    case M::FNSaveArchive:
      Code = SaveArchive();
      return true;
    default:
      return false;
  }
}

namespace {

// Does the item list hold the tag, at any depth of its STLV items?
bool HoldsTag(const tlv::TItems& Items, std::uint16_t Tag, int Depth = 0) {
  // Descends only into items that the tag table defines as STLV and that parse, at most four
  // levels below the top list. Values that fail to parse are not searched.
  for (const tlv::TItem& I : Items) {
    if (I.Tag == Tag) return true;
    const ffd::TTagDef* Def = ffd::FindTag(I.Tag);
    if (Def && Def->Kind == ffd::TTagKind::Stlv && Depth < 4) {
      if (const auto Inner = tlv::Parse(I.Value); Inner && HoldsTag(*Inner, Tag, Depth + 1))
        return true;
    }
  }
  return false;
}

std::uint64_t UIntOf(const tlv::TItems& Items, std::uint16_t Tag) {
  const tlv::TItem* I = tlv::Find(Items, Tag);
  // Yields 0 both when the tag is missing and when its value is not an unsigned number.
  return I ? tlv::ToUInt(I->Value).value_or(0) : 0;
}

// The fiscal sign stored in tag 1077: two zero bytes, then four, most
// significant first.
std::uint32_t FiscalSignOf(const tlv::TItems& Items) {
  const tlv::TItem* I = tlv::Find(Items, 1077);
  if (!I || I->Value.size() != 6) return 0;
  std::uint32_t Sign = 0;
  // Shifts in bytes 2 to 5 one at a time, so a value 00 00 12 34 56 78 gives 0x12345678.
  for (int B = 2; B < 6; ++B) Sign = Sign << 8 | static_cast<unsigned char>(I->Value[B]);
  return Sign;
}

}  // namespace

// The QR code text of a receipt: t (date and time), s (sum), fn, i
// (document number), fp (fiscal sign), n (operation type).
int TTessel::RunReadFiscalBarcode() {
  int Type = 0;
  QByteArray Tlv;
  if (const int C = ReadDocument(static_cast<std::uint32_t>(Stored(P::DocumentNumber).toInt()),
                                 Type, Tlv))
    return C;
  // Only the four receipt kinds carry the data the QR text needs; any other document type gives
  // kFNNoData.
  if (Type != ffd::doc::kReceipt && Type != ffd::doc::kBso &&
      Type != ffd::doc::kCorrectionReceipt && Type != ffd::doc::kCorrectionBso)
    return FinishCode(err::kFNNoData);
  // ReadDocument succeeded only after Parse accepted this buffer, so dereferencing it here holds.
  const tlv::TItems Items = *tlv::Parse(Tlv);
  const tlv::TItem* Time = tlv::Find(Items, 1012);
  // A missing or unreadable tag 1012 leaves an invalid date, which prints as an empty t= field.
  const QDateTime When = Time ? tlv::ToDateTime(Time->Value).value_or(QDateTime()) : QDateTime();
  const tlv::TItem* Serial = tlv::Find(Items, 1041);
  // The sum is split into whole units and a two-digit remainder: 12345 gives s=123.45, and 5 gives
  // s=0.05 thanks to the zero padding.
  const std::uint64_t Kopecks = UIntOf(Items, 1020);
  const QString Text =
      QStringLiteral("t=%1&s=%2.%3&fn=%4&i=%5&fp=%6&n=%7")
          .arg(When.toString(QStringLiteral("yyyyMMddThhmm")))
          .arg(Kopecks / 100)
          .arg(Kopecks % 100, 2, 10, QLatin1Char('0'))
          .arg(Serial ? tlv::ToString(Serial->Value) : QString())
          .arg(UIntOf(Items, 1040))
          .arg(FiscalSignOf(Items))
          .arg(UIntOf(Items, 1054));
  Store(P::BarCode, Text);
  return FinishCode(kResultOk);
}

// The documents read since FNBeginReadArchive into FileName: 0 a report for
// the marking system, one line per document (number;type;date and time;
// fiscal sign;the TLV in hex), 1 the documents as text. With MarkingOnly
// only the receipts that carry a marking code (tag 1162). Written whole or
// not at all.
int TTessel::SaveArchive() {
  // The archive must have been begun. Saving does not clear it, so the same list can be saved
  // again in another form.
  if (!FArchive) return FinishCode(kResultBadValue);
  const QString Name = Stored(P::FileName).toString();
  const int Kind = Stored(P::FNArchiveType).toInt();
  if (Name.isEmpty() || (Kind != 0 && Kind != 1)) return FinishCode(kResultBadValue);
  const bool MarkingOnly = Stored(P::MarkingOnly).toBool();
  QString Out;
  for (const TArchiveItem& Item : *FArchive) {
    // A document whose TLV does not parse counts as having no items. With MarkingOnly it is
    // skipped; in the report it still gets a line with an empty date, a sign of 0 and its full
    // hex.
    const tlv::TItems Items = tlv::Parse(Item.Tlv).value_or(tlv::TItems{});
    if (MarkingOnly && !HoldsTag(Items, 1162)) continue;
    if (Kind == 0) {
      const tlv::TItem* Time = tlv::Find(Items, 1012);
      const QDateTime When =
          Time ? tlv::ToDateTime(Time->Value).value_or(QDateTime()) : QDateTime();
      Out += QStringLiteral("%1;%2;%3;%4;%5\r\n")
                 .arg(Item.Number)
                 .arg(Item.Type)
                 .arg(When.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                 .arg(FiscalSignOf(Items))
                 .arg(QString::fromLatin1(Item.Tlv.toHex().toUpper()));
    } else {
      Out += ffd::DocumentText(Item.Type, Items, true) + QStringLiteral("\r\n");
    }
  }
  // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
  // existing file as it was.
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly) || File.write(Out.toUtf8()) < 0 || !File.commit())
    return FinishCode(kResultFileNotWritten);
  return FinishCode(kResultOk);
}

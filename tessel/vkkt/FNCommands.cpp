// The virtual KKT's FN commands: the storage's status and facts,
// registration, the documents built from TLV, shift and report documents,
// the exchange with the OFD and the search and reading of stored documents.
#include <algorithm>
#include <cstdint>

#include "tessel/CommandTable.h"
#include "tessel/FfdTags.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/CommandValues.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

using tessel::TFieldValues;
namespace cmd = tessel::cmd;
namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;

// The largest piece of a document's TLV one answer carries.
constexpr qsizetype kTlvAnswerPiece = 240;

// The next piece of a document's items from Offset: the next item whole when
// it fits one answer, else as much of it as fits; empty at the end.
QByteArray NextTlvPiece(const QByteArray& Tlv, qsizetype Offset) {
  // An Offset at or past the last byte ends the reading with an empty piece.
  if (Offset >= Tlv.size()) return {};
  qsizetype ItemEnd = 0;
  // Walks the items from the start, adding each item's header and its little-endian length from
  // header bytes 2 and 3, until it passes Offset. If the first item spans 300 bytes with its
  // header, Offset 0 gets 240 bytes and Offset 240 gets the remaining 60, so a piece never crosses
  // into the next item.
  while (ItemEnd <= Offset) {  // the end of the item that holds Offset
    const qsizetype Length = static_cast<unsigned char>(Tlv[ItemEnd + 2]) |
                             (static_cast<unsigned char>(Tlv[ItemEnd + 3]) << 8);
    ItemEnd += tlv::kHeaderSize + Length;
  }
  return Tlv.mid(Offset, std::min(ItemEnd - Offset, kTlvAnswerPiece));
}

}  // namespace

// Dispatches one FN request by command code: it reads request fields from Request.Fields, writes
// answer fields into A and returns a device error byte, with 0 meaning success. The query cases
// call Authenticate first; the others pass the password on to the TDevice method that does the
// work.
std::uint8_t TDevice::HandleFNCommand(const tessel::TRequest& Request, TFieldValues& A) {
  const TFieldValues& R = Request.Fields;
  const std::uint32_t Pw = Request.Password;
  switch (Request.Command->Code) {
    case cmd::kFNStatus: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* Last = FFN.Last();
      A.Set("LifeState", FFN.LifeState());
      // While a receipt is open in fiscal mode, the open receipt or correction is reported in
      // place of the document FFN has begun.
      int Current = FFN.Begun();
      if (FReceipt && Fiscal())
        Current = FReceipt->Correction ? ffd::current::kCorrection : ffd::current::kReceipt;
      A.Set("CurrentDocument", Current);
      // Set to 1 once tags have been sent for the document being built.
      A.Set("DocumentData", FFN.DocumentTags().isEmpty() ? 0 : 1);
      A.Set("SessionState", FShiftOpen ? 1 : 0);
      A.Set("WarningFlags", FNWarningFlags());
      // With no stored document, the date, time and number fields are left unset.
      if (Last) {
        A.Set("Date", Last->Time.date());
        A.Set("Time", Last->Time.time());
        A.Set("DocumentNumber", Last->Number);
      }
      A.Set("SerialNumber", FFN.Serial());
      return kOk;
    }
    case cmd::kFNSerial:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("SerialNumber", FFN.Serial());
      return kOk;
    case cmd::kFNExpiration:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("Date", FFN.ValidUntil());
      // Free registrations are the fixed maximum minus those already made.
      A.Set("FreeRegistration", TFiscalStorage::kMaxRegistrations - FFN.RegistrationCount());
      A.Set("RegistrationNumber", FFN.RegistrationCount());
      return kOk;
    case cmd::kFNVersion:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("SoftVersion", QStringLiteral("fn 1.2 v 2.17"));
      A.Set("SoftType", 1);  // serial firmware
      return kOk;
    case cmd::kFNFreeMemory: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const auto Stored = static_cast<qint64>(FFN.Documents().size());
      qint64 Waiting = 0;
      for (const TFNDocument& D : FFN.Documents())
        if (D.Queued && !D.Confirmed) Waiting += D.Tlv.size();
      // FiveYearResource counts the free document slots. ThirtyDayResource is 512 less the
      // kilobytes, rounded up, of documents still queued for the OFD, e.g. 1500 waiting bytes take
      // 2 and leave 510, and it never drops below 0. FreeMemory is 100 less the stored share of
      // capacity in whole percent, rounded down.
      A.Set("FiveYearResource", TFiscalStorage::kCapacity - Stored);
      A.Set("ThirtyDayResource", std::max<qint64>(0, 512 - (Waiting + 1023) / 1024));
      A.Set("FreeMemory", 100 - Stored * 100 / TFiscalStorage::kCapacity);
      A.Set("MarkingFill", MarkingFillPercentage());
      return kOk;
    }
    case cmd::kFNCancelDocument:
      return FNCancelDocument(Pw);
    case cmd::kFNBeginRegistration:
      return FNBeginRegistration(Pw, static_cast<int>(R.UInt("ReportType")));
    case cmd::kFNBuildRegistration:
    case cmd::kFNBuildReregistration: {
      TRegistrationData Data;
      Data.INN = R.Text("INN");
      Data.RegistrationNumber = R.Text("RegistrationNumber");
      Data.TaxSystems = static_cast<int>(R.UInt("TaxType"));
      Data.WorkMode = static_cast<int>(R.UInt("WorkMode"));
      Data.ReasonCode = static_cast<int>(R.UInt("ReasonCode"));
      TDocumentResult Doc;
      if (std::uint8_t E = FNBuildRegistration(
              Pw, Data, Request.Command->Code == cmd::kFNBuildReregistration, Doc))
        return E;
      A.Set("DocumentNumber", Doc.Number);
      A.Set("FiscalSign", Doc.FiscalSign);
      return kOk;
    }
    case cmd::kFNRegistrationResult:
    case cmd::kFNRegistrationByNumber: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      // The result command reads the newest registration, whose number equals the registration
      // count; the other command takes the number from the request.
      const int Number = Request.Command->Code == cmd::kFNRegistrationResult
                             ? FFN.RegistrationCount()
                             : static_cast<int>(R.UInt("RegistrationNumber"));
      const TFNDocument* D = FFN.Registration(Number);
      if (!D) return kFNNoData;
      FillDocumentRecord(*D, A);
      return kOk;
    }
    case cmd::kFNSendTLV:
    case cmd::kFNSendTLVOperation: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const bool ToItem = Request.Command->Code == cmd::kFNSendTLVOperation;
      // Pieces meant for an operation and pieces meant for the document are never mixed: switching
      // target drops everything gathered so far.
      if (!FTlvPieces.isEmpty() && FTlvPiecesToItem != ToItem) FTlvPieces.clear();
      FTlvPieces += R.Bytes("Data");
      FTlvPiecesToItem = ToItem;
      // The limit applies to the gathered total, and exceeding it discards every piece, so the
      // next send starts afresh.
      if (FTlvPieces.size() > TFiscalStorage::kMaxDocumentTags) {
        FTlvPieces.clear();
        return kFNTlvTooLong;
      }
      // Bit 0 of Flags marks a piece with more to follow. Only the last piece sends the joined
      // TLV, and the buffer is cleared before sending so that a failed send does not carry pieces
      // over.
      if (R.UInt("Flags") & 1) return kOk;  // more pieces follow
      const QByteArray Tlv = FTlvPieces;
      FTlvPieces.clear();
      return FNSendTags(Pw, Tlv, ToItem);
    }
    case cmd::kFNBeginOpenSession:
      return FNBegin(Pw, ffd::current::kOpenShift);
    case cmd::kFNBeginCloseSession:
      return FNBegin(Pw, ffd::current::kCloseShift);
    case cmd::kFNBeginCloseFiscalMode:
      return FNBegin(Pw, ffd::current::kCloseFN);
    case cmd::kFNBeginCalculationReport:
      return FNBegin(Pw, ffd::current::kCalculationReport);
    case cmd::kFNBeginCorrection:
      return FNBegin(Pw, ffd::current::kCorrection);
    case cmd::kFNSessionParams:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("SessionState", FShiftOpen ? 1 : 0);
      A.Set("SessionNumber", FShiftNumber);
      A.Set("ReceiptNumber", FReceiptsInShift);
      return kOk;
    case cmd::kFNCloseFiscalMode: {
      TDocumentResult Doc;
      if (std::uint8_t E = FNCloseFiscalMode(Pw, Doc)) return E;
      A.Set("DocumentNumber", Doc.Number);
      A.Set("FiscalSign", Doc.FiscalSign);
      return kOk;
    }
    case cmd::kFNCalculationReport: {
      TDocumentResult Doc;
      int Count = 0;
      QDateTime First;
      if (std::uint8_t E = FNCalculationReport(Pw, Doc, Count, First)) return E;
      A.Set("DocumentNumber", Doc.Number);
      A.Set("FiscalSign", Doc.FiscalSign);
      A.Set("DocumentCount", Count);
      if (First.isValid()) {
        A.Set("Date", First.date());
        A.Set("Time", First.time());
      }
      return kOk;
    }
    case cmd::kFNExchangeStatus: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* First = FFN.FirstUnconfirmed();
      // Bit 0x02 says something waits for the OFD, either an unconfirmed document or a backlog,
      // and 0x01 is added while the OFD is linked; with nothing waiting the status is 0.
      A.Set("Status", First || FOfdBacklog ? ((OfdLinked() ? 0x01 : 0) | 0x02) : 0);
      A.Set("MessageCount", OfdMessageCount());
      if (First) {
        A.Set("DocumentNumber", First->Number);
        A.Set("Date", First->Time.date());
        A.Set("Time", First->Time.time());
      }
      return kOk;
    }
    case cmd::kFNUnconfirmedCount:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("DocumentCount", OfdMessageCount());
      return kOk;
    case cmd::kFNOfdTicket: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* D = FFN.Find(static_cast<std::uint32_t>(R.UInt("DocumentNumber")));
      // Only a document the OFD has confirmed has a ticket to report.
      if (!D || !D->Confirmed) return kFNNoData;
      A.Set("Date", D->TicketTime.date());
      A.Set("Time", D->TicketTime.time());
      A.Set("OperatorSign", TFiscalStorage::OperatorSignOf(*D));
      A.Set("DocumentNumber", D->Number);
      return kOk;
    }
    case cmd::kFNFindDocument: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* D = FFN.Find(static_cast<std::uint32_t>(R.UInt("DocumentNumber")));
      if (!D) return kFNNoData;
      FillDocumentRecord(*D, A);
      return kOk;
    }
    case cmd::kFNRequestDocumentTLV: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* D = FFN.Find(static_cast<std::uint32_t>(R.UInt("DocumentNumber")));
      // Any earlier reading ends here, even when the requested document is missing.
      FTlvRead.reset();
      if (!D) return kFNNoData;
      FTlvRead = TTlvRead{D->Number, 0};
      A.Set("DocumentType", D->Type);
      A.Set("DataLength", static_cast<qint64>(D->Tlv.size()));
      return kOk;
    }
    case cmd::kFNReadDocumentTLV: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      // Reading needs a successful request first, and the document is looked up again by number on
      // each call.
      if (!FTlvRead) return kFNState;
      const TFNDocument* D = FFN.Find(FTlvRead->Document);
      if (!D) return kFNState;
      const QByteArray Piece = NextTlvPiece(D->Tlv, FTlvRead->Offset);
      // Offset advances by the bytes sent, so the next call continues at the following byte; at
      // the end kEndOfData is returned and the reading stays set.
      if (Piece.isEmpty()) return kEndOfData;
      FTlvRead->Offset += Piece.size();
      A.Set("Data", Piece);
      return kOk;
    }
    case cmd::kFNOperation: {
      TFNOperation Op;
      Op.CheckType = static_cast<int>(R.UInt("CheckType"));
      Op.Quantity = Millionths(R.Quantity("Quantity"));
      Op.Price = Kopecks(R.Money("Price"));
      // Flags bit 0 supplies an explicit amount and bit 1 an explicit VAT sum; without them those
      // members keep their defaults. Bit 2 marks a fractional quantity.
      const std::uint64_t Flags = R.UInt("Flags");
      if (Flags & 1) Op.Amount = Kopecks(R.Money("Summ1"));
      if (Flags & 2) Op.VatSum = Kopecks(R.Money("TaxValue"));
      Op.Fractional = (Flags & 4) != 0;
      Op.VatRate = static_cast<int>(R.UInt("Tax1"));
      Op.Department = static_cast<int>(R.UInt("Department"));
      Op.PaymentTypeSign = static_cast<int>(R.UInt("PaymentTypeSign"));
      Op.PaymentItemSign = static_cast<int>(R.UInt("PaymentItemSign"));
      Op.MeasureUnit = static_cast<int>(R.UInt("MeasureUnit"));
      Op.Numerator = static_cast<std::int64_t>(R.UInt("Numerator"));
      Op.Denominator = static_cast<std::int64_t>(R.UInt("Denominator"));
      Op.Name = R.Text("Text");
      return FNOperation(Pw, Op);
    }
    case cmd::kFNCloseCheckEx: {
      TCloseParams P;
      for (int K = 1; K <= kPaymentTypeCount; ++K)
        P.Payments[K - 1] = Kopecks(R.Money("Summ" + std::to_string(K)));
      // The VAT sums come in the order 20%, 10%, 0%, 20/120, none, 10/110, ...;
      // the receipt keeps them by rate number.
      static constexpr int RateOfField[] = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10};
      // Request field TaxValueN goes to rate RateOfField[N-1], e.g. TaxValue4 fills rate 5 at
      // index 4 and TaxValue5 fills rate 4 at index 3.
      for (int I = 0; I < kVatRateCount; ++I)
        P.VatSums[RateOfField[I] - 1] = Kopecks(R.Money("TaxValue" + std::to_string(I + 1)));
      P.Rounding = static_cast<int>(R.UInt("Rounding"));
      P.TaxSystem = static_cast<int>(R.UInt("TaxType"));
      P.Text = R.Text("Text");
      TMoneyUnits Change = 0;
      TDocumentResult Doc;
      if (std::uint8_t E = CloseReceipt(Pw, P, Change, &Doc)) return E;
      A.Set("Change", QVariant::fromValue(ToMoney(Change)));
      A.Set("DocumentNumber", Doc.Number);
      A.Set("FiscalSign", Doc.FiscalSign);
      return kOk;
    }
    case cmd::kFNBuildCorrection:
    case cmd::kFNBuildCorrection2: {
      TCorrectionData C;
      // The short form carries one total and books all of it as the first payment type; the long
      // form reads Summ2 to Summ6 as five payments and Summ7 to Summ12 as six VAT sums.
      if (Request.Command->Code == cmd::kFNBuildCorrection) {
        C.CalculationSign = static_cast<int>(R.UInt("CheckType"));
        C.Total = Kopecks(R.Money("Summ1"));
        C.Payments[0] = C.Total;
      } else {
        C.CorrectionType = static_cast<int>(R.UInt("CorrectionType"));
        C.CalculationSign = static_cast<int>(R.UInt("CalculationSign"));
        C.TaxSystem = static_cast<int>(R.UInt("TaxType"));
        C.Total = Kopecks(R.Money("Summ1"));
        for (int I = 0; I < 5; ++I)
          C.Payments[I] = Kopecks(R.Money("Summ" + std::to_string(I + 2)));
        for (int I = 0; I < 6; ++I) C.VatSums[I] = Kopecks(R.Money("Summ" + std::to_string(I + 7)));
      }
      TDocumentResult Doc;
      int Receipt = 0;
      if (std::uint8_t E = FNBuildCorrection(Pw, C, Doc, Receipt)) return E;
      A.Set("ReceiptNumber", Receipt);
      A.Set("DocumentNumber", Doc.Number);
      A.Set("FiscalSign", Doc.FiscalSign);
      return kOk;
    }
    case cmd::kFNOpenCorrection: {
      const std::uint64_t Type = R.UInt("CheckType");
      // Type is checked before the cast, so no value outside 0-3 becomes a TReceiptType.
      if (Type > 3) return kBadParameter;
      return FNOpenCorrection(Pw, static_cast<TReceiptType>(Type),
                              static_cast<int>(R.UInt("CorrectionType")));
    }
    default:
      return kNotSupported;
  }
}

// Fills the common record fields for any stored document, then the fields of its type, taken from
// its own TLV tags.
void TDevice::FillDocumentRecord(const TFNDocument& D, TFieldValues& A) const {
  // TLV that does not parse reads as no items, so every integer field then becomes 0 and every
  // text empty.
  const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  const auto Int = [&Items](std::uint16_t Tag) -> qulonglong {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToUInt(I->Value).value_or(0) : 0;
  };
  const auto Str = [&Items](std::uint16_t Tag) {
    const tlv::TItem* I = tlv::Find(Items, Tag);
    return I ? tlv::ToString(I->Value) : QString();
  };
  A.Set("DocumentType", D.Type);
  A.Set("OFDTicketReceived", D.Confirmed ? 1 : 0);
  A.Set("Date", D.Time.date());
  // Milliseconds are dropped from the reported time.
  A.Set("Time", QTime(D.Time.time().hour(), D.Time.time().minute(), D.Time.time().second()));
  A.Set("DocumentNumber", D.Number);
  A.Set("FiscalSign", D.FiscalSign);
  switch (D.Type) {
    case ffd::doc::kRegistration:
    case ffd::doc::kReregistration: {
      A.Set("INN", Str(1018));
      A.Set("INNOFD", Str(1017));
      A.Set("RegistrationNumber", Str(1037));
      A.Set("TaxType", Int(1062));
      const qulonglong Conditions = Int(1290);
      // Bits 8 and 9 of tag 1290 become bits 6 and 7, and the six tags fill bits 0 to 5 in list
      // order, each value shifted to its bit. E.g. 1290 = 0x0300 and tag 1002 = 1 give 0xC2; the
      // result is cut to one byte.
      qulonglong WorkMode = (Conditions >> 8 & 0x3) << 6;
      int Bit = 0;
      for (std::uint16_t Tag : {1056, 1002, 1001, 1109, 1110, 1108}) WorkMode |= Int(Tag) << Bit++;
      A.Set("WorkMode", WorkMode & 0xFF);
      // When tag 1290 is present its low byte is the extended mode; otherwise four separate tags
      // supply bits 0 to 3.
      if (tlv::Find(Items, 1290)) {
        A.Set("WorkModeEx", Conditions & 0xFF);
      } else {
        A.Set("WorkModeEx", Int(1207) | Int(1193) << 1 | Int(1126) << 2 | Int(1221) << 3);
      }
      A.Set("ReasonCode", Int(1101));
      A.Set("ReasonCodeEx", Int(1205));
      break;
    }
    case ffd::doc::kCloseFN:
      A.Set("INN", Str(1018));
      A.Set("RegistrationNumber", Str(1037));
      break;
    case ffd::doc::kOpenShift:
    case ffd::doc::kCloseShift:
      A.Set("SessionNumber", Int(1038));
      break;
    case ffd::doc::kReceipt:
    case ffd::doc::kCorrectionReceipt:
      A.Set("SessionNumber", Int(1038));
      A.Set("OperationType", Int(1054));
      // Tag 1020 holds the total in money units, which is converted to the answer's money form.
      A.Set("Summ1", QVariant::fromValue(ToMoney(static_cast<TMoneyUnits>(Int(1020)))));
      break;
    case ffd::doc::kCalculationReport:
      A.Set("DocumentCount", Int(1097));
      // Date2 and Time2 are set only when tag 1098 exists; an unreadable value yields an invalid
      // date and time.
      if (const tlv::TItem* First = tlv::Find(Items, 1098)) {
        const QDateTime T = tlv::ToDateTime(First->Value).value_or(QDateTime());
        A.Set("Date2", T.date());
        A.Set("Time2", T.time());
      }
      break;
    default:
      break;
  }
}

}  // namespace vkkt

// The virtual KKT's receipt database: the documents of its own FN, found by
// number or read shift by shift. A database named by another FN's serial
// number holds nothing here. The end of a shift's documents answers 08, which
// the driver reports as its own "no more documents" (-41).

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

// Reads a tag as an unsigned integer. An absent tag and a value that won't convert both give 0, so
// a caller that must tell a missing tag from a real 0 has to call Find first, as the shift query
// does.
int TagInt(const tlv::TItems& Items, std::uint16_t Tag) {
  const tlv::TItem* I = tlv::Find(Items, Tag);
  return I ? static_cast<int>(tlv::ToUInt(I->Value).value_or(0)) : 0;
}

// DBDocType: 1 income, 2 expense, 3 return of income, 4 return of expense;
// 0 for any other document (tag 1054 numbers them 1, 3, 2, 4).
int DocType(const TFNDocument& D, const tlv::TItems& Items) {
  // Only receipts get a database type. The switch swaps the two middle values of tag 1054: for
  // example, tag value 2 (return of income) becomes type 3, and tag value 3 becomes type 2.
  if (D.Type != doc::kReceipt) return 0;
  switch (TagInt(Items, 1054)) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 2;
    case 4:
      return 4;
    default:
      return 0;
  }
}

// Fills the answer fields that find, print and get-next share. If the TLV fails to parse, the item
// list is empty, so Type, Shift and Total come out 0, while Number, Date, Time and FiscalSign
// still come from the document record itself.
void Describe(const TFNDocument& D, TFieldValues& A) {
  const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  A.Set("Type", DocType(D, Items));
  A.Set("Shift", TagInt(Items, 1038));
  A.Set("Number", static_cast<qulonglong>(D.Number));
  A.Set("Date", D.Time.date());
  // The time is rebuilt from its hour, minute and second so that any milliseconds in the stored
  // timestamp are dropped.
  A.Set("Time", QTime(D.Time.time().hour(), D.Time.time().minute(), D.Time.time().second()));
  A.Set("FiscalSign", static_cast<qulonglong>(D.FiscalSign));
  const tlv::TItem* Total = tlv::Find(Items, 1020);
  // Tag 1020 holds kopecks; each kopeck becomes kScale/100 money units, and the product is taken
  // in 64 bits. A missing or unreadable total gives 0.
  const auto Kopecks = Total ? tlv::ToUInt(Total->Value).value_or(0) : 0;
  A.Set("Total", QVariant::fromValue(TMoney::FromUnits(static_cast<std::int64_t>(Kopecks) *
                                                       (TMoney::kScale / 100))));
}

// The document's text: its number, date and items, as the tape shows a copy.
QString DocumentText(const TFNDocument& D) {
  // A document whose TLV fails to parse still yields its header and date lines, but no items and
  // no total.
  const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
  QStringList Lines;
  Lines << QStringLiteral("ФД %1  ФП %2").arg(D.Number).arg(D.FiscalSign)
        << D.Time.toString(QStringLiteral("dd.MM.yy HH:mm"));
  // Each tag-1059 entry is itself a TLV list and is parsed again. An entry without a name tag, or
  // one that fails to parse, adds no line.
  for (const tlv::TItem& I : Items) {
    if (I.Tag != 1059) continue;
    const tlv::TItems Item = tlv::Parse(I.Value).value_or(tlv::TItems{});
    if (const tlv::TItem* Name = tlv::Find(Item, 1030)) Lines << tlv::ToString(Name->Value);
  }
  // The kopecks are shown as rubles with two decimals: 12345 prints as "ИТОГ =123.45".
  if (const tlv::TItem* Total = tlv::Find(Items, 1020))
    Lines << QStringLiteral("ИТОГ =%1").arg(static_cast<double>(tlv::ToUInt(Total->Value).value_or(0)) / 100, 0, 'f', 2);
  return Lines.join(QLatin1Char('\n'));
}

// A blank or empty FNSerial means this device's own FN. Surrounding spaces are trimmed before the
// comparison, and any other serial gives false, which callers answer with "no data".
bool OwnDatabase(TDevice& Device, const TFieldValues& R) {
  const QString Serial = R.Text("FNSerial").trimmed();
  return Serial.isEmpty() || Serial == Device.FN().Serial();
}

std::uint8_t PrintCopy(TDevice& Device, std::uint32_t Pw, const TFNDocument& D) {
  // The copy is refused while the device reports an open receipt. Printing stops at the first
  // failing line, so an error can leave the copy partly printed.
  if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
  if (std::uint8_t E = Device.PrintString(Pw, QStringLiteral("КОПИЯ"))) return E;
  for (const QString& Line : DocumentText(D).split(QLatin1Char('\n')))
    if (std::uint8_t E = Device.PrintString(Pw, Line)) return E;
  return kOk;
}

}  // namespace

// Every database command first needs a known operator password. Reading a shift is a cursor: the
// session query fills the shared TDatabaseRead, and the get-next and print-next commands then walk
// it one document per call.
std::uint8_t HandleReceiptDatabaseCommand(TDevice& Device, const tessel::TRequest& Request,
                                          TFieldValues& A) {
  const std::uint32_t Pw = Request.Password;
  if (!Device.OperatorOf(Pw)) return kWrongPassword;
  const TFieldValues& R = Request.Fields;
  // This is a reference into the device, so the cursor's list, position and active flag persist
  // from one request to the next.
  TDatabaseRead& Read = Device.BenchDevices().Database;
  const TFiscalStorage FN = Device.FN();
  switch (Request.Command->Code) {
    case cmd::kDBFindDocument:
    case cmd::kDBPrintDocument: {
      // A database named by another FN's serial is answered as empty before any lookup is made.
      if (!OwnDatabase(Device, R)) return kFNNoData;
      const TFNDocument* D = FN.Find(static_cast<std::uint32_t>(R.UInt("Number")));
      if (!D) return kFNNoData;
      // A print request prints the copy and puts no Text field in the answer; a find request
      // returns the text instead. Describe runs only after that step has succeeded.
      if (Request.Command->Code == cmd::kDBPrintDocument) {
        if (std::uint8_t E = PrintCopy(Device, Pw, *D)) return E;
      } else {
        A.Set("Text", DocumentText(*D));
      }
      Describe(*D, A);
      return kOk;
    }
    case cmd::kDBQuerySession: {
      // The cursor is cleared before any check, so a query that names another FN or finds nothing
      // also ends an earlier read, and a later get-next then answers kWrongMode.
      Read = TDatabaseRead();
      if (!OwnDatabase(Device, R)) return kFNNoData;
      const int Shift = static_cast<int>(R.UInt("Shift"));
      for (const TFNDocument& D : FN.Documents()) {
        const tlv::TItems Items = tlv::Parse(D.Tlv).value_or(tlv::TItems{});
        // Tag 1038 must be present, because TagInt reads a missing shift as 0; without this test,
        // documents with no shift number would match a query for shift 0.
        if (tlv::Find(Items, 1038) && TagInt(Items, 1038) == Shift) Read.Documents.push_back(D.Number);
      }
      // An empty shift leaves Active false, so get-next is refused rather than answering end of
      // data.
      if (Read.Documents.empty()) return kFNNoData;
      Read.Active = true;
      // Count is the number of matching documents, which are listed in the order the FN returns
      // them.
      A.Set("Count", static_cast<qulonglong>(Read.Documents.size()));
      return kOk;
    }
    case cmd::kDBPrintNext:
    case cmd::kDBGetNext: {
      if (!Read.Active) return kWrongMode;
      // Next is not advanced here, so every further call past the end keeps answering end of data.
      if (Read.Next >= Read.Documents.size()) return kEndOfData;
      const TFNDocument* D = FN.Find(Read.Documents[Read.Next]);
      // A listed number that the FN can no longer find gives no data, and the cursor stays on that
      // document.
      if (!D) return kFNNoData;
      if (Request.Command->Code == cmd::kDBPrintNext) {
        if (std::uint8_t E = PrintCopy(Device, Pw, *D)) return E;
      }
      // The position advances only after a successful print, so a print-next that failed prints
      // the same document again on the next call.
      ++Read.Next;
      Describe(*D, A);
      return kOk;
    }
    default:
      // Any other command code reaching this handler is answered as not supported.
      return kNotSupported;
  }
}

}  // namespace vkkt

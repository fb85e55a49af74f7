#pragma once
// The fiscal document format as the stand-in driver and its virtual KKT use
// it: the tags they know (number, kind of value, largest length, name), the
// document types with the tags the virtual KKT stores in each, and the text
// rendering of a document that the driver returns.
//
// docs/fn-documents.md is made from these tables (FnDocumentsMarkdown); a
// test keeps the file in the tree equal to them.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tessel/Tlv.h"

namespace tessel::ffd {

enum class TTagKind { Byte, UInt16, UInt32, Vln, Fvln, UnixTime, String, Stlv, Bytes, Bits };

// The codes of the TagType property: 0 byte, 1 uint16, 2 uint32, 3 VLN,
// 5 bits, 6 UnixTime, 7 string, 8 STLV, 9 bytes, 11 FVLN.
int TagTypeCode(TTagKind Kind);
std::optional<TTagKind> KindOfTagType(int Code);
const char* KindName(TTagKind Kind);

struct TTagDef {
  std::uint16_t Tag;
  TTagKind Kind;
  int MaxLength;     // bytes of the value
  const char* Name;  // Russian, as the documents show it
};

// Tags are numbered 1000..2999; the tags of the table in number order.
inline constexpr int kFirstTag = 1000;
inline constexpr int kLastTag = 2999;
std::span<const TTagDef> AllTags();
const TTagDef* FindTag(std::uint16_t Tag);

// Does the value fit the tag? A known tag's value must have its kind's form
// and length (an STLV's value must be a list of fitting items, nested at most
// four deep); a tag in 1000..2999 that the table lacks takes any value up to
// 1024 bytes; any other tag number fits nothing.
bool ValueFits(std::uint16_t Tag, const QByteArray& Value);

// ---- What a program may send -------------------------------------------------
// Tags the FN or the device forms itself (date, numbers, counters, the fiscal
// sign, the FN's flags): a program never sends them.
bool FormedByFN(std::uint16_t Tag);
std::span<const std::uint16_t> FormedByFNTags();
// The tags of the table a program may send for a document of this type (the
// device takes a sent one in place of the value it would write itself), and
// for an item of a receipt. A tag the table does not know is not checked.
std::span<const std::uint16_t> SendableTags(int DocType);
std::span<const std::uint16_t> SendableItemTags();
// May a document or item hold more than one copy of the tag?
bool Repeatable(std::uint16_t Tag);
// Tags whose value is a taxpayer number (INN).
bool CarriesInn(std::uint16_t Tag);
// Is the text a taxpayer number: 10 or 12 digits whose check digits are
// right by the tax service's weights, not all zeros?
bool InnValid(const QString& Inn);

// ---- VAT rates ---------------------------------------------------------------
// The driver numbers the VAT rates (Tax1 of an item, the device's tax groups)
// otherwise than tag 1199 of a fiscal document does; this table maps one to
// the other and names each rate as documents show it.
struct TVatRate {
  int DriverRate;  // Tax1: 1 20%, 2 10%, 3 0%, 4 none, 5 20/120, 6 10/110, 7..10
  int FfdCode;     // tag 1199: 1 20%, 2 10%, 3 20/120, 4 10/110, 5 0%, 6 none, 7..10
  const char* Name;
};
std::span<const TVatRate> VatRates();
// Tag 1199's code of a driver rate, 0 for a number that is no rate.
int FfdVatCode(int DriverRate);
// The driver rate of a code of tag 1199, 0 for a code that is no rate.
int DriverVatRate(int FfdCode);

// ---- Documents ---------------------------------------------------------------
// Types of stored documents (DocumentType after a document search).
namespace doc {
inline constexpr int kRegistration = 1;
inline constexpr int kOpenShift = 2;
inline constexpr int kReceipt = 3;
inline constexpr int kBso = 4;
inline constexpr int kCloseShift = 5;
inline constexpr int kCloseFN = 6;
inline constexpr int kOperatorConfirmation = 7;
inline constexpr int kReregistration = 11;
inline constexpr int kCalculationReport = 21;
inline constexpr int kCorrectionReceipt = 31;
inline constexpr int kCorrectionBso = 41;
}  // namespace doc

// Codes of the document being built, as the FN status reports it
// (FNCurrentDocument).
namespace current {
inline constexpr int kNone = 0;
inline constexpr int kRegistration = 1;
inline constexpr int kOpenShift = 2;
inline constexpr int kReceipt = 4;
inline constexpr int kCloseShift = 8;
inline constexpr int kCloseFN = 16;
inline constexpr int kBso = 17;
inline constexpr int kReregistrationNewFN = 18;
inline constexpr int kReregistration = 19;
inline constexpr int kCorrection = 20;
inline constexpr int kCorrectionBso = 21;
inline constexpr int kCalculationReport = 23;
}  // namespace current

// The document types the virtual KKT stores, in number order.
std::span<const int> DocumentTypes();
// The title of a document type ("ОТЧЕТ О РЕГИСТРАЦИИ"), translated.
QString DocumentTitle(int DocType);
// The tags the virtual KKT writes into a document of this type, in the
// order they stand in it; the tags a program sent for the document follow
// them in the order they were sent. Empty for a type it never stores.
std::span<const std::uint16_t> DocumentTags(int DocType);
// The tags of one receipt item (the value of tag 1059), in order; the tags
// sent for the item follow them.
std::span<const std::uint16_t> ItemTags();

// A value as the rendering shows it: text, a number, a sum "123.45", a date
// and time "15.01.2026 10:00", hex bytes "0A 1B" for bytes and unknown tags.
QString ValueText(std::uint16_t Tag, const QByteArray& Value);
// The document as text: its title, then one line per item ("Name: value",
// "[1048] Name: value" with tag numbers), the items of an STLV indented by
// two blanks under its name. Lines end with "\r\n".
QString DocumentText(int DocType, const tlv::TItems& Items, bool ShowTagNumbers);

// docs/fn-documents.md, UTF-8.
std::string FnDocumentsMarkdown();

}  // namespace tessel::ffd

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

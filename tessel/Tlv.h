#pragma once
// The TLV encoding of fiscal documents, shared by the driver (tags it sends,
// documents it reads back and renders) and the virtual KKT's fiscal storage
// (documents it builds and stores, tags it accepts).
//
// A TLV item is the tag (2 bytes, little-endian), the length of the value
// (2 bytes, little-endian) and the value. An STLV item's value is a list of
// TLV items. Values by kind:
//   byte, uint16, uint32  little-endian integers of 1, 2, 4 bytes
//   VLN                   a little-endian unsigned integer of variable length
//                         (1..8 bytes); sums are counts of kopecks
//   FVLN                  one byte with the number of decimals, then a VLN:
//                         1.5 is 01 0F
//   UnixTime              4 bytes little-endian: seconds since 1970-01-01
//                         of the local date and time read as if it were UTC
//   string                CP866 text, no terminator
//   bytes, bits           raw bytes
//
// Every reader checks every length against the data it has: input from a
// device or a user is never trusted.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessel::tlv {

inline constexpr int kHeaderSize = 4;
inline constexpr int kMaxValueLength = 0xFFFF;

struct TItem {
  std::uint16_t Tag = 0;
  QByteArray Value;
  bool operator==(const TItem&) const = default;
};
using TItems = std::vector<TItem>;

// One item; a value longer than kMaxValueLength raises std::length_error.
QByteArray Encode(std::uint16_t Tag, const QByteArray& Value);
QByteArray Encode(const TItem& Item);
QByteArray Encode(const TItems& Items);

// The items of a TLV list, or nothing when the data do not split exactly
// into whole items.
std::optional<TItems> Parse(const QByteArray& Data);
// The first item of a list with this tag, or nullptr.
const TItem* Find(const TItems& Items, std::uint16_t Tag);

// ---- Values ---------------------------------------------------------------
QByteArray UInt(std::uint64_t Value, int Size);  // Size bytes, little-endian
QByteArray Vln(std::uint64_t Value);             // the fewest bytes, at least one
struct TFvln {
  int Decimals = 0;          // 0..8
  std::uint64_t Digits = 0;  // the value times 10^Decimals
};
QByteArray Fvln(const TFvln& Value);
// The shortest FVLN of a number with at most six decimals; nothing for a
// negative, not finite or too large number.
std::optional<TFvln> FvlnOf(double Value);
// The date and time as the device shows them, whatever zone the value carries.
QByteArray UnixTime(const QDateTime& Shown);
QByteArray String(const QString& Text);  // CP866

// Readers; nothing when the value does not have the form.
std::optional<std::uint64_t> ToUInt(const QByteArray& Value);  // 1..8 bytes
std::optional<TFvln> ToFvln(const QByteArray& Value);
double FvlnValue(const TFvln& Value);
// Exactly 4 bytes; the date and time as the device showed them, marked as UTC.
std::optional<QDateTime> ToDateTime(const QByteArray& Value);
QString ToString(const QByteArray& Value);

}  // namespace tessel::tlv

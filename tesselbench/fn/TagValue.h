#pragma once
// The typed value of one tag on the tag page: which value fields each tag
// type takes and what the page hands to the driver for them. The driver
// encodes the tag; the page checks that the typed value fits its type, so
// that nothing is cut or wrapped on the way.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <span>

// The value fields of the tag page.
enum class TTagField { None, Int, Bin, Fvln, DateTime, Str };

// One entry of the tag-type list: its text (a message id), the TagType code
// it passes, and the value field it takes (Bin and Fvln come with a length).
struct TTagTypeItem {
  const char* Text;
  int Code;
  TTagField Field;
};
std::span<const TTagTypeItem> TagTypeItems();
// The entry of a TagType code, or null.
const TTagTypeItem* TagTypeItem(int Code);

// What the user typed in the value fields.
struct TTagInput {
  int TypeCode = 0;
  QString IntText, StrText, FvlnText, BinText, LengthText;
  QDate Date;
  QTime Time;
};

// The properties the page sets for a tag, in the order it sets them; a
// property the type does not take stays empty.
struct TTagProperties {
  std::optional<int> Int;  // TagValueInt: the 32-bit pattern of an unsigned value
  std::optional<QString> Str;
  std::optional<double> Fvln;
  std::optional<QByteArray> Bin;
  std::optional<QDateTime> DateTime;
  std::optional<int> Length;
};

// The properties of the typed value; a value that does not fit its type
// raises EUserError with the field's name.
TTagProperties TagProperties(const TTagInput& Input);

// The pieces, usable alone (all raise EUserError):
// an integer of a tag type 0 (byte), 1 (16 bits), 2 (32 bits), range-checked,
// as the 32-bit pattern TagValueInt carries;
int TagIntValue(const QString& Text, int TypeCode);
// the length of a binary or FVLN value, 1..8 bytes;
int TagValueLength(const QString& Text);
// a decimal integer as its Length lowest bytes, least significant first; the
// value must fit in them (VLN 300 in two bytes is 2C 01);
QByteArray TagBinValue(const QString& Text, int Length);
// a non-negative decimal number with ',' or '.' as its separator;
double TagFvlnValue(const QString& Text);
// its FVLN form (decimals byte, then the digits least significant first)
// must fit in Length bytes.
int FvlnSize(double Value);

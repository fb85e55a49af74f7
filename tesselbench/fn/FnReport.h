#pragma once
// The report lines of the FN pages and the tables of bits and codes they
// show. A label is padded by characters, not bytes, so that Cyrillic labels
// line up in the memo.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "tesselbench/shell/Report.h"

// One bit of a mask and its label (a message id).
struct TBitText {
  int Bit;
  const char* Text;
};

// Bit tables of the status and fiscalization pages.
std::span<const TBitText> WorkModeBits();    // 0..5 shown; 6, 7 only as check boxes
std::span<const TBitText> WorkModeExBits();  // 0..7
std::span<const TBitText> TaxTypeBits();     // 0..5 as shown ("Патент")
std::span<const TBitText> FNLifeStateBits();
// The reasons of a change of the KKT's registration data (bits 0..21 and 31).
std::span<const TBitText> ReasonCodeExBits();
// The bits of the OFD exchange status.
std::span<const TBitText> InfoExchangeBits();

// The FN pages' report: the shell's report text with their widths (24 for
// values, 40 for yes/no lines and separators) and the bit tables above.
class TReport : public TReportText {
 public:
  static constexpr int kLabelWidth = 24;
  static constexpr int kBoolWidth = 40;

  TReport() : TReportText(TReportLayout{kLabelWidth, kBoolWidth, 40}) {}

  // " label: value", the label padded to kLabelWidth characters.
  void AddLine(const QString& Label, const QString& Value) { AddValue(Label, Value); }
  void AddLine(const QString& Label, qint64 Value) { AddValue(Label, QString::number(Value)); }
  // One yes/no line per bit of the table, indented by two blanks.
  void AddBits(std::span<const TBitText> Table, std::uint32_t Mask, int FirstBit = 0,
               int LastBit = 31);
  // One "[да]" line, indented by two blanks, per set bit of the reasons.
  void AddReasonCodes(std::uint32_t Mask);
};

// "%.2xh, %s": a code with its name.
QString CodeWithName(int Code, const QString& Name);
// "%.2xh, %d": a mask with its value.
QString MaskText(int Mask);

// A message id whose lines end in "\r\n" (a question box's text), translated:
// the catalogue holds it with "\n" line ends (msgfmt refuses carriage
// returns), and the translation gets "\r\n" back. Untranslated, the id as
// it stands.
QString TrLines(const char* Id);

// Names of codes (translated).
QString ReasonCodeToStr(int Code);  // the legacy re-registration reason
QString FNSessionStateText(int State);
QString FNDocumentDataText(int Value);
QString FNSoftTypeText(int Type);
QString OsuSupportText(int Status);
QString NotificationStateText(int State);
QString OfdErrorText(bool Flag, int Code);

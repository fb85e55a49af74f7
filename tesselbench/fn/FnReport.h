#pragma once
// The report lines of the FN pages and the tables of bits and codes they
// show. A label is padded by characters, not bytes, so that Cyrillic labels
// line up in the memo.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>

#include "tesselbench/shell/Report.h"

// Bit tables of the status and fiscalization pages.
std::span<const TBitText> WorkModeBits();    // 0..5 shown; 6, 7 only as check boxes
std::span<const TBitText> WorkModeExBits();  // 0..7
std::span<const TBitText> TaxTypeBits();     // 0..5 as shown ("Патент")
std::span<const TBitText> FNLifeStateBits();
// The reasons of a change of the KKT's registration data (bits 0..21 and 31).
std::span<const TBitText> ReasonCodeExBits();
// The bits of the OFD exchange status.
std::span<const TBitText> InfoExchangeBits();

// The FN pages' report widths: 24 for values, 40 for yes/no lines and
// separators.
inline constexpr TReportLayout kFnReportLayout{24, 40, 40};

// "%.2xh, %s": a code with its name.
QString CodeWithName(int Code, const QString& Name);
// "%.2xh, %d": a mask with its value.
QString MaskText(int Mask);

// Report lines of the FN pages: a mask ("2ah, 42"), a code with its name
// ("02h, Смена открыта"), a number with its name ("2, Отчет об открытии
// смены").
TReportLine MaskLine(const char* Label, const char* Property);
TReportLine CodeNameLine(const char* Label, const char* Property,
                         std::function<QString(int)> Name);
TReportLine NumberNameLine(const char* Label, const char* Property,
                           std::function<QString(int)> Name);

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

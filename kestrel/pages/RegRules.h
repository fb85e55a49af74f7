#pragma once
// The rules the registration pages check their fields by, and the captions of
// the bit sets they collect (tax systems, work modes, agents, the reasons for
// changing the KKT data). No widgets: the pages and the report use them.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The outcome of the taxpayer-number check.
enum class TINNCheck {
  Valid,
  BadLength,  // neither 10 nor 12 characters
  NotDigits,  // a character that is not a digit among the checked ones
  BadCheckDigit,
};

// 10 digits with one check digit, or 12 digits with two.
TINNCheck CheckINN(const QString& INN);
inline bool IsValidINN(const QString& INN) {
  return CheckINN(INN) == TINNCheck::Valid;
}

// The KKT registration number made of its order number (the first 10
// characters of Rnm), the user's INN and the KKT serial number: the order
// number and the CRC-16/CCITT-FALSE of the three, each left-padded with "0"
// to 10, 12 and 20 characters.
QString MakeRNM(const QString& Rnm, const QString& INN, const QString& Serial);
// The RNM belongs to this INN and serial number.
bool IsRNMCorrect(const QString& Rnm, const QString& INN, const QString& Serial);
// CRC-16/CCITT-FALSE over the low bytes of the characters.
std::uint16_t Crc16CcittFalse(const QString& Text);

// The first "@" exists and has characters before and after it.
bool IsValidEmail(const QString& Email);

// The value of a required field, trimmed; fails with
// "Введите значение \"<Name>\"!" when nothing but blanks is there.
QString RequireField(const QString& Value, const QString& Name);
// The text of that failure.
QString RequiredFieldText(const QString& Name);

// A typed or scanned serial number: a label scanned as "a;b;c;..." gives its
// third field. Blanks around it are dropped.
QString SerialFromInput(const QString& Input);
// 1 to 20 decimal digits.
bool IsValidSerial(const QString& Serial);
// A serial number counts as entered when it has a character other than "0".
bool IsSerialEntered(const QString& Serial);

// The extended reasons field: decimal, 0 .. 4294967295. Empty, signed, too
// large or not a number gives nothing.
std::optional<std::uint32_t> ParseReasonCodes(const QString& Text);

// One box of a bit set: its bit and its caption (a catalogue message id).
struct TBitCaption {
  int Bit;
  const char* Caption;
};

// The check boxes of the parameter pages.
const std::vector<TBitCaption>& TaxSystemBoxes();
const std::vector<TBitCaption>& WorkModeBoxes();
const std::vector<TBitCaption>& WorkModeExBoxes();
const std::vector<TBitCaption>& AgentBoxes();
// The reasons for changing the KKT data, as the reason dialog lists them
// ("1. Замена фискального накопителя" ... "32. Иные причины").
const std::vector<TBitCaption>& ReasonBoxes();
// The name of a reason in the report: its caption without the "N. " prefix;
// empty for a bit without a reason.
QString ReasonName(int Bit);

// The lines of the report for the set bits of each set, in bit order.
const std::vector<TBitCaption>& TaxSystemReportLines();
const std::vector<TBitCaption>& WorkModeReportLines();
const std::vector<TBitCaption>& WorkModeExReportLines();
const std::vector<TBitCaption>& AgentReportLines();

// The bits of the work modes and extended modes that FFD 1.2 alone offers, and
// the agent bits that FFD 1.05 alone offers: the boxes a page disables and
// whose bits it never stores for another FFD version.
inline constexpr std::uint8_t kWorkModeFfd12Bits = 0xC0;
inline constexpr std::uint8_t kWorkModeExFfd12Bits = 0xF0;
inline constexpr std::uint8_t kAgentBits = 0x7F;
bool WorkModeBoxEnabled(int Bit, int FFD);
bool WorkModeExBoxEnabled(int Bit, int FFD);
bool AgentBoxEnabled(int FFD);
// The bit sets as stored: the bits of disabled boxes cleared.
std::uint8_t MaskWorkMode(std::uint8_t Bits, int FFD);
std::uint8_t MaskWorkModeEx(std::uint8_t Bits, int FFD);
std::uint8_t MaskAgent(std::uint8_t Bits, int FFD);
// Tax systems have no box for bit 3.
std::uint8_t MaskTaxSystem(std::uint8_t Bits);

// The FFD names of the report: 0 "ФФД 1.0 beta" .. 4 "ФФД 1.2", other codes
// empty.
QString FFDName(int Code);
// The names of the re-registration reasons 1..4, other codes empty.
QString ReasonCodeName(int Code);

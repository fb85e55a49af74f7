/*
 * Holds the registration rules that the pages and the report share: INN check digits, the RNM
 * check built on a CRC-16, field and e-mail checks, serial-number input rules, and the caption
 * tables. The tables map each bit of the tax-system, work-mode, agent and reason sets to a page
 * box or a report line. The mask and enable functions decide by the same FFD codes that FFDName
 * turns into names. Each table is built once, on its first call, and returned by reference.
 */
#include "kestrel/pages/RegRules.h"

#include <QRegularExpression>

#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

namespace {

// The weights of the INN's check digits; a number of n digits uses the last
// n - 1 of them for its digit n.
constexpr int kINNWeights[11] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

// The check digit at position N (counted from 1) over the digits before it;
// -1 when a character among them is not a digit.
int CheckDigit(const QString& INN, int N) {
  // Example: for the 10-digit "1234567894", N = 10 applies weights 2, 4, 10, 3, 5, 9, 4, 6, 8 to
  // digits 1 to 9, summing 279; 279 % 11 = 4, and 4 % 10 = 4 matches the last digit. The final %
  // 10 turns a remainder of 10 into 0.
  int Sum = 0;
  for (int I = 0; I < N - 1; ++I) {
    const QChar C = INN.at(I);
    if (C < QLatin1Char('0') || C > QLatin1Char('9')) return -1;
    // The index I + 12 - N aligns the digits to the end of the weight table: N = 10 starts at
    // index 2, N = 11 at index 1, N = 12 at index 0.
    Sum += (C.unicode() - '0') * kINNWeights[I + 12 - N];
  }
  return Sum % 11 % 10;
}

bool IsAsciiDigit(QChar C) {
  return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

}  // namespace

// Length comes first, then every character must be an ASCII digit, then the check digits: the 10th
// for 10 digits, the 11th and 12th for 12. The string is taken as given, not trimmed, so
// surrounding spaces fail the length check.
TINNCheck CheckINN(const QString& INN) {
  const int N = static_cast<int>(INN.size());
  if (N != 10 && N != 12) return TINNCheck::BadLength;
  for (QChar C : INN)
    if (!IsAsciiDigit(C)) return TINNCheck::NotDigits;
  const auto DigitAt = [&INN](int Position) { return INN.at(Position - 1).unicode() - '0'; };
  if (N == 10) return DigitAt(10) == CheckDigit(INN, 10) ? TINNCheck::Valid : TINNCheck::BadCheckDigit;
  if (DigitAt(11) != CheckDigit(INN, 11) || DigitAt(12) != CheckDigit(INN, 12))
    return TINNCheck::BadCheckDigit;
  return TINNCheck::Valid;
}

// CRC-16 with initial value 0xFFFF and polynomial 0x1021, most significant bit first. Only the low
// 8 bits of each character are fed in, which for the digit strings built by MakeRNM are their
// ASCII codes.
std::uint16_t Crc16CcittFalse(const QString& Text) {
  std::uint16_t Crc = 0xFFFF;
  for (QChar C : Text) {
    Crc ^= static_cast<std::uint16_t>((C.unicode() & 0xFF) << 8);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 0x8000) ? static_cast<std::uint16_t>((Crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(Crc << 1);
  }
  return Crc;
}

// Rebuilds an RNM from its first 10 characters, the order number. That part zero-padded to 10, the
// INN to 12 and the serial to 20 form a 42-character source, whose CRC in decimal, zero-padded to
// 6, is appended. Example: order "123" gives a result starting "0000000123". An INN or serial
// longer than its width is not cut by rightJustified.
QString MakeRNM(const QString& Rnm, const QString& INN, const QString& Serial) {
  const QString Order = Rnm.left(10);
  const QString Source = Order.rightJustified(10, QLatin1Char('0')) +
                         INN.rightJustified(12, QLatin1Char('0')) +
                         Serial.rightJustified(20, QLatin1Char('0'));
  return Order.rightJustified(10, QLatin1Char('0')) +
         QString::number(Crc16CcittFalse(Source)).rightJustified(6, QLatin1Char('0'));
}

// Only an exact match counts, so an RNM that is not 16 characters, or whose order digits are not
// zero-padded, is never correct.
bool IsRNMCorrect(const QString& Rnm, const QString& INN, const QString& Serial) {
  return Rnm == MakeRNM(Rnm, INN, Serial);
}

// Checks only the first '@', which needs at least one character before and after it. Example:
// "a@b" passes, while "@b" and "a@" fail.
bool IsValidEmail(const QString& Email) {
  const qsizetype At = Email.indexOf(QLatin1Char('@'));
  return At > 0 && At < Email.size() - 1;
}

QString RequiredFieldText(const QString& Name) {
  return Text(_("Введите значение \"%1\"!")).arg(Name);
}

// Returns the trimmed value so callers store what was checked; whitespace alone counts as empty.
QString RequireField(const QString& Value, const QString& Name) {
  const QString Trimmed = Value.trimmed();
  if (Trimmed.isEmpty()) throw EKestrelError(RequiredFieldText(Name));
  return Trimmed;
}

// Input with at least three ';'-separated fields yields its third field, e.g. "x;y; 123 ;z" gives
// "123"; otherwise the whole input, trimmed.
QString SerialFromInput(const QString& Input) {
  const QStringList Fields = Input.split(QLatin1Char(';'));
  return (Fields.size() > 2 ? Fields.at(2) : Input).trimmed();
}

// Accepts 1 to 20 ASCII digits; 20 is also the width MakeRNM pads the serial to.
bool IsValidSerial(const QString& Serial) {
  if (Serial.isEmpty() || Serial.size() > 20) return false;
  for (QChar C : Serial)
    if (!IsAsciiDigit(C)) return false;
  return true;
}

// A serial made only of '0' characters, or an empty one, counts as not entered; WriteKKTSerial
// writes only in that case.
bool IsSerialEntered(const QString& Serial) {
  for (QChar C : Serial)
    if (C != QLatin1Char('0')) return true;
  return false;
}

// Only digits are allowed after trimming, so signs and inner spaces are refused. Values above
// 0xFFFFFFFF, e.g. "4294967296", and digit strings too long for toULongLong give no value.
std::optional<std::uint32_t> ParseReasonCodes(const QString& Text) {
  const QString T = Text.trimmed();
  if (T.isEmpty()) return std::nullopt;
  for (QChar C : T)
    if (!IsAsciiDigit(C)) return std::nullopt;
  bool Ok = false;
  const qulonglong Value = T.toULongLong(&Ok);
  if (!Ok || Value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(Value);
}

// Bit 3 has no box here; the mask 0x37 in MaskTaxSystem keeps exactly bits 0, 1, 2, 4 and 5, the
// ones listed.
const std::vector<TBitCaption>& TaxSystemBoxes() {
  static const std::vector<TBitCaption> Boxes = {
      {0, N_("ОСН")}, {1, N_("УСН доход")}, {2, N_("УСН доход минус расход")},
      {4, N_("ЕСХН")}, {5, N_("ПСН")}};
  return Boxes;
}

const std::vector<TBitCaption>& WorkModeBoxes() {
  static const std::vector<TBitCaption> Boxes = {
      {0, N_("Шифрование")},
      {1, N_("Автономный режим")},
      {2, N_("Автоматический режим")},
      {3, N_("Применение в сфере услуг")},
      {4, N_("Режим БСО")},
      {5, N_("Применение в Интернет")},
      {6, N_("ККТ в общественном питании (ФФД 1.2 + ОСУ)")},
      {7, N_("Опт. торговля с организациями и ИП (ФФД 1.2 + ОСУ)")}};
  return Boxes;
}

const std::vector<TBitCaption>& WorkModeExBoxes() {
  static const std::vector<TBitCaption> Boxes = {
      {0, N_("Продажа подакцизных товаров")},
      {1, N_("Проведение азартных игр")},
      {2, N_("Проведение лотереи")},
      {3, N_("Установка принтера в автомате")},
      {4, N_("Торговля маркиров. товарами (ФФД 1.2)")},
      {5, N_("Ломбардная деятельность (ФФД 1.2)")},
      {6, N_("Страховая деятельность (ФФД 1.2)")},
      {7, N_("ККТ с торговым автоматом (ФФД 1.2 + ОСУ)")}};
  return Boxes;
}

const std::vector<TBitCaption>& AgentBoxes() {
  static const std::vector<TBitCaption> Boxes = {
      {0, N_("Банк. плат. агент")}, {1, N_("Банк. плат. субагент")}, {2, N_("Плат. агент")},
      {3, N_("Плат. субагент")},    {4, N_("Поверенный")},           {5, N_("Комиссионер")},
      {6, N_("Агент")}};
  return Boxes;
}

// Bit n carries the caption numbered n + 1. Bits 22 to 30 have no entry, so ComposeReport prints
// nothing for them.
const std::vector<TBitCaption>& ReasonBoxes() {
  static const std::vector<TBitCaption> Boxes = {
      {0, N_("1. Замена фискального накопителя")},
      {1, N_("2. Замена оператора фискальных данных")},
      {2, N_("3. Изменение наименования пользователя контрольно-кассовой техники")},
      {3, N_("4. Изменение адреса и (или) места установки (применения) контрольно-кассовой "
             "техники")},
      {4, N_("5. Перевод ККТ из автономного режима в режим передачи данных")},
      {5, N_("6. Перевод ККТ из режима передачи данных в автономный режим")},
      {6, N_("7. Изменение версии модели ККТ")},
      {7, N_("8. Изменение перечня систем налогообложения, применяемых при осуществлении "
             "расчетов")},
      {8, N_("9. Изменение номера автоматического устройства для расчетов, в составе которого "
             "применяется ККТ")},
      {9, N_("10. Перевод ККТ из автоматического режима в неавтоматический режим (осуществление "
             "расчетов кассиром)")},
      {10, N_("11. Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в "
              "автоматический режим")},
      {11, N_("12. Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий "
              "формировать БСО")},
      {12, N_("13. Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий "
              "формировать БСО")},
      {13, N_("14. Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать "
              "кассовый чек и БСО) в режим, позволяющий печатать кассовый чек и БСО")},
      {14, N_("15. Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим "
              "расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО)")},
      {15, N_("16. Перевод ККТ из режима, позволяющего оказывать услуги платежного агента "
              "(субагента) или банковского платежного агента, в режим, не позволяющий оказывать "
              "услуги платежного агента (субагента) или банковского платежного агента")},
      {16, N_("17. Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента "
              "(субагента) или банковского платежного агента в режим, позволяющий оказывать "
              "услуги платежного агента (субагента) или банковского платежного агента")},
      {17, N_("18. Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате "
              "денежных средств в виде выигрыша при осуществлении деятельности по проведению "
              "азартных игр, в режим, не позволяющий применять ККТ при приеме ставок и выплате "
              "денежных средств в виде выигрыша при осуществлении деятельности по проведению "
              "азартных игр")},
      {18, N_("19. Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и "
              "выплате денежных средств в виде выигрыша при осуществлении деятельности по "
              "проведению азартных игр, в режим, позволяющий применять ККТ при приеме ставок и "
              "выплате денежных средств в виде выигрыша при осуществлении деятельности по "
              "проведению азартных игр")},
      {19, N_("20. Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств "
              "при реализации лотерейных билетов, электронных лотерейных билетов, приеме "
              "лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении "
              "деятельности по проведению лотерей, в режим, не позволяющий применять ККТ при "
              "приеме денежных средств при реализации лотерейных билетов, электронных лотерейных "
              "билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при "
              "осуществлении деятельности по проведению лотерей")},
      {20, N_("21. Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных "
              "средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме "
              "лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении "
              "деятельности по проведению лотерей, в режим, позволяющий применять ККТ при приеме "
              "денежных средств при реализации лотерейных билетов, электронных лотерейных "
              "билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при "
              "осуществлении деятельности по проведению лотерей")},
      {21, N_("22. Изменение версии ФФД")},
      {31, N_("32. Иные причины")}};
  return Boxes;
}

QString ReasonName(int Bit) {
  // Strips the leading "N. " numbering from the translated caption. A bit without an entry gives
  // an empty string.
  static const QRegularExpression Prefix(QStringLiteral("^\\d+\\. "));
  for (const TBitCaption& B : ReasonBoxes())
    if (B.Bit == Bit) return Text(_(B.Caption)).remove(Prefix);
  return {};
}

// Unlike TaxSystemBoxes, this report table has a line for bit 3.
const std::vector<TBitCaption>& TaxSystemReportLines() {
  static const std::vector<TBitCaption> Lines = {
      {0, N_(" [ОСН]")},  {1, N_(" [УСН доход]")}, {2, N_(" [УСН доход минус расход]")},
      {3, N_(" [ЕНВД]")}, {4, N_(" [ЕСХН]")},      {5, N_(" [ПСН]")}};
  return Lines;
}

const std::vector<TBitCaption>& WorkModeReportLines() {
  static const std::vector<TBitCaption> Lines = {
      {0, N_(" [Шифрование]")},
      {1, N_(" [Автономный режим]")},
      {2, N_(" [Автоматический режим]")},
      {3, N_(" [Примен. в сф. услуг]")},
      {4, N_(" [Режим БСО]")},
      {5, N_(" [Примен. в Интернет]")},
      {6, N_(" [ККТ в общественном питании]")},
      {7, N_(" [Оптовая торговля с организациями и ИП]")}};
  return Lines;
}

const std::vector<TBitCaption>& WorkModeExReportLines() {
  static const std::vector<TBitCaption> Lines = {
      {0, N_(" [Продажа подакцизного товара]")},
      {1, N_(" [Проведение азартных игр]")},
      {2, N_(" [Проведение лотереи]")},
      {3, N_(" [Установка принтера в автомате]")},
      {4, N_(" [Торговля маркированными товарами]")},
      {5, N_(" [Ломбардная деятельность]")},
      {6, N_(" [Страховая деятельность]")},
      {7, N_(" [ККТ с торговым автоматом]")}};
  return Lines;
}

const std::vector<TBitCaption>& AgentReportLines() {
  static const std::vector<TBitCaption> Lines = {
      {0, N_(" [Банк. плат. агент]")}, {1, N_(" [Банк. плат. субагент]")},
      {2, N_(" [Плат. агент]")},       {3, N_(" [Плат. субагент]")},
      {4, N_(" [Поверенный]")},        {5, N_(" [Комиссионер]")},
      {6, N_(" [Агент]")}};
  return Lines;
}

// Bits outside kWorkModeFfd12Bits are always enabled. Bits inside it are enabled only for FFD
// codes above 3, which FFDName names FFD 1.2.
bool WorkModeBoxEnabled(int Bit, int FFD) {
  return (kWorkModeFfd12Bits & (1u << Bit)) == 0 || FFD > 3;
}

bool WorkModeExBoxEnabled(int Bit, int FFD) {
  return (kWorkModeExFfd12Bits & (1u << Bit)) == 0 || FFD > 3;
}

// Agent boxes are offered only for FFD code 2 (FFD 1.05); MaskAgent clears every agent bit for all
// other codes.
bool AgentBoxEnabled(int FFD) {
  return FFD == 2;
}

// Follows the same rule as WorkModeBoxEnabled: from FFD code 4 every bit passes, and below it the
// FFD 1.2 bits are cleared.
std::uint8_t MaskWorkMode(std::uint8_t Bits, int FFD) {
  return FFD > 3 ? Bits : static_cast<std::uint8_t>(Bits & ~kWorkModeFfd12Bits);
}

std::uint8_t MaskWorkModeEx(std::uint8_t Bits, int FFD) {
  return FFD > 3 ? Bits : static_cast<std::uint8_t>(Bits & ~kWorkModeExFfd12Bits);
}

std::uint8_t MaskAgent(std::uint8_t Bits, int FFD) {
  return AgentBoxEnabled(FFD) ? static_cast<std::uint8_t>(Bits & kAgentBits) : 0;
}

std::uint8_t MaskTaxSystem(std::uint8_t Bits) {
  return Bits & 0x37;
}

// Handles codes 0 to 4; any other code yields an empty name, which ComposeReport prints as an
// empty value.
QString FFDName(int Code) {
  switch (Code) {
    case 0:
      return Text(_("ФФД 1.0 beta"));
    case 1:
      return Text(_("ФФД 1.0 new"));
    case 2:
      return Text(_("ФФД 1.05"));
    case 3:
      return Text(_("ФФД 1.1"));
    case 4:
      return Text(_("ФФД 1.2"));
    default:
      return {};
  }
}

// Handles codes 1 to 4; every other code gives an empty string.
QString ReasonCodeName(int Code) {
  switch (Code) {
    case 1:
      return Text(_("Замена ФН"));
    case 2:
      return Text(_("Замена ОФД"));
    case 3:
      return Text(_("Изменение реквизитов"));
    case 4:
      return Text(_("Изменение настроек ККТ"));
    default:
      return {};
  }
}

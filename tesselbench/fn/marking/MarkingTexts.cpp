/*
 * Maps marking-code numbers from the driver to translated sentences for display. Each single-value
 * result goes through TextOf, a linear lookup in a small code-to-message table with a fallback
 * message. The two bit-mask results build one quoted line per bit through Line. The item types,
 * item statuses and measure units are exposed as spans over static arrays, and LeadingCode reads a
 * list item's number back.
 */
#include "tesselbench/fn/marking/MarkingTexts.h"

#include <iterator>

#include "common/text/Intl.h"
#include "tesselbench/fn/marking/gs1_parser.h"

namespace gs1 {

namespace {

struct TCodeText {
  int code;
  const char* text;
};

// Taking the array by reference keeps its size, so the loop covers the whole table. Example:
// TextOf(kStorageSizes, 2, kUnknownValue) gives "от 80 до 90%" translated, and a value of 7 gives
// "неизвестное значение" translated. An empty Other gives an empty result without a lookup.
template <std::size_t N>
std::string TextOf(const TCodeText (&Table)[N], int Value, const char* Other) {
  for (const TCodeText& T : Table)
    if (T.code == Value) return _(T.text);
  return Other[0] ? _(Other) : std::string();
}

constexpr TMarkingTypeItem kItemCodeTypes[] = {
    {kTypeUnknown, N_("Нераспознанный код"), N_("Массив информации шк товара. Длина до 30 байт")},
    {kTypeEan8, N_("Код EAN-8, UPC-E"), N_("Код товара в кодировке EAN-8 в формате ASCII. 8 цифр")},
    {kTypeEan13, N_("Код EAN-13, UPC-A"),
     N_("Код товара в кодировке EAN-13 в формате ASCII. 13 цифр")},
    {kTypeItf14, N_("Код ITF-14"), N_("Код товара в кодировке ITF-14 в формате ASCII. 14 цифр")},
    {kTypeDataMatrix, N_("Код GS1 Data Matrix"), N_("Серийный номер (и GTIN)")},
    {kTypeFur, N_("Код мехового изделия"),
     N_("Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)")},
    {kTypeEgais2, N_("Код EGAIS 2.0 PDF14"),
     N_("Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)")},
    {kTypeEgais3, N_("Код EGAIS 3.0 Data Matrix"),
     N_("Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150")},
};

// These types can be named by MarkingTypeName but stay out of kItemCodeTypes, so the item-code
// page does not offer them.
constexpr TCodeText kRecognisedOnly[] = {
    {20232, N_("ОСУ EAN-8")},
    {20237, N_("ОСУ EAN-13")},
    {20238, N_("ОСУ GTIN ITF14")},
};

// Looked up by MarkingTypeEx, and used only to add a suffix to a Data Matrix name.
constexpr TCodeText kDataMatrixKinds[] = {
    {0, N_("КМ-88")}, {1, N_("Симметричный")}, {2, N_("Табачный")},
    {3, N_("КМ-44")}, {255, N_("GS-1 без маркировки")},
};

constexpr TCodeText kLocalErrors[] = {
    {0, N_("КМ проверен в ФН")},
    {1, N_("КМ данного типа не подлежит проверке в ФН")},
    {2, N_("ФН не содержит ключ проверки кода проверки этого КМ")},
    {3, N_("Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный")},
    {4, N_("Внутренняя ошибка в ФН при проверке этого КМ")},
};

constexpr TCodeText kMarkingTypes2[] = {
    {0, N_("Тип КМ не идентифицирован")},
    {1, N_("Короткий КМ")},
    {2, N_("КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН")},
    {3, N_("КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН")},
    {4, N_("КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН")},
    {5, N_("КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН")},
    {255, N_("КМ не подлежит проверке")},
};

constexpr TCodeText kServerErrors[] = {
    {0, N_("Ошибок нет")},
    {255, N_("Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась")},
};

constexpr TCodeText kServerReasons[] = {
    {1, N_("Неверный фискальный признак")}, {2, N_("Неверный формат ответа")},
    {3, N_("Неверный номер запроса в ответе")}, {4, N_("Неверный номер ФН")},
    {5, N_("Неверный CRC блока данных")},      {7, N_("Неверная длина ответа")},
};

constexpr TCodeText kCheckStatuses[] = {
    {0, N_("работа с КМ временно заблокирована")},
    {1, N_("нет КМ на проверке")},
    {2, N_("передан КМ в команде B1h")},
    {3, N_("сформирован запрос о статусе КМ в команде B5h")},
    {4, N_("получен ответ на запрос о статусе КМ в команде B6h")},
};

constexpr TCodeText kNotificationStatuses[] = {
    {0, N_("уведомление о реализации не формируется")},
    {1, N_("начато формирование уведомления о реализации")},
};

constexpr TCodeText kStorageSizes[] = {
    {0, N_("менее чем 50%")},
    {1, N_("от 50 до 80%")},
    {2, N_("от 80 до 90%")},
    {3, N_("более чем 90%")},
};

constexpr const char* kUnknownValue = N_("неизвестное значение");

// The bits of KMServerCheckingStatus: the sentence when set, when clear.
constexpr const char* kServerStatusBits[5][2] = {
    {N_("код маркировки проверен"), N_("код маркировки не был проверен ФН и (или) ОИСМ")},
    {N_("результат проверки КП КМ положительный"),
     N_("результат проверки КП КМ отрицательный или код маркировки не был проверен")},
    {N_("проверка статуса ОИСМ выполнена"), N_("сведения о статусе товара от ОИСМ не получены")},
    {N_("от ОИСМ получены сведения, что планируемый статус товара корректен"),
     N_("от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о "
        "статусе товара от ОИСМ не получены")},
    {N_("результат проверки КП КМ сформирован ККТ, работающей в автономном режиме"),
     N_("результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи "
        "данных")},
};

// Kept in ItemStatus order starting at 1, so the index is the status minus one.
constexpr const char* kItemStatuses[] = {
    N_("1. Штучный товар, реализован"),
    N_("2. Мерный товар, в стадии реализации"),
    N_("3. Штучный товар, возвращен"),
    N_("4. Часть товара, возвращена"),
};

// The number at the head of each text equals its code, which is what lets LeadingCode recover the
// code from a chosen item.
constexpr TMeasureUnit kMeasureUnits[] = {
    {0, N_("0. шт. или ед.")},
    {10, N_("10. Грамм")},
    {11, N_("11. Килограмм")},
    {12, N_("12. Тонна")},
    {20, N_("20. Сантиметр")},
    {21, N_("21. Дециметр")},
    {22, N_("22. Метр")},
    {30, N_("30. Квадратный сантиметр")},
    {31, N_("31. Квадратный дециметр")},
    {32, N_("32. Квадратный метр")},
    {40, N_("40. Миллилитр")},
    {41, N_("41. Литр")},
    {42, N_("42. Кубический метр")},
    {50, N_("50. Киловатт час")},
    {51, N_("51. Гигакалория")},
    {70, N_("70. Сутки")},
    {71, N_("71. Час")},
    {72, N_("72. Минута")},
    {73, N_("73. Секунда")},
    {80, N_("80. Килобайт")},
    {81, N_("81. Мегабайт")},
    {82, N_("82. Гигабайт")},
    {83, N_("83. Терабайт")},
    {255, N_("255. Иное")},
};

std::string Line(const char* Sentence) {
  return std::string("  \"") + _(Sentence) + "\"";
}

}  // namespace

// The scan does not stop at a match, so a later equal code would win. The fallback table runs only
// when nothing matched. Examples: kTypeUnknown gives "Нераспознанный код", not the "Неизвестный
// тип" fallback, and 20237 gives "ОСУ EAN-13".
std::string MarkingTypeName(int Type, int Ex) {
  std::string Name;
  for (const TMarkingTypeItem& I : kItemCodeTypes)
    if (I.code == Type) Name = _(I.name);
  if (Name.empty()) Name = TextOf(kRecognisedOnly, Type, N_("Неизвестный тип"));
  // Example: Data Matrix with Ex=3 gives "Код GS1 Data Matrix: КМ-44". With Ex=7, TextOf returns
  // empty and the name stays bare.
  if (Type == kTypeDataMatrix && Ex >= 0) {
    const std::string Kind = TextOf(kDataMatrixKinds, Ex, "");
    if (!Kind.empty()) Name += ": " + Kind;
  }
  return Name;
}

std::span<const TMarkingTypeItem> ItemCodeTypes() {
  return kItemCodeTypes;
}

std::string ItemCodeTypeText(const TMarkingTypeItem& Item) {
  return std::string(_(Item.name)) + " (" + std::to_string(Item.code) + ")";
}

std::string CheckItemLocalResultText(int Value) {
  // Bit 0 chooses the first line. Bit 1 adds the positive line, and the negative line is added
  // only when bit 0 is set and bit 1 is clear. Examples: 0 gives one line, 1 gives "checked" plus
  // negative, 3 gives "checked" plus positive, and 2 gives "cannot be checked" plus positive.
  std::string Text =
      Line(Value & 1 ? N_("код маркировки проверен фискальным накопителем с использованием "
                          "ключа проверки КП")
                     : N_("код маркировки не может быть проверен фискальным накопителем с "
                          "использованием ключа проверки КП"));
  if (Value & 2) {
    Text += "\r\n" + Line(N_("результат проверки КП КМ фискальным накопителем с использованием "
                             "ключа проверки КП положительный"));
  } else if (Value & 1) {
    Text += "\r\n" + Line(N_("результат проверки КП КМ фискальным накопителем с использованием "
                             "ключа проверки КП отрицательный"));
  }
  return Text;
}

std::string KMServerCheckingStatusText(int Value) {
  std::string Text;
  // There are always five lines joined by four CR LF pairs, and bits above 4 are ignored. Example:
  // 3 gives the set sentences for bits 0 and 1 and the clear ones for bits 2 to 4.
  for (int Bit = 0; Bit < 5; ++Bit) {
    if (Bit > 0) Text += "\r\n";
    Text += Line(kServerStatusBits[Bit][(Value >> Bit) & 1 ? 0 : 1]);
  }
  return Text;
}

std::string CheckItemLocalErrorText(int Value) {
  return TextOf(kLocalErrors, Value, kUnknownValue);
}
std::string MarkingType2Text(int Value) {
  return TextOf(kMarkingTypes2, Value, kUnknownValue);
}
std::string KMServerErrorCodeText(int Value) {
  // An unlisted server error code falls back to empty text, so the page shows nothing rather than
  // "неизвестное значение".
  return TextOf(kServerErrors, Value, "");
}
std::string KMServerErrorReasonText(int Value) {
  return TextOf(kServerReasons, Value, kUnknownValue);
}
std::string MCCheckStatusText(int Value) {
  return TextOf(kCheckStatuses, Value, kUnknownValue);
}
std::string MCNotificationStatusText(int Value) {
  return TextOf(kNotificationStatuses, Value, kUnknownValue);
}
std::string MCStorageSizeText(int Value) {
  return TextOf(kStorageSizes, Value, kUnknownValue);
}

std::span<const char* const> ItemStatusTexts() {
  return kItemStatuses;
}

std::span<const TMeasureUnit> MeasureUnits() {
  return kMeasureUnits;
}

// Reading stops at the first non-digit or after nine digits, which keeps Code within int.
// Examples: "11. Килограмм" gives 11, "0. шт. или ед." gives 0 (a real code, not a miss), and text
// starting with a letter gives -1.
int LeadingCode(std::string_view Text) {
  int Code = 0;
  std::size_t I = 0;
  while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9' && I < 9) Code = Code * 10 + (Text[I++] - '0');
  return I == 0 ? -1 : Code;
}

}  // namespace gs1

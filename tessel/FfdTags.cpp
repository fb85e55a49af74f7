/*
 * Describes the fiscal-data tags the virtual KKT's FN knows, and derives from that description the
 * checks, lists and texts the device and the driver use. kTags gives each tag its kind, largest
 * length and message id. FindTag finds a row by binary search, and ValueFits, ItemsFit and
 * ValueText all start from that row, so the table's kinds decide how a value is checked and shown.
 * Small arrays say which tags the FN forms itself, which a program may send per document type or
 * per item, which may repeat and which carry a taxpayer number. Further arrays fix the tag order
 * of each stored document, and FnDocumentsMarkdown and DocumentText render all this as text.
 */
#include "tessel/FfdTags.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

#include "common/text/Intl.h"
#include "tessel/Codec.h"

namespace tessel::ffd {

namespace {

using K = TTagKind;

// Sorted by tag number (checked by the tests).
constexpr TTagDef kTags[] = {
    {1001, K::Byte, 1, N_("Признак автоматического режима")},
    {1002, K::Byte, 1, N_("Признак автономного режима")},
    {1005, K::String, 256, N_("Адрес оператора перевода")},
    {1008, K::String, 64, N_("Телефон или электронный адрес покупателя")},
    {1009, K::String, 256, N_("Адрес расчетов")},
    {1012, K::UnixTime, 4, N_("Дата, время")},
    {1013, K::String, 20, N_("Заводской номер ККТ")},
    {1016, K::String, 12, N_("ИНН оператора перевода")},
    {1017, K::String, 12, N_("ИНН ОФД")},
    {1018, K::String, 12, N_("ИНН пользователя")},
    {1020, K::Vln, 6, N_("Сумма расчета, указанного в чеке (БСО)")},
    {1021, K::String, 64, N_("Кассир")},
    {1023, K::Fvln, 8, N_("Количество предмета расчета")},
    {1026, K::String, 64, N_("Наименование оператора перевода")},
    {1030, K::String, 128, N_("Наименование предмета расчета")},
    {1031, K::Vln, 6, N_("Сумма по чеку (БСО) наличными")},
    {1036, K::String, 20, N_("Номер автомата")},
    {1037, K::String, 20, N_("Регистрационный номер ККТ")},
    {1038, K::UInt32, 4, N_("Номер смены")},
    {1040, K::UInt32, 4, N_("Номер ФД")},
    {1041, K::String, 16, N_("Номер ФН")},
    {1042, K::UInt32, 4, N_("Номер чека за смену")},
    {1043, K::Vln, 6, N_("Стоимость предмета расчета с учетом скидок и наценок")},
    {1044, K::String, 24, N_("Операция платежного агента")},
    {1046, K::String, 256, N_("Наименование ОФД")},
    {1048, K::String, 256, N_("Наименование пользователя")},
    {1050, K::Byte, 1, N_("Признак исчерпания ресурса ФН")},
    {1051, K::Byte, 1, N_("Признак необходимости срочной замены ФН")},
    {1052, K::Byte, 1, N_("Признак переполнения памяти ФН")},
    {1053, K::Byte, 1, N_("Признак превышения времени ожидания ответа ОФД")},
    {1054, K::Byte, 1, N_("Признак расчета")},
    {1055, K::Byte, 1, N_("Применяемая система налогообложения")},
    {1056, K::Byte, 1, N_("Признак шифрования")},
    {1057, K::Byte, 1, N_("Признак агента")},
    {1059, K::Stlv, 1024, N_("Предмет расчета")},
    {1060, K::String, 256, N_("Адрес сайта ФНС")},
    {1062, K::Byte, 1, N_("Системы налогообложения")},
    {1073, K::String, 19, N_("Телефон платежного агента")},
    {1074, K::String, 19, N_("Телефон оператора по приему платежей")},
    {1075, K::String, 19, N_("Телефон оператора перевода")},
    {1077, K::Bytes, 6, N_("ФПД")},
    {1078, K::Bytes, 18, N_("ФПО")},
    {1079, K::Vln, 6, N_("Цена за единицу предмета расчета с учетом скидок и наценок")},
    {1081, K::Vln, 6, N_("Сумма по чеку (БСО) безналичными")},
    {1084, K::Stlv, 320, N_("Дополнительный реквизит пользователя")},
    {1085, K::String, 64, N_("Наименование дополнительного реквизита пользователя")},
    {1086, K::String, 256, N_("Значение дополнительного реквизита пользователя")},
    {1097, K::UInt32, 4, N_("Количество непереданных ФД")},
    {1098, K::UnixTime, 4, N_("Дата первого из непереданных ФД")},
    {1101, K::Byte, 1, N_("Код причины перерегистрации")},
    {1102, K::Vln, 6, N_("Сумма НДС чека по ставке 20%")},
    {1103, K::Vln, 6, N_("Сумма НДС чека по ставке 10%")},
    {1104, K::Vln, 6, N_("Сумма расчета по чеку с НДС по ставке 0%")},
    {1105, K::Vln, 6, N_("Сумма расчета по чеку без НДС")},
    {1106, K::Vln, 6, N_("Сумма НДС чека по расч. ставке 20/120")},
    {1107, K::Vln, 6, N_("Сумма НДС чека по расч. ставке 10/110")},
    {1108, K::Byte, 1, N_("Признак ККТ для расчетов только в Интернет")},
    {1109, K::Byte, 1, N_("Признак расчетов за услуги")},
    {1110, K::Byte, 1, N_("Признак АС БСО")},
    {1111, K::UInt32, 4, N_("Общее количество ФД за смену")},
    {1116, K::UInt32, 4, N_("Номер первого непереданного документа")},
    {1117, K::String, 64, N_("Адрес электронной почты отправителя чека")},
    {1118, K::UInt32, 4, N_("Количество кассовых чеков (БСО) за смену")},
    {1126, K::Byte, 1, N_("Признак проведения лотереи")},
    {1129, K::Stlv, 256, N_("Счетчики операций \"приход\"")},
    {1130, K::Stlv, 256, N_("Счетчики операций \"возврат прихода\"")},
    {1131, K::Stlv, 256, N_("Счетчики операций \"расход\"")},
    {1132, K::Stlv, 256, N_("Счетчики операций \"возврат расхода\"")},
    {1134, K::UInt32, 4, N_("Количество чеков (БСО) со всеми признаками расчетов")},
    {1135, K::UInt32, 4, N_("Количество чеков (БСО) по признаку расчетов")},
    {1136, K::Vln, 6, N_("Итоговая сумма в чеках (БСО) наличными")},
    {1138, K::Vln, 6, N_("Итоговая сумма в чеках (БСО) безналичными")},
    {1139, K::Vln, 6, N_("Сумма НДС по ставке 20%")},
    {1140, K::Vln, 6, N_("Сумма НДС по ставке 10%")},
    {1141, K::Vln, 6, N_("Сумма НДС по расч. ставке 20/120")},
    {1142, K::Vln, 6, N_("Сумма НДС по расч. ставке 10/110")},
    {1143, K::Vln, 6, N_("Сумма расчетов с НДС по ставке 0%")},
    {1162, K::Bytes, 32, N_("Код товара")},
    {1163, K::Stlv, 1024, N_("Код товара (ФФД 1.2)")},
    {1171, K::String, 19, N_("Телефон поставщика")},
    {1173, K::Byte, 1, N_("Тип коррекции")},
    {1174, K::Stlv, 292, N_("Основание для коррекции")},
    {1177, K::String, 256, N_("Описание коррекции")},
    {1178, K::UnixTime, 4, N_("Дата совершения корректируемого расчета")},
    {1179, K::String, 32, N_("Номер предписания налогового органа")},
    {1183, K::Vln, 6, N_("Сумма расчетов без НДС")},
    {1187, K::String, 256, N_("Место расчетов")},
    {1188, K::String, 8, N_("Версия ККТ")},
    {1189, K::Byte, 1, N_("Версия ФФД ККТ")},
    {1190, K::Byte, 1, N_("Версия ФФД ФН")},
    {1191, K::String, 64, N_("Дополнительный реквизит предмета расчета")},
    {1192, K::String, 16, N_("Дополнительный реквизит чека (БСО)")},
    {1193, K::Byte, 1, N_("Признак проведения азартных игр")},
    {1194, K::Stlv, 1024, N_("Счетчики итогов смены")},
    {1197, K::String, 16, N_("Единица измерения предмета расчета")},
    {1199, K::Byte, 1, N_("Ставка НДС")},
    {1200, K::Vln, 6, N_("Сумма НДС за предмет расчета")},
    {1201, K::Vln, 6, N_("Общая итоговая сумма в чеках (БСО)")},
    {1203, K::String, 12, N_("ИНН кассира")},
    {1205, K::Bits, 4, N_("Коды причин изменения сведений о ККТ")},
    {1207, K::Byte, 1, N_("Признак торговли подакцизными товарами")},
    {1209, K::Byte, 1, N_("Номер версии ФФД")},
    {1212, K::Byte, 1, N_("Признак предмета расчета")},
    {1214, K::Byte, 1, N_("Признак способа расчета")},
    {1215, K::Vln, 6, N_("Сумма по чеку (БСО) предоплатой (зачетом аванса)")},
    {1216, K::Vln, 6, N_("Сумма по чеку (БСО) постоплатой (в кредит)")},
    {1217, K::Vln, 6, N_("Сумма по чеку (БСО) встречным предоставлением")},
    {1218, K::Vln, 6, N_("Итоговая сумма в чеках (БСО) предоплатами (авансами)")},
    {1219, K::Vln, 6, N_("Итоговая сумма в чеках (БСО) постоплатами (кредитами)")},
    {1220, K::Vln, 6, N_("Итоговая сумма в чеках (БСО) встречными предоставлениями")},
    {1221, K::Byte, 1, N_("Признак установки принтера в автомате")},
    {1222, K::Byte, 1, N_("Признак агента по предмету расчета")},
    {1223, K::Stlv, 512, N_("Данные агента")},
    {1224, K::Stlv, 512, N_("Данные поставщика")},
    {1225, K::String, 256, N_("Наименование поставщика")},
    {1226, K::String, 12, N_("ИНН поставщика")},
    {1227, K::String, 256, N_("Покупатель (клиент)")},
    {1228, K::String, 12, N_("ИНН покупателя (клиента)")},
    {1243, K::String, 10, N_("Дата рождения покупателя (клиента)")},
    {1244, K::String, 3, N_("Гражданство")},
    {1245, K::String, 2, N_("Код вида документа, удостоверяющего личность")},
    {1246, K::String, 64, N_("Данные документа, удостоверяющего личность")},
    {1254, K::String, 256, N_("Адрес покупателя (клиента)")},
    {1256, K::Stlv, 1024, N_("Сведения о покупателе (клиенте)")},
    {1260, K::Stlv, 512, N_("Отраслевой реквизит предмета расчета")},
    {1261, K::Stlv, 512, N_("Отраслевой реквизит чека")},
    {1262, K::String, 3, N_("Идентификатор ФОИВ")},
    {1263, K::String, 10, N_("Дата документа основания")},
    {1264, K::String, 32, N_("Номер документа основания")},
    {1265, K::String, 256, N_("Значение отраслевого реквизита")},
    {1270, K::Stlv, 144, N_("Операционный реквизит чека")},
    {1271, K::Byte, 1, N_("Идентификатор операции")},
    {1272, K::String, 64, N_("Данные операции")},
    {1273, K::UnixTime, 4, N_("Дата, время операции")},
    {1290, K::Bits, 4, N_("Признаки условий применения ККТ")},
    {1291, K::Stlv, 80, N_("Дробное количество маркированного товара")},
    {1292, K::String, 24, N_("Дробная часть")},
    {1293, K::Vln, 8, N_("Числитель")},
    {1294, K::Vln, 8, N_("Знаменатель")},
    {2000, K::String, 128, N_("Код маркировки")},
    {2100, K::Byte, 1, N_("Тип кода маркировки")},
    {2101, K::String, 44, N_("Идентификатор товара")},
    {2102, K::Byte, 1, N_("Режим обработки кода маркировки")},
    {2106, K::Byte, 1, N_("Результат проверки сведений о товаре")},
    {2108, K::Byte, 1, N_("Мера количества предмета расчета")},
    {2110, K::Byte, 1, N_("Присвоенный статус товара")},
};

// Sorted.
constexpr std::uint16_t kFormedByFN[] = {1012, 1038, 1040, 1041, 1042, 1050, 1051,
                                         1052, 1053, 1077, 1078, 1097, 1098, 1111,
                                         1116, 1118, 1190, 1194, 1209};
// The tags a program may send for a registration or a re-registration. It is kept in ascending
// order, like the other per-document lists.
constexpr std::uint16_t kRegistrationSendable[] = {1021, 1057, 1060, 1084, 1117, 1203};
// Shared by the shift opening, the shift closing, the FN closing and the settlement report.
constexpr std::uint16_t kShiftSendable[] = {1021, 1084, 1203};
constexpr std::uint16_t kReceiptSendable[] = {
    1005, 1008, 1009, 1016, 1021, 1026, 1036, 1044, 1055, 1057, 1073, 1074, 1075,
    1084, 1117, 1171, 1187, 1192, 1203, 1227, 1228, 1256, 1261, 1270};
// The receipt list plus the correction's own tags 1173, 1174, 1177, 1178 and 1179.
constexpr std::uint16_t kCorrectionSendable[] = {
    1005, 1008, 1009, 1016, 1021, 1026, 1036, 1044, 1055, 1057, 1073, 1074, 1075, 1084,
    1117, 1171, 1173, 1174, 1177, 1178, 1179, 1187, 1192, 1203, 1227, 1228, 1256, 1261, 1270};
// Tags a program may send for an item of the open receipt, as SendableItemTags returns them.
constexpr std::uint16_t kItemSendable[] = {1162, 1163, 1191, 1197, 1222, 1223, 1224, 1226,
                                           1260, 2000, 2100, 2101, 2102, 2106, 2110};
// Holds searches this with binary_search, so it must stay ascending. The markdown prose repeats
// these numbers by hand, so a change here has to be made there too.
constexpr std::uint16_t kRepeatable[] = {1059, 1073, 1074, 1075, 1171, 1260, 1261};
// The tags whose value is a taxpayer number, for CarriesInn. Holds searches it, so it too must
// stay ascending.
constexpr std::uint16_t kInnTags[] = {1016, 1017, 1018, 1203, 1226, 1228};

// Works only on an ascending array: on an unsorted one, binary_search may miss a tag that is
// present. N comes from the array type, so each table must be passed as an array and not as a
// pointer.
template <std::size_t N>
bool Holds(const std::uint16_t (&Tags)[N], std::uint16_t Tag) {
  return std::binary_search(std::begin(Tags), std::end(Tags), Tag);
}

// Each row pairs a driver rate number with a tag 1199 code and a printed name. The two numberings
// agree for 20%, 10% and the last four rows but cross for the rest; the 0% row, for example, holds
// 3 and 5.
constexpr TVatRate kVatRates[] = {
    {1, 1, N_("НДС 20%")},      {2, 2, N_("НДС 10%")},     {3, 5, N_("НДС 0%")},
    {4, 6, N_("БЕЗ НДС")},      {5, 3, N_("НДС 20/120")},  {6, 4, N_("НДС 10/110")},
    {7, 7, N_("НДС 5%")},       {8, 8, N_("НДС 7%")},      {9, 9, N_("НДС 5/105")},
    {10, 10, N_("НДС 7/107")},
};

// The longest value accepted for a tag in the valid range that kTags does not list.
constexpr int kMaxUnknownLength = 1024;
// The deepest nesting ItemsFit accepts. The items directly inside a top-level STLV are depth 1, so
// there are at most four levels of item lists below it.
constexpr int kMaxDepth = 4;

// The head every stored document starts with, then what its type adds.
constexpr std::uint16_t kRegistrationTags[] = {
    1012, 1040, 1041, 1013, 1037, 1018, 1048, 1009, 1187, 1062, 1056, 1002, 1001, 1036, 1109, 1110,
    1108, 1207, 1193, 1126, 1221, 1290, 1057, 1017, 1046, 1060, 1117, 1021, 1188, 1189, 1190, 1209};
// The registration's list with the re-registration reason 1101 and the change codes 1205 appended.
constexpr std::uint16_t kReregistrationTags[] = {
    1012, 1040, 1041, 1013, 1037, 1018, 1048, 1009, 1187, 1062, 1056, 1002,
    1001, 1036, 1109, 1110, 1108, 1207, 1193, 1126, 1221, 1290, 1057, 1017,
    1046, 1060, 1117, 1021, 1188, 1189, 1190, 1209, 1101, 1205};
constexpr std::uint16_t kOpenShiftTags[] = {1012, 1040, 1041, 1037, 1018, 1048,
                                            1009, 1187, 1038, 1021, 1209};
constexpr std::uint16_t kCloseShiftTags[] = {1012, 1040, 1041, 1037, 1018, 1048, 1009,
                                             1187, 1038, 1021, 1111, 1118, 1194, 1097,
                                             1098, 1050, 1051, 1052, 1053, 1209};
constexpr std::uint16_t kReceiptTags[] = {1012, 1040, 1041, 1037, 1018, 1048, 1009, 1187, 1038,
                                          1042, 1054, 1055, 1059, 1020, 1031, 1081, 1215, 1216,
                                          1217, 1102, 1103, 1104, 1105, 1106, 1107, 1021, 1209};
// Unlike the receipt's list, this carries no address (1009) or place (1187) and adds the
// correction type 1173.
constexpr std::uint16_t kCorrectionTags[] = {1012, 1040, 1041, 1037, 1018, 1048, 1038, 1042, 1173,
                                             1054, 1055, 1059, 1020, 1031, 1081, 1215, 1216, 1217,
                                             1102, 1103, 1104, 1105, 1106, 1107, 1021, 1209};
constexpr std::uint16_t kCalculationReportTags[] = {1012, 1040, 1041, 1037, 1018, 1048,
                                                    1009, 1187, 1097, 1116, 1098, 1209};
constexpr std::uint16_t kCloseFNTags[] = {1012, 1040, 1041, 1037, 1018,
                                          1048, 1009, 1187, 1021, 1209};
// The order of tags inside each item (1059) of a stored receipt, as ItemTags returns it.
constexpr std::uint16_t kItemTags[] = {1030, 1079, 1023, 2108, 1291, 1199, 1200, 1043, 1214, 1212};

// The types FnDocumentsMarkdown describes, in its order. The BSO and operator-confirmation types
// that DocumentTitle names have no tag list and are left out.
constexpr int kDocumentTypes[] = {
    doc::kRegistration, doc::kOpenShift,      doc::kReceipt,           doc::kCloseShift,
    doc::kCloseFN,      doc::kReregistration, doc::kCalculationReport, doc::kCorrectionReceipt};

// Checks the items of an STLV value one by one. A nested STLV is checked here, against its own
// MaxLength and at Depth + 1, rather than through ValueFits, which would restart the depth at 1.
// Every other item, including one with an unknown tag, goes to ValueFits.
bool ItemsFit(const QByteArray& Value, int Depth) {
  if (Depth > kMaxDepth) return false;
  const auto Items = tlv::Parse(Value);
  // A value that does not parse as a list of items fails the whole block, however short it is.
  if (!Items) return false;
  for (const tlv::TItem& I : *Items) {
    const TTagDef* Def = FindTag(I.Tag);
    if (Def && Def->Kind == K::Stlv) {
      if (I.Value.size() > Def->MaxLength || !ItemsFit(I.Value, Depth + 1)) return false;
    } else if (!ValueFits(I.Tag, I.Value)) {
      return false;
    }
  }
  return true;
}

// Converts kopecks to rubles with two decimals: 12345 gives "123.45" and 5 gives "0.05".
QString Money(std::uint64_t Kopecks) {
  return QStringLiteral("%1.%2").arg(Kopecks / 100).arg(Kopecks % 100, 2, 10, QChar('0'));
}

// Adds one line per item, indented two spaces per STLV level. ShowTagNumbers prefixes the tag
// number in brackets, and an unknown tag shows its number in place of a name.
void AppendItems(QStringList& Lines, const tlv::TItems& Items, bool ShowTagNumbers, int Indent) {
  for (const tlv::TItem& I : Items) {
    const TTagDef* Def = FindTag(I.Tag);
    QString Head = QString(Indent, ' ');
    if (ShowTagNumbers) Head += QStringLiteral("[%1] ").arg(I.Tag);
    Head += Def ? QString::fromUtf8(_(Def->Name)) : QStringLiteral("%1").arg(I.Tag);
    // An STLV that parses becomes a heading line followed by its items. One that does not parse
    // falls through to ValueText and is shown as hex.
    if (Def && Def->Kind == K::Stlv) {
      if (const auto Inner = tlv::Parse(I.Value)) {
        Lines << Head + ':';
        AppendItems(Lines, *Inner, ShowTagNumbers, Indent + 2);
        continue;
      }
    }
    Lines << Head + QStringLiteral(": ") + ValueText(I.Tag, I.Value);
  }
}

}  // namespace

// The numeric kind codes shown as TagType. No kind uses 4 or 10.
int TagTypeCode(TTagKind Kind) {
  switch (Kind) {
    case K::Byte:
      return 0;
    case K::UInt16:
      return 1;
    case K::UInt32:
      return 2;
    case K::Vln:
      return 3;
    case K::Bits:
      return 5;
    case K::UnixTime:
      return 6;
    case K::String:
      return 7;
    case K::Stlv:
      return 8;
    case K::Bytes:
      return 9;
    case K::Fvln:
      return 11;
  }
  // Reached only for a value outside the enumerators, which is then reported as bytes.
  return 9;
}

// Inverts TagTypeCode by trying every kind, so 4, 10 or any code no kind produces gives nullopt.
// The list here must name every enumerator for the inverse to be complete.
std::optional<TTagKind> KindOfTagType(int Code) {
  for (K Kind : {K::Byte, K::UInt16, K::UInt32, K::Vln, K::Bits, K::UnixTime, K::String, K::Stlv,
                 K::Bytes, K::Fvln})
    if (TagTypeCode(Kind) == Code) return Kind;
  return std::nullopt;
}

// The kind names printed in the markdown's tag table.
const char* KindName(TTagKind Kind) {
  switch (Kind) {
    case K::Byte:
      return "byte";
    case K::UInt16:
      return "uint16";
    case K::UInt32:
      return "uint32";
    case K::Vln:
      return "VLN";
    case K::Fvln:
      return "FVLN";
    case K::UnixTime:
      return "UnixTime";
    case K::String:
      return "string";
    case K::Stlv:
      return "STLV";
    case K::Bytes:
      return "bytes";
    case K::Bits:
      return "bits";
  }
  return "?";
}

// The whole table, in ascending tag order, as a span over the static array.
std::span<const TTagDef> AllTags() {
  return kTags;
}

// A binary search that relies on kTags being sorted by tag. It returns a pointer into the static
// table, or nullptr for a tag the table lacks.
const TTagDef* FindTag(std::uint16_t Tag) {
  const auto It = std::lower_bound(std::begin(kTags), std::end(kTags), Tag,
                                   [](const TTagDef& D, std::uint16_t T) { return D.Tag < T; });
  return It != std::end(kTags) && It->Tag == Tag ? &*It : nullptr;
}

// Whether a value's length and form suit the tag's kind, the check every item of a document must
// pass.
bool ValueFits(std::uint16_t Tag, const QByteArray& Value) {
  // A tag number outside kFirstTag..kLastTag fails whatever its value.
  if (Tag < kFirstTag || Tag > kLastTag) return false;
  const TTagDef* Def = FindTag(Tag);
  // An unknown tag in range is accepted with any content up to kMaxUnknownLength bytes.
  if (!Def) return Value.size() <= kMaxUnknownLength;
  const qsizetype N = Value.size();
  switch (Def->Kind) {
    case K::Byte:
      return N == 1;
    case K::UInt16:
      return N == 2;
    case K::UInt32:
    case K::UnixTime:
      return N == 4;
    case K::Vln:
      // A VLN must have 1..MaxLength bytes. Tag 1020 (MaxLength 6) accepts 1 to 6 bytes and
      // refuses an empty value or 7 bytes.
      return N >= 1 && N <= Def->MaxLength;
    case K::Fvln:
      // An FVLN is one byte longer than its VLN, the byte holding the decimals. For 1023
      // (MaxLength 8) that allows 2 to 9 bytes, and tlv::ToFvln must also decode the value.
      return N >= 2 && N <= Def->MaxLength + 1 && tlv::ToFvln(Value).has_value();
    case K::String:
    case K::Bytes:
    case K::Bits:
      // These kinds may be empty; only the upper bound is checked.
      return N <= Def->MaxLength;
    case K::Stlv:
      // An STLV needs its own size within MaxLength and every item inside to fit, starting at
      // depth 1.
      return N <= Def->MaxLength && ItemsFit(Value, 1);
  }
  return false;
}

// Binary search in kFormedByFN, the tags a program may not send.
bool FormedByFN(std::uint16_t Tag) {
  return Holds(kFormedByFN, Tag);
}

std::span<const std::uint16_t> FormedByFNTags() {
  return kFormedByFN;
}

// Tags a program may send for a document type. An unlisted type, such as a BSO, gets an empty
// span, so no tag is sendable for it.
std::span<const std::uint16_t> SendableTags(int DocType) {
  switch (DocType) {
    case doc::kRegistration:
    case doc::kReregistration:
      return kRegistrationSendable;
    case doc::kOpenShift:
    case doc::kCloseShift:
    case doc::kCloseFN:
    case doc::kCalculationReport:
      return kShiftSendable;
    case doc::kReceipt:
      return kReceiptSendable;
    case doc::kCorrectionReceipt:
      return kCorrectionSendable;
    default:
      return {};
  }
}

std::span<const std::uint16_t> SendableItemTags() {
  return kItemSendable;
}

// True for the tags that may appear more than once in one document.
bool Repeatable(std::uint16_t Tag) {
  return Holds(kRepeatable, Tag);
}

bool CarriesInn(std::uint16_t Tag) {
  return Holds(kInnTags, Tag);
}

// Checks a taxpayer number: 10 or 12 ASCII digits, not all zero, whose check digits are weighted
// digit sums taken mod 11 and then mod 10.
bool InnValid(const QString& Inn) {
  if ((Inn.size() != 10 && Inn.size() != 12) ||
      !std::all_of(Inn.begin(), Inn.end(), [](QChar C) { return C >= '0' && C <= '9'; }))
    return false;
  // All zeros gives weighted sums of 0 and would match zero check digits, so it is refused
  // separately.
  if (std::all_of(Inn.begin(), Inn.end(), [](QChar C) { return C == '0'; })) return false;
  // The second modulo turns a remainder of 10 into the check digit 0.
  const auto CheckDigit = [&Inn](std::initializer_list<int> Weights) {
    int Sum = 0, I = 0;
    for (int W : Weights) Sum += W * (Inn[I++].unicode() - '0');
    return Sum % 11 % 10;
  };
  const auto Digit = [&Inn](int I) { return Inn[I].unicode() - '0'; };
  // A 10-digit number has one check over its first nine digits. For 1234567894:
  // 2*1+4*2+10*3+3*4+5*5+9*6+4*7+6*8+8*9 = 279, and 279 mod 11 = 4, which matches the last digit.
  if (Inn.size() == 10) return CheckDigit({2, 4, 10, 3, 5, 9, 4, 6, 8}) == Digit(9);
  // A 12-digit number checks digit 11 against the first ten digits, then digit 12 against the
  // first eleven, so the second check includes the first check digit.
  return CheckDigit({7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == Digit(10) &&
         CheckDigit({3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == Digit(11);
}

// All rows, in table order, for listing and for the markdown's VAT table.
std::span<const TVatRate> VatRates() {
  return kVatRates;
}

// A linear search that gives 0 for a driver rate absent from the table.
int FfdVatCode(int DriverRate) {
  for (const TVatRate& R : kVatRates)
    if (R.DriverRate == DriverRate) return R.FfdCode;
  return 0;
}

// The reverse search; a tag 1199 code without a row gives 0.
int DriverVatRate(int FfdCode) {
  for (const TVatRate& R : kVatRates)
    if (R.FfdCode == FfdCode) return R.DriverRate;
  return 0;
}

std::span<const int> DocumentTypes() {
  return kDocumentTypes;
}

// N_ only marks the titles, and _ translates the chosen one at return. An unknown type still gets
// a title with its number, so DocumentText always has a first line.
QString DocumentTitle(int DocType) {
  const char* Title = nullptr;
  switch (DocType) {
    case doc::kRegistration:
      Title = N_("ОТЧЕТ О РЕГИСТРАЦИИ");
      break;
    case doc::kOpenShift:
      Title = N_("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ");
      break;
    case doc::kReceipt:
      Title = N_("КАССОВЫЙ ЧЕК");
      break;
    case doc::kBso:
      Title = N_("БЛАНК СТРОГОЙ ОТЧЕТНОСТИ");
      break;
    case doc::kCloseShift:
      Title = N_("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ");
      break;
    case doc::kCloseFN:
      Title = N_("ОТЧЕТ О ЗАКРЫТИИ ФН");
      break;
    case doc::kOperatorConfirmation:
      Title = N_("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА");
      break;
    case doc::kReregistration:
      Title = N_("ОТЧЕТ ОБ ИЗМЕНЕНИИ ПАРАМЕТРОВ РЕГИСТРАЦИИ");
      break;
    case doc::kCalculationReport:
      Title = N_("ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ");
      break;
    case doc::kCorrectionReceipt:
      Title = N_("КАССОВЫЙ ЧЕК КОРРЕКЦИИ");
      break;
    case doc::kCorrectionBso:
      Title = N_("БСО КОРРЕКЦИИ");
      break;
    default:
      return QString::fromUtf8(_("ДОКУМЕНТ ТИПА %1")).arg(DocType);
  }
  return QString::fromUtf8(_(Title));
}

// The order in which a stored document of the type holds its tags. Types without a list, such as
// the BSO ones, get an empty span.
std::span<const std::uint16_t> DocumentTags(int DocType) {
  switch (DocType) {
    case doc::kRegistration:
      return kRegistrationTags;
    case doc::kReregistration:
      return kReregistrationTags;
    case doc::kOpenShift:
      return kOpenShiftTags;
    case doc::kCloseShift:
      return kCloseShiftTags;
    case doc::kReceipt:
      return kReceiptTags;
    case doc::kCorrectionReceipt:
      return kCorrectionTags;
    case doc::kCalculationReport:
      return kCalculationReportTags;
    case doc::kCloseFN:
      return kCloseFNTags;
    default:
      return {};
  }
}

std::span<const std::uint16_t> ItemTags() {
  return kItemTags;
}

// Text for one tag's value in a printed document or a listing.
QString ValueText(std::uint16_t Tag, const QByteArray& Value) {
  const TTagDef* Def = FindTag(Tag);
  // Unknown tags and values that do not fit are shown as hex, so the dereferences below only see
  // values ValueFits accepted.
  if (!Def || !ValueFits(Tag, Value)) return HexText(Value);
  // The VAT rate tag shows the rate's name. A code with no row falls through to the Byte case and
  // shows its number.
  if (Tag == 1199) {
    for (const TVatRate& R : kVatRates)
      if (R.FfdCode == static_cast<unsigned char>(Value[0]))
        return QString::fromUtf8(_(R.Name));
  }
  switch (Def->Kind) {
    case K::Byte:
    case K::UInt16:
    case K::UInt32:
      // These kinds have a fixed size of 1, 2 or 4 bytes, which ValueFits has checked, so the
      // conversion has a value.
      return QString::number(*tlv::ToUInt(Value));
    case K::Vln:
      // The parts of a fractional quantity are counts, not sums.
      if (Tag == 1293 || Tag == 1294) return QString::number(*tlv::ToUInt(Value));
      // Other VLNs are sums in kopecks: 150000 shows as "1500.00".
      return Money(*tlv::ToUInt(Value));
    case K::Fvln: {
      const tlv::TFvln F = *tlv::ToFvln(Value);
      // Printed with exactly the value's own number of decimals.
      return QString::number(tlv::FvlnValue(F), 'f', F.Decimals);
    }
    case K::UnixTime:
      // Day, month, year, hours and minutes; the seconds are dropped.
      return tlv::ToDateTime(Value)->toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case K::String:
      return tlv::ToString(Value);
    case K::Bits:
      // Bits values, at most MaxLength 4 bytes long, always pass the size check here, so only an
      // empty value reaches the hex branch.
      if (Value.size() >= 1 && Value.size() <= 8) return QString::number(*tlv::ToUInt(Value));
      return HexText(Value);
    case K::Stlv:
    case K::Bytes:
      return HexText(Value);
  }
  return HexText(Value);
}

// Builds the reference text of the FN: fixed prose, then the FN-formed tags, the VAT table, each
// document's tag list and the full tag table, all generated from the arrays above. Changing an
// array therefore changes the text, except the repeatable tags, which the prose names by hand. Tag
// and rate names appear as their untranslated message ids.
std::string FnDocumentsMarkdown() {
  std::string Out =
      "# The fiscal storage of the virtual KKT\n\n"
      "<!-- Made from tessel/FfdTags.cpp by tessel::ffd::FnDocumentsMarkdown(); the test "
      "FnDocumentsDocTest keeps this file equal to it. -->\n\n"
      "The virtual KKT (`tessel/vkkt`) holds a fiscal storage (FN) that the stand-in driver "
      "reaches with the FN commands of [the command set](kkt-commands.md).\n\n"
      "## Life of the FN\n\n"
      "- A new device holds a new FN, **ready for its registration** (`FNLifeState` 1). Until "
      "then shifts and receipts work without fiscal documents, as a training run.\n"
      "- The **registration report** (`FNBuildRegistrationReport`) puts the FN into **fiscal "
      "mode** (`FNLifeState` 3). The taxpayer number must be 10 or 12 digits with the check "
      "digits of the tax service's weights (all zeros is no taxpayer number); the registration "
      "number 16 digits whose last six are the CRC-16/CCITT-FALSE, in decimal, of its first ten "
      "digits, the taxpayer number (12 digits) and the device's serial number (20 digits), both "
      "padded with leading zeros. The other data of the report come from the device tables "
      "(table 18: user, cashier, addresses, OFD; table 17 field 17: FFD version; table 24: "
      "vending machine number). Without the autonomous mode (work mode bit 1) the OFD's name and "
      "a valid OFD INN (table 18, fields 10 and 12) are required. One FN holds at most 30 "
      "registration reports, the registration and the re-registrations together.\n"
      "- **The registration data are the FN's.** While the FN is fiscal (or closed), the fields "
      "of table 18 that only a registration report writes (2 INN, 3 registration number, 5 tax "
      "systems, 6 work modes, 17 FFD version of the registration) refuse `WriteTable` with "
      "error 4A. The other registration data of table 18 (user, addresses, OFD, flags, reasons) "
      "may be written at any time, so that a re-registration can write them first and then build "
      "its report; but every document other than a registration report takes the user (1048), "
      "the address (1009), the place (1187), the INN (1018) and the registration number (1037) "
      "from the FN's last registration report, until the next one takes the table's values.\n"
      "- From then on every shift opening and closing, receipt, correction receipt and report is "
      "a **fiscal document** in the FN's archive, numbered from 1.\n"
      "- **Closing the archive** (`FNCloseFiscalMode`, shift closed) makes the last document; "
      "afterwards the device refuses shifts, receipts and cash movements (`FNLifeState` 7, 15 "
      "once every document has its ticket).\n"
      "- The service command FF F0 puts a **new FN** in, ready for its registration. A "
      "re-registration with report type 1 then registers the replacement on the new FN (a "
      "document of type 11).\n"
      "- Tags a program sends (`FNSendTag`, `FNSendTLV`, STLV items) go into the document being "
      "built: a begun report or the open receipt; item tags (`FNSendTagOperation`) into the last "
      "item of the open receipt. `FNCancelDocument` drops the begun document with its tags.\n\n"
      "## What the FN refuses\n\n"
      "- **Time.** A document is never dated before the last one: the FN refuses it with error "
      "18 (\"Дата раньше даты последнего документа\"), however the clock was set back "
      "(`SetDate` and `ConfirmDate` included). A document of the same second as the last is "
      "accepted.\n"
      "- **Tags a program sends.** The tags the FN or the device forms itself are refused with "
      "error 4C (see the list below). A tag of the table that the document (or the item) does not "
      "take is refused with 4D, a second copy of a tag that appears once with 4E, a taxpayer "
      "number with wrong check digits (1016, 1017, 1018, 1203, 1226, 1228, inside an STLV too) "
      "with 48, a tax system (1055) that is not one registered system with 46. A tag number the "
      "table does not know is taken as it comes. Nothing of a refused block is stored. A sent "
      "tag that the device would write itself (the cashier 1021, the tax system 1055, the "
      "correction type 1173, ...) stands in place of the device's value.\n"
      "- **The OFD limit.** While a document has waited more than 30 days for the OFD's ticket, "
      "the FN refuses to open a shift, to start a receipt and to make a correction receipt "
      "(error 51); closing the shift, the settlement report, reading and closing the archive "
      "still work, and the status flags (`FNWarningFlags` bit 3, tag 1053 of the shift closing) "
      "say so. When the OFD answers again (table 19, field 7 back to 0 or 2) the exchange of "
      "the next command sends the waiting documents and lifts the limit.\n"
      "- **Values.** Error 52 for an item whose cost (1043) differs from its price times its "
      "quantity by more than one kopeck of rounding, a VAT sum on an item at 0% or without VAT, "
      "a measure of quantity (2108, FFD 1.2) outside the FFD's list (0, 10-12, 20-22, 30-32, "
      "40-42, 50, 51, 70-73, 80-83, 255), a receipt or correction total of 0, and an advance "
      "offset (payment type 14, tag 1215) in a receipt with a full prepayment item (1214 = 1). "
      "An item's name (1030) longer than 128 characters is refused (error 2), by the legacy sale "
      "as well. Under FFD 1.2 a correction receipt without its basis (1174) is refused with "
      "error 4F.\n"
      "- **Counters.** From FFD 1.1 on, the shift closing holds 1194: the receipts of the shift "
      "(1134) and, for each calculation sign (1129 income, 1130 return of income, 1131 expense, "
      "1132 return of expense), the number of receipts (1135) and their sums by payment "
      "(1136, 1138, 1218, 1219, 1220), by VAT rate (1139, 1140, 1141, 1142, 1143, 1183) and in "
      "total (1201), correction receipts included.\n\n"
      "Tags the FN forms: ";
  {
    // First suppresses the separator before the first number, giving "1012, 1038, ...".
    bool First = true;
    for (std::uint16_t Tag : FormedByFNTags()) {
      Out += (First ? "" : ", ") + std::to_string(Tag);
      First = false;
    }
  }
  Out +=
      ". Tags that may appear more than once: 1059, 1073, 1074, 1075, 1171, 1260, 1261.\n\n"
      "## VAT rates\n\n"
      "The driver (`Tax1`, the device's tax groups) and tag 1199 number the rates differently; "
      "the device stores the code of tag 1199.\n\n"
      "| Rate | `Tax1` | Tag 1199 |\n|---|---|---|\n";
  // Each table row prints the name, the driver rate and the tag 1199 code, in table order.
  for (const TVatRate& R : VatRates())
    Out += std::string("| ") + R.Name + " | " + std::to_string(R.DriverRate) + " | " +
           std::to_string(R.FfdCode) + " |\n";
  Out +=
      "\n## The OFD\n\n"
      "Every document made while the device is not registered for the autonomous mode waits "
      "for the OFD's ticket. How the virtual OFD answers is table 19, field 7: 0 at once (the "
      "factory setting), 1 never (no connection: the documents wait), 2 one document per "
      "interval of table 19, field 4 (seconds of the device's clock).\n\n"
      "## The fiscal sign\n\n"
      "The fiscal sign of a document is the CRC-32 (as zlib computes it) over the FN's serial "
      "number (16 ASCII digits), the document number (4 bytes, little-endian) and the "
      "document's TLV items up to, not including, the sign itself. Tag 1077, the last item of "
      "every document, holds it as two zero bytes and the sign's four bytes, most significant "
      "first.\n\n"
      "## TLV\n\n"
      "An item is the tag (2 bytes, little-endian), the length of the value (2 bytes, "
      "little-endian) and the value: integers little-endian; VLN an unsigned little-endian "
      "integer of 1..8 bytes (sums in kopecks); FVLN one byte with the number of decimals, then "
      "a VLN; UnixTime 4 bytes of seconds since 1970 of the device's local time; strings in "
      "CP866; an STLV's value is a list of items.\n\n"
      "## Documents\n\n"
      "The tags each document type holds, in order; tags a program sent for the document follow "
      "them, and tag 1077 ends it. Text data the user did not give are left out. Tag 1290 holds "
      "the extended work modes (table 18, field 21) in bits 0..7 and work modes 6 and 7 (public "
      "catering, wholesale) in bits 8 and 9; it is written for FFD 1.2.\n\n";
  // FindTag(Tag)->Name is used at once, so every tag in DocumentTags and ItemTags must have a row
  // in kTags.
  for (int Type : DocumentTypes()) {
    Out += "### " + std::to_string(Type) + ". " + DocumentTitle(Type).toStdString() + "\n\n";
    for (std::uint16_t Tag : DocumentTags(Type)) {
      Out += "- " + std::to_string(Tag) + " " + FindTag(Tag)->Name + "\n";
    }
    Out += "\nA program may send: ";
    bool First = true;
    // An empty sendable list would leave "A program may send: ." with nothing between.
    for (std::uint16_t Tag : SendableTags(Type)) {
      Out += (First ? "" : ", ") + std::to_string(Tag);
      First = false;
    }
    Out += ".\n\n";
  }
  Out += "### Items of a receipt (tag 1059)\n\n";
  for (std::uint16_t Tag : ItemTags())
    Out += "- " + std::to_string(Tag) + " " + FindTag(Tag)->Name + "\n";
  Out += "\nA program may send for an item: ";
  {
    bool First = true;
    for (std::uint16_t Tag : SendableItemTags()) {
      Out += (First ? "" : ", ") + std::to_string(Tag);
      First = false;
    }
  }
  Out += ".\n";
  // One row per kTags entry, with kind name, numeric kind code and MaxLength; 1023, for example,
  // shows as "FVLN (11)" with 8.
  Out += "\n## Tags\n\n| Tag | Kind (`TagType`) | Largest length | Name |\n|---|---|---|---|\n";
  for (const TTagDef& T : AllTags()) {
    Out += "| " + std::to_string(T.Tag) + " | " + KindName(T.Kind) + " (" +
           std::to_string(TagTypeCode(T.Kind)) + ") | " + std::to_string(T.MaxLength) + " | " +
           T.Name + " |\n";
  }
  return Out;
}

// The title, then one line per item with nested STLV items indented, every line ended by CRLF,
// including the last.
QString DocumentText(int DocType, const tlv::TItems& Items, bool ShowTagNumbers) {
  QStringList Lines{DocumentTitle(DocType)};
  AppendItems(Lines, Items, ShowTagNumbers, 0);
  return Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace tessel::ffd

#pragma once
// The texts of marking codes: type names, the results of a code's check by
// the FN and by the marking operator's server, the marking work status, the
// planned item statuses and the FFD measure units. Every function returns
// translated UTF-8 text.

#include <span>
#include <string>

namespace gs1 {

// "Код EAN-13, UPC-A" for 17677, "Неизвестный тип" for a code not listed.
// For a Data Matrix code (17485) with Ex >= 0 the name is followed by ": "
// and its kind (MarkingTypeEx), when that is one of the known kinds.
std::string MarkingTypeName(int Type, int Ex = -1);

// The item codes of the item-code page: code, name (a message id) and the
// label that says what data the type expects (a message id, may be empty).
struct TMarkingTypeItem {
  int code;
  const char* name;
  const char* data;
};
// The types the item-code page offers (the ОСУ types only recognised).
std::span<const TMarkingTypeItem> ItemCodeTypes();
// The combo box text: "Код EAN-13, UPC-A (17677)".
std::string ItemCodeTypeText(const TMarkingTypeItem& Item);

// The bit-mask results as their lines: each line is two blanks and the
// sentence in double quotes, lines joined by CR LF.
std::string CheckItemLocalResultText(int Value);
std::string KMServerCheckingStatusText(int Value);

// The single-value results; "неизвестное значение" (or empty where the page
// shows nothing) for a value not listed.
std::string CheckItemLocalErrorText(int Value);
std::string MarkingType2Text(int Value);
std::string KMServerErrorCodeText(int Value);
std::string KMServerErrorReasonText(int Value);  // KMServerCheckingStatus when the code is 32
std::string MCCheckStatusText(int Value);
std::string MCNotificationStatusText(int Value);
std::string MCStorageSizeText(int Value);

// The planned item statuses: ItemStatus is the index + 1.
std::span<const char* const> ItemStatusTexts();

// The FFD measure units (tag 2108): the code and the item text
// "11. Килограмм" (a message id).
struct TMeasureUnit {
  int code;
  const char* text;
};
std::span<const TMeasureUnit> MeasureUnits();
// The code at the head of a list item text ("11. Килограмм" -> 11), or -1.
int LeadingCode(std::string_view Text);

}  // namespace gs1

/*
 * Holds the fixed facts of each virtual KKT model: its name, its starting identity, its numbered
 * model parameters and its font metrics. The FN model's parameter list is built once, and the
 * journal model's list is a copy of it with a few values changed. Lookups search these lists,
 * which are function-local statics, so the pointers and references they return stay valid for the
 * life of the program. LineWidth turns a font's metrics into characters per line and falls back to
 * font 1 for an unknown font.
 */
#include "tessel/vkkt/ModelInfo.h"

#include <algorithm>

namespace vkkt {

namespace {

// Wrapping an integer literal makes it an std::int64_t, so the TModelParam variant holds its
// integer alternative rather than converting the value to bool.
constexpr std::int64_t I(std::int64_t V) {
  return V;
}

}  // namespace

// Parameter numbers are what the programs ask for; 28 is false, so the
// programs use the standard table layout (tables 17 and 18 for the FN data).
// 72, 73 and 75 name the FN registration, OFD and automatic-device tables.
namespace {

// Built on the first call and kept for the program's lifetime. The integer values agree with the
// rest of this file: parameter 32 (47) matches TIdentity::UModel, and parameter 24 (48) equals
// LineWidth(1), which is 576 / 12.
const std::vector<TModelParam>& FNModelParams() {
  static const std::vector<TModelParam> Params = {
      {1, "Датчик журнальной ленты", false},
      {2, "Оптический датчик журнальной ленты", false},
      {3, "Рычаг термоголовки журнальной ленты", false},
      {4, "Датчик чековой ленты", true},
      {5, "Оптический датчик чековой ленты", true},
      {6, "Рычаг термоголовки чековой ленты", true},
      {7, "Верхний датчик подкладного документа", false},
      {8, "Нижний датчик подкладного документа", false},
      {9, "Датчик крышки", true},
      {10, "Датчик переполнения ЭКЛЗ", false},
      {11, "Расчёт налогов", true},
      {12, "Поле расчёта налогов", I(0)},
      {13, "Денежный ящик как презентер", false},
      {14, "Датчик денежного ящика", true},
      {15, "Датчик бумаги на входе презентера", false},
      {16, "Датчик бумаги на выходе презентера", false},
      {17, "Презентер", false},
      {18, "Команды презентера", false},
      {19, "Купюроприёмник", false},
      {20, "Подкладной документ", false},
      {21, "Нефискальный документ", true},
      {22, "Журнальная лента", false},
      {23, "Налоговая клавиатура", false},
      {24, "Ширина шрифта 1", I(48)},
      {25, "Ширина шрифта 2", I(24)},
      {26, "Обмен байтов в строке графики", false},
      {27, "Первая строка графики", I(1)},
      {28, "Альтернативная раскладка таблиц (CashCore)", false},
      {29, "Количество цифр ИНН", I(12)},
      {30, "Количество цифр РНМ", I(16)},
      {31, "Тип сторно", I(0)},
      {32, "Идентификатор модели", I(47)},
      {33, "Тип модели", I(0)},
      {34, "Электронный журнал (ЭКЛЗ)", false},
      {35, "Отрезчик", true},
      {36, "Пароль налогового инспектора по умолчанию", I(0)},
      {37, "Пароль системного администратора по умолчанию", I(30)},
      {38, "Количество цифр длинного РНМ", I(16)},
      {39, "Количество цифр длинного заводского номера", I(16)},
      {40, "Блокировка по паролю налогового инспектора", false},
      {41, "Ведущие нули ИНН", true},
      {42, "Ведущие нули РНМ", true},
      {43, "Фискальная память", false},
      {44, "Альтернативный протокол", false},
      {45, "Перенос нефискальной строки", true},
      {46, "Перенос нефискальной строки шрифтом", true},
      {47, "Перенос фискальной строки", true},
      {48, "Перенос фискальной строки шрифтом", true},
      {49, "Старший кассир", false},
      {50, "Результат последней печати", true},
      {51, "Загрузка графики блоками", true},
      {52, "Описания ошибок", true},
      {53, "Максимальная длина команды", I(255)},
      {54, "Флаги печати графики", true},
      {55, "Максимальная ширина линии, байт", I(72)},
      {56, "Печать графики с масштабированием", true},
      {57, "СКНО", false},
      {71, "Фискальный накопитель", true},
      {72, "Таблица регистрации ФН", I(18)},
      {73, "Таблица параметров ОФД", I(19)},
      {74, "Таблица статуса обмена с ОФД", I(20)},
      {75, "Таблица автоматического устройства", I(24)},
  };
  return Params;
}

// The journal model: its own model number, the journal present, and a slip
// station.
constexpr int kJournalModelNumber = 16;

// Copies the FN list and changes only parameters 32, 34, 7, 8 and 20, so the number order and
// every other value stay as the FN model has them.
std::vector<TModelParam> JournalModelParams() {
  std::vector<TModelParam> Params = FNModelParams();
  for (TModelParam& P : Params) {
    // Uses the same constant as InitialIdentity, so the model number reported here matches the
    // journal identity's UModel.
    if (P.Number == 32) P.Value = I(kJournalModelNumber);
    if (P.Number == 34) P.Value = true;
    // The older model takes slip documents: the station and its sensors.
    if (P.Number == 7 || P.Number == 8 || P.Number == 20) P.Value = true;
  }
  return Params;
}

}  // namespace

const char* ModelName(TModel Model) {
  // Every value other than Journal maps to "fn".
  return Model == TModel::Journal ? "eklz" : "fn";
}

// Exact, case-sensitive comparison against each model's name, so "eklz" gives Journal and "EKLZ"
// or "" gives nothing.
std::optional<TModel> ModelOfName(const QString& Name) {
  for (TModel M : AllModels())
    if (Name == QLatin1String(ModelName(M))) return M;
  return std::nullopt;
}

std::vector<TModel> AllModels() {
  return {TModel::FN, TModel::Journal};
}

TIdentity InitialIdentity(TModel Model) {
  // The FN model keeps every default of TIdentity. The journal model changes only its number and
  // description.
  TIdentity Identity;
  if (Model == TModel::Journal) {
    Identity.UModel = kJournalModelNumber;
    Identity.UDescription = QStringLiteral("ВИРТУАЛЬНАЯ ККТ-ЭКЛЗ");
  }
  return Identity;
}

const std::vector<TModelParam>& ModelParams(TModel Model) {
  // Built once, on the first call of any model, and then returned by reference like the FN list.
  static const std::vector<TModelParam> Journal = JournalModelParams();
  return Model == TModel::Journal ? Journal : FNModelParams();
}

// A linear search that returns the first entry with the number. Numbers the list lacks, such as 58
// to 70, give nullptr. The pointer refers into a static list and stays valid.
const TModelParam* FindModelParam(int Number, TModel Model) {
  const auto& Params = ModelParams(Model);
  const auto It = std::find_if(Params.begin(), Params.end(),
                               [Number](const TModelParam& P) { return P.Number == Number; });
  return It == Params.end() ? nullptr : &*It;
}

const TFontMetrics* FontMetrics(int Font) {
  static const TFontMetrics Fonts[kFontCount] = {
      {576, 12, 24}, {576, 24, 45}, {576, 12, 24}, {576, 24, 48},
      {576, 9, 17},  {576, 9, 17},  {576, 18, 34},
  };
  // The table is indexed from 0, so font N uses entry N - 1. Font 0 and font 8 both fall outside
  // the table.
  if (Font < 1 || Font > kFontCount) return nullptr;
  return &Fonts[Font - 1];
}

int LineWidth(int Font) {
  const TFontMetrics* M = FontMetrics(Font);
  if (!M) M = FontMetrics(1);
  // Integer division of dots across by dots per character. Font 1 gives 576 / 12 = 48, font 2
  // gives 576 / 24 = 24, and font 5 gives 576 / 9 = 64.
  return M->PrintWidth / M->CharWidth;
}

}  // namespace vkkt

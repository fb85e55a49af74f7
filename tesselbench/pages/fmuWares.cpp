/*
 * Builds two page specs for the engine. The ware page reads, updates and removes a ware of the
 * device's ware base by code, and lists that ware's cash registers into a memo. The fiscal memory
 * page gets record sums and the last record's date and type, and initialises and checks the
 * memory. Every ware button starts with the same step that sets WareCode from the code field, so
 * each button acts on the code shown. Reads names which driver property fills which field.
 */
#include "tesselbench/pages/fmuWares.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Looks up the translation of an N_-marked string at run time and converts the UTF-8 result to
// QString.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

const QString kMemo = QStringLiteral("memResult");

// Index 0 is "нет", followed by 1 to 6. With TConv::Index a combo's index therefore equals the tax
// number, and 0 means none.
std::vector<QString> TaxItems() {
  return {N_("нет"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
}

TPageSpec WaresSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmWares");
  Spec.Caption = N_("Товары");
  Spec.Controls = {
      DigitsField("edtWareCode", N_("Код товара:"), QStringLiteral("1")).Limit(4),
      EditField("edtPrice", N_("Цена:"), QStringLiteral("0.00")),
      SpinField("edtDepartment", N_("Отдел:"), 1, 0, 16),
      ComboField("cbTax1", N_("Налог 1:"), TaxItems()),
      ComboField("cbTax2", N_("Налог 2:"), TaxItems()),
      ComboField("cbTax3", N_("Налог 3:"), TaxItems()),
      ComboField("cbTax4", N_("Налог 4:"), TaxItems()),
      EditField("edtText", N_("Текст:")),
      ReportField(kMemo),
  };
  // Shared by all four ware buttons so they act on the same code.
  const TStep Code = Set(DRIVER_NAME("WareCode"), "edtWareCode", TConv::Int);
  // Update sends every field before UpdateWare, so a field that was never read goes out with
  // whatever it holds. The price is converted as a sum, with the translated "Цена" passed as the
  // field's name.
  Spec.Buttons = {
      Button("btnReadWare", N_("Считать товар из базы товаров"))
          .Does({Code, Call(DRIVER_NAME("ReadWare"))})
          .Reads({{"edtDepartment", DRIVER_NAME("Department"), TConv::Int},
                  {"edtPrice", DRIVER_NAME("Price"), TConv::Amount},
                  {"edtText", DRIVER_NAME("StringForPrinting"), TConv::Text},
                  {"cbTax1", DRIVER_NAME("Tax1"), TConv::Index},
                  {"cbTax2", DRIVER_NAME("Tax2"), TConv::Index},
                  {"cbTax3", DRIVER_NAME("Tax3"), TConv::Index},
                  {"cbTax4", DRIVER_NAME("Tax4"), TConv::Index}}),
      // The price goes as a money value in the one format AmountToStr shows
      // it in, whatever the locale: a read-then-update keeps it.
      Button("btnUpdateWare", N_("Обновить товар в базе товаров"))
          .Does({Code, Set(DRIVER_NAME("Department"), "edtDepartment", TConv::Int),
                 Set(DRIVER_NAME("Price"), "edtPrice", TConv::Summ, Tr(N_("Цена"))),
                 Set(DRIVER_NAME("StringForPrinting"), "edtText", TConv::Text),
                 Set(DRIVER_NAME("Tax1"), "cbTax1", TConv::Index),
                 Set(DRIVER_NAME("Tax2"), "cbTax2", TConv::Index),
                 Set(DRIVER_NAME("Tax3"), "cbTax3", TConv::Index),
                 Set(DRIVER_NAME("Tax4"), "cbTax4", TConv::Index), Call(DRIVER_NAME("UpdateWare"))}),
      Button("btnRemoveWare", N_("Удалить товар")).Does({Code, Call(DRIVER_NAME("RemoveWare"))}),
      Button("btnGetWareRegs", N_("Прочитать регистры"))
          .Does({ClearReport(kMemo), Code, Call(DRIVER_NAME("GetWareBaseCashRegs")),
                 Do([](TEnginePage& Page) {
                   auto& R = Page.ReportOf(kMemo);
                   R.Add(QStringLiteral("%1: %2")
                             .arg(Tr(N_("Запрос денежных регистров по коду товара")))
                             .arg(Driver()->WareCode()));
                   // An empty line separates the header from the register values.
                   R.Add(QString());
                   // All eight registers are fetched from the driver when the array is built,
                   // after GetWareBaseCashRegs has succeeded. The labels stay untranslated N_
                   // markers until Tr in the loop.
                   const std::pair<const char*, TMoney> Lines[] = {
                       {N_("Регистр продаж по данному товару в чеке"), Driver()->RegSaleRec()},
                       {N_("Регистр покупок по данному товару в чеке"), Driver()->RegBuyRec()},
                       {N_("Регистр возврата продаж по данному товару в чеке"),
                        Driver()->RegSaleReturnRec()},
                       {N_("Регистр возврата покупок по данному товару в чеке"),
                        Driver()->RegBuyReturnRec()},
                       {N_("Регистр продаж по данному товару за смену"),
                        Driver()->RegSaleSession()},
                       {N_("Регистр покупок по данному товару за смену"), Driver()->RegBuySession()},
                       {N_("Регистр возврата продаж по данному товару за смену"),
                        Driver()->RegSaleReturnSession()},
                       {N_("Регистр возврата покупок по данному товару за смену"),
                        Driver()->RegBuyReturnSession()}};
                   for (const auto& [Label, Value] : Lines) {
                     R.Add(QStringLiteral("%1: %2").arg(Tr(Label),
                                                        QString::number(Value.ToDouble(), 'f', 2)));
                   }
                 })}),
  };
  return Spec;
}

TPageSpec FiscalMemorySpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFiscalMemory");
  Spec.Caption = N_("ФП");
  Spec.Controls = {
      ComboField("cbSumType", N_("Записи:"), {N_("все записи"), N_("после последней фискализации")})
          .InGroup(N_("Сумма записей ФП")),
      OutputField("edtSale", N_("Продажа:")),
      OutputField("edtReturnSale", N_("Возврат продаж:")),
      OutputField("edtBuy", N_("Покупка:")),
      OutputField("edtReturnBuy", N_("Возврат покупок:")),
      OutputField("edtLastType", N_("Тип:")).InGroup(N_("Последняя запись ФП")),
      OutputField("edtLastDate", N_("Дата:")),
      ComboField("cbCheckingType", N_("Тип проверки:"),
                 {N_("Все записи"), N_("Запись серийного номера"),
                  N_("Записи фискализаций (перерегистраций ККМ)"), N_("Записи активизаций ЭКЛЗ"),
                  N_("Записи сменных итогов")})
          .InGroup(N_("Проверка ФП")),
      OutputField("edtRecordCount", N_("Кол-во сбойных записей:")),
  };
  Spec.Buttons = {
      Button("btnGetFMRecordsSum", N_("Получить сумму записей ФП"))
          .Does({SetFrom(DRIVER_NAME("TypeOfSumOfEntriesFM"),
                         [](TEnginePage& Page) {
                           // The driver flag is true only for the second entry, "после последней
                           // фискализации"; index 0 gives false.
                           return QVariant(Page.Index(QStringLiteral("cbSumType")) == 1);
                         }),
                 Call(DRIVER_NAME("GetFMRecordsSum"))})
          .Reads({{"edtSale", DRIVER_NAME("Summ1"), TConv::Amount},
                  {"edtReturnSale", DRIVER_NAME("Summ2"), TConv::Amount},
                  {"edtBuy", DRIVER_NAME("Summ3"), TConv::Amount},
                  {"edtReturnBuy", DRIVER_NAME("Summ4"), TConv::Amount}})
          .ClearingOnFailure({QStringLiteral("edtSale"), QStringLiteral("edtReturnSale"),
                              QStringLiteral("edtBuy"), QStringLiteral("edtReturnBuy")}),
      Button("btnGetLastFMRecordDate", N_("Дата последней записи в ФП"))
          .Does({Call(DRIVER_NAME("GetLastFMRecordDate"))})
          .Reads({{"edtLastDate", DRIVER_NAME("Date"), TConv::Date}})
          .ClearingOnFailure({QStringLiteral("edtLastType"), QStringLiteral("edtLastDate")})
          .Running([](TEnginePage& Page) {
            // The TypeOfLastEntryFM flag picks between shift total and fiscalisation. An extended
            // type of 2 overrides both as ЭКЛЗ activation.
            QString Type = Driver()->TypeOfLastEntryFM() ? Tr(N_("Смен. итог")) : Tr(N_("Фискал."));
            if (Driver()->TypeOfLastEntryFMEx() == 2) Type = Tr(N_("Активиз. ЭКЛЗ"));
            Page.SetText(QStringLiteral("edtLastType"), Type);
          }),
      Button("btnInitFM", N_("Инициализировать ФП")).Does({Call(DRIVER_NAME("InitFM"))}),
      Button("btnCheckFM", N_("Проверка ФП"))
          .Does({Set(DRIVER_NAME("CheckingType"), "cbCheckingType", TConv::Index),
                 Do([](TEnginePage& Page) { Page.SetText(QStringLiteral("edtRecordCount"), {}); }),
                 Call(DRIVER_NAME("CheckFM"))})
          .Reads({{"edtRecordCount", DRIVER_NAME("RecordCount"), TConv::Int}}),
  };
  return Spec;
}

}  // namespace

TfmWares::TfmWares(QWidget* Parent) : TEnginePage(WaresSpec(), Parent) {}
TfmFiscalMemory::TfmFiscalMemory(QWidget* Parent) : TEnginePage(FiscalMemorySpec(), Parent) {}

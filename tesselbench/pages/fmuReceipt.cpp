/*
 * Builds the legacy receipt-registration page as a declarative spec: input controls plus buttons,
 * each an ordered list of steps that copy control values into named driver properties, call one
 * named driver method and, for some buttons, read driver results back into output fields. Helper
 * functions return reusable step lists (item parameters, taxes, payments, discount), and the
 * buttons splice them together with Steps, so changing a helper changes every button that uses it.
 * Each time the page is shown, four button captions are switched by a driver parameter. Each
 * control change re-enables or disables the number field, and the constructor widens two drop-down
 * lists.
 */
#include "tesselbench/pages/fmuReceipt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"

namespace {

// A text in the program's language (field names of the checks, defaults).
QString Tr(const char* Id) {
  // The translated text is decoded as UTF-8, so both the Cyrillic source ids and their
  // translations keep their letters.
  return QString::fromUtf8(_(Id));
}

// Seven entries, so combo index 0 stands for "нет" and index N for the N-th group; Taxes() sends
// that index unchanged.
std::vector<QString> TaxItems() {
  return {N_("нет"),      N_("1 группа"), N_("2 группа"), N_("3 группа"),
          N_("4 группа"), N_("5 группа"), N_("6 группа")};
}

// Tax1..Tax4 by the selected index of "Налог1:" ... "Налог4:".
std::vector<TStep> Taxes() {
  // This block of four steps is spliced into the item operations, both CloseParams-based closes,
  // the extended close and the excisable operation.
  return {Set(DRIVER_NAME("Tax1"), "cbTax1", TConv::Index),
          Set(DRIVER_NAME("Tax2"), "cbTax2", TConv::Index),
          Set(DRIVER_NAME("Tax3"), "cbTax3", TConv::Index),
          Set(DRIVER_NAME("Tax4"), "cbTax4", TConv::Index)};
}

// The parameter step every item operation shares.
std::vector<TStep> ItemParams() {
  // The length check on edtQuantity is the first step, ahead of every Set. Connect is called after
  // WareCode and before StringForPrinting, so the printed name is the last property set before the
  // button's own method call. Summ1 is taken from the payment field edtSumm1 even for item
  // operations.
  return Steps(
      {{CheckLength("edtQuantity", Tr(N_("Количество"))),
        Set(DRIVER_NAME("Summ1"), "edtSumm1", TConv::Summ, QStringLiteral("Summ1")),
        Set(DRIVER_NAME("Price"), "edtPrice", TConv::Summ, QStringLiteral("Price")),
        Set(DRIVER_NAME("Quantity"), "edtQuantity", TConv::Double),
        Set(DRIVER_NAME("Department"), "edtDepartment", TConv::Int)},
       Taxes(),
       {Set(DRIVER_NAME("UseWareCode"), "chbUseWareCode", TConv::Bool),
        Set(DRIVER_NAME("WareCode"), "edtWareCode", TConv::Int), Call(DRIVER_NAME("Connect")),
        Set(DRIVER_NAME("StringForPrinting"), "edtName", TConv::Text)}});
}

// Summ1..Summ4 from "Сумма1:" ... "Сумма4:".
std::vector<TStep> Payments() {
  // Each amount field feeds the driver property with the same number; the close buttons splice
  // this block in ahead of any extra payments.
  return {Set(DRIVER_NAME("Summ1"), "edtSumm1", TConv::Summ, QStringLiteral("Summ1")),
          Set(DRIVER_NAME("Summ2"), "edtSumm2", TConv::Summ, QStringLiteral("Summ2")),
          Set(DRIVER_NAME("Summ3"), "edtSumm3", TConv::Summ, QStringLiteral("Summ3")),
          Set(DRIVER_NAME("Summ4"), "edtSumm4", TConv::Summ, QStringLiteral("Summ4"))};
}

// Used only through CloseChecks, so only the extended and Belarus closes check all four amount
// fields. The plain close buttons check the discount alone.
std::vector<TStep> CheckPaymentLengths() {
  return {CheckLength("edtSumm1", Tr(N_("Сумма 1"))), CheckLength("edtSumm2", Tr(N_("Сумма 2"))),
          CheckLength("edtSumm3", Tr(N_("Сумма 3"))), CheckLength("edtSumm4", Tr(N_("Сумма 4")))};
}

// Every close button runs this check before it sets any close parameter.
TStep CheckDiscountLength() {
  return CheckLength("edtDiscountOnCheck", Tr(N_("Скидка на чек")));
}

TStep Discount() {
  // The value is sent as a plain double; the field's caption marks it as a percentage.
  return Set(DRIVER_NAME("DiscountOnCheck"), "edtDiscountOnCheck", TConv::Double);
}

// Summ5..Summ16 as the dialog "Доп. типы оплаты" last converted them.
std::vector<TStep> ExtraPayments() {
  // Index 0 holds Summ5 and index 11 holds Summ16, matching the loop below.
  static const char* const Names[] = {
      DRIVER_NAME("Summ5"),  DRIVER_NAME("Summ6"),  DRIVER_NAME("Summ7"),  DRIVER_NAME("Summ8"),
      DRIVER_NAME("Summ9"),  DRIVER_NAME("Summ10"), DRIVER_NAME("Summ11"), DRIVER_NAME("Summ12"),
      DRIVER_NAME("Summ13"), DRIVER_NAME("Summ14"), DRIVER_NAME("Summ15"), DRIVER_NAME("Summ16")};
  std::vector<TStep> Out;
  // Type runs from 5 to 16, so Names[Type - 5] stays in 0..11. For example, Type 9 pairs Names[4],
  // Summ9, with ExPayments2().Amount(9).
  for (int Type = 5; Type <= 16; ++Type) {
    // Type is captured by value and the amount is fetched only when the step runs. Each step
    // therefore sends the dialog's current value for its own type, including values entered after
    // the page was built.
    Out.push_back(SetFrom(Names[Type - 5], [Type](TEnginePage&) {
      return QVariant::fromValue(ExPayments2().Amount(Type));
    }));
  }
  return Out;
}

// This is the change output shared by the close buttons; the KPK close reuses its single entry and
// adds the KPK string.
const std::vector<TOutput> kChange = {{"edtChange", DRIVER_NAME("Change"), TConv::Amount}};

// The item parameters come first and the method call last. For example, btnSale sets Summ1, Price,
// Quantity, Department, the taxes, the ware code and the name, then calls Sale.
TButtonSpec ItemButton(const char* Name, const char* Caption, const char* Method) {
  return Button(Name, Caption).Does(Steps({ItemParams(), {Call(Method)}}));
}

TButtonSpec CancelButton(const char* Name, const char* Caption, const char* Method) {
  // OperationBlockFirstString is reset to 0 only after the cancel call, so the call itself still
  // sees the property's earlier value.
  return Button(Name, Caption)
      .Does({Call(Method), SetConst(DRIVER_NAME("OperationBlockFirstString"), 0)});
}

// Takes no input from the page; only the method is called.
TButtonSpec PlainButton(const char* Name, const char* Caption, const char* Method) {
  return Button(Name, Caption).Does({Call(Method)});
}

TButtonSpec CashButton(const char* Name, const char* Caption, const char* Method) {
  // Only Summ1 is checked and sent, so cash in and cash out ignore the other three amount fields.
  return Button(Name, Caption)
      .Does({CheckLength("edtSumm1", Tr(N_("Сумма 1"))),
             Set(DRIVER_NAME("Summ1"), "edtSumm1", TConv::Summ, QStringLiteral("Summ1")),
             Call(Method)});
}

// The labels of the four buttons whose operation a model with parameter 31
// equal to 3 calls a correction.
struct TRelabel {
  // Object name of the button whose caption is switched.
  const char* Button;
  // Translation id used when parameter 31 differs from 3.
  const char* Standard;
  // Translation id used when parameter 31 equals 3.
  const char* Correction;
};
// Every entry names a button that ReceiptSpec creates.
constexpr TRelabel kRelabels[] = {
    {"btnStorno", N_("Сторно"), N_("Коррекция")},
    {"btnStornoCharge", N_("Сторно надбавки"), N_("Коррекция надбавки")},
    {"btnStornoDiscount", N_("Сторно скидки"), N_("Коррекция скидки")},
    {"btnCancelCheck", N_("Аннулировать"), N_("Отменить чек")},
};
constexpr int kParamStornoKind = 31;
constexpr int kStornoIsCorrection = 3;

// Runs on each showing of the page. It returns early, leaving the captions as they stand, when
// there is no driver or ModelIndex is 0. Otherwise every caption is set in both directions, so a
// later switch to a standard model restores the original labels.
void ShowStornoKind(TEnginePage& Page) {
  if (!DriverExists() || Driver()->ModelIndex() == 0) return;
  const bool Correction = Driver().ReadIntParam(kParamStornoKind) == kStornoIsCorrection;
  for (const TRelabel& R : kRelabels) {
    Page.SetButtonCaption(QString::fromLatin1(R.Button),
                          QString::fromUtf8(_(Correction ? R.Correction : R.Standard)));
  }
}

// The controls are laid out in three columns, each started by InNewColumn. The operation combo
// sends codes rather than indices: "Сторно продажи" at index 4 sends 16, while "Возврат покупки"
// at index 3 sends 3.
TPageSpec ReceiptSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmReceipt");
  Spec.Caption = N_("Регистрация (устаревш.)");
  Spec.Controls = {
      EditField("edtQuantity", N_("Количество:"), QStringLiteral("1")),
      EditField("edtPrice", N_("Цена:"), QStringLiteral("100")),
      SpinField("edtDepartment", N_("Отдел:"), 1, 0, 16),
      EditField("edtName", N_("Название:"), Tr(N_("Булка"))),
      ComboField("cbTax1", N_("Налог1:"), TaxItems()),
      ComboField("cbTax2", N_("Налог2:"), TaxItems()),
      ComboField("cbTax3", N_("Налог3:"), TaxItems()),
      ComboField("cbTax4", N_("Налог4:"), TaxItems()),
      CheckField("chbUseWareCode", N_("Исп. код товара")),
      EditField("edtWareCode", N_("Код товара:"), QStringLiteral("0")),
      ComboField("cbNumberKind", "", {N_("без номера"), N_("№ ТРК"), N_("№ счета")})
          .Named(N_("Вид номера")),
      EditField("edtNumber", "", QStringLiteral("0")).AtRight().Named(N_("Номер")),

      EditField("edtSumm1", N_("Сумма1:"), QStringLiteral("100")).InNewColumn(),
      EditField("edtSumm2", N_("Сумма2:"), QStringLiteral("0")),
      EditField("edtSumm3", N_("Сумма3:"), QStringLiteral("0")),
      EditField("edtSumm4", N_("Сумма4:"), QStringLiteral("0")),
      EditField("edtDiscountOnCheck", N_("Скидка на чек,%"), QStringLiteral("0")),
      EditField("edtString", N_("Строка:")),
      ComboField("cbCheckType", N_("Тип:"),
                 {N_("Продажа"), N_("Покупка"), N_("Возврат продажи"), N_("Возврат покупки")}),
      OutputField("edtSubTotal", N_("Подытог:")),
      OutputField("edtChange", N_("Сдача")),
      OutputField("edtKPK", N_("КПК:")),

      EditField("edtDiscountValue", N_("Абс. скидка (Бел.):"), QStringLiteral("0")).InNewColumn(),
      EditField("edtChargeValue", N_("Абс. надбавка (Бел.):"), QStringLiteral("0")),
      ComboField("cbOperationType", N_("Операция:"),
                 {N_("Продажа"), N_("Покупка"), N_("Возврат продажи"), N_("Возврат покупки"),
                  N_("Сторно продажи"), N_("Сторно покупки"), N_("Сторно возврата продажи"),
                  N_("Сторно возврата покупки")},
                 {0, 1, 2, 3, 16, 17, 18, 19}),
      EditField("edtExciseCode", N_("Акциз:"), QStringLiteral("0")),
      EditField("edtBarCode", N_("Штрихкод:")),
  };

  // Built once and shared by the extended and Belarus closes.
  const std::vector<TStep> CloseChecks = Steps({CheckPaymentLengths(), {CheckDiscountLength()}});
  // Shared by the plain close and the KPK close, both of which run the discount check first.
  const std::vector<TStep> CloseParams =
      Steps({Payments(),
             Taxes(),
             {Discount(), Set(DRIVER_NAME("StringForPrinting"), "edtString", TConv::Text)}});
  // On failure, the subtotal and close buttons empty their output fields, so a stale change or KPK
  // value never stays beside a failed call. The extra-payments button only opens the modal dialog
  // whose amounts ExtraPayments later reads.
  Spec.Buttons = {
      ItemButton("btnSale", N_("Продажа"), DRIVER_NAME("Sale")),
      ItemButton("btnBuy", N_("Покупка"), DRIVER_NAME("Buy")),
      ItemButton("btnStorno", N_("Сторно"), DRIVER_NAME("Storno")),
      ItemButton("btnReturnSale", N_("Возврат продажи"), DRIVER_NAME("ReturnSale")),
      ItemButton("btnReturnBuy", N_("Возврат покупки"), DRIVER_NAME("ReturnBuy")),
      ItemButton("btnSaleEx", N_("Продажа (Точно)"), DRIVER_NAME("SaleEx")),
      ItemButton("btnCharge", N_("Надбавка"), DRIVER_NAME("Charge")),
      ItemButton("btnStornoCharge", N_("Сторно надбавки"), DRIVER_NAME("StornoCharge")),
      ItemButton("btnDiscount", N_("Скидка"), DRIVER_NAME("Discount")),
      ItemButton("btnStornoDiscount", N_("Сторно скидки"), DRIVER_NAME("StornoDiscount")),
      Button("btnCheckSubTotal", N_("Подытог чека"))
          .Does({Call(DRIVER_NAME("CheckSubTotal"))})
          .Reads({{"edtSubTotal", DRIVER_NAME("Summ1"), TConv::Amount}})
          .ClearingOnFailure({"edtSubTotal"}),
      CashButton("btnCashIncome", N_("Внесение"), DRIVER_NAME("CashIncome")),
      CashButton("btnCashOutcome", N_("Выплата"), DRIVER_NAME("CashOutcome")),
      Button("btnOpenCheck", N_("Открыть чек"))
          .Does({Set(DRIVER_NAME("CheckType"), "cbCheckType", TConv::Code),
                 Call(DRIVER_NAME("OpenCheck"))}),
      Button("btnCloseCheck", N_("Закрыть чек"))
          .Does(Steps({{CheckDiscountLength()}, CloseParams, {Call(DRIVER_NAME("CloseCheck"))}}))
          .Reads(kChange)
          .ClearingOnFailure({"edtChange"}),
      Button("btnCloseCheckWithKPK", N_("Закр. чека c КПК"))
          .Does(Steps(
              {{CheckDiscountLength()}, CloseParams, {Call(DRIVER_NAME("CloseCheckWithKPK"))}}))
          .Reads({kChange[0], {"edtKPK", DRIVER_NAME("KPKStr"), TConv::Text}})
          .ClearingOnFailure({"edtChange", "edtKPK"}),
      Button("btnCloseCheckEx", N_("Закрыть чек расш."))
          .Does(Steps({CloseChecks,
              Payments(),
              ExtraPayments(),
              Taxes(),
              {Discount(), Set(DRIVER_NAME("StringForPrinting"), "edtString", TConv::Text),
               Call(DRIVER_NAME("CloseCheckEx"))}}))
          .Reads(kChange)
          .ClearingOnFailure({"edtChange"}),
      Button("btnCloseCheckBel", N_("Закрыть чек Бел."))
          .Does(Steps({CloseChecks,
              Payments(),
              {Set(DRIVER_NAME("DiscountValue"), "edtDiscountValue", TConv::Summ,
                   QStringLiteral("DiscountValue")),
               Set(DRIVER_NAME("ChargeValue"), "edtChargeValue", TConv::Summ,
                   QStringLiteral("ChargeValue")),
               Discount(), Call(DRIVER_NAME("CloseCheckBel"))}}))
          .Reads(kChange)
          .ClearingOnFailure({"edtChange"}),
      Button("btnExcisableOperation", N_("Подакцизн. операция"))
          .Does(Steps({{CheckLength("edtPrice", Tr(N_("Цена"))),
               Set(DRIVER_NAME("OperationType"), "cbOperationType", TConv::Code),
               Set(DRIVER_NAME("ExciseCode"), "edtExciseCode", TConv::Int),
               Set(DRIVER_NAME("Department"), "edtDepartment", TConv::Int),
               Set(DRIVER_NAME("Price"), "edtPrice", TConv::Summ, QStringLiteral("Price"))},
              Taxes(),
              {Set(DRIVER_NAME("StringForPrinting"), "edtString", TConv::Text),
               Set(DRIVER_NAME("BarCode"), "edtBarCode", TConv::Text),
               Call(DRIVER_NAME("ExcisableOperation"))}})),
      CancelButton("btnSysAdminCancelCheck", N_("Адм. отмена чека"),
                   DRIVER_NAME("SysAdminCancelCheck")),
      CancelButton("btnCancelCheck", N_("Аннулировать"), DRIVER_NAME("CancelCheck")),
      PlainButton("btnRepeatDocument", N_("Печать копии чека"), DRIVER_NAME("RepeatDocument")),
      PlainButton("btnBeep", N_("Гудок"), DRIVER_NAME("Beep")),
      PlainButton("btnContinuePrint", N_("Продолжить печать"), DRIVER_NAME("ContinuePrint")),
      Button("btnExPayments", N_("Сумма5 – Сумма16..."))
          .WithoutProtocol()
          .Running([](TEnginePage&) { Dialogs().ShowModal(&ExPayments2()); }),
  };
  // Lays the buttons out five per row.
  Spec.ButtonColumns = 5;
  Spec.ButtonsBelow = true;
  // The captions are re-evaluated on every showing, not just at construction, because the
  // connected model can change.
  Spec.OnShown = ShowStornoKind;
  // The number selector only enables its number field.
  Spec.OnControlsChanged = [](TEnginePage& Page) {
    // Index 0, "без номера", disables the number field; either numbered kind enables it.
    Page.SetControlEnabled(QStringLiteral("edtNumber"),
                           Page.Index(QStringLiteral("cbNumberKind")) > 0);
  };
  return Spec;
}

// A drop-down list as wide as its longest item and 10 pixels.
void WidenDropDown(QComboBox* Combo) {
  // An empty combo leaves Width at 0, so the popup gets a minimum of 10 pixels.
  int Width = 0;
  for (int I = 0; I < Combo->count(); ++I) {
    Width = std::max(Width, Combo->fontMetrics().horizontalAdvance(Combo->itemText(I)));
  }
  // Only the popup list is widened; the closed combo keeps its own width.
  Combo->view()->setMinimumWidth(Width + 10);
}

}  // namespace

// The two combos named here hold the longest item texts on the page. Their popups are widened
// once, at construction.
TfmReceipt::TfmReceipt(QWidget* Parent) : TEnginePage(ReceiptSpec(), Parent) {
  for (const char* Name : {"cbCheckType", "cbOperationType"}) {
    WidenDropDown(qobject_cast<QComboBox*>(Control(QString::fromLatin1(Name))));
  }
}

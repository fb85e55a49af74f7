/*
 * Describes the "Операции ФН" page as a TPageSpec. The controls cover an item (with a fractional
 * quantity), cash in and out, the extended close with payments 1, 2 and 14–16, tax sums, and a
 * result memo. Most buttons are step lists that copy control values into driver properties and
 * then call a driver method. The extended close is assembled by CloseCheck from this page together
 * with the payment amounts last converted by the shared ExPayments dialog (types 3–13). The agent
 * variant of the item button hands over to the TfmFNAgent page found through the page's owner.
 */
#include "tesselbench/pages/fmuFNOperation.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnOperationLists.h"
#include "tesselbench/fn/fmuFNAgent.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The memo that ResultButton clears and that CloseCheck and the report steps write into.
const QString kResult = QStringLiteral("memResult");

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// TextsOf and CodesOf walk the same span in the same order, so the Nth combo item maps to the Nth
// code.
std::vector<QString> TextsOf(std::span<const TCodeItem> Items) {
  std::vector<QString> Out;
  for (const TCodeItem& I : Items) Out.emplace_back(QString::fromUtf8(I.Text));
  return Out;
}

std::vector<int> CodesOf(std::span<const TCodeItem> Items) {
  std::vector<int> Out;
  for (const TCodeItem& I : Items) Out.push_back(I.Code);
  return Out;
}

TControlSpec CodeCombo(const char* Name, const char* Caption, std::span<const TCodeItem> Items) {
  return ComboField({.Name = Name, .Caption = Caption, .Items = TextsOf(Items), .Codes = CodesOf(Items)});
}

TControlSpec MeasureUnitCombo() {
  std::vector<QString> Texts;
  std::vector<int> Codes;
  // Builds the unit combo in the same parallel way, with texts and codes kept at matching
  // positions.
  for (const gs1::TMeasureUnit& U : gs1::MeasureUnits()) {
    Texts.emplace_back(QString::fromUtf8(U.text));
    Codes.push_back(U.code);
  }
  return ComboField({.Name = "cbMeasureUnit", .Caption = N_("Мера количества:"), .Items = Texts,
                     .Codes = Codes});
}

// The properties of an item operation, checked before the first driver
// access, in the driver's order.
std::vector<TStep> ItemSteps() {
  // Quantity, numerator and denominator are all sent whether or not the fractional box is checked.
  // The checkbox only changes which of them can be edited.
  return {Set(DRIVER_NAME("TaxValueEnabled"), "chkTaxValueEnabled", TConv::Bool),
          Set(DRIVER_NAME("Summ1Enabled"), "chkSumm1Enabled", TConv::Bool),
          Set(DRIVER_NAME("CheckType"), "cbCheckType", TConv::IndexPlus1),
          CheckLength("edtQuantity", Tr(N_("Количество"))),
          Set(DRIVER_NAME("TaxValue"), "edtTaxValue", TConv::Summ, QStringLiteral("TaxValue")),
          Set(DRIVER_NAME("Tax1"), "cbTax1", TConv::Code),
          Set(DRIVER_NAME("Summ1"), "edtSumm1", TConv::Summ, QStringLiteral("Summ1")),
          Set(DRIVER_NAME("PaymentTypeSign"), "cbPaymentTypeSign", TConv::Code),
          Set(DRIVER_NAME("PaymentItemSign"), "cbPaymentItemSign", TConv::Code),
          Set(DRIVER_NAME("Department"), "cbDepartment", TConv::Index),
          Set(DRIVER_NAME("Price"), "edtPrice", TConv::Summ, QStringLiteral("Price")),
          Set(DRIVER_NAME("Quantity"), "edtQuantity", TConv::Double, Tr(N_("Количество"))),
          Set(DRIVER_NAME("StringForPrinting"), "edtStringForPrinting", TConv::Text),
          Set(DRIVER_NAME("MeasureUnit"), "cbMeasureUnit", TConv::Code),
          Set(DRIVER_NAME("DivisionalQuantity"), "chkDivisionalQuantity", TConv::Bool),
          Set(DRIVER_NAME("Numerator"), "edtNumerator", TConv::Int, Tr(N_("Числитель:"))),
          Set(DRIVER_NAME("Denominator"), "edtDenominator", TConv::Int, Tr(N_("Знаменатель:")))};
}

// "Открыть чек" and "Открыть чек коррекции" take the opening command's
// receipt types.
TStep SetOpenCheckType() {
  return SetFrom(DRIVER_NAME("CheckType"), [](TEnginePage& P) -> QVariant {
    // Here the combo index goes through OpenCheckType, whereas the item operation sets CheckType
    // from the same combo by its own conversion.
    return ::OpenCheckType(P.Index(QStringLiteral("cbCheckType")));
  });
}

QString TaxSumName(int Index) {
  // Field names count from 1: index 0 gives "edtTaxSum1".
  return QStringLiteral("edtTaxSum%1").arg(Index + 1);
}

TMoney Summ(TEnginePage& P, const char* Name, const QString& Field) {
  // The named field's text converted by GetSumm. The label passed in is what a conversion failure
  // reports.
  return GetSumm(P.Text(QString::fromLatin1(Name)), Field);
}

void CloseCheck(TEnginePage& P) {
  TCloseCheckEx Close;
  // Payment slots are indexed by type minus 1. Cash (type 1) goes to slot 0 and cashless to slot
  // 1. Types 3–13 fill slots 2–12 from the dialog. Types 14–16 fill slots 13–15 from this page.
  Close.Payments[0] = Summ(P, "edtCash", Tr(N_("Наличн.:")));
  Close.Payments[1] = Summ(P, "edtCashless", Tr(N_("Безнал.:")));
  // These are the dialog's amounts as last converted, not the current text of its edits.
  for (int Type = 3; Type <= 13; ++Type) Close.Payments[Type - 1] = ExPayments().Amount(Type);
  Close.Payments[13] = Summ(P, "edtSumm14", QStringLiteral("Summ14"));
  Close.Payments[14] = Summ(P, "edtSumm15", QStringLiteral("Summ15"));
  Close.Payments[15] = Summ(P, "edtSumm16", QStringLiteral("Summ16"));
  const std::span<const TTaxSumEdit> Edits = TaxSumEdits();
  for (std::size_t I = 0; I < Edits.size(); ++I) {
    // Tax sums are placed by each edit's TaxValue, not by its position. The edit with TaxValue 3
    // fills TaxSums[2].
    Close.TaxSums[Edits[I].TaxValue - 1] =
        GetSumm(P.Text(TaxSumName(static_cast<int>(I))), Tr(Edits[I].Label));
  }
  Close.AddTaxesEnabled = P.Checked(QStringLiteral("chkAddTaxesEnabled"));
  // The rounding field is converted as an integer, with this caption used in a failure message.
  Close.RoundingSumm =
      P.Input(QStringLiteral("edtRoundingSumm"), TConv::Int, Tr(N_("Округление до рубля, коп.:")))
          .toInt();
  Close.TaxType = P.Code(QStringLiteral("cbTaxSystem"));
  Close.Text = P.Text(QStringLiteral("edtCloseText"));
  // The memo was cleared by ResultButton's first step, so it holds only this close's lines.
  for (const QString& Line : CloseCheckEx(Driver(), Close)) P.ReportOf(kResult).Add(Line);
}

void AddWithAgent(TEnginePage& P) {
  // With no owner, or no agent page among its pages, the handler fails with a user error instead
  // of adding the item.
  TfmFNAgent* Agent = P.Owner() ? P.Owner()->PageByClass<TfmFNAgent>() : nullptr;
  if (!Agent) throw EUserError(QStringLiteral("Cannot find Agent page"));
  Agent->SendForPosition();
}

TButtonSpec ResultButton(QString Name, const char* Caption, std::vector<TStep> Steps) {
  // The clear step goes first, so each press shows only its own result.
  Steps.insert(Steps.begin(), ClearReport(kResult));
  return Button(std::move(Name), Caption).Does(std::move(Steps));
}

std::vector<QString> Departments() {
  const QStringList Items = DepartmentItems();
  return {Items.begin(), Items.end()};
}

// "Сумма 1: " and the amount.
TReportLine SummLine(const char* Label, const char* Property) {
  return RawLine([Label, Property](const TReportContext& C) {
    // The property is read as TMoney and formatted by the driver. For example, "Сумма 1: "
    // followed by the Summ1 amount.
    return Tr(Label) + Driver().AmountToStr(C.Property(Property).value<TMoney>());
  });
}

std::vector<TControlSpec> Controls() {
  // Order sets the layout. InGroup opens a captioned group for the controls that follow, and
  // InNewColumn starts a new column.
  std::vector<TControlSpec> C = {
      CodeCombo("cbCheckType", N_("Тип чека:"), CheckTypeItems()).InGroup(N_("Позиция")),
      CheckField({.Name = "chkSumm1Enabled", .Caption = N_("Сумма:")}),
      EditField({.Name = "edtSumm1", .Default = "0"}).AtRight().Named(N_("Сумма позиции")),
      CheckField({.Name = "chkTaxValueEnabled", .Caption = N_("Налог:")}),
      EditField({.Name = "edtTaxValue", .Default = "0"}).AtRight().Named(N_("Сумма налога")),
      EditField({.Name = "edtPrice", .Caption = N_("Цена:"), .Default = "1"}),
      EditField({.Name = "edtQuantity", .Caption = N_("Количество:"), .Default = "1"}),
      CheckField({.Name = "chkDivisionalQuantity", .Caption = N_("Дробное кол-во (ФФД 1.2):")}),
      EditField({.Name = "edtNumerator", .Caption = N_("Числитель:"), .Default = "1"}),
      EditField({.Name = "edtDenominator", .Caption = N_("Знаменатель:"), .Default = "2"}),
      EditField({.Name = "edtStringForPrinting", .Caption = N_("Наименов.:")}),
      CodeCombo("cbTax1", N_("Налоговая ставка:"), TaxItems()),
      CodeCombo("cbPaymentTypeSign", N_("Признак способа расчета:"), PaymentTypeSignItems()),
      CodeCombo("cbPaymentItemSign", N_("Признак предмета расчета:"), PaymentItemSignItems()),
      MeasureUnitCombo(),
      ComboField({.Name = "cbDepartment", .Caption = N_("Отдел:"), .Items = Departments(),
                  .Literal = true}),
      EditField({.Name = "edtCashSumm", .Caption = N_("Сумма 1"), .Default = "0"})
          .InGroup(N_("Внесение и выплата")),
      EditField({.Name = "edtCash", .Caption = N_("Наличн.:"), .Default = "0"})
          .InNewColumn()
          .InGroup(N_("Закрытие чека")),
      EditField({.Name = "edtCashless", .Caption = N_("Безнал.:"), .Default = "0"}),
      EditField({.Name = "edtSumm14", .Caption = N_("Сумма 14:"), .Default = "0"}),
      EditField({.Name = "edtSumm15", .Caption = N_("Сумма 15:"), .Default = "0"}),
      EditField({.Name = "edtSumm16", .Caption = N_("Сумма 16:"), .Default = "0"})};
  C.push_back(EditField(
      {.Name = "edtRoundingSumm", .Caption = N_("Округление до рубля, коп.:"), .Default = "0"}));
  C.push_back(CodeCombo("cbTaxSystem", N_("Система налогообложения:"), TaxSystemItems()));
  C.push_back(EditField({.Name = "edtCloseText", .Caption = N_("Текст:")}));
  const std::span<const TTaxSumEdit> Edits = TaxSumEdits();
  for (std::size_t I = 0; I < Edits.size(); ++I) {
    TControlSpec E = EditField(
        {.Name = TaxSumName(static_cast<int>(I)), .Caption = Edits[I].Label, .Default = "0"});
    // Only the first tax-sum edit carries the group caption, as the first control of each group
    // above does.
    if (I == 0) E.InGroup(N_("Суммы налогов"));
    C.push_back(E);
  }
  C.push_back(CheckField({.Name = "chkAddTaxesEnabled",
                          .Caption = N_("Передавать суммы НДС: 5%, 7%, 5/105, 7/107  ")}));
  // The memo starts its own column to the right of all inputs.
  C.push_back(ReportField(kResult).InNewColumn());
  return C;
}

}  // namespace

// Builds the spec from scratch each call, so every page instance gets its own controls and
// buttons.
TPageSpec FNOperationSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNOperation");
  Spec.Caption = N_("Операции ФН");
  Spec.Controls = Controls();
  // Both item buttons run the same ItemSteps. The agent variant uses Call instead of CallUnchecked
  // and then runs AddWithAgent.
  Spec.Buttons = {
      Button("btnFNOperation", N_("Добавить позицию v2"))
          .Does(Steps({ItemSteps(), {CallUnchecked(DRIVER_NAME("FNOperation"))}})),
      Button("btnFNOperationAgent", N_("Добавить позицию v2 + Агент*"))
          .Does(Steps({ItemSteps(), {Call(DRIVER_NAME("FNOperation"))}}))
          .Running(AddWithAgent),
      Button("btnExPayments", N_("Расширен. типы оплат..."))
          .WithoutProtocol()
          .Running([](TEnginePage&) { Dialogs().ShowModal(&ExPayments()); }),
      ResultButton("btnFNCloseCheckEx", N_("Закрытие чека расширенное v2"), {}).Running(CloseCheck),
      Button("btnOpenCheck", N_("Открыть чек"))
          .Does({SetOpenCheckType(), Call(DRIVER_NAME("OpenCheck"))}),
      Button("btnFNOpenCheckCorrection", N_("Открыть чек коррекции"))
          .Does({SetOpenCheckType(), Call(DRIVER_NAME("FNOpenCheckCorrection"))}),
      Button("btnSysAdminCancelCheck", N_("Адм. отмена чека"))
          .Does({Call(DRIVER_NAME("SysAdminCancelCheck")),
                 SetConst(DRIVER_NAME("OperationBlockFirstString"), 0)}),
      ResultButton("btnCheckSubTotal", N_("Подытог чека"),
                   {Call(DRIVER_NAME("CheckSubTotal")),
                    Report(kResult, {SummLine(N_("Подытог чека: "), DRIVER_NAME("Summ1"))})}),
      Button("btnCashIncome", N_("Внесение"))
          .Does({CheckLength("edtCashSumm", Tr(N_("Сумма 1"))),
                 Set(DRIVER_NAME("Summ1"), "edtCashSumm", TConv::Summ, QStringLiteral("Summ1")),
                 Call(DRIVER_NAME("CashIncome"))}),
      Button("btnCashOutcome", N_("Выплата"))
          .Does({CheckLength("edtCashSumm", Tr(N_("Сумма 1"))),
                 Set(DRIVER_NAME("Summ1"), "edtCashSumm", TConv::Summ, QStringLiteral("Summ1")),
                 Call(DRIVER_NAME("CashOutcome"))}),
      Button("btnContinuePrint", N_("Продолжить печать")).Does({Call(DRIVER_NAME("ContinuePrint"))}),
      Button("btnRepeatDocument", N_("Печать копии последнего документа"))
          .Does({Call(DRIVER_NAME("RepeatDocument"))}),
      ResultButton("btnFNGetNonClearableSumm", N_("Запрос необнуляемых сумм"),
                   {Call(DRIVER_NAME("FNGetNonClearableSumm")),
                    Report(kResult, {SummLine(N_("Сумма 1: "), DRIVER_NAME("Summ1")),
                                     SummLine(N_("Сумма 2: "), DRIVER_NAME("Summ2")),
                                     SummLine(N_("Сумма 3: "), DRIVER_NAME("Summ3")),
                                     SummLine(N_("Сумма 4: "), DRIVER_NAME("Summ4"))})})};
  // The many buttons are laid out under the controls, in three columns.
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  // The quantity whole or as a fraction.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    // When checked, only numerator and denominator can be edited. When unchecked, only the
    // quantity can.
    const bool Fractional = P.Checked(QStringLiteral("chkDivisionalQuantity"));
    P.SetControlEnabled(QStringLiteral("edtQuantity"), !Fractional);
    P.SetControlEnabled(QStringLiteral("edtNumerator"), Fractional);
    P.SetControlEnabled(QStringLiteral("edtDenominator"), Fractional);
  };
  return Spec;
}

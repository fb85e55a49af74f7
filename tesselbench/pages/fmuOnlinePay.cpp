/*
 * Builds the online payment page. The pay button copies system, operation type, barcode input, sum
 * and payment id into driver properties, then calls OnlinePay without checking its result. The
 * status button goes through ReadLastPayment from the payment logic and fills the fields itself.
 * The requisite button sends the chosen requisite's code and reads its value back. List items and
 * requisite codes all come from the payment logic, so the items and their codes stay in step.
 */
#include "tesselbench/pages/fmuOnlinePay.h"

#include <QComboBox>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/payments/OnlinePay.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kSystem = QStringLiteral("cbSystem");
const QString kType = QStringLiteral("cbTransactionType");
const QString kInput = QStringLiteral("cbBarcodeInputType");
const QString kSum = QStringLiteral("edtSumm");
const QString kId = QStringLiteral("edtIdPayment");
const QString kStatus = QStringLiteral("edtStatus");
const QString kRequisite = QStringLiteral("cbRequisite");
const QString kValue = QStringLiteral("edtRequisiteValue");

// Does nothing when the named control is not a combo box. For -1, Qt leaves the box with no
// current item.
void Select(TEnginePage& Page, const QString& Name, int Index) {
  if (auto* Box = qobject_cast<QComboBox*>(Page.Control(Name))) Box->setCurrentIndex(Index);
}

std::vector<int> RequisiteCodes() {
  std::vector<int> Codes;
  for (int I = 0; I < RequisiteItems().size(); ++I) Codes.push_back(RequisiteCode(I));
  return Codes;
}

// The lists come translated from the payment logic.
std::vector<QString> Items(const QStringList& List) {
  // Copies the string list into the vector the control spec takes, keeping the order.
  return {List.begin(), List.end()};
}

TPageSpec OnlinePaySpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmOnlinePay");
  Spec.Caption = N_("Онлайн платежи");
  // The pay button sends system and type through IndexPlus1 and barcode input through Index, so
  // only the list positions are sent, never the item texts.
  Spec.Controls = {
      ComboField({.Name = kSystem, .Caption = N_("Платежная система:"),
                  .Items = Items(PaymentSystemItems()), .Literal = true}),
      ComboField({.Name = kType, .Caption = N_("Тип операции:"),
                  .Items = Items(TransactionTypeItems()), .Literal = true}),
      ComboField({.Name = kInput, .Caption = N_("Ввод штрихкода:"),
                  .Items = Items(BarcodeInputItems()), .Literal = true}),
      EditField({.Name = kSum, .Caption = N_("Сумма:"), .Default = QStringLiteral("0")}),
      EditField({.Name = kId, .Caption = N_("Ид. платежа:")}),
      OutputField(kStatus, N_("Статус:")),
      ComboField({.Name = kRequisite, .Caption = N_("Реквизит:"),
                  .Items = Items(RequisiteItems()), .Codes = RequisiteCodes(), .Literal = true})
          .InGroup(N_("Реквизит последнего платежа")),
      OutputField(kValue, N_("Значение:"))};
  // Only the pay and requisite buttons send field values through Set steps; the status button
  // writes to its fields directly.
  Spec.Buttons = {
      // The device's answer is shown in the result panel, not checked.
      Button("btnOnlinePay", N_("Онлайн платеж"))
          .Does({Set(DRIVER_NAME("OPSystem"), kSystem, TConv::IndexPlus1),
                 Set(DRIVER_NAME("OPTransactionType"), kType, TConv::IndexPlus1),
                 Set(DRIVER_NAME("OPBarcodeInputType"), kInput, TConv::Index),
                 Set(DRIVER_NAME("Summ1"), kSum, TConv::Summ, QString::fromUtf8(_("Сумма:"))),
                 Set(DRIVER_NAME("OPIdPayment"), kId, TConv::Text),
                 CallUnchecked(DRIVER_NAME("OnlinePay"))}),
      // A failure leaves the fields empty; a system or type the list lacks
      // selects nothing. Hand code (the payment logic's ReadLastPayment):
      // the engine has no conversion that writes a value through a function
      // (the status's text) nor an index output that clears the selection
      // for a code the list lacks.
      Button("btnGetLastStatus", N_("Получить статус последнего платежа"))
          .Does({Do([](TEnginePage& Page) {
            // The fields are reset before the read, so if Check throws, the sum shows 0 and the
            // status and id stay empty.
            Page.SetText(kSum, QStringLiteral("0"));
            Page.SetText(kStatus, QString());
            Page.SetText(kId, QString());
            TLastPayment Shown;
            // A failing code raises here, skipping every assignment below.
            Page.Check(ReadLastPayment(Driver().Instance(), Shown));
            // The indexes come from ReadLastPayment and are handed straight to the combo boxes.
            Select(Page, kSystem, Shown.SystemIndex);
            Select(Page, kType, Shown.TypeIndex);
            Page.SetText(kSum, AmountToStr(Shown.Sum, true));
            Page.SetText(kStatus, Shown.Status);
            Page.SetText(kId, Shown.PaymentId);
          })}),
      Button("btnGetLastRequisite", N_("Получить реквизит последнего платежа"))
          .Does({Set(DRIVER_NAME("OPRequisiteNumber"), kRequisite, TConv::Code),
                 Call(DRIVER_NAME("OPGetLastRequisite"))})
          .Reads({{kValue, DRIVER_NAME("OPRequisiteValue"), TConv::Text}})
          .ClearingOnFailure({kValue})};
  return Spec;
}

}  // namespace

// The spec is built fresh for each page, so the lists reflect the payment logic's items at
// construction.
TfmOnlinePay::TfmOnlinePay(QWidget* Parent) : TEnginePage(OnlinePaySpec(), Parent) {}

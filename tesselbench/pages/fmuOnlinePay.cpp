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

void Select(TEnginePage& Page, const QString& Name, int Index) {
  if (auto* Box = qobject_cast<QComboBox*>(Page.Control(Name))) Box->setCurrentIndex(Index);
}

// The lists come translated from the payment logic.
std::vector<QString> Items(const QStringList& List) {
  return {List.begin(), List.end()};
}

TPageSpec OnlinePaySpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmOnlinePay");
  Spec.Caption = N_("Онлайн платежи");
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
                  .Items = Items(RequisiteItems()), .Literal = true})
          .InGroup(N_("Реквизит последнего платежа")),
      OutputField(kValue, N_("Значение:"))};
  Spec.Buttons = {
      // The device's answer is shown in the result panel, not checked.
      Button("btnOnlinePay", N_("Онлайн платеж")).Does({Do([](TEnginePage& Page) {
        const TMoney Sum = GetSumm(Page.Text(kSum), QString::fromUtf8(_("Сумма:")));
        MakeOnlinePayment(Driver().Instance(), Page.Index(kSystem), Page.Index(kType),
                          Page.Index(kInput), Sum, Page.Text(kId));
      })}),
      // A failure leaves the fields empty; a system or type the list lacks
      // selects nothing.
      Button("btnGetLastStatus", N_("Получить статус последнего платежа"))
          .Does({Do([](TEnginePage& Page) {
            Page.SetText(kSum, QStringLiteral("0"));
            Page.SetText(kStatus, QString());
            Page.SetText(kId, QString());
            TLastPayment Shown;
            Page.Check(ReadLastPayment(Driver().Instance(), Shown));
            Select(Page, kSystem, Shown.SystemIndex);
            Select(Page, kType, Shown.TypeIndex);
            Page.SetText(kSum, AmountToStr(Shown.Sum, true));
            Page.SetText(kStatus, Shown.Status);
            Page.SetText(kId, Shown.PaymentId);
          })}),
      Button("btnGetLastRequisite", N_("Получить реквизит последнего платежа"))
          .Does({Do([](TEnginePage& Page) {
            QString Value;
            const int Code = ReadLastRequisite(Driver().Instance(), Page.Index(kRequisite), Value);
            Page.SetText(kValue, Value);
            Page.Check(Code);
          })})};
  return Spec;
}

}  // namespace

TfmOnlinePay::TfmOnlinePay(QWidget* Parent) : TEnginePage(OnlinePaySpec(), Parent) {}

#include "tesselbench/pages/fmuZelvo.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/EnginePicture.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kSum = QStringLiteral("edtSum");
const QString kServerId = QStringLiteral("edtServerPaymentID");
const QString kClientId = QStringLiteral("edtClientPaymentID");
const QString kLink = QStringLiteral("edtCashRegisterCode");
const QString kQr = QStringLiteral("pbQr");
const QString kLog = QStringLiteral("memResult");

TfmZelvo& Zelvo(TEnginePage& Page) {
  return static_cast<TfmZelvo&>(Page);
}

// The amount of "Сумма, руб:", refused with the field's name before any call.
TMoney Sum(TEnginePage& Page) {
  return GetSumm(Page.Text(kSum), QString::fromUtf8(_("Сумма, руб:")));
}

// The page shows the QR it remembers, redrawn for the box's size.
void ShowQr(TEnginePage& Page) {
  const TZelvoQrState Qr = Zelvo(Page).Qr();
  if (Qr.Qr())
    SetPicture(Page, kQr, [Qr](QSize Box) { return Qr.Picture(Box); });
  else
    SetPicture(Page, kQr, {});
}

void AddLog(TEnginePage& Page, const QStringList& Lines) {
  if (Lines.isEmpty()) return;
  const QString Old = Page.Text(kLog);
  Page.SetText(kLog, (Old.isEmpty() ? QString() : Old + QLatin1Char('\n')) +
                         Lines.join(QLatin1Char('\n')));
}

void ShowIds(TEnginePage& Page, const TZelvoPayment& Shown) {
  Page.SetText(kServerId, Shown.ServerPaymentID);
  Page.SetText(kClientId, Shown.ClientPaymentID);
}

// The buttons run the payment logic (tesselbench/payments/Zelvo.h) as hand
// code: the engine has no kind for a state a page keeps between buttons (the
// QR drawn last and the amount it belongs to, which "Распечатать QR на ККТ"
// prints) nor for a log memo that keeps its earlier lines.
//
// One button's work: the log lines it wrote (its heading also after a
// failure), what it shows, then the failure's code ends the handler.
template <class Work>
TStep Run(Work W) {
  return Do([W](TEnginePage& Page) {
    TZelvoLog Log;
    Log.Indent = Zelvo(Page).LogIndent();
    const int Code = W(Page, Driver().Instance(), Log);
    AddLog(Page, Log.Lines);
    ShowQr(Page);
    Page.Check(Code);
  });
}

TPageSpec ZelvoSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmZelvo");
  Spec.Caption = N_("Zelvo");
  Spec.Controls = {
      EditField({.Name = kSum, .Caption = N_("Сумма, руб:"), .Default = QStringLiteral("10.50")}),
      EditField({.Name = kServerId, .Caption = N_("ID платежа на сервере:")}),
      EditField({.Name = kClientId, .Caption = N_("ID платежа Клиента:")}),
      EditField({.Name = kLink, .Caption = N_("Кассовая ссылка:")}),
      PictureField({.Name = kQr, .AccessibleName = N_("QR-код"), .MinimumSide = 180}),
      MemoField(kLog, N_("Журнал:")).Live().InNewColumn()};
  Spec.Buttons = {
      Button("btnCreatePayData", N_("Создать оплату"))
          .Does({Run([](TEnginePage& Page, IDriver& D, TZelvoLog& Log) {
            const TMoney Amount = Sum(Page);
            TZelvoPayment Shown;
            const int Code =
                ZelvoCreatePayment(D, Amount, Page.Text(kSum), Zelvo(Page).Qr(), Shown, Log);
            ShowIds(Page, Shown);
            return Code;
          })}),
      Button("btnCreatePayDataByLink", N_("Создать оплату по ссылке"))
          .Does({Run([](TEnginePage& Page, IDriver& D, TZelvoLog& Log) {
            const TMoney Amount = Sum(Page);
            TZelvoPayment Shown;
            const int Code = ZelvoCreatePaymentByLink(D, Page.Text(kLink), Amount,
                                                      Page.Text(kSum), Zelvo(Page).Qr(), Shown, Log);
            ShowIds(Page, Shown);
            return Code;
          })}),
      Button("btnCreateCashRegisterCode", N_("Создать кассовую ссылку"))
          .Does({Run([](TEnginePage& Page, IDriver& D, TZelvoLog& Log) {
            TZelvoPayment Shown;
            const int Code = ZelvoCreateLink(D, Page.Text(kSum), Zelvo(Page).Qr(), Shown, Log);
            Page.SetText(kLink, Shown.CashRegisterCode);
            return Code;
          })}),
      // No device call: the link edit drawn as QR, remembered with the amount
      // shown now (an empty link clears the QR).
      Button("btnShowLink", N_("Показать кассовую ссылку"))
          .Does({Do([](TEnginePage& Page) {
            Zelvo(Page).Qr().Remember(Page.Text(kLink), Page.Text(kSum));
            ShowQr(Page);
          })})
          .WithoutProtocol(),
      Button("btnCheckStatus", N_("Проверить статус"))
          .Does({Run([](TEnginePage&, IDriver& D, TZelvoLog& Log) {
            return ZelvoCheckStatus(D, Log);
          })}),
      Button("btnCancel", N_("Отмена операции"))
          .Does({Run([](TEnginePage&, IDriver& D, TZelvoLog& Log) {
            return ZelvoCancelPayment(D, Log);
          })}),
      Button("btnRefund", N_("Возврат"))
          .Does({Run([](TEnginePage& Page, IDriver& D, TZelvoLog& Log) {
            const TMoney Amount = Sum(Page);
            return ZelvoRefundPayment(D, Page.Text(kServerId), Amount, Log);
          })}),
      // The QR with the amount it was made for; nothing before a QR exists.
      Button("btnPrintQR", N_("Распечатать QR на ККТ"))
          .Does({Do([](TEnginePage& Page) {
            Page.Check(PrintZelvoQr(Driver().Instance(), Zelvo(Page).Qr()));
          })})};
  // The driver keeps the link in its settings: shown when the page is.
  Spec.OnUpdatePage = [](TEnginePage& Page) {
    if (DriverExists()) Page.SetText(kLink, Driver()->ZelvoCashRegisterCode());
  };
  return Spec;
}

}  // namespace

TfmZelvo::TfmZelvo(QWidget* Parent) : TEnginePage(ZelvoSpec(), Parent) {}

void TfmZelvo::UpdateObject() {
  if (DriverExists()) Driver()->SetZelvoCashRegisterCode(Text(kLink));
}

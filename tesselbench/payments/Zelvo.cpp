/*
 * Runs the fast-payment page's operations as driver sequences that stop at the first non-zero
 * result and return it, appending a header, the status and the processing response to a TZelvoLog.
 * TZelvoQrState holds the QR text with its amount text; the creation functions replace it only
 * after their driver call succeeds, and Picture and PrintZelvoQr read it back. PaymentLineWidth
 * and PaymentSumLine size and centre the amount line printed under the QR, and
 * ZelvoWaitFinalStatus polls the status with an optional pause between queries.
 */
#include "tesselbench/payments/Zelvo.h"

#include "common/text/Intl.h"
#include "tesselbench/payments/QrImage.h"

// Codes are 1-based: Status 4 reads Names[3], "успешно выполнен"; 0, negative values and values
// above 9 give the unknown text.
QString ZelvoStatusName(int Status) {
  static const char* const Names[] = {
      N_("новый"),          N_("создан в процессинге"), N_("в процессе выполнения в процессинге"),
      N_("успешно выполнен"), N_("ошибка"),             N_("отменен"),
      N_("частично возвращен"), N_("возвращен полностью"), N_("в процессе возврата")};
  if (Status < 1 || Status > 9) return QString::fromUtf8(_("Неизвестный"));
  return QString::fromUtf8(_(Names[Status - 1]));
}

// Text and amount are replaced together, so a stored code never keeps an older amount.
void TZelvoQrState::Remember(const QString& Text, const QString& Sum) {
  if (Text.isEmpty()) {
    FQr.reset();
    return;
  }
  FQr = TZelvoQr{Text, Sum};
}

// The bitmap is rebuilt from the text on every call; nothing is cached.
QImage TZelvoQrState::Picture(QSize Box) const {
  return DrawQrInBox(FQr ? QrBitmap(FQr->Text) : QImage(), Box);
}

// FontType 1 stays set on the driver afterwards. E.g. PrintWidth 576 with CharWidth 12 gives 48
// characters; a failed metrics call, a non-positive char width or a zero quotient gives 40.
int PaymentLineWidth(IDriver& Driver) {
  constexpr int kDefaultWidth = 40;
  Driver.SetFontType(1);
  if (Driver.GetFontMetrics() != 0) return kDefaultWidth;
  const int CharWidth = Driver.CharWidth();
  if (CharWidth <= 0) return kDefaultWidth;  // a device that reports no width
  const int Width = Driver.PrintWidth() / CharWidth;
  return Width > 0 ? Width : kDefaultWidth;
}

// Centring is by character count: with Width 48 and a 30-character text, (48 - 30) / 2 = 9 blanks
// go before it; a text wider than Width is returned as is.
QString PaymentSumLine(const QString& Sum, int Width) {
  const QString Text = QString::fromUtf8(_("Сумма к оплате: ")) + Sum + QString::fromUtf8(_("руб."));
  if (Width < Text.size()) return Text;
  return QString((Width - Text.size()) / 2, QLatin1Char(' ')) + Text;
}

int PrintZelvoQr(IDriver& Driver, const TZelvoQrState& State) {
  if (!State.Qr()) return 0;
  const TZelvoQr Qr = *State.Qr();
  // The driver's BarCode is saved before the sequence and written back after it, whether a step
  // fails, succeeds or throws; a thrown exception is rethrown after the restore.
  const QString Saved = Driver.BarCode();
  const auto Run = [&]() -> int {
    Driver.SetBarCode(Qr.Text);
    Driver.SetBarcodeType(3);
    Driver.SetBarcodeStartBlockNumber(0);
    Driver.SetBarcodeParameter1(0);
    Driver.SetBarcodeParameter2(0);
    Driver.SetBarcodeParameter3(7);
    Driver.SetBarcodeParameter4(0);
    Driver.SetBarcodeParameter5(1);
    Driver.SetBarcodeAlignment(0);
    if (const int Code = Driver.LoadAndPrint2DBarcode()) return Code;
    Driver.SetStringForPrinting(QStringLiteral(" "));
    if (const int Code = Driver.PrintString()) return Code;
    // The width is measured after the barcode is printed, and measuring sets FontType 1 before the
    // amount line is sent.
    const int Width = PaymentLineWidth(Driver);
    Driver.SetStringForPrinting(PaymentSumLine(Qr.Sum, Width));
    if (const int Code = Driver.PrintString()) return Code;
    Driver.SetStringQuantity(14);
    return Driver.FeedDocument();
  };
  int Code = 0;
  try {
    Code = Run();
  } catch (...) {
    Driver.SetBarCode(Saved);
    throw;
  }
  Driver.SetBarCode(Saved);
  return Code;
}

namespace {

// Label is decoded as Latin-1, so only plain ASCII labels come through unchanged.
void LogResponse(IDriver& Driver, TZelvoLog& Log, const char* Label) {
  Log.Add(QString::fromLatin1(Label) + Driver.ZelvoProcessingResponse());
}

void LogStatus(IDriver& Driver, TZelvoLog& Log) {
  const int Status = Driver.ZelvoPayStatus();
  Log.Add(QStringLiteral("Pay status:%1 [%2]").arg(Status).arg(ZelvoStatusName(Status)));
}

void ShowIds(IDriver& Driver, TZelvoPayment& Shown) {
  Shown.ServerPaymentID = Driver.ZelvoServerPaymentID();
  Shown.ClientPaymentID = Driver.ZelvoClientPaymentID();
}

}  // namespace

int ZelvoCreatePayment(IDriver& Driver, TMoney Sum, const QString& SumText, TZelvoQrState& State,
                       TZelvoPayment& Shown, TZelvoLog& Log) {
  Log.Add(QStringLiteral("CREATE PAY DATA"));
  // The ids are cleared first, so a failure leaves none shown; the QR remembered is BarCode as
  // ZelvoCreatePayData left it, and an empty BarCode clears the stored QR.
  Shown.ServerPaymentID.clear();
  Shown.ClientPaymentID.clear();
  Driver.SetSumm1(Sum);
  if (const int Code = Driver.ZelvoCreatePayData()) return Code;
  ShowIds(Driver, Shown);
  State.Remember(Driver.BarCode(), SumText);
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoCreatePaymentByLink(IDriver& Driver, const QString& Link, TMoney Sum,
                             const QString& SumText, TZelvoQrState& State, TZelvoPayment& Shown,
                             TZelvoLog& Log) {
  Log.Add(QStringLiteral("CREATE PAY DATA BY CODE"));
  Shown.ServerPaymentID.clear();
  Shown.ClientPaymentID.clear();
  Driver.SetZelvoCashRegisterCode(Link);
  Driver.SetSumm1(Sum);
  if (const int Code = Driver.ZelvoCreatePayDataByCode()) return Code;
  // The link's QR only for a payment that was made.
  State.Remember(Link, SumText);
  ShowIds(Driver, Shown);
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoCreateLink(IDriver& Driver, const QString& SumText, TZelvoQrState& State,
                    TZelvoPayment& Shown, TZelvoLog& Log) {
  Shown.CashRegisterCode.clear();
  if (const int Code = Driver.ZelvoCreateCashRegisterCode()) return Code;
  Shown.CashRegisterCode = Driver.ZelvoCashRegisterCode();
  State.Remember(Shown.CashRegisterCode, SumText);
  // SaveParams runs after the link is shown and remembered, so if it fails its code is returned
  // while the new link and its QR stay in place.
  if (const int Code = Driver.SaveParams()) return Code;
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoCheckStatus(IDriver& Driver, TZelvoLog& Log) {
  Log.Add(QStringLiteral("STATUS"));
  if (const int Code = Driver.ZelvoGetPayStatus()) return Code;
  LogStatus(Driver, Log);
  Log.Add(QStringLiteral("Is status final: ") +
          (Driver.ZelvoIsStatusFinal() ? QStringLiteral("True") : QStringLiteral("False")));
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoCancelPayment(IDriver& Driver, TZelvoLog& Log) {
  Log.Add(QStringLiteral("CANCEL"));
  if (const int Code = Driver.ZelvoCancel()) return Code;
  LogStatus(Driver, Log);
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoRefundPayment(IDriver& Driver, const QString& ServerPaymentID, TMoney Sum,
                       TZelvoLog& Log) {
  Log.Add(QStringLiteral("REFUND"));
  Driver.SetZelvoServerPaymentID(ServerPaymentID);
  Driver.SetSumm1(Sum);
  if (const int Code = Driver.ZelvoRefund()) return Code;
  LogStatus(Driver, Log);
  LogResponse(Driver, Log, "Processing response: ");
  return 0;
}

int ZelvoWaitFinalStatus(IDriver& Driver, int MaxQueries, bool& Final,
                         const std::function<void()>& Pause) {
  Final = false;
  // At least one query is made even when MaxQueries is 0 or negative, and Pause runs only between
  // queries. E.g. MaxQueries 3 without a final status makes three queries and two pauses, then
  // returns 0 with Final false.
  for (int Query = 0; Query < std::max(1, MaxQueries); ++Query) {
    if (Query > 0 && Pause) Pause();
    if (const int Code = Driver.ZelvoGetPayStatus()) return Code;
    if (Driver.ZelvoIsStatusFinal()) {
      Final = true;
      return 0;
    }
  }
  return 0;
}

#pragma once
// The Zelvo fast-payment page's logic, free of widgets: the status names,
// the QR code the page remembers together with the amount it was drawn for,
// the line width and centred amount line, and the driver sequences of the
// page's buttons. Each sequence returns 0 or the code of the call that
// failed; nothing after a failed call is sent and no QR is remembered for a
// payment that failed.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "driver/IDriver.h"
#include "driver/Money.h"

// StatusCodeToStr: 1 "новый" ... 9 "в процессе возврата", other "Неизвестный".
QString ZelvoStatusName(int Status);

// The QR code drawn last and the amount text it belongs to.
struct TZelvoQr {
  QString Text;
  QString Sum;
};

// The QR the page shows and would print.
class TZelvoQrState {
 public:
  // A QR drawn for this text and amount; an empty text clears the QR, so
  // that "Распечатать QR на ККТ" never prints an old code with a new amount.
  void Remember(const QString& Text, const QString& Sum);
  const std::optional<TZelvoQr>& Qr() const { return FQr; }
  // The paint box's picture of the remembered QR (white without one).
  QImage Picture(QSize Box) const;

 private:
  std::optional<TZelvoQr> FQr;
};

// Characters per line: FontType 1 and GetFontMetrics; 40 when that fails or
// reports no character width, else PrintWidth / CharWidth.
int PaymentLineWidth(IDriver& Driver);
// "Сумма к оплате: <Sum>руб." centred by characters in Width: (Width −
// length) div 2 blanks before it when it fits.
QString PaymentSumLine(const QString& Sum, int Width);

// "Распечатать QR на ККТ": the remembered QR as a QR code (BarcodeType 3,
// parameters 0, 0, 7, 0, 1), a blank line, the centred amount it belongs to,
// 14 lines fed. Every call is checked; BarCode is restored in every case.
// Without a QR nothing is sent.
int PrintZelvoQr(IDriver& Driver, const TZelvoQrState& State);

// The page's log: lines indented by Indent blanks.
struct TZelvoLog {
  QStringList Lines;
  int Indent = 0;
  void Add(const QString& Line) { Lines << QString(Indent, QLatin1Char(' ')) + Line; }
};

// What the creation buttons show afterwards.
struct TZelvoPayment {
  QString ServerPaymentID;
  QString ClientPaymentID;
  QString CashRegisterCode;
};

// "Создать оплату": ZelvoCreatePayData for the amount; the QR of BarCode is
// remembered with the amount only after success.
int ZelvoCreatePayment(IDriver& Driver, TMoney Sum, const QString& SumText, TZelvoQrState& State,
                       TZelvoPayment& Shown, TZelvoLog& Log);
// "Создать оплату по ссылке": the link as ZelvoCashRegisterCode and
// ZelvoCreatePayDataByCode; the link's QR is remembered only after success.
int ZelvoCreatePaymentByLink(IDriver& Driver, const QString& Link, TMoney Sum,
                             const QString& SumText, TZelvoQrState& State, TZelvoPayment& Shown,
                             TZelvoLog& Log);
// "Создать кассовую ссылку": ZelvoCreateCashRegisterCode, its QR remembered,
// SaveParams.
int ZelvoCreateLink(IDriver& Driver, const QString& SumText, TZelvoQrState& State,
                    TZelvoPayment& Shown, TZelvoLog& Log);
// "Проверить статус", "Отмена операции", "Возврат".
int ZelvoCheckStatus(IDriver& Driver, TZelvoLog& Log);
int ZelvoCancelPayment(IDriver& Driver, TZelvoLog& Log);
int ZelvoRefundPayment(IDriver& Driver, const QString& ServerPaymentID, TMoney Sum,
                       TZelvoLog& Log);

// Asks the status until it is final, at most MaxQueries times: a payment
// that never settles ends the loop. Returns the code of the last query
// (0 and Final false when the limit was reached).
constexpr int kMaxZelvoStatusQueries = 60;
int ZelvoWaitFinalStatus(IDriver& Driver, int MaxQueries, bool& Final,
                         const std::function<void()>& Pause = {});

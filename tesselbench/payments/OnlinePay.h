#pragma once
// The online payment page's lists and the reading of the last payment, free
// of widgets.

#include <QString>
#include <QStringList>

#include "driver/IDriver.h"
#include "driver/Money.h"

QStringList PaymentSystemItems();     // "1 - МОБИ" (OPSystem = index + 1)
QStringList TransactionTypeItems();   // OPTransactionType = index + 1
QStringList BarcodeInputItems();      // OPBarcodeInputType = index
// The requisite numbers offered: "<code> - <name>", and their codes.
QStringList RequisiteItems();
int RequisiteCode(int Index);
// "<code> - <text>" of a transaction status.
QString TransactionStatusText(int Status);

// "Онлайн платеж": the lists' choices, the amount and the payment's id;
// OnlinePay (its result is shown, not checked).
int MakeOnlinePayment(IDriver& Driver, int SystemIndex, int TypeIndex, int InputIndex, TMoney Sum,
                      const QString& PaymentId);

// What "Получить статус последнего платежа" shows. An index is -1 when the
// device names a system or type the list lacks (no item is selected then).
struct TLastPayment {
  int SystemIndex = -1;
  int TypeIndex = -1;
  TMoney Sum;
  QString Status;
  QString PaymentId;
};
int ReadLastPayment(IDriver& Driver, TLastPayment& Shown);
// "Получить реквизит последнего платежа": the value, empty after a failure.
int ReadLastRequisite(IDriver& Driver, int RequisiteIndex, QString& Value);

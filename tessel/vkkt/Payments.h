#pragma once
// What the virtual KKT's payment terminal keeps (Payments.cpp): the Zelvo
// payments and the cash register's link, the last online payment with the
// receipt the terminal printed for it, and the text buffer being signed.
// Lost at a power-off.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

#include "tessel/Codec.h"

namespace vkkt {

class TDevice;

struct TZelvoPaymentRecord {
  QString ClientId;
  std::int64_t Sum = 0;  // kopecks
  std::int64_t Refunded = 0;
  int Status = 2;
};

struct TPaymentState {
  std::map<QString, TZelvoPaymentRecord> Zelvo;  // by server id
  int ZelvoCount = 0;
  QString CashRegisterCode;
  struct TOnline {
    int System = 1, Type = 1, Input = 0, Status = 3;
    std::int64_t Sum = 0;
    QString Id;
    QStringList Receipt;  // the terminal's receipt lines
  };
  std::optional<TOnline> Online;
  int OnlineCount = 0;
  int ReceiptLine = -1;  // the next line to read, -1 before ReadLastReceipt
  QStringList TextBlocks;
};

std::uint8_t HandlePaymentCommand(TDevice& Device, const tessel::TRequest& Request,
                                  tessel::TFieldValues& Answer);

}  // namespace vkkt

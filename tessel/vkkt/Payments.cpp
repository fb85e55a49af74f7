// The virtual KKT's payment terminal. Zelvo payments go on one status a
// query (2 created, 3 in progress, 4 paid) and can be cancelled until paid,
// refunded in part or whole once paid. An online payment through the MOBI
// system is approved at once and the terminal prints its receipt, which the
// Kintal commands read back line by line with its MAC. The Kintal text
// buffer takes blocks of at most 245 characters in order and signs them
// with the CRC-32 of their Windows-1251 text, modulo 10^9.

#include "tessel/vkkt/Payments.h"

#include "common/text/CodePage.h"
#include "tessel/Crc32.h"
#include "tessel/PaymentCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;

// Checked against the QString length before the conversion to Windows-1251.
constexpr int kMaxTextBlockChars = 245;
// Once this many blocks are held, further blocks are refused until the buffer is cleared.
constexpr int kMaxTextBlocks = 256;
// Keeps the MAC to at most nine decimal digits. For example, a CRC of 4294967295 gives 294967295.
constexpr std::uint32_t kMacModulus = 1000000000u;

QByteArray Cp1251(const QString& Text) {
  return QByteArray::fromStdString(varkon::Utf8ToCp1251(Text.toStdString()));
}

std::uint32_t Mac(const QByteArray& Bytes) {
  return tessel::Crc32(Bytes) % kMacModulus;
}

// The inverse of SetMoney, which multiplies kopecks by 100. Integer division drops any remainder
// below 100 units.
std::int64_t Kopecks(const tessel::TFieldValues& R) {
  return R.Money("Summ").Units() / 100;
}

QString Response(const QString& Id, int Status) {
  return QStringLiteral("{\"id\":\"%1\",\"status\":%2}").arg(Id).arg(Status);
}

// Statuses 4 to 8 are final. A query on a final payment reports Flags 1, and a cancellation of one
// is refused. Status 7 counts as final, yet kZelvoRefund still accepts it.
bool Final(int Status) {
  return Status == 4 || Status == 5 || Status == 6 || Status == 7 || Status == 8;
}

void SetMoney(tessel::TFieldValues& A, std::int64_t Kopecks) {
  A.Set("Summ", QVariant::fromValue(TMoney::FromUnits(Kopecks * 100)));
}

}  // namespace

// Creates the state on first use, so a device that has not handled any payment command yet holds
// none.
TPaymentState& TDevice::PaymentState() {
  if (!FPayments) FPayments = std::make_shared<TPaymentState>();
  return *FPayments;
}

std::uint8_t HandlePaymentCommand(TDevice& Device, const tessel::TRequest& Request,
                                  tessel::TFieldValues& A) {
  // Every payment command checks the operator's password first and returns its error unchanged.
  if (std::uint8_t E = Device.AcceptOperator(Request.Password)) return E;
  TPaymentState& S = Device.PaymentState();
  const tessel::TFieldValues& R = Request.Fields;
  const auto NewPayment = [&](std::int64_t Sum) -> QString {
    // The counter is incremented before it is formatted. The first payment is therefore "ZV"
    // followed by 0000000001, its client id is "C1", and it starts at status 2 with nothing
    // refunded.
    const QString Id = QStringLiteral("ZV%1").arg(++S.ZelvoCount, 10, 10, QLatin1Char('0'));
    S.Zelvo[Id] = TZelvoPaymentRecord{QStringLiteral("C%1").arg(S.ZelvoCount), Sum, 0, 2};
    A.Set("ServerPaymentID", Id);
    A.Set("ClientPaymentID", S.Zelvo[Id].ClientId);
    return Id;
  };
  const auto Find = [&]() -> TZelvoPaymentRecord* {
    // Looks up the request's ServerPaymentID. The returned pointer stays valid while the map keeps
    // the entry, because std::map does not move its nodes.
    const auto It = S.Zelvo.find(R.Text("ServerPaymentID"));
    return It == S.Zelvo.end() ? nullptr : &It->second;
  };
  switch (Request.Command->Code) {
    case cmd::kZelvoCreatePayData: {
      if (Kopecks(R) <= 0) return kBadParameter;
      const QString Id = NewPayment(Kopecks(R));
      A.Set("Link", QStringLiteral("https://qr.zelvo.example/pay/") + Id);
      return kOk;
    }
    case cmd::kZelvoCreatePayDataByCode: {
      // A payment by code needs the cash register code, created earlier by
      // kZelvoCreateCashRegisterCode, and a Link equal to it.
      if (Kopecks(R) <= 0 || S.CashRegisterCode.isEmpty() || R.Text("Link") != S.CashRegisterCode)
        return kBadParameter;
      const QString Id = NewPayment(Kopecks(R));
      A.Set("Response", Response(Id, 2));
      return kOk;
    }
    case cmd::kZelvoCreateCashRegisterCode:
      // Made once from the serial number. Later calls return the same code.
      if (S.CashRegisterCode.isEmpty())
        S.CashRegisterCode = QStringLiteral("https://qr.zelvo.example/cash/%1")
                                 .arg(Device.Identity().SerialNumber);
      A.Set("Response", QStringLiteral("{\"code\":\"%1\"}").arg(S.CashRegisterCode));
      A.Set("Link", S.CashRegisterCode);
      return kOk;
    case cmd::kZelvoGetPayStatus: {
      TZelvoPaymentRecord* P = Find();
      if (!P) return kBadParameter;
      // Each query advances the payment by one step. The first query on a new payment reports 3,
      // the second reports 4 (paid), and 4 then stays.
      if (P->Status == 2 || P->Status == 3) ++P->Status;  // the processing goes on
      A.Set("Status", P->Status);
      A.Set("Flags", Final(P->Status) ? 1 : 0);
      A.Set("Response", Response(R.Text("ServerPaymentID"), P->Status));
      return kOk;
    }
    case cmd::kZelvoCancel: {
      TZelvoPaymentRecord* P = Find();
      if (!P) return kBadParameter;
      // Only a payment still at 2 or 3 can be cancelled.
      if (Final(P->Status)) return kWrongMode;
      P->Status = 6;
      A.Set("Status", P->Status);
      A.Set("Response", Response(R.Text("ServerPaymentID"), P->Status));
      return kOk;
    }
    case cmd::kZelvoRefund: {
      TZelvoPaymentRecord* P = Find();
      if (!P) return kBadParameter;
      if (P->Status != 4 && P->Status != 7) return kWrongMode;
      const std::int64_t Sum = Kopecks(R);
      // A refund is bounded by what is left. For a 1000-kopeck payment with 300 already refunded,
      // at most 700 is accepted. Refunding all 700 gives status 8, and anything less gives 7.
      if (Sum <= 0 || Sum > P->Sum - P->Refunded) return kBadParameter;
      P->Refunded += Sum;
      P->Status = P->Refunded == P->Sum ? 8 : 7;
      A.Set("Status", P->Status);
      A.Set("Response", Response(R.Text("ServerPaymentID"), P->Status));
      return kOk;
    }
    case cmd::kOnlinePay: {
      TPaymentState::TOnline P;
      P.System = static_cast<int>(R.UInt("System"));
      P.Type = static_cast<int>(R.UInt("TransactionType"));
      P.Input = static_cast<int>(R.UInt("BarcodeInput"));
      P.Sum = Kopecks(R);
      P.Id = R.Text("PaymentId");
      // System must be 1, the type 1 to 3 and the input 0 to 2. A zero sum is allowed only for
      // type 3.
      if (P.System != 1 || P.Type < 1 || P.Type > 3 || P.Input > 2 || P.Sum < 0 ||
          (P.Type != 3 && P.Sum == 0))
        return kBadParameter;
      // The counter advances only when the request brings no id of its own.
      if (P.Id.isEmpty()) P.Id = QString::number(++S.OnlineCount);
      static const char* const Kinds[] = {"ОПЛАТА", "ВОЗВРАТ ОПЛАТЫ", "ОТМЕНА ОПЛАТЫ"};
      // The type was checked to be 1 to 3, so Type - 1 indexes Kinds within range. The payment
      // keeps TOnline's default status of 3.
      P.Receipt = {QStringLiteral("КИНТАЛ-К / МОБИ"), QString::fromUtf8(Kinds[P.Type - 1]),
                   QStringLiteral("СУММА: %1").arg(MoneyText(P.Sum)),
                   QStringLiteral("ID: %1").arg(P.Id),
                   Device.Now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                   QStringLiteral("ОДОБРЕНО")};
      // Replaces any earlier online payment. ReceiptLine goes back to -1, so the new receipt must
      // be opened with kReadLastReceipt before its lines can be read.
      S.Online = P;
      S.ReceiptLine = -1;
      return kOk;
    }
    case cmd::kOPGetLastStatus:
      if (!S.Online) return kEndOfData;
      A.Set("System", S.Online->System);
      A.Set("TransactionType", S.Online->Type);
      SetMoney(A, S.Online->Sum);
      A.Set("Status", S.Online->Status);
      A.Set("PaymentId", S.Online->Id);
      return kOk;
    case cmd::kOPGetLastRequisite: {
      if (!S.Online) return kEndOfData;
      const TPaymentState::TOnline& P = *S.Online;
      QString Value;
      // Only numbers 1 to 10 and 254 are known. Any other number is refused.
      switch (R.UInt("Number")) {
        case 1: Value = QStringLiteral("ALI") + P.Id; break;
        case 2: Value = QStringLiteral("Alipay"); break;
        case 3: Value = QStringLiteral("user%1").arg(S.OnlineCount); break;
        case 4: Value = Device.Now().toString(Qt::ISODate); break;
        case 5: Value = MoneyText(P.Sum * 100 / 1250); break;  // at 12.50 a yuan
        case 6: Value = QStringLiteral("12.50"); break;
        case 7: Value = P.Id; break;
        case 8: Value = QStringLiteral("MOBI-%1").arg(P.Id); break;
        case 9: Value = QStringLiteral("SUCCESS"); break;
        case 10: Value = QStringLiteral("OK"); break;
        case 254: Value = QString(); break;  // no error
        default: return kBadParameter;
      }
      A.Set("Value", Value);
      return kOk;
    }
    case cmd::kReadLastReceipt:
      if (!S.Online) return kEndOfData;
      S.ReceiptLine = 0;
      return kOk;
    case cmd::kReadLastReceiptLine:
      if (!S.Online || S.ReceiptLine < 0 || S.ReceiptLine >= S.Online->Receipt.size())
        return kEndOfData;
      A.Set("Line", Cp1251(S.Online->Receipt[S.ReceiptLine++]));
      return kOk;
    case cmd::kReadLastReceiptMac:
      if (!S.Online) return kEndOfData;
      // The MAC covers every receipt line joined with '\n', however many lines have been read.
      A.Set("KPK", static_cast<qulonglong>(Mac(Cp1251(S.Online->Receipt.join('\n')))));
      return kOk;
    case cmd::kKintalClearBuffer:
      S.TextBlocks.clear();
      return kOk;
    case cmd::kKintalAddTextBlock: {
      const QString Text = R.Text("Text");
      // Blocks must arrive numbered from 0 without gaps, because Number has to equal the count
      // already held. Repeating or skipping a number is refused.
      if (static_cast<int>(R.UInt("Number")) != S.TextBlocks.size() || Text.isEmpty() ||
          Text.size() > kMaxTextBlockChars || S.TextBlocks.size() >= kMaxTextBlocks)
        return kBadParameter;
      S.TextBlocks << Text;
      return kOk;
    }
    case cmd::kKintalCreateMac:
      // Count must equal the number of blocks held. The MAC covers the blocks joined with no
      // separator and leaves the buffer as it is.
      if (S.TextBlocks.isEmpty() || static_cast<int>(R.UInt("Count")) != S.TextBlocks.size())
        return kBadParameter;
      A.Set("KPK", static_cast<qulonglong>(Mac(Cp1251(S.TextBlocks.join(QString())))));
      return kOk;
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

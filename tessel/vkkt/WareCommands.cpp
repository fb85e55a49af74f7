// The virtual KKT's ware base and its fiscal-memory read-outs. Wares are
// kept by code (1..9999) with department, price, taxes and name; only the
// administrator changes them, never while a receipt is open. This model's
// receipts name no ware codes, so a ware's registers hold nothing. The
// fiscal memory of older models is the FN here: its totals are the
// non-clearable registers, its last record the FN's last shift report or
// registration; initialising and checking it are functions the FN lacks.

#include "tessel/FfdTags.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;
namespace doc = tessel::ffd::doc;

QVariant MoneyOf(std::int64_t Kopecks) {
  return QVariant::fromValue(TMoney::FromUnits(Kopecks * (TMoney::kScale / 100)));
}

bool ValidWare(const TWare& W) {
  if (W.Department < 0 || W.Department > kDepartmentCount || W.Price < 0) return false;
  if (W.Text.size() > kMaxWareText) return false;
  for (int T : W.Taxes)
    if (T < 0 || T > kTaxGroupCount) return false;
  return true;
}

std::uint8_t LastFMRecord(TDevice& Device, tessel::TFieldValues& A) {
  const TFiscalStorage FN = Device.FN();
  const auto& Docs = FN.Documents();
  for (auto It = Docs.rbegin(); It != Docs.rend(); ++It) {
    const bool ShiftTotal = It->Type == doc::kCloseShift;
    if (!ShiftTotal && It->Type != doc::kRegistration && It->Type != doc::kReregistration)
      continue;
    A.Set("Type", ShiftTotal ? 1 : 0);
    A.Set("TypeEx", ShiftTotal ? 1 : 0);
    A.Set("Date", It->Time.date());
    return kOk;
  }
  return kFNNoData;
}

}  // namespace

std::uint8_t HandleWareCommand(TDevice& Device, const tessel::TRequest& Request,
                               tessel::TFieldValues& A) {
  const std::uint32_t Pw = Request.Password;
  const tessel::TFieldValues& R = Request.Fields;
  const int Operator = Device.OperatorOf(Pw);
  if (!Operator) return kWrongPassword;
  auto& Wares = Device.ServiceMemory().Wares;
  const std::uint16_t Code = Request.Command->Code;
  if (Code == cmd::kFMRecordsSum) {
    const char* Names[] = {"Sale", "ReturnSale", "Buy", "ReturnBuy"};
    const TReceiptType Types[] = {TReceiptType::Sale, TReceiptType::ReturnSale, TReceiptType::Buy,
                                  TReceiptType::ReturnBuy};
    for (int I = 0; I < 4; ++I) {
      TMoneyUnits V = 0;
      QString Name;
      Device.CashRegister(Pw, reg::NonClearable(static_cast<int>(Types[I])), V, Name);
      A.Set(Names[I], MoneyOf(V));
    }
    return kOk;
  }
  if (Code == cmd::kLastFMRecordDate) return LastFMRecord(Device, A);
  if (Code == cmd::kInitFM || Code == cmd::kCheckFM) return kNotSupported;

  const int WareCode = static_cast<int>(R.UInt("WareCode"));
  if (WareCode < 1 || WareCode > kMaxWareCode) return kBadParameter;
  const auto Found = Wares.find(WareCode);
  switch (Code) {
    case cmd::kReadWare:
      if (Found == Wares.end()) return kBadParameter;
      A.Set("Department", Found->second.Department);
      A.Set("Price", MoneyOf(Found->second.Price));
      for (int I = 0; I < 4; ++I) A.Set("Tax" + std::to_string(I + 1), Found->second.Taxes[I]);
      A.Set("Text", Found->second.Text);
      return kOk;
    case cmd::kUpdateWare: {
      if (Operator != kAdministrator) return kNeedsAdministrator;
      if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
      TWare W;
      W.Department = static_cast<int>(R.UInt("Department"));
      const TMoney Price = R.Money("Price");
      W.Price = Price.Units() / (TMoney::kScale / 100);
      for (int I = 0; I < 4; ++I) W.Taxes[I] = static_cast<int>(R.UInt("Tax" + std::to_string(I + 1)));
      W.Text = R.Text("Text");
      if (!ValidWare(W)) return kBadParameter;
      Wares[WareCode] = W;
      return kOk;
    }
    case cmd::kRemoveWare:
      if (Operator != kAdministrator) return kNeedsAdministrator;
      if (Found == Wares.end()) return kBadParameter;
      if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
      Wares.erase(Found);
      return kOk;
    case cmd::kWareCashRegs:
      if (Found == Wares.end()) return kBadParameter;
      for (const char* Name : {"SaleRec", "BuyRec", "SaleReturnRec", "BuyReturnRec", "SaleSession",
                               "BuySession", "SaleReturnSession", "BuyReturnSession"})
        A.Set(Name, MoneyOf(0));
      return kOk;
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

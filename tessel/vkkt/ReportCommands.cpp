// Reports the virtual KKT prints on request from its shift registers.
#include <QString>
#include <QStringList>

#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/Registers.h"
#include "tessel/vkkt/ServiceCommands.h"
#include "tessel/vkkt/ServiceMemory.h"

namespace vkkt {

namespace {

// The sign is written separately from the magnitude, so -1205 gives "-12.05" and 7 gives "0.07".
QString Amount(TMoneyUnits Kopecks) {
  const TMoneyUnits Abs = Kopecks < 0 ? -Kopecks : Kopecks;
  return QStringLiteral("%1%2.%3")
      .arg(Kopecks < 0 ? QStringLiteral("-") : QString())
      .arg(Abs / 100)
      .arg(Abs % 100, 2, 10, QLatin1Char('0'));
}

// Departments 1 to 16 are read for receipt type index 0. The read's result code is ignored, so a
// failed read prints 0.00.
QStringList DepartmentLines(TDevice& D, std::uint32_t Pw) {
  QStringList Lines{QStringLiteral("ОТЧЕТ ПО ОТДЕЛАМ")};
  for (int Department = 1; Department <= 16; ++Department) {
    TMoneyUnits Sales = 0;
    QString Name;
    D.CashRegister(Pw, reg::DepartmentTurnover(0, Department), Sales, Name);
    Lines << QStringLiteral("ОТДЕЛ %1: %2").arg(Department, 2).arg(Amount(Sales));
  }
  return Lines;
}

// Each line shows tax groups 1 to 6 for type index 0, as turnover followed by the tax contained in
// it.
QStringList TaxLines(TDevice& D, std::uint32_t Pw) {
  QStringList Lines{QStringLiteral("ОТЧЕТ ПО НАЛОГАМ")};
  for (int Group = 1; Group <= 6; ++Group) {
    TMoneyUnits Turnover = 0, Tax = 0;
    QString Name;
    D.CashRegister(Pw, reg::TaxTurnover(0, Group), Turnover, Name);
    D.CashRegister(Pw, reg::TaxSum(0, Group), Tax, Name);
    Lines << QStringLiteral("НАЛОГ %1: %2 / %3").arg(Group).arg(Amount(Turnover), Amount(Tax));
  }
  return Lines;
}

// The names shown come from the device's register descriptions: closed receipts of the four types,
// then the counts of cash deposits and payouts.
QStringList OperationLines(TDevice& D, std::uint32_t Pw) {
  QStringList Lines{QStringLiteral("ОПЕРАЦИОННЫЕ РЕГИСТРЫ")};
  for (int N : {reg::ReceiptsClosed(0), reg::ReceiptsClosed(1), reg::ReceiptsClosed(2),
                reg::ReceiptsClosed(3), reg::CashInCount, reg::CashOutCount}) {
    std::int64_t Value = 0;
    QString Name;
    D.OperationRegister(Pw, N, Value, Name);
    Lines << QStringLiteral("%1: %2").arg(Name).arg(Value);
  }
  return Lines;
}

// The ware base: code, name and price of each ware.
QStringList WareLines(TDevice& D) {
  QStringList Lines{QStringLiteral("ОТЧЕТ ПО ТОВАРАМ")};
  // Wares are listed in the service memory's iteration order, and an empty base prints a single
  // placeholder line.
  for (const auto& [Code, Ware] : D.ServiceMemory().Wares)
    Lines << QStringLiteral("%1 %2: %3").arg(Code, 4).arg(Ware.Text, Amount(Ware.Price));
  if (Lines.size() == 1) Lines << QStringLiteral("НЕТ ТОВАРОВ");
  return Lines;
}

}  // namespace

// The whole report is built before anything is printed. The first print error stops the printing
// and leaves the report partly on the tape; the lines are printed in font 1.
std::uint8_t PrintRequestedReport(TDevice& Device, std::uint16_t Code, std::uint32_t Password) {
  if (!Device.OperatorOf(Password)) return kWrongPassword;
  if (Device.ECRMode() == kModeReceiptOpen) return kReceiptOpen;
  QStringList Lines;
  switch (Code) {
    case tessel::cmd::kDepartmentReport:
      Lines = DepartmentLines(Device, Password);
      break;
    case tessel::cmd::kTaxReport:
      Lines = TaxLines(Device, Password);
      break;
    case tessel::cmd::kOperationRegReport:
      Lines = OperationLines(Device, Password);
      break;
    case tessel::cmd::kWareReport:
      Lines = WareLines(Device);
      break;
    default:
      return kNotSupported;
  }
  for (const QString& Line : Lines)
    if (std::uint8_t E = Device.PrintString(Password, Line, 1)) return E;
  return kOk;
}

}  // namespace vkkt

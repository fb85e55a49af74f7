#pragma once
// A virtual KKT with three FN documents: the registration (document 1), a
// shift opened (2) and a return of income of 150.50 (3).

#include <gtest/gtest.h>

#include "tessel/vkkt/Device.h"
#include "tesselbench/fn/Rnm.h"

inline constexpr auto kFnTestINN = "7707083893";

// Registers the device's FN with the INN above, so that receipts and reports
// become its documents.
inline void RegisterFn(vkkt::TDevice& Device) {
  for (const auto& [Field, Text] :
       std::vector<std::pair<int, const char*>>{{7, "ООО Ромашка"},
                                                {8, "Иванова А. А."},
                                                {9, "г. Москва, ул. Тверская, 1"},
                                                {10, "ООО ОФД"},
                                                {12, "7704211201"}}) {
    ASSERT_EQ(Device.WriteTable(30, 18, 1, Field, QString::fromUtf8(Text)), 0) << Field;
  }
  vkkt::TRegistrationData Data;
  Data.INN = QString::fromLatin1(kFnTestINN);
  Data.RegistrationNumber = GenerateRnm("1", Data.INN, Device.Identity().SerialNumber);
  Data.TaxSystems = 0x01;
  Data.WorkMode = 0x08;
  vkkt::TDocumentResult Document;
  ASSERT_EQ(Device.FNBuildRegistration(30, Data, false, Document), 0);
}

inline void RegisterAndSell(vkkt::TDevice& Device) {
  RegisterFn(Device);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(Device.OpenSession(30), 0);
  ASSERT_EQ(Device.CashIncome(30, 20000), 0);  // the return is paid out in cash
  vkkt::TItem Item;
  Item.Price = 15050;
  Item.Text = QStringLiteral("Товар");
  ASSERT_EQ(Device.Register(30, vkkt::TReceiptType::ReturnSale, Item), 0);
  vkkt::TCloseParams Close;
  Close.Payments[0] = 15050;
  vkkt::TMoneyUnits Change = 0;
  ASSERT_EQ(Device.CloseReceipt(30, Close, Change), 0);
}

// The slip pages' driver sequences: operations with their advance of the
// operation block's first line, and the print page's "Тестовый чек".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/slip/SlipOperations.h"

using P = TPropertyId;
using M = TMethodId;
using testing::ElementsAre;

TEST(SlipSequence, TestCheckCallsInOrderAndStartsTheNextDocumentAtLineZero) {
  TRecordingDriver Driver;
  Driver.Preset(P::OperationBlockFirstString, 0);
  Driver.Preset(P::StringQuantityInOperation, 40);  // stale: must not count
  // Table 12 field 6, 13 field 2, 15 field 1 (twice).
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 6}}});
  // The four reads answer in order after the open, registration, discount and charge steps: 6, 3,
  // 2, and then a failure (93), so the charge falls back to its default of 2.
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 3}}});
  Driver.Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 2}}});
  Driver.Script(M::ReadTable, 93);  // unreadable: its default, 2
  // The fill calls are not checked, so a 0 here means every checked step succeeded.
  EXPECT_EQ(RunSlipTestCheck(Driver), 0);
  // A WaitForPrinting separates each step, and each table read sits between a standard operation
  // and that wait.
  EXPECT_THAT(Driver.MethodNames(),
              ElementsAre("WaitForPrinting", "ClearSlipDocumentBuffer",
                          "FillSlipDocumentWithUnfiscalInfo", "FillSlipDocumentWithUnfiscalInfo",
                          "OpenStandardFiscalSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardRegistrationOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardDiscountOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardChargeOnSlipDocument", "ReadTable", "WaitForPrinting",
                          "StandardCloseCheckOnSlipDocument", "WaitForPrinting",
                          "PrintSlipDocument", "WaitForPrinting"));
  const auto Calls = Driver.Calls();
  // The two unfiscal lines are numbered from 1; the second is sent with StringNumber 2.
  EXPECT_EQ(Calls[2].Setting(P::StringForPrinting).toString(), QStringLiteral("Строка 1"));
  EXPECT_EQ(Calls[3].Setting(P::StringNumber).toInt(), 2);
  // The first read is table 12 field 6, which is the open block's size.
  EXPECT_EQ(Calls[5].Setting(P::TableNumber).toInt(), 12);
  EXPECT_EQ(Calls[5].Setting(P::FieldNumber).toInt(), 6);
  // The first line of each block, set after each operation: 0 + 6 + 3 = 9
  // before the registration, + 3 before the discount, + 2 before the charge,
  // + 2 before the close.
  EXPECT_EQ(Calls[6].Setting(P::OperationBlockFirstString).toInt(), 9);
  // The registration sends quantity 1.25 and a price of 1273400 units.
  EXPECT_EQ(Calls[7].Setting(P::Quantity).toDouble(), 1.25);
  EXPECT_EQ(Calls[7].Setting(P::Price).value<TMoney>().Units(), 1273400);
  EXPECT_EQ(Calls[9].Setting(P::OperationBlockFirstString).toInt(), 12);
  // The discount sends a Summ1 of 145000 units.
  EXPECT_EQ(Calls[10].Setting(P::Summ1).value<TMoney>().Units(), 145000);
  EXPECT_EQ(Calls[12].Setting(P::OperationBlockFirstString).toInt(), 14);
  // 16 = 14 + 2, the default taken after the failed fourth read.
  EXPECT_EQ(Calls[15].Setting(P::OperationBlockFirstString).toInt(), 16);
  EXPECT_EQ(Calls[16].Setting(P::DiscountOnCheck).toDouble(), 2.35);
  // The print call goes out with InfoType 2 and clears the unfiscal info.
  EXPECT_EQ(Calls[18].Setting(P::InfoType).toInt(), 2);
  EXPECT_TRUE(Calls[18].Setting(P::IsClearUnfiscalInfo).toBool());
  // After the print the first line is back at 0, so the next document starts at its top.
  EXPECT_EQ(Driver.OperationBlockFirstString(), 0);
  // All four scripted reads were consumed: no step skipped a read.
  EXPECT_TRUE(Driver.ScriptUsedUp());
}

TEST(SlipSequence, TestCheckEndsAtTheFirstFailingCheckedCall) {
  TRecordingDriver Driver;
  Driver.Preset(P::OperationBlockFirstString, 0);
  // A failing fill is not checked, so the sequence goes on.
  Driver.Script(M::FillSlipDocumentWithUnfiscalInfo, 51);  // not checked
  // Every table read fails, so each advance takes its default; the open gives 0 + 6 + 3 = 9.
  Driver.ScriptDefault(M::ReadTable, 93);                   // the defaults
  // A failing registration ends the run with its code. The first line keeps the 9 from the open,
  // because a failing operation advances nothing.
  Driver.Script(M::StandardRegistrationOnSlipDocument, 88);
  EXPECT_EQ(RunSlipTestCheck(Driver), 88);
  EXPECT_EQ(Driver.MethodNames().back(), "StandardRegistrationOnSlipDocument");
  EXPECT_EQ(Driver.OperationBlockFirstString(), 9);
}

TEST(SlipSequence, OperationsAdvanceTheFirstLineAndShowTheirOwnResult) {
  struct TCase {
    TSlipOperation Operation;
    std::vector<TRecordingDriver::TAnswer> Reads;  // table reads scripted
    // The first line starts at 10. HeaderPlus3 adds the header's 4 + 3, StringQuantity adds the
    // preset 5, and a failed read (93) uses the default: 6 + 3 for the open table, 2 for the
    // discount table, 17 for the close table.
    int Expected;                                  // first line afterwards, from 10
  };
  const TCase Cases[] = {
      {{M::OpenFiscalSlipDocument, TSlipAdvance::HeaderPlus3}, {}, 10 + 4 + 3},
      {{M::OpenStandardFiscalSlipDocument, TSlipAdvance::OpenTablePlus3}, {{93}}, 10 + 6 + 3},
      {{M::RegistrationOnSlipDocument, TSlipAdvance::StringQuantity}, {}, 10 + 5},
      {{M::StandardRegistrationOnSlipDocument, TSlipAdvance::RegistrationTable},
       {{0, {{P::ValueOfFieldInteger, 4}}}},
       14},
      {{M::StandardChargeOnSlipDocument, TSlipAdvance::DiscountTable}, {{93}}, 12},
      {{M::StandardCloseCheckOnSlipDocument, TSlipAdvance::CloseTable}, {{93}}, 27},
  };
  for (const TCase& C : Cases) {
    TRecordingDriver Driver;
    Driver.Preset(P::OperationBlockFirstString, 10);
    Driver.Preset(P::HeaderStringNumber, 4);
    Driver.Preset(P::StringQuantityInOperation, 5);
    // Each entry scripts one ReadTable answer. Operations that advance by preset properties read
    // no table.
    for (const auto& A : C.Reads) Driver.Script(M::ReadTable, A);
    EXPECT_EQ(RunSlipOperation(Driver, C.Operation), 0);
    EXPECT_EQ(Driver.OperationBlockFirstString(), C.Expected) << MethodName(C.Operation.Method);
    // The operation is the last call: the result panel shows its code.
    EXPECT_EQ(Driver.Calls().back().Method, C.Operation.Method);
    EXPECT_EQ(Driver.ResultCode(), 0);
  }
  // A failing operation advances nothing and its code stays the result.
  TRecordingDriver Driver;
  Driver.Preset(P::OperationBlockFirstString, 10);
  // Nothing is scripted for reads, since a failing operation leaves the first line at 10 and its
  // 69 as the result.
  Driver.Script(M::StandardCloseCheckOnSlipDocument, 69);
  EXPECT_EQ(RunSlipOperation(Driver, {M::StandardCloseCheckOnSlipDocument, TSlipAdvance::CloseTable}),
            69);
  EXPECT_EQ(Driver.ResultCode(), 69);
  EXPECT_EQ(Driver.OperationBlockFirstString(), 10);
}

TEST(SlipSequence, BufferFillAndPrintResetTheFirstLine) {
  // Sample lines are numbered from 1 up to the count asked for.
  EXPECT_EQ(SlipBufferSampleText(2),
            (QStringList{QStringLiteral("Текстовая строка 1"), QStringLiteral("Текстовая строка 2")}));
  TRecordingDriver Driver;
  Driver.Script(M::FillSlipDocumentWithUnfiscalInfo, 0);
  Driver.Script(M::FillSlipDocumentWithUnfiscalInfo, 51);
  // The fill stops at the first failing line: of five lines only two are sent, and the 51 is
  // returned.
  EXPECT_EQ(FillSlipBuffer(Driver, SlipBufferSampleText(5)), 51);
  EXPECT_EQ(Driver.Calls().size(), 2u);
  EXPECT_EQ(Driver.Calls()[1].Setting(P::StringNumber).toInt(), 2);

  // Print and reprint behave alike: success resets the first line to 0, and a failure returns its
  // code and keeps the line at 40.
  for (bool Reprint : {false, true}) {
    TRecordingDriver Printer;
    Printer.Preset(P::OperationBlockFirstString, 40);
    EXPECT_EQ(PrintSlip(Printer, Reprint), 0);
    EXPECT_EQ(Printer.OperationBlockFirstString(), 0);
    Printer.Preset(P::OperationBlockFirstString, 40);
    Printer.Script(Reprint ? M::ReprintSlipDocument : M::PrintSlipDocument, 69);
    EXPECT_EQ(PrintSlip(Printer, Reprint), 69);
    EXPECT_EQ(Printer.OperationBlockFirstString(), 40);
  }
}

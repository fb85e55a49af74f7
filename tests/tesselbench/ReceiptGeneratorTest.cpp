// The receipt generator and the test receipt on the recording driver: the
// apply modes (exact, random with a scripted source, cycling), shifts, the
// busy repeats with their bound, a stop inside a receipt, the document
// number read back from the device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "BenchFixture.h"
#include "tesselbench/pages/ReceiptGenerator.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;

namespace {

// Every draw at one end of its range.
class TEdgeRandom : public IRandomSource {
 public:
  // Below(N) returns its top value N - 1 or 0; Unit() returns 0.99995 or 0.0, so a scaled draw
  // lands just under the top of its range or on its bottom.
  explicit TEdgeRandom(bool High) : FHigh(High) {}
  int Below(int N) override { return FHigh ? N - 1 : 0; }
  double Unit() override { return FHigh ? 0.99995 : 0.0; }

 private:
  bool FHigh;
};

// Runs TReceiptGenerator against the recording driver; Hooks starts empty and Low draws every
// random value at its bottom.
class Generator : public TBenchTest {
 protected:
  IDriver& D() { return Recorder(); }

  // Runs the generator; true when it ended normally.
  bool Run(const TTestReceiptParams& Params, IRandomSource& Random) {
    // The lock is created before the generator and released after any EAbort is caught, so a
    // transcript ends in UnlockPort even when the run stops early.
    TPortLock Lock(D());
    TReceiptGenerator G(D(), Random, Hooks);
    bool Ended = true;
    try {
      G.Run(Params, Lock);
    } catch (const EAbort&) {
      Ended = false;
    }
    Lock.Unlock();
    // The counters are read after the run whether or not it ended normally, so aborted runs can be
    // checked too.
    Documents = G.DocumentNumber();
    Shifts = G.State().DayCount;
    Receipts = G.State().RecCount;
    return Ended;
  }

  // The value set for a property before each call of a method.
  std::vector<int> Settings(TMethodId Method, TPropertyId Property) {
    // The recorder lists a property only on the call before which it was set, so the last seen
    // value is carried forward; a property never set yields an empty QVariant, read as 0.
    std::vector<int> Values;
    QVariant Last;
    for (const auto& Call : Recorder().Calls()) {
      if (Call.HasSetting(Property)) Last = Call.Setting(Property);
      if (Call.Method == Method) Values.push_back(Last.toInt());
    }
    return Values;
  }
  // Counts recorded calls of one method by name.
  int Count(const std::string& Method) {
    const auto Names = Recorder().MethodNames();
    return static_cast<int>(std::count(Names.begin(), Names.end(), Method));
  }

  TReceiptHooks Hooks;
  TEdgeRandom Low{false};
  int Documents = 0, Shifts = 0, Receipts = 0;
};

}  // namespace

TEST_F(Generator, CyclesFromOneUpToTheBoundOneStepPerReceipt) {
  TTestReceiptParams P;
  P.ReceiptCount = 5;
  P.ReceiptType = 3;
  P.ReceiptTypeApplyType = TApplyType::Cycle;
  P.Department = 3;
  P.DepartmentApplyType = TApplyType::Cycle;
  P.PaymentType = 2;
  P.PaymentApplyType = TApplyType::Cycle;
  P.TaxSystem = 3;
  P.SNOApplyType = TApplyType::Cycle;
  P.ItemSign = 3;
  P.ItemSignApplyType = TApplyType::Cycle;
  // A non-zero subtotal lets the check below tell which payment field received it: Summ2 non-zero
  // means payment type 2, otherwise type 1.
  Recorder().ScriptDefault(
      TMethodId::CheckSubTotal,
      {0, {{TPropertyId::Summ1, QVariant::fromValue(TMoney::FromUnits(50000))}}});
  ASSERT_TRUE(Run(P, Low));
  // With bound 3 the cycle sends 1, 2, 3, 1, 2 to FNOperation, while OpenCheck gets 0, 2, 1, 0, 2
  // for the same receipts; the tax system goes out as a bit, 1, 2, 4.
  EXPECT_THAT(Settings(TMethodId::OpenCheck, TPropertyId::CheckType), ElementsAre(0, 2, 1, 0, 2));
  EXPECT_THAT(Settings(TMethodId::FNOperation, TPropertyId::CheckType), ElementsAre(1, 2, 3, 1, 2));
  EXPECT_THAT(Settings(TMethodId::FNOperation, TPropertyId::Department),
              ElementsAre(1, 2, 3, 1, 2));
  EXPECT_THAT(Settings(TMethodId::FNOperation, TPropertyId::PaymentItemSign),
              ElementsAre(1, 2, 3, 1, 2));
  EXPECT_THAT(Settings(TMethodId::FNCloseCheckEx, TPropertyId::TaxType),
              ElementsAre(1, 2, 4, 1, 2));
  // Payment types 1, 2, 1, 2, 1: the subtotal goes into Summ1 or Summ2.
  const auto Calls = Recorder().Calls();
  std::vector<int> Paid;
  for (const auto& Call : Calls) {
    if (Call.Method != TMethodId::FNCloseCheckEx) continue;
    Paid.push_back(Call.Setting(TPropertyId::Summ2).value<TMoney>() != TMoney() ? 2 : 1);
  }
  EXPECT_THAT(Paid, ElementsAre(1, 2, 1, 2, 1));
  // "Закрывать смену" off: exactly one shift, no report.
  EXPECT_EQ(Shifts, 1);
  EXPECT_EQ(Receipts, 5);
  EXPECT_EQ(Count("PrintReportWithCleaning"), 0);
  // The lock is the first call and the unlock the last.
  EXPECT_EQ(Recorder().MethodNames().front(), "LockPort");
  EXPECT_EQ(Recorder().MethodNames().back(), "UnlockPort");
}

// A cycle bound of 0 keeps the department at 0 for each of the three receipts.
TEST_F(Generator, ACycleBoundOfZeroKeepsTheValue) {
  TTestReceiptParams P;
  P.ReceiptCount = 3;
  P.Department = 0;
  P.DepartmentApplyType = TApplyType::Cycle;
  ASSERT_TRUE(Run(P, Low));
  EXPECT_THAT(Settings(TMethodId::FNOperation, TPropertyId::Department), ElementsAre(0, 0, 0));
}

TEST_F(Generator, RandomDrawsStayWithinTheirRanges) {
  TTestReceiptParams P;
  P.ReceiptTypeApplyType = P.DepartmentApplyType = P.PaymentApplyType = P.SNOApplyType =
      P.TaxApplyType = P.ItemTypeApplyType = P.ItemSignApplyType = TApplyType::Random;
  // At the edges the cases fit price = 10000 + 10,000,000 × Unit() units and quantity = 1 + 10 ×
  // Unit(): Unit() = 0.99995 gives 10009500 and 10.9995, while 0 gives 10000 and 1.0.
  P.RandomPrice = P.RandomQuantity = P.RandomOperationCount = true;
  const struct {
    bool High;
    int OpenType, Department, Tax, ItemType, Subject, TaxType, Items;
    TPropertyId Paid;
    qint64 PriceUnits;
    double Quantity;
  } Cases[] = {
      // A random receipt type never gives 4, a random payment type never 17..20.
      {true, 1, 15, 6, 7, 33, 16, 20, TPropertyId::Summ16, 10009500, 10.9995},
      {false, 0, 0, 1, 1, 1, 1, 1, TPropertyId::Summ1, 10000, 1.0},
  };
  for (const auto& Case : Cases) {
    Recorder().ForgetCalls();
    // The calls are cleared and the subtotal re-scripted for each case; the whole 770000 units
    // must go into the payment field chosen by the draw (Summ16 at the top, Summ1 at the bottom).
    Recorder().ScriptDefault(
        TMethodId::CheckSubTotal,
        {0, {{TPropertyId::Summ1, QVariant::fromValue(TMoney::FromUnits(770000))}}});
    TEdgeRandom Random(Case.High);
    ASSERT_TRUE(Run(P, Random));
    const auto Calls = Recorder().Calls();
    EXPECT_THAT(Settings(TMethodId::OpenCheck, TPropertyId::CheckType), ElementsAre(Case.OpenType));
    EXPECT_EQ(Count("FNOperation"), Case.Items);
    const auto Item = *std::find_if(Calls.begin(), Calls.end(), [](const auto& C) {
      return C.Method == TMethodId::FNOperation;
    });
    EXPECT_EQ(Item.Setting(TPropertyId::Department).toInt(), Case.Department);
    EXPECT_EQ(Item.Setting(TPropertyId::Tax1).toInt(), Case.Tax);
    EXPECT_EQ(Item.Setting(TPropertyId::PaymentTypeSign).toInt(), Case.ItemType);
    EXPECT_EQ(Item.Setting(TPropertyId::PaymentItemSign).toInt(), Case.Subject);
    EXPECT_EQ(Item.Setting(TPropertyId::Price).value<TMoney>().Units(), Case.PriceUnits);
    EXPECT_NEAR(Item.Setting(TPropertyId::Quantity).toDouble(), Case.Quantity, 1e-9);
    const auto Close = Calls[Calls.size() - 4];  // then WaitForPrinting twice, UnlockPort
    ASSERT_EQ(Close.Method, TMethodId::FNCloseCheckEx);
    EXPECT_EQ(Close.Setting(TPropertyId::TaxType).toInt(), Case.TaxType);
    EXPECT_EQ(Close.Setting(Case.Paid).value<TMoney>(), TMoney::FromUnits(770000));
  }
}

// Two receipts in each of three shifts: six OpenCheck calls and one report for each shift.
TEST_F(Generator, ShiftsCloseWithTheirReportUntilTheLimit) {
  TTestReceiptParams P;
  P.ReceiptCount = 2;
  P.CloseDay = true;
  P.DayCount = 3;
  ASSERT_TRUE(Run(P, Low));
  EXPECT_EQ(Shifts, 3);
  EXPECT_EQ(Receipts, 6);
  EXPECT_EQ(Count("PrintReportWithCleaning"), 3);
  EXPECT_EQ(Count("OpenCheck"), 6);

  // Without a limit it runs until the stop.
  Recorder().ForgetCalls();
  P.UnlimitedDayCount = true;
  // With no limit only the Stopped hook ends the run; it turns true after the fifth report, Run
  // returns false, and the port is still unlocked.
  Hooks.Stopped = [this] { return Count("PrintReportWithCleaning") >= 5; };
  EXPECT_FALSE(Run(P, Low));
  EXPECT_EQ(Shifts, 5);
  EXPECT_EQ(Recorder().MethodNames().back(), "UnlockPort");
}

TEST_F(Generator, AStopInsideAReceiptCancelsIt) {
  TTestReceiptParams P;
  P.ReceiptCount = 3;
  P.OperationCount = 4;
  // The stop comes after the second of four items; the open receipt is cancelled, and no further
  // item or receipt follows.
  Hooks.Stopped = [this] { return Count("FNOperation") >= 2; };
  EXPECT_FALSE(Run(P, Low));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("LockPort", "GetECRStatus", "WaitForPrinting", "OpenCheck", "FNOperation",
                          "FNOperation", "SysAdminCancelCheck", "UnlockPort"));
}

TEST_F(Generator, AFailureEndsTheRunWithItsCode) {
  TTestReceiptParams P;
  P.ReceiptCount = 3;
  Recorder().Script(TMethodId::FNOperation, 0);
  // The second receipt's item fails with 0x14: only the first receipt counts, and the run ends
  // right after the failing call, with only UnlockPort after it.
  Recorder().Script(TMethodId::FNOperation, 0x14);
  EXPECT_FALSE(Run(P, Low));
  EXPECT_EQ(Count("OpenCheck"), 2);
  EXPECT_EQ(Receipts, 1);
  const auto Names = Recorder().MethodNames();
  EXPECT_EQ(Names[Names.size() - 2], "FNOperation");
  EXPECT_EQ(Names.back(), "UnlockPort");
}

TEST_F(Generator, ABusyDeviceIsAskedAgainWithinABound) {
  int Pauses = 0;
  Hooks.Pause = [&](int Ms) {
    EXPECT_EQ(Ms, kBusyPauseMs);
    ++Pauses;
  };
  TTestReceiptParams P;
  // Busy three times, then done: the receipt goes on.
  for (int I = 0; I < 3; ++I) Recorder().Script(TMethodId::FNOperation, 80);
  for (int I = 0; I < 2; ++I) Recorder().Script(TMethodId::FNCloseCheckEx, 50);
  ASSERT_TRUE(Run(P, Low));
  EXPECT_EQ(Count("FNOperation"), 4);
  EXPECT_EQ(Count("FNCloseCheckEx"), 3);
  EXPECT_EQ(Pauses, 5);

  // Busy for ever: the run ends after kMaxBusyAttempts tries.
  Recorder().ForgetCalls();
  Pauses = 0;
  // With FNOperation always busy the tries stop at kMaxBusyAttempts, with one pause fewer, none
  // after the last try.
  Recorder().ScriptDefault(TMethodId::FNOperation, 80);
  EXPECT_FALSE(Run(P, Low));
  EXPECT_EQ(Count("FNOperation"), kMaxBusyAttempts);
  EXPECT_EQ(Pauses, kMaxBusyAttempts - 1);

  // A stop while waiting is honoured, and the receipt is cancelled.
  Recorder().ForgetCalls();
  // Stopped is consulted between busy repeats, so the third try is the last and the open receipt
  // is cancelled once.
  Hooks.Stopped = [this] { return Count("FNOperation") >= 3; };
  EXPECT_FALSE(Run(P, Low));
  EXPECT_EQ(Count("FNOperation"), 3);
  EXPECT_EQ(Count("SysAdminCancelCheck"), 1);
}

TEST_F(Generator, DocumentNumbersAreReadBackFromTheDevice) {
  TTestReceiptParams P;
  P.ReceiptCount = 2;
  P.RequestDocument = true;
  // Something else was printed between the receipts: 10, then 11 and 14.
  for (int N : {10, 11, 14}) {
    Recorder().Script(TMethodId::FNGetStatus, {0, {{TPropertyId::DocumentNumber, N}}});
  }
  ASSERT_TRUE(Run(P, Low));
  EXPECT_THAT(Settings(TMethodId::FNFindDocument, TPropertyId::DocumentNumber),
              ElementsAre(11, 14));
  EXPECT_EQ(Count("FNGetInfoExchangeStatus"), 2);
  EXPECT_EQ(Documents, 14);
}

TEST_F(Generator, AnOpenReceiptIsCancelledFirst) {
  // ECR mode 8 makes the generator cancel the open receipt right after reading the status, before
  // anything else.
  Recorder().Preset(TPropertyId::ECRMode, 8);
  TTestReceiptParams P;
  ASSERT_TRUE(Run(P, Low));
  const auto Names = Recorder().MethodNames();
  EXPECT_THAT(std::vector<std::string>(Names.begin(), Names.begin() + 4),
              ElementsAre("LockPort", "GetECRStatus", "SysAdminCancelCheck", "WaitForPrinting"));
}

TEST_F(Generator, TheItemCarriesItsNameAndTheReceiptItsSubtotal) {
  TTestReceiptParams P;
  P.OperationCount = 2;
  // The item name is its number and a space before the text, cut to 128 characters.
  P.PositionName = QString(130, QChar(0x0416));  // "Ж" x 130
  P.Price = TMoney::FromUnits(1234500);
  P.Quantity = 2.5;
  P.Tax = 4;
  P.ItemType = 6;
  // ItemSign is a list position; the assertion below expects the item to go out with
  // PaymentItemSign 31.
  P.ItemSign = 29;  // position 29: "31. АТМ"
  ASSERT_TRUE(Run(P, Low));
  const auto Calls = Recorder().Calls();
  std::vector<QString> Names;
  for (const auto& C : Calls) {
    if (C.Method == TMethodId::FNOperation) {
      Names.push_back(C.Setting(TPropertyId::StringForPrinting).toString());
      EXPECT_EQ(C.Setting(TPropertyId::Price).value<TMoney>().Units(), 1234500);
      EXPECT_EQ(C.Setting(TPropertyId::Quantity).toDouble(), 2.5);
      EXPECT_EQ(C.Setting(TPropertyId::Tax1).toInt(), 4);
      EXPECT_EQ(C.Setting(TPropertyId::PaymentTypeSign).toInt(), 6);
      EXPECT_EQ(C.Setting(TPropertyId::PaymentItemSign).toInt(), 31);
      EXPECT_EQ(C.Setting(TPropertyId::Summ1Enabled).toBool(), false);
    }
    if (C.Method == TMethodId::CheckSubTotal) {
      EXPECT_EQ(C.Setting(TPropertyId::StringForPrinting).toString(), QString::fromUtf8("Чек #1 "));
    }
  }
  ASSERT_EQ(Names.size(), 2u);
  EXPECT_EQ(Names[0], (QStringLiteral("1 ") + P.PositionName).left(128));
  EXPECT_EQ(Names[1].left(2), QStringLiteral("2 "));
  EXPECT_EQ(Names[1].size(), 128);
}

TEST_F(Generator, TheTestReceipt) {
  Recorder().Preset(TPropertyId::ECRMode, 8);
  // One busy answer to the first Sale makes it repeat; the repeat appears as Sale() because no
  // setting changed in between.
  Recorder().Script(TMethodId::Sale, 80);  // busy once: asked again
  TPortLock Lock(D());
  RunTestReceipt(D(), Lock, 2, 1, Hooks);
  Lock.Unlock();
  EXPECT_THAT(
      Recorder().Transcript(),
      ElementsAre("LockPort()", "GetECRStatus()", "SysAdminCancelCheck()", "WaitForPrinting()",
                  "Sale(Price=0.0100, Quantity=0.001, Department=1, Tax1=0, Tax2=0, Tax3=0, "
                  "Tax4=0, StringForPrinting=\"Продажа № 1\")",
                  "Sale()",
                  "PrintString(UseJournalRibbon=false, UseReceiptRibbon=true, "
                  "StringForPrinting=\"Продажа № 1, строка 1\")",
                  "WaitForPrinting()",
                  "Sale(Price=0.0100, Quantity=0.001, Department=1, Tax1=0, Tax2=0, Tax3=0, "
                  "Tax4=0, StringForPrinting=\"Продажа № 2\")",
                  "PrintString(UseJournalRibbon=false, UseReceiptRibbon=true, "
                  "StringForPrinting=\"Продажа № 2, строка 1\")",
                  "CloseCheck(Summ1=0.0000, StringForPrinting=\"\")", "UnlockPort()"));

  // A lock that fails is not released: the port is someone else's.
  Recorder().ForgetCalls();
  // A refused lock makes RunTestReceipt throw EAbort, and Unlock() then sends nothing, since the
  // port was never held.
  Recorder().Script(TMethodId::LockPort, -18);
  TPortLock Refused(D());
  EXPECT_THROW(RunTestReceipt(D(), Refused, 1, 1, Hooks), EAbort);
  Refused.Unlock();
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("LockPort"));
}

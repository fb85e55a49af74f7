// The endurance test's run on the recording driver: its call sequence, stop
// on error, a stop that never leaves a receipt open, and the total.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/EnduranceTest.h"

using P = TPropertyId;
using M = TMethodId;

namespace {

int Count(const std::vector<std::string>& Names, const std::string& Name) {
  return static_cast<int>(std::count(Names.begin(), Names.end(), Name));
}

// Always the same draw: texts of Bound - 1 characters of the last letter.
int Highest(int Bound) {
  return Bound - 1;
}

}  // namespace

TEST(EnduranceTest, OneRepetitionWithAFailingPrintAndStopOnErrorStillCancels) {
  TRecordingDriver Driver;
  Driver.Script(M::PrintString, {88, {}, QStringLiteral("Нет бумаги")});
  TEnduranceTest Test(Driver, Highest);
  Test.Prepare(1, true);
  Test.Run();
  const auto Names = Driver.MethodNames();
  EXPECT_EQ(Count(Names, "PrintString"), 1);  // the printing loop ended
  EXPECT_EQ(Count(Names, "CutCheck"), 1);
  EXPECT_EQ(Count(Names, "GetCashReg"), 16);
  EXPECT_EQ(Count(Names, "OpenCheck"), 1);
  EXPECT_EQ(Names.back(), "CancelCheck");
  EXPECT_EQ(Test.Done(), 1);
  EXPECT_EQ(Test.Errors(), 1);
  EXPECT_EQ(Test.ErrorText(), QString::fromUtf8("Ошибка: 88, Нет бумаги"));
  // The printed text: 39 characters, code 211 of the Cyrillic code page.
  const QString Text = Driver.Calls()[0].Setting(P::StringForPrinting).toString();
  EXPECT_EQ(Text, QString(39, QChar(0x0423)));
  EXPECT_TRUE(Driver.Calls()[1].Setting(P::CutType).toBool());
}

TEST(EnduranceTest, WithoutStopOnErrorEveryFailureCountsAndTheRunGoesOn) {
  TRecordingDriver Driver;
  Driver.ScriptDefault(M::PrintString, 88);
  Driver.Script(M::OpenCheck, 80);
  TEnduranceTest Test(Driver, Highest);
  Test.Prepare(2, false);
  Test.Run();
  const auto Names = Driver.MethodNames();
  EXPECT_EQ(Count(Names, "PrintString"), 20);
  EXPECT_EQ(Count(Names, "CancelCheck"), 2);
  EXPECT_EQ(Test.Done(), 2);
  EXPECT_EQ(Test.Errors(), 21);
  EXPECT_EQ(Test.ErrorText(), QString());  // shown only with stop-on-error
}

TEST(EnduranceTest, AFailingOpenWithStopOnErrorEndsTheRunWithoutCancel) {
  TRecordingDriver Driver;
  Driver.Script(M::OpenCheck, 80);
  TEnduranceTest Test(Driver, Highest);
  Test.Prepare(5, true);
  Test.Run();
  EXPECT_EQ(Driver.MethodNames().back(), "OpenCheck");
  EXPECT_EQ(Test.Done(), 1);
}

TEST(EnduranceTest, AStopBeforeTheOpenStillCancelsTheReceipt) {
  TRecordingDriver Driver;
  TEnduranceTest* Running = nullptr;
  int Draws = 0;
  // "Прервать" arrives during the third line printed (each line draws its
  // length and 39 characters).
  TEnduranceTest Test(Driver, [&](int Bound) {
    if (++Draws == 100) Running->Stop();
    return Bound - 1;
  });
  Running = &Test;
  Test.Prepare(100, false);
  Test.Run();
  const auto Names = Driver.MethodNames();
  EXPECT_EQ(Test.Done(), 1);
  // The stop ends the printing and skips the register reads; the receipt the
  // run opens is cancelled before it ends.
  EXPECT_EQ(Count(Names, "PrintString"), 3);
  EXPECT_EQ(Count(Names, "GetCashReg"), 0);
  EXPECT_EQ(Count(Names, "OpenCheck"), 1);
  EXPECT_EQ(Count(Names, "CancelCheck"), 1);
  EXPECT_EQ(Names.back(), "CancelCheck");
}

TEST(EnduranceTest, ATotalOfZeroOrLessEndsAfterOneRepetition) {
  for (int Total : {0, -3}) {
    TRecordingDriver Driver;
    TEnduranceTest Test(Driver, Highest);
    Test.Prepare(Total, false);
    Test.Run();
    EXPECT_EQ(Test.Done(), 1) << Total;
  }
}

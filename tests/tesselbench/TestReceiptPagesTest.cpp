// The pages "Тестовый чек" and "Тестовые чеки" on the recording driver: the
// run state of the buttons, the port lock released after the outcome is
// shown (success, failure, stop), the enabling rules, and closing the window
// while the generator runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "BenchFixture.h"
#include "tesselbench/pages/Registration.h"
#include "tesselbench/pages/fmuTestMultiReceipt.h"
#include "tesselbench/pages/fmuTestReceipt.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Persistence.h"
#include "tesselbench/shell/fmuMain.h"

using ::testing::ElementsAre;

namespace {

class TestReceiptPages : public TBenchTest {
 protected:
  TestReceiptPages() {
    // The call count at the moment the protocol reports the end of a run.
    TPageNotifier::Instance().SetOnChange([this](QObject*, bool Enabled) {
      if (Enabled) CallsWhenShown = static_cast<int>(Recorder().Calls().size());
    });
  }
  static void Select(TEnginePage& P, const char* Combo, int Index) {
    qobject_cast<QComboBox*>(P.Control(QString::fromLatin1(Combo)))->setCurrentIndex(Index);
  }
  static void Tick(TEnginePage& P, const char* Box, bool On) {
    qobject_cast<QCheckBox*>(P.Control(QString::fromLatin1(Box)))->setChecked(On);
  }
  bool Enabled(TEnginePage& P, const char* Name) {
    const QString N = QString::fromLatin1(Name);
    return P.Button(N) ? P.Button(N)->isEnabled() : P.Control(N)->isEnabled();
  }

  int CallsWhenShown = -1;
};

}  // namespace

// While a run goes on, re-enabling the page's buttons (as any protocol's end
// does) keeps "Начать" off and "Прервать" on; idle, the other way round.
TEST_F(TestReceiptPages, TheRunStateOutlivesButtonReEnabling) {
  TfmTestMultiReceipt P;
  P.SetText(QStringLiteral("edtOperationCount"), QStringLiteral("3"));
  EXPECT_TRUE(Enabled(P, "btnStart"));
  EXPECT_FALSE(Enabled(P, "btnStop"));
  bool StartDuring = true, StopDuring = false, Seen = false;
  QTimer::singleShot(0, &P, [&] {  // runs at the first pause of the run
    Seen = true;
    P.EnableButtons(true);
    StartDuring = Enabled(P, "btnStart");
    StopDuring = Enabled(P, "btnStop");
    P.Button(QStringLiteral("btnStop"))->click();
  });
  P.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(Seen);
  EXPECT_FALSE(StartDuring);
  EXPECT_TRUE(StopDuring);
  EXPECT_FALSE(P.Running());
  EXPECT_TRUE(Enabled(P, "btnStart"));
  EXPECT_FALSE(Enabled(P, "btnStop"));
  // The stop came after the first item: the receipt was cancelled.
  const auto Names = Recorder().MethodNames();
  EXPECT_EQ(std::count(Names.begin(), Names.end(), "FNOperation"), 1);
  EXPECT_EQ(Names[Names.size() - 2], "SysAdminCancelCheck");
  EXPECT_EQ(Names.back(), "UnlockPort");
  EXPECT_EQ(P.Text(QStringLiteral("edtReceipts")), QStringLiteral("0"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(TestReceiptPages, ThePortIsReleasedAfterTheOutcomeIsShown) {
  const struct {
    const char* What;
    TMethodId Fails;
    int Code;
    bool Unlocked;
  } Cases[] = {
      {"success", TMethodId::ClearResult, 0, true},
      {"failure", TMethodId::OpenCheck, 0x14, true},
      {"refused lock", TMethodId::LockPort, -18, false},
  };
  for (const auto& Case : Cases) {
    for (int Page = 0; Page < 2; ++Page) {
      SCOPED_TRACE(std::string(Case.What) + (Page ? " multi" : " single"));
      InstallRecorder();
      Recorder().Script(Case.Fails, Case.Code);
      Recorder().Script(TMethodId::Sale, Case.Fails == TMethodId::OpenCheck ? 0x14 : 0);
      std::unique_ptr<TEnginePage> P;
      if (Page) {
        P = std::make_unique<TfmTestMultiReceipt>();
        P->Press(QStringLiteral("btnStart"));
      } else {
        P = std::make_unique<TfmTestReceipt>();
        P->Press(QStringLiteral("btnTestReceipt"));
      }
      const auto Names = Recorder().MethodNames();
      EXPECT_EQ(Names.back() == "UnlockPort", Case.Unlocked);
      EXPECT_EQ(std::count(Names.begin(), Names.end(), "UnlockPort"), Case.Unlocked ? 1 : 0);
      // The panel shows the run's outcome, not the unlock's.
      EXPECT_EQ(CallsWhenShown, static_cast<int>(Names.size()) - (Case.Unlocked ? 1 : 0));
      EXPECT_TRUE(FDialogs.Errors.isEmpty());
    }
  }
}

TEST_F(TestReceiptPages, SettingsGreyOutWhatTheyOverride) {
  TfmTestMultiReceipt P;
  EXPECT_TRUE(Enabled(P, "edtPrice"));
  Tick(P, "chbRandomPrice", true);
  EXPECT_FALSE(Enabled(P, "edtPrice"));
  EXPECT_TRUE(Enabled(P, "cbTax"));
  Select(P, "cbTaxApply", 1);  // "Случайное значение"
  EXPECT_FALSE(Enabled(P, "cbTax"));
  Select(P, "cbTaxApply", 2);  // "Перебирать до"
  EXPECT_TRUE(Enabled(P, "cbTax"));
  const struct {
    bool CloseDay, Unlimited, DayCount, UnlimitedBox;
  } Cases[] = {{false, false, false, false},
               {false, true, false, false},
               {true, false, true, true},
               {true, true, false, true}};
  for (const auto& Case : Cases) {
    Tick(P, "chbCloseDay", Case.CloseDay);
    Tick(P, "chbUnlimitedDayCount", Case.Unlimited);
    EXPECT_EQ(Enabled(P, "edtDayCount"), Case.DayCount);
    EXPECT_EQ(Enabled(P, "chbUnlimitedDayCount"), Case.UnlimitedBox);
  }
  // Loaded values grey out the same way, and a greyed value is never read.
  QSettings S(FTemp.path().c_str() + QStringLiteral("/p.ini"), QSettings::IniFormat);
  S.setValue(QStringLiteral("fmTestMultiReceipt.chbRandomQuantity"), true);
  S.setValue(QStringLiteral("fmTestMultiReceipt.edtQuantity"), QStringLiteral("много"));
  LoadControls(&P, S);
  EXPECT_FALSE(Enabled(P, "edtQuantity"));
  EXPECT_NO_THROW(P.ReadParams());
  EXPECT_TRUE(Recorder().Calls().empty());
}

TEST_F(TestReceiptPages, TheSettingsAsTheGeneratorTakesThem) {
  TfmTestMultiReceipt P;
  Select(P, "cbReceiptType", 2);
  Select(P, "cbReceiptTypeApply", 2);
  Select(P, "cbPaymentType", 13);
  Select(P, "cbTaxSystem", 5);
  Select(P, "cbTax", 3);
  Select(P, "cbItemType", 6);
  Select(P, "cbItemSign", 28);
  P.SetText(QStringLiteral("edtPrice"), QStringLiteral("12,345"));
  P.SetText(QStringLiteral("edtQuantity"), QStringLiteral("1.5"));
  Tick(P, "chbCloseDay", true);
  const TTestReceiptParams R = P.ReadParams();
  EXPECT_EQ(R.ReceiptType, 3);
  EXPECT_EQ(R.ReceiptTypeApplyType, TApplyType::Cycle);
  EXPECT_EQ(R.PaymentType, 14);
  EXPECT_EQ(R.TaxSystem, 6);
  EXPECT_EQ(R.Tax, 4);
  EXPECT_EQ(R.ItemType, 7);
  EXPECT_EQ(R.ItemSign, 29);
  EXPECT_EQ(R.Price, TMoney::FromUnits(123500));
  EXPECT_EQ(R.Quantity, 1.5);
  EXPECT_TRUE(R.CloseDay);
  EXPECT_EQ(R.PositionName, QString::fromUtf8("Товар"));
  EXPECT_TRUE(R.PositionAddNumber);
  // A bad price stops the start before any driver call.
  Tick(P, "chbRandomPrice", false);
  P.SetText(QStringLiteral("edtPrice"), QStringLiteral("0x10"));
  P.Press(QStringLiteral("btnStart"));
  EXPECT_TRUE(Recorder().Calls().empty());
  EXPECT_THAT(FDialogs.Errors,
              ElementsAre(QString::fromUtf8("Некорректное значение в поле\n\"Price\"")));
  EXPECT_TRUE(Enabled(P, "btnStart"));
  EXPECT_FALSE(Enabled(P, "btnStop"));
}

// Closing the window stops the run and closes once it has stopped; the page
// list stays where it is meanwhile.
TEST_F(TestReceiptPages, ClosingTheWindowStopsTheGeneratorFirst) {
  TfmMain W(BenchPageTable());
  QCoreApplication::processEvents();
  W.show();
  // The receipts' line, wherever the lines before it put it.
  int Line = 0;
  while (Line < W.LineCount() &&
         !W.ListLines().value(Line).endsWith(QString::fromUtf8("Чеки (ФФД 1.0)"))) {
    ++Line;
  }
  auto* Receipts = qobject_cast<TfmTabbedPage*>(W.LinePage(Line));
  ASSERT_NE(Receipts, nullptr);
  W.SelectLine(Line);
  Receipts->SetTabIndex(2);
  auto* P = qobject_cast<TfmTestMultiReceipt*>(Receipts->ActivePage());
  ASSERT_NE(P, nullptr);
  Tick(*P, "chbCloseDay", true);
  Tick(*P, "chbUnlimitedDayCount", true);
  bool ClosedAtOnce = true;
  QTimer::singleShot(0, &W, [&] {
    W.SelectLine(Line + 1);  // refused while the run goes on
    ClosedAtOnce = W.close();
  });
  P->Press(QStringLiteral("btnStart"));
  EXPECT_FALSE(ClosedAtOnce);
  EXPECT_EQ(W.CurrentLine(), Line);
  EXPECT_TRUE(W.isVisible());
  EXPECT_EQ(Recorder().MethodNames().back(), "UnlockPort");
  QCoreApplication::processEvents();  // the close waited for the run
  EXPECT_FALSE(W.isVisible());
}

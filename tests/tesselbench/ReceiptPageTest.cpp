// The receipt page "Регистрация (устаревш.)" and the payment dialogs on the
// recording driver: the exact properties and method of every button, outputs
// on success and cleared on failure, field checks before any driver call,
// the labels of model parameter 31.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>

#include "BenchFixture.h"
#include "common/keys/Keyboard.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/pages/fmuReceipt.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/Settings.h"

using ::testing::ElementsAre;

namespace {

class ReceiptPage : public TBenchTest {
 protected:
  // Price is typed with a comma ("12,5") and Summ3 with a point ("1.5"), yet both reach the driver
  // as 12.5000 and 1.5000, so either decimal separator must be accepted; cbTax1 index 2 arrives as
  // Tax1=2.
  ReceiptPage() {
    P.SetText(QStringLiteral("edtQuantity"), QStringLiteral("2"));
    P.SetText(QStringLiteral("edtPrice"), QStringLiteral("12,5"));
    P.SetText(QStringLiteral("edtDepartment"), QStringLiteral("3"));
    Select("cbTax1", 2);
    P.SetText(QStringLiteral("edtSumm1"), QStringLiteral("30"));
    P.SetText(QStringLiteral("edtSumm3"), QStringLiteral("1.5"));
    P.SetText(QStringLiteral("edtWareCode"), QStringLiteral("7"));
    P.SetText(QStringLiteral("edtString"), QStringLiteral("Спасибо"));
  }
  // setCurrentIndex fires the combo's change signal, so any page handler bound to it runs as if
  // the user had picked the item.
  void Select(const char* Combo, int Index) {
    qobject_cast<QComboBox*>(P.Control(QString::fromLatin1(Combo)))->setCurrentIndex(Index);
  }
  // Forgetting earlier calls first makes the returned transcript hold only what this one press
  // sent, in call order.
  std::vector<std::string> PressAndRecord(const char* Button) {
    Recorder().ForgetCalls();
    P.Press(QString::fromLatin1(Button));
    return Recorder().Transcript();
  }

  // Built before the constructor body runs, so the values filled in there are on this instance.
  TfmReceipt P;
};

// The first entry every item button records: the fixture's values with four decimals on money,
// Tax2 to Tax4 left at 0, and UseWareCode false even though WareCode is 7.
const char* const kItemParams =
    "Connect(Summ1=30.0000, Price=12.5000, Quantity=2, Department=3, Tax1=2, Tax2=0, Tax3=0, "
    "Tax4=0, UseWareCode=false, WareCode=7)";
// Shared by CloseCheck and CloseCheckWithKPK: only Summ1 and Summ3 come from the fixture, while
// Summ2, Summ4 and DiscountOnCheck stay 0.
const char* const kClose =
    "Summ1=30.0000, Summ2=0.0000, Summ3=1.5000, Summ4=0.0000, Tax1=2, Tax2=0, Tax3=0, Tax4=0, "
    "DiscountOnCheck=0, StringForPrinting=\"Спасибо\"";

}  // namespace

// Each of the ten item buttons records exactly two entries, the shared property step and then its
// own method. Its StringForPrinting is "Булка", not the "Спасибо" typed into edtString.
TEST_F(ReceiptPage, ItemButtonsShareTheParameterStep) {
  const struct {
    const char* Button;
    const char* Method;
  } Cases[] = {{"btnSale", "Sale"},           {"btnBuy", "Buy"},
               {"btnStorno", "Storno"},       {"btnReturnSale", "ReturnSale"},
               {"btnReturnBuy", "ReturnBuy"}, {"btnSaleEx", "SaleEx"},
               {"btnCharge", "Charge"},       {"btnStornoCharge", "StornoCharge"},
               {"btnDiscount", "Discount"},   {"btnStornoDiscount", "StornoDiscount"}};
  // Streaming the button name makes a failure report name the case that broke.
  for (const auto& Case : Cases) {
    EXPECT_THAT(
        PressAndRecord(Case.Button),
        ElementsAre(kItemParams, std::string(Case.Method) + "(StringForPrinting=\"Булка\")"))
        << Case.Button;
  }
}

TEST_F(ReceiptPage, OtherButtonsSetExactlyTheirProperties) {
  // Field 7 of the second payment dialog becomes Summ7=5.0000 in CloseCheckEx, and only after
  // Confirm stores it.
  ExPayments2().Field(7)->setText(QStringLiteral("5"));
  ExPayments2().Confirm();
  // Index 2 arrives as OpenCheck(CheckType=2).
  Select("cbCheckType", 2);
  Select("cbOperationType", 5);  // "Сторно покупки", code 17
  P.SetText(QStringLiteral("edtDiscountValue"), QStringLiteral("1"));
  P.SetText(QStringLiteral("edtChargeValue"), QStringLiteral("0.5"));
  P.SetText(QStringLiteral("edtExciseCode"), QStringLiteral("4"));
  P.SetText(QStringLiteral("edtBarCode"), QStringLiteral("4600"));
  // Summ5 to Summ16 come from the second payment dialog, and only Summ7 is nonzero after the
  // confirm above.
  const std::string Extra =
      "Summ5=0.0000, Summ6=0.0000, Summ7=5.0000, Summ8=0.0000, Summ9=0.0000, Summ10=0.0000, "
      "Summ11=0.0000, Summ12=0.0000, Summ13=0.0000, Summ14=0.0000, Summ15=0.0000, Summ16=0.0000";
  // Unlike the item buttons, each of these records exactly one call, with no separate parameter
  // step.
  const struct {
    const char* Button;
    std::string Call;
  } Cases[] = {
      {"btnCheckSubTotal", "CheckSubTotal()"},
      {"btnCashIncome", "CashIncome(Summ1=30.0000)"},
      {"btnCashOutcome", "CashOutcome(Summ1=30.0000)"},
      {"btnOpenCheck", "OpenCheck(CheckType=2)"},
      {"btnCloseCheck", std::string("CloseCheck(") + kClose + ")"},
      {"btnCloseCheckWithKPK", std::string("CloseCheckWithKPK(") + kClose + ")"},
      {"btnCloseCheckEx",
       "CloseCheckEx(Summ1=30.0000, Summ2=0.0000, Summ3=1.5000, Summ4=0.0000, " + Extra +
           ", Tax1=2, Tax2=0, Tax3=0, Tax4=0, DiscountOnCheck=0, StringForPrinting=\"Спасибо\")"},
      {"btnCloseCheckBel",
       "CloseCheckBel(Summ1=30.0000, Summ2=0.0000, Summ3=1.5000, Summ4=0.0000, "
       "DiscountValue=1.0000, ChargeValue=0.5000, DiscountOnCheck=0)"},
      {"btnExcisableOperation",
       "ExcisableOperation(OperationType=17, ExciseCode=4, Department=3, Price=12.5000, Tax1=2, "
       "Tax2=0, Tax3=0, Tax4=0, StringForPrinting=\"Спасибо\", BarCode=\"4600\")"},
      {"btnSysAdminCancelCheck", "SysAdminCancelCheck()"},
      {"btnCancelCheck", "CancelCheck()"},
      {"btnRepeatDocument", "RepeatDocument()"},
      {"btnBeep", "Beep()"},
      {"btnContinuePrint", "ContinuePrint()"},
  };
  for (const auto& Case : Cases) {
    EXPECT_THAT(PressAndRecord(Case.Button), ElementsAre(Case.Call)) << Case.Button;
  }
  // The cancels reset the first line of the next operation block afterwards.
  Recorder().Preset(TPropertyId::OperationBlockFirstString, 5);
  // Presetting 5 shows that the 0 read below is written by the cancel, not left over from a
  // default.
  P.Press(QStringLiteral("btnCancelCheck"));
  EXPECT_EQ(Driver()->OperationBlockFirstString(), 0);
  // The dialog's button calls nothing.
  EXPECT_TRUE(PressAndRecord("btnExPayments").empty());
  // The press opens fmExPayments2 modally and raises no error box.
  EXPECT_THAT(FDialogs.Modals, ElementsAre(QStringLiteral("fmExPayments2")));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(ReceiptPage, OutputsOnSuccessAndClearedOnFailure) {
  // Money values here are in ten-thousandths: 1234500 units show as "123.45" and 50000 as "5.00".
  Recorder().Preset(TPropertyId::PointPosition, true);
  const struct {
    const char* Button;
    TMethodId Method;
    std::vector<TRecordingDriver::TSetting> Outputs;
    std::vector<std::pair<const char*, const char*>> Shown;
  } Cases[] = {
      {"btnCheckSubTotal",
       TMethodId::CheckSubTotal,
       {{TPropertyId::Summ1, QVariant::fromValue(TMoney::FromUnits(1234500))}},
       {{"edtSubTotal", "123.45"}}},
      {"btnCloseCheck",
       TMethodId::CloseCheck,
       {{TPropertyId::Change, QVariant::fromValue(TMoney::FromUnits(50000))}},
       {{"edtChange", "5.00"}}},
      {"btnCloseCheckWithKPK",
       TMethodId::CloseCheckWithKPK,
       {{TPropertyId::Change, QVariant::fromValue(TMoney::FromUnits(10000))},
        {TPropertyId::KPKStr, QStringLiteral("00000012 #034567")}},
       {{"edtChange", "1.00"}, {"edtKPK", "00000012 #034567"}}},
      {"btnCloseCheckEx",
       TMethodId::CloseCheckEx,
       {{TPropertyId::Change, QVariant::fromValue(TMoney::FromUnits(20000))}},
       {{"edtChange", "2.00"}}},
      {"btnCloseCheckBel",
       TMethodId::CloseCheckBel,
       {{TPropertyId::Change, QVariant::fromValue(TMoney::FromUnits(30000))}},
       {{"edtChange", "3.00"}}},
  };
  for (const auto& Case : Cases) {
    // The first press gets result 0 together with the output properties, so the page must copy
    // them into its fields.
    Recorder().Script(Case.Method, {0, Case.Outputs});
    P.Press(QString::fromLatin1(Case.Button));
    for (const auto& [Field, Text] : Case.Shown) {
      EXPECT_EQ(P.Text(QString::fromLatin1(Field)), QString::fromUtf8(Text)) << Case.Button;
    }
    // The second press gets a nonzero result with no outputs, and the fields filled a moment
    // earlier must be emptied rather than keep stale values.
    Recorder().Script(Case.Method, 0x14);
    P.Press(QString::fromLatin1(Case.Button));
    for (const auto& Shown : Case.Shown) {
      EXPECT_EQ(P.Text(QString::fromLatin1(Shown.first)), QString()) << Case.Button;
    }
  }
  // A failing result on these buttons opens no error box.
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(ReceiptPage, ABadFieldStopsTheButtonBeforeAnyDriverCall) {
  // 1025 digits form a valid number but too long a text. For these cases the message names the
  // field caption after a space, while unparsable text names the property after a line break.
  const QString Long(1025, QLatin1Char('1'));
  const struct {
    const char* Field;
    QString Text;
    const char* Button;
    const char* Message;
  } Cases[] = {
      {"edtSumm1", QStringLiteral("abc"), "btnSale", "Некорректное значение в поле\n\"Summ1\""},
      {"edtPrice", QStringLiteral("1e3"), "btnBuy", "Некорректное значение в поле\n\"Price\""},
      {"edtQuantity", Long, "btnSale", "Некорректное значение в поле \"Количество\""},
      {"edtSumm2", QStringLiteral("x"), "btnCloseCheck", "Некорректное значение в поле\n\"Summ2\""},
      {"edtDiscountOnCheck", Long, "btnCloseCheck",
       "Некорректное значение в поле \"Скидка на чек\""},
      {"edtSumm4", Long, "btnCloseCheckEx", "Некорректное значение в поле \"Сумма 4\""},
      {"edtSumm1", Long, "btnCashIncome", "Некорректное значение в поле \"Сумма 1\""},
      {"edtChargeValue", QStringLiteral("-"), "btnCloseCheckBel",
       "Некорректное значение в поле\n\"ChargeValue\""},
      {"edtPrice", Long, "btnExcisableOperation", "Некорректное значение в поле \"Цена\""},
  };
  for (const auto& Case : Cases) {
    // A fresh page per case keeps one case's bad text out of the next. Recorder calls are never
    // forgotten in this loop, so a call sent in any case would also fail every later one.
    TfmReceipt Page;
    Page.SetText(QString::fromLatin1(Case.Field), Case.Text);
    // Clearing first lets ElementsAre demand exactly one message from this press.
    FDialogs.Errors.clear();
    Page.Press(QString::fromLatin1(Case.Button));
    EXPECT_TRUE(Recorder().Calls().empty()) << Case.Field;
    EXPECT_THAT(FDialogs.Errors, ElementsAre(QString::fromUtf8(Case.Message))) << Case.Field;
  }
  // A quantity that is no number at all stops it with the conversion error.
  P.SetText(QStringLiteral("edtQuantity"), QStringLiteral("два"));
  FDialogs.Errors.clear();
  P.Press(QStringLiteral("btnSale"));
  EXPECT_TRUE(Recorder().Calls().empty());
  // Only the count is fixed here; the conversion error's wording is not checked.
  EXPECT_EQ(FDialogs.Errors.size(), 1);
}

TEST_F(ReceiptPage, LabelsFollowModelParameter31) {
  // The captions as shown, without their access keys; a key follows the
  // caption shown and stays distinct (the page has more buttons than the
  // alphabet letters: the first of them has one).
  const auto Labels = [this] {
    QStringList Out;
    QSet<QChar> Keys;
    // Only these four captions change with the parameter.
    for (const char* B : {"btnStorno", "btnStornoCharge", "btnStornoDiscount", "btnCancelCheck"}) {
      QString Text = P.Button(QString::fromLatin1(B))->text();
      const QChar Key = varkon::MnemonicOf(Text);
      // A caption without an access key is allowed only after the first; the first of the four
      // must have one.
      if (Key.isNull()) {
        EXPECT_FALSE(Out.isEmpty()) << Text.toStdString();
        Out << Text;
        continue;
      }
      // Keys must stay distinct across the four buttons.
      EXPECT_FALSE(Keys.contains(Key)) << Text.toStdString();
      // remove strips the ampersands in place, so Out collects the captions as shown and the key
      // must be a letter of that text.
      EXPECT_TRUE(Text.remove(u'&').contains(Key, Qt::CaseInsensitive)) << Text.toStdString();
      Keys.insert(Key);
      Out << Text;
    }
    return Out;
  };
  const QStringList Standard = {QString::fromUtf8("Сторно"), QString::fromUtf8("Сторно надбавки"),
                                QString::fromUtf8("Сторно скидки"),
                                QString::fromUtf8("Аннулировать")};
  // Showing the page triggers the parameter read; with no model index set, nothing is sent.
  P.show();
  EXPECT_EQ(Labels(), Standard);
  EXPECT_TRUE(Recorder().Calls().empty());  // no model known yet: nothing asked

  // Model 45 with value 3 for the parameter switches the captions to the "Коррекция" set.
  Recorder().Preset(TPropertyId::ModelIndex, 45);
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 3}}});
  // Hiding and showing again repeats the read with the new script.
  P.hide();
  P.show();
  EXPECT_EQ(
      Labels(),
      (QStringList{QString::fromUtf8("Коррекция"), QString::fromUtf8("Коррекция надбавки"),
                   QString::fromUtf8("Коррекция скидки"), QString::fromUtf8("Отменить чек")}));
  // The last call made while showing is the read, and it carries parameter number 31.
  EXPECT_EQ(Recorder().Calls().back().Setting(TPropertyId::ModelParamNumber), 31);
  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnStorno"));  // the action stays the same
  EXPECT_EQ(Recorder().MethodNames().back(), "Storno");

  // Value 0 brings the standard captions back, so the switch is undone, not sticky.
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 0}}});
  P.hide();
  P.show();
  EXPECT_EQ(Labels(), Standard);
}

// The read when the page comes into view follows the button protocol: a
// failure shows in the result panel (no box, the labels stay), and nothing is
// asked while another handler runs.
TEST_F(ReceiptPage, TheShowReadGoesThroughTheProtocol) {
  Recorder().Preset(TPropertyId::ModelIndex, 45);
  // The read is scripted to fail with 0x33.
  Recorder().Script(TMethodId::ReadModelParamValue, 0x33);
  std::vector<int> Panel;
  // Records the driver's result code each time the notifier reports the panel enabled.
  TPageNotifier::Instance().SetOnChange([&](QObject*, bool Enabled) {
    if (Enabled) Panel.push_back(Driver()->ResultCode());
  });
  P.show();
  // Exactly one report, carrying the failure code, and no error box.
  EXPECT_THAT(Panel, ElementsAre(0x33));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
  EXPECT_EQ(P.Button(QStringLiteral("btnStorno"))->text().remove(u'&'), QString::fromUtf8("Сторно"));

  Recorder().ForgetCalls();
  P.hide();
  {
    // While a busy scope is open the show read is skipped entirely.
    TBusyGuard::TScope Busy;
    P.show();
  }
  EXPECT_TRUE(Recorder().Calls().empty());
  // Clearing the callback keeps the lambda, which holds Panel by reference, from being called
  // after this test ends.
  TPageNotifier::Instance().SetOnChange(nullptr);
}

TEST_F(ReceiptPage, TheNumberSelectorOnlyEnablesItsField) {
  // cbNumberKind index 0 disables edtNumber, while indexes 1 and 2 enable it, and none of these
  // changes sends a driver call.
  EXPECT_FALSE(P.Control(QStringLiteral("edtNumber"))->isEnabled());
  Select("cbNumberKind", 1);
  EXPECT_TRUE(P.Control(QStringLiteral("edtNumber"))->isEnabled());
  Select("cbNumberKind", 2);
  EXPECT_TRUE(P.Control(QStringLiteral("edtNumber"))->isEnabled());
  Select("cbNumberKind", 0);
  EXPECT_FALSE(P.Control(QStringLiteral("edtNumber"))->isEnabled());
  EXPECT_TRUE(Recorder().Calls().empty());
}

// The payment dialogs keep their fields in the settings; a damaged one falls
// back to 0 and the program starts.
TEST_F(ReceiptPage, PaymentDialogsSurviveDamagedSavedAmounts) {
  {
    // The scoped QSettings writes its values when destroyed, before the dialogs below load them.
    QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
    S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
    // "12,34" loads as 123400 units, while "nan" and "1e9" both fall back to 0, and the field text
    // then shows "0".
    S.setValue(QStringLiteral("fmExPayments2.edtSumm5"), QStringLiteral("12,34"));
    S.setValue(QStringLiteral("fmExPayments2.edtSumm6"), QStringLiteral("nan"));
    S.setValue(QStringLiteral("fmExPayments.edtSumm3"), QStringLiteral("1e9"));
  }
  TfmExPayments2& D2 = ExPayments2();
  EXPECT_EQ(D2.Amount(5), TMoney::FromUnits(123400));
  EXPECT_EQ(D2.Amount(6), TMoney());
  EXPECT_EQ(D2.Field(6)->text(), QStringLiteral("0"));
  EXPECT_EQ(ExPayments().Amount(3), TMoney());
  // The first dialog's fields run from 3 to 13.
  EXPECT_EQ(ExPayments().First(), 3);
  EXPECT_EQ(ExPayments().Last(), 13);

  // "OK" with a bad field says so and keeps the amounts it had.
  D2.Field(16)->setText(QStringLiteral("7"));
  // One bad field makes Confirm reject all of them: field 16 stays 0 even though "7" is valid.
  D2.Field(9)->setText(QStringLiteral("abc"));
  D2.Confirm();
  EXPECT_THAT(FDialogs.Errors,
              ElementsAre(QString::fromUtf8("Некорректное значение в поле\n\"Summ9\"")));
  EXPECT_EQ(D2.Amount(16), TMoney());
  D2.Field(9)->setText(QStringLiteral("2"));
  // Once field 9 is valid, Confirm stores every field: "7" becomes 70000 units and "2" becomes
  // 20000.
  D2.Confirm();
  EXPECT_EQ(D2.Amount(16), TMoney::FromUnits(70000));
  EXPECT_EQ(D2.Amount(9), TMoney::FromUnits(20000));

  FreeExPaymentsDialogs();  // saves the fields
  // The recreated dialog reloads the texts saved when the dialogs were freed.
  EXPECT_EQ(ExPayments2().Field(16)->text(), QStringLiteral("7"));
  EXPECT_EQ(ExPayments2().Amount(5), TMoney::FromUnits(123400));
}

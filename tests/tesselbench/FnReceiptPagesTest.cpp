// The marking, FN receipt and notification pages: every button answered by
// the virtual KKT, a scanned code with "<0x1D>" checked through the page,
// the memo that converts what is pasted or typed into it, the receipt types
// of the opening commands, the extended close's sums, the agent's data and
// the notification export, cancelled or saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "FnDevice.h"
#include "KktFixture.h"
#include "tesselbench/fn/fmuFNAgent.h"
#include "tesselbench/fn/fmuFNArchive.h"
#include "tesselbench/fn/fmuFNCheckAttributes.h"
#include "tesselbench/fn/fmuFNKTN.h"
#include "tesselbench/fn/fmuFNKTN2.h"
#include "tesselbench/fn/fmuFNOperation2.h"
#include "tesselbench/fn/fmuRBReg.h"
#include "tesselbench/fn/fmuServiceZnakID.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/pages/fmuFNOperation.h"
#include "tesselbench/shell/EngineConvertedMemo.h"

using ::testing::ElementsAre;
using P = TPropertyId;
using M = TMethodId;

namespace {

void Select(TEnginePage& Page, const char* Combo, int Index) {
  qobject_cast<QComboBox*>(Page.Control(QString::fromLatin1(Combo)))->setCurrentIndex(Index);
}

void Tick(TEnginePage& Page, const char* Box, bool On = true) {
  qobject_cast<QCheckBox*>(Page.Control(QString::fromLatin1(Box)))->setChecked(On);
}

class FnReceiptPagesKkt : public TKktBenchTest {
 protected:
  FnReceiptPagesKkt() { Driver()->SetPassword(30); }
  QString Dir() const { return QString::fromStdString(FTemp.path().string()); }
  // Two receipts with a marked item each while the OFD cannot be reached:
  // two notifications wait in the FN.
  void SellMarkedGoods() {
    RegisterAndSell(Device());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Device().WriteTable(30, 19, 1, 7, qint64{1}), 0);  // no link
    for (const char* Code : {"0104600439931256215Mcdn!", "0104600439931256215Nxyz!"}) {
      vkkt::TItem Item;
      Item.Price = 10000;
      Item.Text = QStringLiteral("Обувь");
      ASSERT_EQ(Device().Register(30, vkkt::TReceiptType::Sale, Item), 0);
      ASSERT_EQ(Device().FNSendTags(30,
                                    tessel::tlv::Encode(
                                        {2000, tessel::tlv::String(QString::fromLatin1(Code))}),
                                    true),
                0);
      vkkt::TCloseParams Close;
      Close.Payments[0] = 10000;
      vkkt::TMoneyUnits Change = 0;
      ASSERT_EQ(Device().CloseReceipt(30, Close, Change), 0);
    }
  }
};

}  // namespace

TEST_F(FnReceiptPagesKkt, EveryButtonIsAnsweredByTheDevice) {
  TfmFNOperation Operation;
  PressAll(Operation);
  TfmFNCheckAttributes Attributes;
  PressAll(Attributes);
  TfmFNOperation2 Correction;
  PressAll(Correction);
  TfmFNKTN Kt;
  PressAll(Kt);
  TfmFNKTN2 Kt2;
  PressAll(Kt2);
  TfmFNAgent Agent;
  Tick(Agent, "chk1073");
  Agent.SetText(QStringLiteral("edt1073"), QStringLiteral("+79990000000"));
  PressAll(Agent);
  TfmRBReg Belarus;
  PressAll(Belarus);
  TfmServiceZnakID Scanner;
  PressAll(Scanner);
  TfmFNArchive Archive;
  PressAll(Archive);
}

// The code as a user types it: "<0x1D>" in any case stands for the group
// separator; the FN recognises the Data Matrix code with its 44-character
// check code and the server's answer is shown.
TEST_F(FnReceiptPagesKkt, ACodeWithSeparatorTextIsCheckedAsTheScannedCode) {
  TfmFNKTN2 Page;
  const QString Code = QStringLiteral("0104601234567893215ABCDE<0x1D>91EE06<0x1d>92") + QString(44, 'z');
  Page.SetText(QStringLiteral("memBarcode"), Code);
  Page.Press(QStringLiteral("btnFNSendItemBarcode"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver()->BarCode(),
            QStringLiteral("0104601234567893215ABCDE\x1D" "91EE06\x1D" "92") + QString(44, 'z'));
  QStringList Lines = Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n'));
  EXPECT_TRUE(Lines.value(0).startsWith(QString::fromUtf8("Распознанный тип КТ: Код GS1 Data Matrix")))
      << Lines.value(0).toStdString();
  EXPECT_TRUE(Lines.contains(QString::fromUtf8(
      "Распознанный тип КМ          : 4, КМ со значением кода проверки длиной 44 символа, "
      "подлежащим проверке в ФН")));

  // A measured item of a quarter: the check takes its data and the server answers.
  Select(Page, "cbItemStatus", 1);
  Tick(Page, "chkFractional");
  Page.SetText(QStringLiteral("edtNumerator"), QStringLiteral("1"));
  Page.SetText(QStringLiteral("edtDenominator"), QStringLiteral("4"));
  EXPECT_FALSE(Page.Control(QStringLiteral("edtQuantity"))->isEnabled());
  Page.Press(QStringLiteral("btnFNCheckItemBarcode"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  Lines = Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n'));
  EXPECT_TRUE(Lines.contains(QString::fromUtf8("Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет")));
  EXPECT_TRUE(Lines.contains(QString::fromUtf8("Результат проверки КМ        : 15")));
  Page.Press(QStringLiteral("btnFNAcceptMakringCode"));
  EXPECT_EQ(Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n')).value(0),
            QString::fromUtf8("Сохраненный результат проверки КМ: 15"));
}

// A receipt with a marked item leaves a notification while the OFD cannot
// be reached. Cancelling the save dialog writes no file and confirms
// nothing; saving writes the file and then confirms every notification.
TEST_F(FnReceiptPagesKkt, NotificationExportConfirmsOnlyAfterTheFileIsWritten) {
  SellMarkedGoods();
  ASSERT_FALSE(HasFatalFailure());
  TfmFNArchive Page;
  Page.Press(QStringLiteral("btnFNBeginReadNotifications"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtNotificationCount")), QStringLiteral("2"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtFirstNotification")), QStringLiteral("1"));
  Tick(Page, "chkDownloadAll");
  EXPECT_FALSE(Page.Control(QStringLiteral("edtNotificationCount"))->isEnabled());

  FDialogs.FileName.clear();  // Cancel
  Page.Press(QStringLiteral("btnExportNotifications"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
  ASSERT_EQ(FDialogs.ProposedNames.size(), 1);
  EXPECT_TRUE(FDialogs.ProposedNames[0].endsWith(QStringLiteral("_1_2")));
  EXPECT_TRUE(QDir(Dir()).entryList({QStringLiteral("*.crpt2")}).isEmpty());
  ASSERT_EQ(Driver()->FNBeginReadNotifications(), 0);
  EXPECT_EQ(Driver()->NotificationCount(), 2);

  FDialogs.FileName = Dir() + QStringLiteral("/report");
  Page.Press(QStringLiteral("btnExportNotifications"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/report.crpt2")));
  EXPECT_THAT(FDialogs.Messages, ElementsAre(QString::fromUtf8("Архив ФН|Файл успешно сохранен")));
  ASSERT_EQ(Driver()->FNBeginReadNotifications(), 0);
  EXPECT_EQ(Driver()->NotificationCount(), 0);
}

// The marking page's single steps: a whole notification read with its
// computed CRC, which the confirmation then sends back; the FN lets it go.
TEST_F(FnReceiptPagesKkt, MarkingPageReadsAndConfirmsOneNotification) {
  SellMarkedGoods();
  ASSERT_FALSE(HasFatalFailure());
  TfmFNKTN2 Page;
  Page.Press(QStringLiteral("btnFNBeginReadNotifications"));
  EXPECT_EQ(Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n')).value(0),
            QString::fromUtf8("Количество уведомлений    : 2"));
  Page.Press(QStringLiteral("btnReadNotification"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  const QStringList Lines = Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n'));
  EXPECT_EQ(Lines.value(0), QString::fromUtf8("Уведомление: 1"));
  EXPECT_EQ(Lines.value(1), QStringLiteral("CRC: ") + Page.Text(QStringLiteral("edtCheckSum")));
  EXPECT_EQ(Page.Text(QStringLiteral("edtNotificationNumber")), QStringLiteral("1"));
  Page.Press(QStringLiteral("btnFNConfirmNotificationRead"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  ASSERT_EQ(Driver()->FNBeginReadNotifications(), 0);
  EXPECT_EQ(Driver()->NotificationCount(), 1);
  EXPECT_EQ(Driver()->NotificationNumber(), 2);
}

namespace {

class FnReceiptPages : public TBenchTest {
 protected:
  // "Method Tag=Value" of each tag call, in order.
  std::vector<std::string> TagCalls() {
    std::vector<std::string> Out;
    for (const auto& C : Recorder().Calls()) {
      std::string Line = MethodName(C.Method);
      if (C.HasSetting(P::TagNumber)) Line += " " + std::to_string(C.Setting(P::TagNumber).toInt());
      if (C.HasSetting(P::TagValueStr)) Line += "=" + C.Setting(P::TagValueStr).toString().toStdString();
      Out.push_back(Line);
    }
    return Out;
  }
};

}  // namespace

TEST_F(FnReceiptPages, OpeningCommandsTakeTheirOwnReceiptTypes) {
  TfmFNOperation Page;
  const struct {
    int Index;
    int Open;
  } Cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
  for (const auto& C : Cases) {
    Select(Page, "cbCheckType", C.Index);
    Recorder().ForgetCalls();
    Page.Press(QStringLiteral("btnOpenCheck"));
    Page.Press(QStringLiteral("btnFNOpenCheckCorrection"));
    Page.Press(QStringLiteral("btnFNOperation"));
    const auto Calls = Recorder().Calls();
    ASSERT_EQ(Calls.size(), 3u) << C.Index;
    EXPECT_EQ(Calls[0].Method, M::OpenCheck);
    EXPECT_EQ(Calls[0].Setting(P::CheckType).toInt(), C.Open) << C.Index;
    EXPECT_EQ(Calls[1].Method, M::FNOpenCheckCorrection);
    EXPECT_EQ(Calls[1].Setting(P::CheckType).toInt(), C.Open) << C.Index;
    // An item operation numbers them from 1 in the list's order.
    EXPECT_EQ(Calls[2].Method, M::FNOperation);
    EXPECT_EQ(Calls[2].Setting(P::CheckType).toInt(), C.Index + 1);
  }
}

// The payments of types 3 to 13 come from the dialog, the tax sums go to
// the TaxValue of their rate's code: "без НДС" is tax 4, "20/120" tax 5.
TEST_F(FnReceiptPages, ExtendedCloseTakesTheDialogsSumsAndTaxesByRate) {
  TfmFNOperation Page;
  for (int Type = 3; Type <= 13; ++Type) ExPayments().Field(Type)->setText(QString::number(Type));
  ExPayments().Confirm();
  Page.SetText(QStringLiteral("edtCash"), QStringLiteral("100"));
  Page.SetText(QStringLiteral("edtSumm16"), QStringLiteral("16"));
  Page.SetText(QStringLiteral("edtTaxSum4"), QStringLiteral("4,50"));  // "20/120"
  Page.SetText(QStringLiteral("edtTaxSum5"), QStringLiteral("5"));     // "без НДС"
  Recorder().Script(M::FNCloseCheckEx, {0, {{P::Change, QVariant::fromValue(TMoney::FromUnits(25000))},
                                            {P::DocumentNumber, 7}}});
  Page.Press(QStringLiteral("btnFNCloseCheckEx"));
  ExPayments().Field(3)->setText(QStringLiteral("0"));
  ExPayments().Confirm();
  const auto Calls = Recorder().Calls();
  ASSERT_EQ(Calls.size(), 1u);
  const auto Amount = [&](P Property) { return Calls[0].Setting(Property).value<TMoney>(); };
  EXPECT_EQ(Amount(P::Summ1), TMoney::FromUnits(1000000));
  EXPECT_EQ(Amount(P::Summ3), TMoney::FromUnits(30000));
  EXPECT_EQ(Amount(P::Summ13), TMoney::FromUnits(130000));
  EXPECT_EQ(Amount(P::Summ16), TMoney::FromUnits(160000));
  EXPECT_EQ(Amount(P::TaxValue5), TMoney::FromUnits(45000));
  EXPECT_EQ(Amount(P::TaxValue4), TMoney::FromUnits(50000));
  const QStringList Lines = Page.Text(QStringLiteral("memResult")).split(QLatin1Char('\n'));
  EXPECT_EQ(Lines.value(1), QString::fromUtf8("№ ФД : 7"));
}

// The item is added, then the Agent page of the program's list sends its
// data bound to it: two telephone numbers of one field as two tags.
TEST_F(FnReceiptPages, ItemWithAgentSendsTheAgentPagesData) {
  {
    TfmFNOperation Alone;
    Alone.Press(QStringLiteral("btnFNOperationAgent"));
    EXPECT_THAT(Recorder().MethodNames(), ElementsAre("FNOperation"));
    EXPECT_THAT(FDialogs.Errors, ElementsAre(QStringLiteral("Cannot find Agent page")));
  }
  TPages Pages;
  auto* Operation = new TfmFNOperation;
  auto* Agent = new TfmFNAgent;
  Operation->SetOwner(&Pages);
  Agent->SetOwner(&Pages);
  Tick(*Agent, "chk1073");
  Agent->SetText(QStringLiteral("edt1073"), QStringLiteral("111, 222"));
  Tick(*Agent, "chk1026");
  Agent->SetText(QStringLiteral("edt1026"), QStringLiteral("Оператор"));
  Tick(*Agent, "chk1171");  // ticked, but empty: no supplier data
  Agent->SetMaskValue(QStringLiteral("bmAgentSign"), 0x40);
  Recorder().ForgetCalls();
  Operation->Press(QStringLiteral("btnFNOperationAgent"));
  EXPECT_THAT(TagCalls(), ElementsAre("FNOperation", "FNSendTagOperation 1222",
                                      "FNBeginSTLVTag 1223", "FNAddTag 1073=111", "FNAddTag 1073=222",
                                      "FNAddTag 1026=Оператор", "FNSendSTLVTagOperation 1223"));
  EXPECT_EQ(Recorder().Calls()[1].Setting(P::TagValueInt).toInt(), 0x40);

  // Document mode: each value alone; all boxes cleared: nothing at all.
  Select(*Agent, "cbMode", 1);
  Recorder().ForgetCalls();
  Agent->Press(QStringLiteral("btnSendAgentData"));
  EXPECT_THAT(TagCalls(), ElementsAre("FNSendTag 1073=111", "FNSendTag 1073=222",
                                      "FNSendTag 1026=Оператор"));
  for (const char* Box : {"chk1073", "chk1026", "chk1171"}) Tick(*Agent, Box, false);
  for (int Mode : {0, 1}) {
    Select(*Agent, "cbMode", Mode);
    Recorder().ForgetCalls();
    Agent->Press(QStringLiteral("btnSendAgentData"));
    Agent->Press(QStringLiteral("btnSendSupplierData"));
    EXPECT_TRUE(Recorder().Calls().empty()) << Mode;
  }
}

// Text pasted or typed into the memo is converted on its way in; the
// clipboard keeps what it holds, text the page sets stays as it is.
TEST_F(FnReceiptPages, ConvertedMemoConvertsInsertedTextOnly) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmMemo");
  Spec.Controls = {ConvertedMemoField(QStringLiteral("memCode"), "Код:", [](const QString& T) {
    QString Out = T;
    return Out.replace(QChar(0x1D), QStringLiteral("<GS>"));
  })};
  TEnginePage Page(Spec);
  auto* Memo = qobject_cast<QPlainTextEdit*>(Page.Control(QStringLiteral("memCode")));
  ASSERT_NE(Memo, nullptr);
  Page.SetText(QStringLiteral("memCode"), QStringLiteral("a\x1D"));
  EXPECT_EQ(Memo->toPlainText(), QStringLiteral("a\x1D"));
  Memo->clear();
  QApplication::clipboard()->setText(QStringLiteral("01\x1D" "93"));
  Memo->paste();
  EXPECT_EQ(Memo->toPlainText(), QStringLiteral("01<GS>93"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("01\x1D" "93"));
  QKeyEvent Separator(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, QStringLiteral("\x1D"));
  QApplication::sendEvent(Memo, &Separator);
  QKeyEvent Letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(Memo, &Letter);
  EXPECT_EQ(Memo->toPlainText(), QStringLiteral("01<GS>93<GS>x"));
}

// What "Передать и распознать КТ" sends for the code field: the text form of
// the separator as the byte, hexadecimal text as it stands (BarCode then
// empty), and with "Выделять КТ из КМ" the GTIN of a Data Matrix code only.
TEST_F(FnReceiptPages, TheMarkingPageSendsTheCodeAsScanned) {
  const struct {
    const char* Text;
    bool Hex, Osu, Separate;
    QString BarCode, BarcodeHex;
  } Cases[] = {
      {"0104601234567893215ABC<0X1d>93XYZ1\r\n", false, false, false,
       QStringLiteral("0104601234567893215ABC\x1D" "93XYZ1"), QString()},
      {"30 31 1D", true, false, false, QString(), QStringLiteral("30 31 1D")},
      {"0104601234567893215ABCD<0x1D>93XYZ1", false, true, true, QStringLiteral("04601234567893"),
       QString()},
      {"0104601234567893215ABCD<0x1D>93XYZ1", false, false, true,  // needs the ОСУ sign
       QStringLiteral("0104601234567893215ABCD\x1D" "93XYZ1"), QString()},
      {"4601234567893", false, true, true, QStringLiteral("4601234567893"), QString()},
  };
  TfmFNKTN2 Page;
  for (const auto& C : Cases) {
    Page.SetText(QStringLiteral("memBarcode"), QString::fromLatin1(C.Text));
    Select(Page, "cbBarcodeFormat", C.Hex ? 1 : 0);
    Tick(Page, "chkOSUSign", C.Osu);
    Tick(Page, "chkSeparateKT", C.Separate);
    Recorder().ForgetCalls();
    Page.Press(QStringLiteral("btnFNSendItemBarcode"));
    const auto Calls = Recorder().Calls();
    ASSERT_EQ(Calls.size(), 1u) << C.Text;
    EXPECT_EQ(Calls[0].Method, M::FNSendItemBarcode);
    EXPECT_EQ(Calls[0].Setting(P::BarCode).toString(), C.BarCode) << C.Text;
    EXPECT_EQ(Calls[0].Setting(P::BarcodeHex).toString(), C.BarcodeHex) << C.Text;
    EXPECT_EQ(Calls[0].Setting(P::MCOSUSign).toBool(), C.Osu) << C.Text;
  }
}

// The item-code page: "{GS}" in any case is the separator, the elements
// are shown as they are read; the GTIN goes with a Data Matrix code only.
TEST_F(FnReceiptPages, TheItemCodePageReadsGsText) {
  TfmFNKTN Page;
  Page.SetText(QStringLiteral("memKT"), QStringLiteral("0104601234567893215ABC{gs}93XYZ1"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtElements")),
            QStringLiteral("(01)04601234567893(21)5ABC(93)XYZ1"));
  Select(Page, "cbItemCodeType", 2);  // EAN-13
  EXPECT_FALSE(Page.Control(QStringLiteral("edtGTIN"))->isEnabled());
  Page.Press(QStringLiteral("btnFNSendItemCodeData"));
  auto Calls = Recorder().Calls();
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Setting(P::MarkingType).toInt(), 17677);
  EXPECT_EQ(Calls[0].Setting(P::BarCode).toString(), QStringLiteral("0104601234567893215ABC\x1D" "93XYZ1"));
}

// A correction with its basis: the receipt begun, the basis document's
// number and date sent, then the receipt with the tax system's bit; the
// results shown, and emptied when the device refuses.
TEST_F(FnReceiptPages, CorrectionWithBasisSendsTheBasisFirst) {
  TfmFNOperation2 Page;
  Page.SetText(QStringLiteral("edtBasisNumber"), QStringLiteral("12-A"));
  Select(Page, "cbCalculationSign", 1);
  Select(Page, "cbTaxType", 2);
  Page.SetText(QStringLiteral("edtSumm1"), QStringLiteral("10"));
  Recorder().Script(M::FNBuildCorrectionReceipt2,
                    {0, {{P::ReceiptNumber, 4}, {P::DocumentNumber, 9}, {P::FiscalSign, 77}}});
  Page.Press(QStringLiteral("btnFNBuildCorrectionReceiptBasis"));
  EXPECT_THAT(TagCalls(), ElementsAre("FNBeginCorrectionReceipt", "FNSendTag 1179=12-A",
                                      "FNSendTag 1178", "FNBuildCorrectionReceipt2"));
  const auto Calls = Recorder().Calls();
  EXPECT_EQ(Calls[3].Setting(P::CalculationSign).toInt(), 3);
  EXPECT_EQ(Calls[3].Setting(P::TaxType).toInt(), 4);
  EXPECT_EQ(Calls[3].Setting(P::Summ1).value<TMoney>(), TMoney::FromUnits(100000));
  EXPECT_EQ(Page.Text(QStringLiteral("edtDocumentNumber")), QStringLiteral("9"));
  Recorder().Script(M::FNBuildCorrectionReceipt2, 0x10);
  Page.Press(QStringLiteral("btnFNBuildCorrectionReceipt2"));
  EXPECT_TRUE(Page.Text(QStringLiteral("edtDocumentNumber")).isEmpty());
}

// The receipt attributes: a correction by order carries the order's number
// and date; the customer's data only with the boxes checked, none: nothing.
TEST_F(FnReceiptPages, ReceiptAttributesSendWhatIsChecked) {
  TfmFNCheckAttributes Page;
  Select(Page, "cbCorrectionType", 1);
  Page.SetText(QStringLiteral("edtOrderNumber"), QStringLiteral("77"));
  Page.Press(QStringLiteral("btnSendCorrection"));
  EXPECT_THAT(TagCalls(), ElementsAre("FNSendTag 1173", "FNSendTag 1179=77", "FNSendTag 1178"));
  Recorder().ForgetCalls();
  Page.Press(QStringLiteral("btnSendCustomer"));
  EXPECT_TRUE(Recorder().Calls().empty());
  Tick(Page, "chk1227");
  Page.SetText(QStringLiteral("edt1227"), QStringLiteral("Иванов"));
  Tick(Page, "chk1245");
  Select(Page, "cb1245", 5);
  Page.Press(QStringLiteral("btnSendCustomer"));
  EXPECT_THAT(TagCalls(), ElementsAre("FNBeginSTLVTag 1256", "FNAddTag 1227=Иванов",
                                      "FNAddTag 1245=31", "FNSendSTLVTag 1256"));
}

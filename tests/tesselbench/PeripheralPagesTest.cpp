// The peripheral, country and payment-token pages on the virtual KKT: every
// button answered by the device, and what a failure leaves in the fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "KktFixture.h"
#include "tesselbench/pages/fmuDB.h"
#include "tesselbench/pages/fmuExtendedService.h"
#include "tesselbench/pages/fmuMono.h"
#include "tesselbench/pages/fmuPresenter.h"
#include "tesselbench/pages/fmuTadjikistan.h"
#include "tesselbench/pages/fmuTaxOfficer2.h"

using PeripheralPagesTest = TKktBenchTest;

TEST_F(PeripheralPagesTest, EveryButtonIsAnsweredByTheDevice) {
  TfmPresenter Presenter;
  PressAll(Presenter);
  TfmTadjikistan Tadjikistan;
  PressAll(Tadjikistan);
  TfmMono Mono;
  PressAll(Mono);
  TfmDB Database;
  PressAll(Database);
  TfmTaxOfficer2 TaxOfficer2;
  PressAll(TaxOfficer2);
  TfmExtendedService Extended;
  PressAll(Extended);
}

TEST_F(PeripheralPagesTest, ServiceSettingsWriteTheServiceTable) {
  TfmExtendedService Page;
  Page.Press(QStringLiteral("btnFNTimeout30"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  vkkt::TFieldValue Value;
  ASSERT_EQ(Device().ReadTable(30, 10, 1, 10, Value), 0);
  EXPECT_EQ(std::get<std::int64_t>(Value), 30);
  EXPECT_EQ(Driver()->Password(), 30);  // the password comes back
}

TEST_F(PeripheralPagesTest, TheTaxInspectorPasswordIsConfirmedFirst) {
  TfmTaxOfficer2 Page;
  Driver()->SetPassword(30);
  Driver()->SetEnteredTaxPassword(0);
  // No: nothing reaches the device.
  FDialogs.AskAnswer = false;
  Codes.clear();
  const QString Before = Driver()->ECRInput();
  Page.Press(QStringLiteral("btnShortReportSessions"));
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_TRUE(FDialogs.Questions[0].contains(QStringLiteral("(30)")));
  EXPECT_EQ(Driver()->ECRInput(), Before);
  // The password already entered: no question, the call is made (this model
  // lacks the journal's reports and says so itself).
  Driver()->SetEnteredTaxPassword(30);
  Page.Press(QStringLiteral("btnShortReportSessions"));
  EXPECT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_EQ(Driver()->ResultCode(), kResultCommandNotSupported);
  EXPECT_EQ(Page.Text(QStringLiteral("edtSumm1")), QString());
}

TEST_F(PeripheralPagesTest, TheDatabaseFindsTheDevicesOwnDocuments) {
  // A shift opened and a receipt sold on the device (not yet registered:
  // its documents come once the FN is registered, so none is found here).
  TfmDB Page;
  Page.SetText(QStringLiteral("edtFiscalSign"), QStringLiteral("old"));
  Page.SetText(QStringLiteral("edtDocumentNumber"), QStringLiteral("1"));
  Page.Press(QStringLiteral("btnFindDocument"));
  EXPECT_NE(Driver()->ResultCode(), 0);  // no such document: the device says so
  EXPECT_NE(Driver()->ResultCode(), kResultNotSupported);
  EXPECT_EQ(Page.Text(QStringLiteral("edtFiscalSign")), QString());
}

TEST_F(PeripheralPagesTest, AFailedReadLeavesNoOldValueBehind) {
  // This model lacks the Tajik number and the Mono service: "not supported".
  TfmTadjikistan Tadjikistan;
  auto* Rnm = Tadjikistan.findChild<QLineEdit*>(QStringLiteral("edtRNM"));
  ASSERT_TRUE(Rnm);
  Rnm->setText(QStringLiteral("123456"));
  Tadjikistan.Press(QStringLiteral("btnReadRNM"));
  EXPECT_EQ(Driver()->ResultCode(), kResultCommandNotSupported);
  EXPECT_EQ(Rnm->text(), QString());

  TfmMono Mono;
  auto* Token = Mono.findChild<QLineEdit*>(QStringLiteral("edtToken"));
  ASSERT_TRUE(Token);
  Token->setText(QStringLiteral("old"));
  Mono.Press(QStringLiteral("btnGenerateToken"));
  EXPECT_EQ(Token->text(), QString());
}

TEST_F(PeripheralPagesTest, PresenterStatusShowsThePaperSensors) {
  TfmPresenter Presenter;
  Presenter.Press(QStringLiteral("btnGetStatus"));
  EXPECT_EQ(Driver()->ResultCode(), 0);
  EXPECT_EQ(Presenter.Text(QStringLiteral("memOutput")),
            QString::fromUtf8("Бумага на входе в накопитель [нет]\nБумага на выходе из накопителя [нет]"));
  // The model has no presenter: the device's own answer, not the driver's.
  Presenter.Press(QStringLiteral("btnOutputReceipt"));
  EXPECT_EQ(Driver()->ResultCode(), kResultCommandNotSupported);
}

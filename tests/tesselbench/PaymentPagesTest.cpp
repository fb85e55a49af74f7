// The payment pages (Zelvo, online payments, the Kintal terminal) on the
// virtual KKT: every button answered by the device, the QR shown only for a
// payment that was made and printed with the amount it belongs to, the
// terminal's receipt kept in Receipt.txt, a long text signed in blocks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>

#include "KktFixture.h"
#include "tesselbench/pages/fmuKintal.h"
#include "tesselbench/pages/fmuOnlinePay.h"
#include "tesselbench/pages/fmuZelvo.h"
#include "tessel/vkkt/Payments.h"
#include "tesselbench/payments/Kintal.h"
#include "tesselbench/shell/EnginePicture.h"

using ::testing::ElementsAre;

namespace {

class PaymentPagesTest : public TKktBenchTest {
 protected:
  // True when the picture has a dark pixel.
  static bool HasDark(const QImage& Picture) {
    for (int Y = 0; Y < Picture.height(); ++Y)
      for (int X = 0; X < Picture.width(); ++X)
        if (qGray(Picture.pixel(X, Y)) < 128) return true;
    return false;
  }
  void Press(TEnginePage& Page, const char* Name) { Page.Press(QString::fromLatin1(Name)); }
  int Code() { return Driver()->ResultCode(); }
  // An online payment of 10.00 approved by the terminal, which then holds
  // its receipt.
  void PayOnline() {
    TfmOnlinePay Pay;
    Pay.SetText(QStringLiteral("edtSumm"), QStringLiteral("10"));
    Pay.SetText(QStringLiteral("edtIdPayment"), QStringLiteral("A-17"));
    Press(Pay, "btnOnlinePay");
    ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  }
};

}  // namespace

TEST_F(PaymentPagesTest, EveryButtonIsAnsweredByTheDevice) {
  // Once on a fresh device (nothing to report yet) and once after a payment.
  for (int Round = 0; Round < 2; ++Round) {
    TfmZelvo Zelvo;
    PressAll(Zelvo);
    TfmOnlinePay Online;
    PressAll(Online);
    TfmKintalReceipt Receipt;
    PressAll(Receipt);
    TfmKintalBuffer Buffer;
    Buffer.SetText(QStringLiteral("memText"), QStringLiteral("Блок"));
    PressAll(Buffer);
    TfmKintalText Text;
    Text.SetText(QStringLiteral("memText"), QStringLiteral("Текст"));
    PressAll(Text);
    if (Round == 0) PayOnline();
  }
}

// The QR appears only after a payment was made, belongs to that payment,
// and is printed with its own amount even when the sum field changed since.
TEST_F(PaymentPagesTest, ZelvoShowsAndPrintsTheQrOfAPaymentMade) {
  TfmZelvo Page;
  Page.resize(900, 600);
  Page.show();
  const QString Qr = QStringLiteral("pbQr");

  // Printing before any QR sends nothing.
  Device().TakeTape();
  Press(Page, "btnPrintQR");
  EXPECT_TRUE(Device().Tape().isEmpty());

  // A refused amount: no QR, the ids stay empty.
  Page.SetText(QStringLiteral("edtSum"), QStringLiteral("0"));
  Page.SetText(QStringLiteral("edtServerPaymentID"), QStringLiteral("old"));
  Press(Page, "btnCreatePayData");
  EXPECT_NE(Code(), 0);
  EXPECT_FALSE(Page.Qr().Qr());
  EXPECT_FALSE(HasDark(ShownPicture(Page, Qr)));
  EXPECT_EQ(Page.Text(QStringLiteral("edtServerPaymentID")), QString());

  Page.SetText(QStringLiteral("edtSum"), QStringLiteral("10.50"));
  Press(Page, "btnCreatePayData");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  const QString Server = Page.Text(QStringLiteral("edtServerPaymentID"));
  EXPECT_TRUE(Server.startsWith(QStringLiteral("ZV")));
  EXPECT_FALSE(Page.Text(QStringLiteral("edtClientPaymentID")).isEmpty());
  ASSERT_TRUE(Page.Qr().Qr());
  EXPECT_EQ(Page.Qr().Qr()->Text, QStringLiteral("https://qr.zelvo.example/pay/") + Server);
  const QImage Shown = ShownPicture(Page, Qr);
  EXPECT_TRUE(HasDark(Shown));
  EXPECT_EQ(Shown, Page.Qr().Picture(Shown.size()));
  const QString Log = Page.Text(QStringLiteral("memResult"));
  // The refused attempt left its heading, the payment its response.
  EXPECT_TRUE(Log.startsWith(
      QStringLiteral("CREATE PAY DATA\nCREATE PAY DATA\nProcessing response: ")));

  // The sum field changed afterwards: the paper shows the QR's own amount.
  Page.SetText(QStringLiteral("edtSum"), QStringLiteral("99.00"));
  Driver()->SetBarCode(QStringLiteral("4600000000008"));
  Device().TakeTape();
  Press(Page, "btnPrintQR");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  const QStringList Tape = Device().Tape();
  EXPECT_TRUE(std::any_of(Tape.begin(), Tape.end(), [](const QString& L) {
    return L.contains(QStringLiteral("[QR Code: https://qr.zelvo.example/pay/"));
  })) << Tape.join('\n').toStdString();
  EXPECT_TRUE(std::any_of(Tape.begin(), Tape.end(), [](const QString& L) {
    return L.trimmed() == QStringLiteral("Сумма к оплате: 10.50руб.") && L.startsWith(' ');
  })) << Tape.join('\n').toStdString();
  EXPECT_EQ(Driver()->BarCode(), QStringLiteral("4600000000008"));  // the driver's comes back

  // The status goes on with every query until it is final.
  Press(Page, "btnCheckStatus");
  Press(Page, "btnCheckStatus");
  EXPECT_TRUE(Page.Text(QStringLiteral("memResult"))
                  .contains(QStringLiteral("Pay status:4 [успешно выполнен]\nIs status final: True")));
  // Refunded in whole: the device says so.
  Page.SetText(QStringLiteral("edtSum"), QStringLiteral("10.50"));
  Press(Page, "btnRefund");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(Page.Text(QStringLiteral("memResult"))
                  .contains(QStringLiteral("REFUND\nPay status:8 [возвращен полностью]")));
}

// A payment by the cash-register link: refused for a link the device never
// made (no QR drawn), made once the link exists; "Показать кассовую ссылку"
// with an empty link clears the QR, so nothing old is printed.
TEST_F(PaymentPagesTest, ZelvoLinkPaymentAndTheShownLink) {
  TfmZelvo Page;
  Page.SetText(QStringLiteral("edtCashRegisterCode"), QStringLiteral("https://elsewhere/1"));
  Press(Page, "btnCreatePayDataByLink");
  EXPECT_NE(Code(), 0);
  EXPECT_FALSE(Page.Qr().Qr());

  Press(Page, "btnCreateCashRegisterCode");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  const QString Link = Page.Text(QStringLiteral("edtCashRegisterCode"));
  EXPECT_TRUE(Link.startsWith(QStringLiteral("https://qr.zelvo.example/cash/")));
  ASSERT_TRUE(Page.Qr().Qr());
  EXPECT_EQ(Page.Qr().Qr()->Text, Link);

  Press(Page, "btnCreatePayDataByLink");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(Page.Text(QStringLiteral("edtServerPaymentID")).startsWith(QStringLiteral("ZV")));

  // The page left and shown again: the link goes to the driver and back.
  Page.SetText(QStringLiteral("edtCashRegisterCode"), QString());
  Press(Page, "btnShowLink");
  EXPECT_FALSE(Page.Qr().Qr());
  EXPECT_FALSE(HasDark(ShownPicture(Page, QStringLiteral("pbQr"))));
  Page.SetText(QStringLiteral("edtCashRegisterCode"), Link);
  Page.UpdateObject();
  Page.SetText(QStringLiteral("edtCashRegisterCode"), QString());
  Page.UpdatePage();
  EXPECT_EQ(Page.Text(QStringLiteral("edtCashRegisterCode")), Link);
  Device().TakeTape();
  Press(Page, "btnPrintQR");
  EXPECT_TRUE(Device().Tape().isEmpty());
}

TEST_F(PaymentPagesTest, OnlinePaymentStatusAndRequisite) {
  TfmOnlinePay Page;
  // Nothing paid yet: the fields stay empty.
  Press(Page, "btnGetLastStatus");
  EXPECT_NE(Code(), 0);
  EXPECT_EQ(Page.Text(QStringLiteral("edtStatus")), QString());
  EXPECT_EQ(Page.Text(QStringLiteral("edtSumm")), QStringLiteral("0"));
  Page.SetText(QStringLiteral("edtRequisiteValue"), QStringLiteral("old"));
  Press(Page, "btnGetLastRequisite");
  EXPECT_NE(Code(), 0);
  EXPECT_EQ(Page.Text(QStringLiteral("edtRequisiteValue")), QString());

  auto* Type = qobject_cast<QComboBox*>(Page.Control(QStringLiteral("cbTransactionType")));
  Type->setCurrentIndex(1);  // "2 - Возврат оплаты"
  Page.SetText(QStringLiteral("edtSumm"), QStringLiteral("12,30"));
  Page.SetText(QStringLiteral("edtIdPayment"), QStringLiteral("R-5"));
  Press(Page, "btnOnlinePay");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();

  Type->setCurrentIndex(0);
  Page.SetText(QStringLiteral("edtIdPayment"), QString());
  Press(Page, "btnGetLastStatus");
  ASSERT_EQ(Code(), 0);
  EXPECT_EQ(Page.Index(QStringLiteral("cbSystem")), 0);
  EXPECT_EQ(Type->currentIndex(), 1);
  EXPECT_EQ(Page.Text(QStringLiteral("edtSumm")), QStringLiteral("12.30"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtIdPayment")), QStringLiteral("R-5"));
  EXPECT_TRUE(Page.Text(QStringLiteral("edtStatus")).startsWith(QStringLiteral("3 - ")));

  auto* Requisite = qobject_cast<QComboBox*>(Page.Control(QStringLiteral("cbRequisite")));
  // The item's own code goes to the device (254 is the last item).
  Requisite->setCurrentIndex(6);  // "7 - ID транзакции на стороне магазина"
  Press(Page, "btnGetLastRequisite");
  ASSERT_EQ(Code(), 0);
  EXPECT_EQ(Page.Text(QStringLiteral("edtRequisiteValue")), QStringLiteral("R-5"));
  Requisite->setCurrentIndex(Requisite->count() - 1);
  Press(Page, "btnGetLastRequisite");
  ASSERT_EQ(Code(), 0);
  EXPECT_EQ(Driver()->OPRequisiteNumber(), 254);

  // A bad amount stops before the device sees anything.
  Page.SetText(QStringLiteral("edtSumm"), QStringLiteral("1e5"));
  const auto Before = Device().PaymentState().Online->Sum;
  Press(Page, "btnOnlinePay");
  EXPECT_EQ(Device().PaymentState().Online->Sum, Before);
  EXPECT_FALSE(FDialogs.Errors.isEmpty());
}

// "Запрос всего чека" shows the terminal's receipt and appends it, whole, to
// Receipt.txt in the user's data folder, each read after the last.
TEST_F(PaymentPagesTest, KintalReceiptIsAppendedToTheReceiptFile) {
  PayOnline();
  TfmKintalReceipt Page;
  // (The read ends where the terminal answers that no line is left.)
  Press(Page, "btnReadReceipt");
  const QString Receipt = Page.Text(QStringLiteral("memReceipt"));
  EXPECT_EQ(Receipt.split('\n').size(), 6);
  EXPECT_TRUE(Receipt.startsWith(QStringLiteral("КИНТАЛ-К / МОБИ\nОПЛАТА\n")));
  EXPECT_FALSE(QFile::exists(KintalReceiptFileName()));  // not asked to keep it
  EXPECT_EQ(Page.Text(QStringLiteral("edtReceiptFile")), KintalReceiptFileName());

  qobject_cast<QCheckBox*>(Page.Control(QStringLiteral("chbSaveReceipt")))->setChecked(true);
  Press(Page, "btnReadReceipt");
  Press(Page, "btnReadReceipt");
  QFile File(KintalReceiptFileName());
  ASSERT_TRUE(KintalReceiptFileName().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(File.readAll()), Receipt + '\n' + Receipt + '\n');

  // The single steps add their lines below.
  Page.SetText(QStringLiteral("memReceipt"), QString());
  Press(Page, "btnReadLastReceipt");
  Press(Page, "btnReadReceiptLine");
  Press(Page, "btnReadReceiptMac");
  const QStringList Lines = Page.Text(QStringLiteral("memReceipt")).split('\n');
  ASSERT_EQ(Lines.size(), 5);
  EXPECT_EQ(Lines[2], QStringLiteral(" Данные: КИНТАЛ-К / МОБИ"));
  EXPECT_TRUE(Lines[4].startsWith(QStringLiteral(" Номер КПК: ")));
}

// A 500-character text goes as blocks of 245, 245 and 10 characters
// numbered 0, 1, 2 and is signed over three blocks; the buffer page signs
// the same blocks sent one by one to the same MAC.
TEST_F(PaymentPagesTest, KintalTextIsSignedInBlocksOf245Characters) {
  QString Text;
  for (int I = 0; I < 500; ++I) Text += QChar(u'а' + I % 32);
  TfmKintalText Page;
  Page.SetText(QStringLiteral("memText"), Text);
  Press(Page, "btnSignText");
  ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  const QStringList& Blocks = Device().PaymentState().TextBlocks;
  ASSERT_EQ(Blocks.size(), 3);
  EXPECT_EQ(Blocks[0].size(), 245);
  EXPECT_EQ(Blocks[1].size(), 245);
  EXPECT_EQ(Blocks[2].size(), 10);
  EXPECT_EQ(Blocks.join(QString()), Text);
  const QString Mac = Page.Text(QStringLiteral("edtKPK"));
  EXPECT_EQ(Mac, QString::number(Driver()->KPKNumber()));

  TfmKintalBuffer Buffer;
  EXPECT_EQ(Buffer.Text(QStringLiteral("edtDataLength")), QString::number(Buffer.Text(QStringLiteral("memText")).size()));
  Press(Buffer, "btnClearBuffer");
  for (int N = 0; N < 3; ++N) {
    Buffer.SetText(QStringLiteral("memText"), Text.mid(N * 245, 245));
    Buffer.SetText(QStringLiteral("edtBlockNumber"), QString::number(N));
    Press(Buffer, "btnAddTextBlock");
    ASSERT_EQ(Code(), 0) << Driver()->ResultCodeDescription().toStdString();
  }
  EXPECT_EQ(Buffer.Text(QStringLiteral("edtDataLength")), QStringLiteral("10"));
  Buffer.SetText(QStringLiteral("edtBlockCount"), QStringLiteral("3"));
  Press(Buffer, "btnCreateMac");
  ASSERT_EQ(Code(), 0);
  EXPECT_EQ(Buffer.Text(QStringLiteral("edtKPK")), Mac);
  // A wrong count: the device refuses, no old MAC stays.
  Buffer.SetText(QStringLiteral("edtBlockCount"), QStringLiteral("2"));
  Press(Buffer, "btnCreateMac");
  EXPECT_NE(Code(), 0);
  EXPECT_EQ(Buffer.Text(QStringLiteral("edtKPK")), QString());
}

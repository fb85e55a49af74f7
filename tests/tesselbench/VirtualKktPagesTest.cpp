// Pages against the stand-in driver and the virtual KKT, as the program
// meets them: connection, logical devices, cash drawer, the receipt page
// (a sale, a return, closings with change), the test receipt, and a stop of
// the generator inside a receipt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include "BenchFixture.h"
#include "FnDevice.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/Registers.h"
#include "tesselbench/pages/fmuCashDrawer.h"
#include "tesselbench/pages/fmuConnection.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/pages/fmuLogicDevice.h"
#include "tesselbench/pages/fmuReceipt.h"
#include "tesselbench/pages/fmuTestMultiReceipt.h"
#include "tesselbench/pages/fmuTestReceipt.h"
#include "tesselbench/shell/Driver.h"

using ::testing::ElementsAre;

namespace {

// The virtual KKT as the process's device, reachable by the test; a hook
// sees every command block before the device does.
class TWatchedKkt : public tessel::IKktDevice {
 public:
  std::string Execute(const std::string& Command) override {
    if (OnCommand && !Command.empty()) OnCommand(Command);
    const QByteArray Answer =
        Device.Execute(QByteArray(Command.data(), static_cast<qsizetype>(Command.size())));
    return std::string(Answer.constData(), static_cast<std::size_t>(Answer.size()));
  }
  vkkt::TDevice Device;
  std::function<void(const std::string& Command)> OnCommand;
};

class VirtualKkt : public TBenchTest {
 protected:
  VirtualKkt() : Kkt(std::make_shared<TWatchedKkt>()) {
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
  }
  ~VirtualKkt() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  vkkt::TDevice& Device() { return Kkt->Device; }
  qint64 Cash(int Register) {
    vkkt::TMoneyUnits Value = 0;
    QString Name;
    EXPECT_EQ(Device().CashRegister(30, Register, Value, Name), 0);
    return Value;
  }
  static void Select(TEnginePage& P, const char* Combo, int Index) {
    qobject_cast<QComboBox*>(P.Control(QString::fromLatin1(Combo)))->setCurrentIndex(Index);
  }
  // Presses a button and expects the driver's code.
  void Press(TEnginePage& P, const char* Button, int Code = 0) {
    P.Press(QString::fromLatin1(Button));
    EXPECT_EQ(Driver()->ResultCode(), Code)
        << Button << ": " << Driver()->ResultCodeDescription().toStdString();
  }

  // Registers the device's FN, so that receipts and reports become its documents.
  void Fiscalize() { RegisterFn(Device()); }

  // A line on the tape, whatever its alignment and column gaps.
  bool Printed(const QString& Line) {
    for (const QString& L : Device().Tape()) {
      if (L.simplified() == Line) return true;
    }
    return false;
  }

  std::shared_ptr<TWatchedKkt> Kkt;
};

}  // namespace

TEST_F(VirtualKkt, ConnectionPage) {
  TfmConnection P;
  Press(P, "btnConnect");
  EXPECT_TRUE(P.Checked(QStringLiteral("chbConnected")));
  // The device's exchange parameters of its TCP socket, through the one-byte code.
  Select(P, "cbInterface", 4);
  Select(P, "cbBaudRate", 3);
  P.SetText(QStringLiteral("edtTimeout"), QStringLiteral("250"));
  P.SetText(QStringLiteral("edtTCPPortCode"), QStringLiteral("18"));
  Press(P, "btnSetExchangeParam");
  P.SetText(QStringLiteral("edtTimeout"), QStringLiteral("1"));
  P.SetText(QStringLiteral("edtTCPPortCode"), QStringLiteral("0"));
  Press(P, "btnGetExchangeParam");
  EXPECT_EQ(P.IntValue(QStringLiteral("edtTimeout")), 250);
  EXPECT_EQ(P.Index(QStringLiteral("cbBaudRate")), 3);
  EXPECT_EQ(P.IntValue(QStringLiteral("edtTCPPortCode")), 18);
  // Waiting for the receipt to close: at once without one, the device's
  // error once the time is up with one open.
  P.SetText(QStringLiteral("edtConnectionTimeout"), QStringLiteral("60"));
  Press(P, "btnWaitForCheckClose");
  Press(P, "btnWaitConnection");
  Press(P, "btnWaitForPrinting");
  ASSERT_EQ(Device().OpenReceipt(30, vkkt::TReceiptType::Sale), 0);
  Press(P, "btnWaitForCheckClose", 0x13);
  Press(P, "btnDisconnect");
  EXPECT_FALSE(P.Checked(QStringLiteral("chbConnected")));
}

TEST_F(VirtualKkt, LogicalDevicePage) {
  TfmLogicDevice P;
  P.SetText(QStringLiteral("edtLDName"), QString::fromUtf8("Касса 1"));
  Select(P, "cbLDComNumber", 2);
  Press(P, "btnAddLD");
  P.SetText(QStringLiteral("edtLDName"), QString::fromUtf8("Касса 2"));
  Select(P, "cbLDComNumber", 4);
  Select(P, "cbLDBaudrate", 6);
  Press(P, "btnAddLD");
  EXPECT_EQ(P.IntValue(QStringLiteral("edtLDNumber")), 2);
  EXPECT_EQ(P.Text(QStringLiteral("edtLDCount")), QStringLiteral("2"));

  P.SetText(QStringLiteral("edtLDIndex"), QStringLiteral("0"));
  Press(P, "btnEnumLD");
  EXPECT_EQ(P.Text(QStringLiteral("edtLDName")), QString::fromUtf8("Касса 1"));
  EXPECT_EQ(P.Index(QStringLiteral("cbLDComNumber")), 2);

  P.SetText(QStringLiteral("edtLDNumber"), QStringLiteral("2"));
  Press(P, "btnSetActiveLD");
  EXPECT_EQ(Driver()->ComNumber(), 5);
  EXPECT_EQ(Driver()->BaudRate(), 6);
  P.SetText(QStringLiteral("edtLDNumber"), QStringLiteral("0"));
  Press(P, "btnGetActiveLD");
  EXPECT_EQ(P.IntValue(QStringLiteral("edtLDNumber")), 2);

  // The list belongs to the user: another driver instance finds it.
  InstallDriver(std::make_unique<TTessel>());
  P.SetText(QStringLiteral("edtLDNumber"), QStringLiteral("1"));
  Press(P, "btnDeleteLD");
  Press(P, "btnGetCountLD");
  EXPECT_EQ(P.Text(QStringLiteral("edtLDCount")), QStringLiteral("1"));
  Press(P, "btnDeleteLD", kResultNoLogicalDevice);
  EXPECT_TRUE(QFile::exists(ConfigDir() + QStringLiteral("/Varkon/TesselDevices.conf")));
}

TEST_F(VirtualKkt, CashDrawerPage) {
  TfmCashDrawer P;
  P.SetText(QStringLiteral("edtDrawerNumber"), QStringLiteral("1"));
  Press(P, "btnOpenDrawer");
  EXPECT_EQ(Driver()->ECRInput(), QStringLiteral("64 1E 00 00 00 01"));
}

TEST_F(VirtualKkt, ASaleAReturnAndClosingsWithChange) {
  TfmReceipt P;
  Driver()->GetECRStatus();  // the amounts' decimal point, as the status page learns it
  P.SetText(QStringLiteral("edtQuantity"), QStringLiteral("2"));
  P.SetText(QStringLiteral("edtPrice"), QStringLiteral("100"));
  Press(P, "btnSale");
  Press(P, "btnCheckSubTotal");
  EXPECT_EQ(P.Text(QStringLiteral("edtSubTotal")), QStringLiteral("200.00"));
  P.SetText(QStringLiteral("edtSumm1"), QStringLiteral("250"));
  Press(P, "btnCloseCheck");
  EXPECT_EQ(P.Text(QStringLiteral("edtChange")), QStringLiteral("50.00"));
  EXPECT_EQ(Cash(vkkt::reg::CashInDrawer), 20000);
  EXPECT_EQ(Device().ECRMode(), vkkt::kModeShiftOpen);

  // A return pays out of the drawer.
  P.SetText(QStringLiteral("edtQuantity"), QStringLiteral("1"));
  Press(P, "btnReturnSale");
  P.SetText(QStringLiteral("edtSumm1"), QStringLiteral("100"));
  Press(P, "btnCloseCheck");
  EXPECT_EQ(P.Text(QStringLiteral("edtChange")), QStringLiteral("0.00"));
  EXPECT_EQ(Cash(vkkt::reg::CashInDrawer), 10000);

  // A sale of an exact amount, paid by type 7 from the dialog and cash.
  ExPayments2().Field(7)->setText(QStringLiteral("30"));
  ExPayments2().Confirm();
  P.SetText(QStringLiteral("edtPrice"), QStringLiteral("10"));
  P.SetText(QStringLiteral("edtSumm1"), QStringLiteral("33,33"));
  Press(P, "btnSaleEx");
  P.SetText(QStringLiteral("edtSumm1"), QStringLiteral("5"));
  Press(P, "btnCloseCheckEx");
  EXPECT_EQ(P.Text(QStringLiteral("edtChange")), QStringLiteral("1.67"));
  EXPECT_EQ(Cash(vkkt::reg::Payments(0, 7)), 3000);
  EXPECT_EQ(Cash(vkkt::reg::CashInDrawer), 10333);

  // A closing the device refuses leaves the change empty; the copy prints.
  P.SetText(QStringLiteral("edtChange"), QStringLiteral("9"));
  Press(P, "btnCloseCheck", 0x14);
  EXPECT_EQ(P.Text(QStringLiteral("edtChange")), QString());
  Device().TakeTape();
  Press(P, "btnRepeatDocument");
  EXPECT_TRUE(Printed(QString::fromUtf8("КОПИЯ")));
  EXPECT_TRUE(Printed(QString::fromUtf8("СДАЧА =1.67")));
  Press(P, "btnCloseCheckBel", 55);  // another model's command
}

TEST_F(VirtualKkt, TheTestReceiptPrintsItsLines) {
  TfmTestReceipt P;
  P.SetText(QStringLiteral("edtSaleCount"), QStringLiteral("2"));
  P.SetText(QStringLiteral("edtLineCount"), QStringLiteral("2"));
  ASSERT_EQ(Device().OpenReceipt(30, vkkt::TReceiptType::Buy), 0);  // left open before
  P.Press(QStringLiteral("btnTestReceipt"));
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_EQ(Device().ECRMode(), vkkt::kModeShiftOpen);
  EXPECT_TRUE(Printed(QString::fromUtf8("ЧЕК АННУЛИРОВАН")));
  EXPECT_TRUE(Printed(QString::fromUtf8("Продажа № 2, строка 2")));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

// "Прервать" pressed while the receipt opens: the generator cancels the
// receipt before it releases the port, so none stays open on the device.
TEST_F(VirtualKkt, AStopInsideAReceiptLeavesNoReceiptOpen) {
  TfmTestMultiReceipt P;
  P.SetText(QStringLiteral("edtOperationCount"), QStringLiteral("3"));
  std::vector<std::uint8_t> Commands;
  Kkt->OnCommand = [&](const std::string& Command) {
    const auto Code = static_cast<std::uint8_t>(Command[0]);
    Commands.push_back(Code);
    if (Code == 0x8A) P.Button(QStringLiteral("btnStop"))->click();  // OpenCheck
  };
  P.Press(QStringLiteral("btnStart"));
  Kkt->OnCommand = nullptr;
  EXPECT_NE(Device().ECRMode(), vkkt::kModeReceiptOpen);
  EXPECT_TRUE(Printed(QString::fromUtf8("ЧЕК АННУЛИРОВАН")));
  ASSERT_GE(Commands.size(), 2u);
  EXPECT_EQ(Commands[Commands.size() - 1], 0x88);  // the cancel, the port unlocked after it
  EXPECT_TRUE(P.Button(QStringLiteral("btnStart"))->isEnabled());
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());
}

// The generator against the device: shifts closed with their reports, the
// documents found again by the numbers the device gives.
TEST_F(VirtualKkt, TheGeneratorRunsShiftsOnTheDevice) {
  TfmTestMultiReceipt P;
  P.SetText(QStringLiteral("edtReceiptCount"), QStringLiteral("2"));
  P.SetText(QStringLiteral("edtOperationCount"), QStringLiteral("2"));
  P.SetText(QStringLiteral("edtDayCount"), QStringLiteral("2"));
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbCloseDay")))->setChecked(true);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbRequestDocument")))->setChecked(true);
  Fiscalize();
  std::vector<int> Found;  // the documents the generator looks up
  Kkt->OnCommand = [&](const std::string& Command) {
    if (Command.size() >= 10 && Command.substr(0, 2) == "\xFF\x30") {
      Found.push_back(static_cast<std::uint8_t>(Command[6]) | static_cast<std::uint8_t>(Command[7])
                                                                  << 8);
    }
  };
  P.Press(QStringLiteral("btnStart"));
  Kkt->OnCommand = nullptr;
  EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_EQ(P.Text(QStringLiteral("edtDays")), QStringLiteral("2"));
  EXPECT_EQ(P.Text(QStringLiteral("edtReceipts")), QStringLiteral("4"));
  EXPECT_EQ(Device().ECRMode(), vkkt::kModeShiftClosed);
  // Registration 1; each shift: its opening, two receipts, its closing.
  EXPECT_THAT(Found, ElementsAre(3, 4, 7, 8));
  ASSERT_NE(Device().FN().Last(), nullptr);
  EXPECT_EQ(Device().FN().Last()->Number, 9u);
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

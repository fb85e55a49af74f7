// The FN pages offscreen on the stand-in driver and the virtual KKT: the
// registration number, the minimisation mask, typed tags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>

using ::testing::ElementsAre;

#include "BenchFixture.h"
#include "support/TestKkt.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tesselbench/fn/ServiceState.h"
#include "tesselbench/fn/fmuFNOFD.h"
#include "tesselbench/fn/fmuFNTag.h"
#include "tesselbench/fn/fmuMinimizeEF.h"
#include "tesselbench/fn/fmuRNM.h"
#include "tesselbench/shell/Driver.h"

namespace {

class FnPages : public TBenchTest {
 protected:
  FnPages() : Kkt(std::make_shared<TTestKkt>()) {
    // The factory hands back the fixture's own TTestKkt, so the device the driver talks to is the
    // same object the tests read and write through Kkt; the lambda holds its own copy of the
    // shared pointer.
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
    Driver()->SetPassword(30);
  }
  // Teardown runs in reverse order: the driver is freed first, and only then is the factory
  // cleared.
  ~FnPages() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  // Presses a button by name, then checks the driver's last result code against Code (0 unless
  // given), printing the button and the driver's description on a mismatch; presses whose outcome
  // is not a device answer call P.Press directly instead.
  void Press(TEnginePage& P, const char* Button, int Code = 0) {
    P.Press(QString::fromLatin1(Button));
    EXPECT_EQ(Driver()->ResultCode(), Code)
        << Button << ": " << Driver()->ResultCodeDescription().toStdString();
  }
  std::shared_ptr<TTestKkt> Kkt;
};

}  // namespace

TEST_F(FnPages, RegistrationNumberFromTheDevicesSerial) {
  TfmRNM P;
  Press(P, "btnReadSerial");
  EXPECT_EQ(P.Text("edtSerial"), Kkt->Device.Identity().SerialNumber);
  P.SetText("edtSerial", "123");
  P.SetText("edtINN", "7700000000");
  P.SetText("edtNumber", "1");
  // Pressed directly, without Press's result-code check; only the page's text and the absence of
  // error dialogs are checked.
  P.Press("btnGenerate");
  EXPECT_EQ(P.Text("edtRNM"), QStringLiteral("0000000001019288"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

TEST_F(FnPages, MinimisationWriteKeepsTheBitsWithoutABox) {
  // Bits 6 and 31 have no box on the page.
  ASSERT_EQ(Kkt->Device.WriteTable(30, 17, 1, 28, qint64{0x8000'0041}), 0);
  TfmMinimizeEF P;
  Press(P, "btnRead");
  EXPECT_EQ(P.Text("edtValue"), QString::number(0x8000'0041u));
  EXPECT_TRUE(P.Checked("chbBit0"));
  EXPECT_FALSE(P.Checked("chbBit12"));
  // Worked example: 0x80000041 has bits 0, 6 and 31 set; clearing bit 0 and setting bit 12 gives
  // 0x80001040, so bits 6 and 31 must survive the write untouched.
  qobject_cast<QCheckBox*>(P.Control("chbBit0"))->setChecked(false);
  qobject_cast<QCheckBox*>(P.Control("chbBit12"))->setChecked(true);
  Press(P, "btnWrite");
  vkkt::TFieldValue Value;
  ASSERT_EQ(Kkt->Device.ReadTable(30, 17, 1, 28, Value), 0);
  EXPECT_EQ(std::get<std::int64_t>(Value), 0x8000'1040);
}

TEST_F(FnPages, TagPageSendsTypedTagsAndRefusesValuesOutOfRange) {
  TfmFNTag P;
  P.SetText("edtTagNumber", "1020");
  Press(P, "btnFNGetTagDescription");
  EXPECT_EQ(P.Code("cbTagType"), 3);  // VLN
  EXPECT_EQ(P.Text("edtTagValueLength"), QStringLiteral("6"));
  EXPECT_FALSE(P.Text("edtTagDescription").isEmpty());
  EXPECT_TRUE(P.Control("edtTagValueBin")->isEnabled());
  EXPECT_FALSE(P.Control("edtTagValueInt")->isEnabled());
  // 300 in two bytes is 2C 01; in one byte it does not fit and nothing is sent.
  P.SetText("edtTagValueBin", "300");
  P.SetText("edtTagValueLength", "1");
  // Pressed directly: the page refuses the value, so exactly one error dialog is expected and no
  // result code is checked.
  P.Press("btnFNSendTag");
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].contains(QString::fromUtf8("Значение тега BIN:")));
  P.SetText("edtTagValueLength", "2");
  // The device answers 0x40 here, yet TagValueBin already holds the two bytes 2C 01, the
  // little-endian form of 300.
  Press(P, "btnSendTagOperation", 0x40 /* no receipt is open: the FN's state */);
  EXPECT_EQ(Driver()->TagValueBin(), QByteArray::fromHex("2C01"));
  // A string tag goes to the FN for the document begun.
  Driver()->SetReportTypeInt(0);
  ASSERT_EQ(Driver()->FNBeginRegistrationReport(), 0);
  P.SetText("edtTagNumber", "1117");  // the sender's e-mail, which the report takes
  qobject_cast<QComboBox*>(P.Control("cbTagType"))->setCurrentIndex(7);
  P.SetText("edtTagValueStr", "kkt@example.com");
  Press(P, "btnFNSendTag");
}

// systemctl property text maps to a state: ActiveState active gives Running and inactive gives
// Stopped; LoadState not-found gives NotInstalled whatever ActiveState says, and so does empty
// output.
TEST(FnServiceState, SystemctlOutput) {
  EXPECT_EQ(ServiceStateOfSystemctl("LoadState=loaded\nActiveState=active\n"),
            TServiceState::Running);
  EXPECT_EQ(ServiceStateOfSystemctl("LoadState=loaded\nActiveState=inactive\n"),
            TServiceState::Stopped);
  EXPECT_EQ(ServiceStateOfSystemctl("LoadState=not-found\nActiveState=inactive\n"),
            TServiceState::NotInstalled);
  EXPECT_EQ(ServiceStateOfSystemctl(""), TServiceState::NotInstalled);
}

TEST_F(FnPages, OfdPageShowsTheExchangeAndTheKestrelService) {
  TfmFNOFD P;
  struct TCase {
    TServiceState State;
    const char* Line;
  };
  for (const TCase& C : std::vector<TCase>{{TServiceState::NotInstalled, " Kestrel    : Служба не установлена"},
                                           {TServiceState::Running, " Kestrel    : Служба запущена"},
                                           {TServiceState::Stopped, " Kestrel    : Служба остановлена"}}) {
    QStringList Asked;
    // The injected query records every service name asked for and answers with the current case's
    // state.
    SetServiceQuery([&](const QString& Name) {
      Asked << Name;
      return C.State;
    });
    Press(P, "btnFNGetInfoExchangeStatusEx");
    // Cleared right after the press because the lambda holds Asked and C by reference, and both
    // end with this iteration.
    SetServiceQuery({});
    EXPECT_THAT(Asked, ElementsAre("Kestrel"));
    const QStringList Lines = P.Text("memReport").split('\n');
    // The Kestrel state is the memo's last line, after the exchange lines checked below.
    EXPECT_EQ(Lines.last(), QString::fromUtf8(C.Line));
    EXPECT_TRUE(Lines.contains(QString::fromUtf8(" Код ответа ОФД: 0, Нет ошибок")));
    EXPECT_TRUE(Lines.contains(QString::fromUtf8(" Порт Socks5: 1080")));
  }
  Press(P, "btnFNGetKMServerExchangeStatus");
  EXPECT_THAT(P.Text("memReport").split('\n'),
              ElementsAre(QString::fromUtf8("Состояние передачи уведомлений   : 0, нет активного обмена"),
                          QString::fromUtf8("Количество уведомлений в очереди : 0"),
                          QString::fromUtf8("Номер текущего уведомления       : 0"),
                          QString::fromUtf8("Дата и время текущего уведомления: на все уведомления "
                                            "получена квитанция"),
                          QString::fromUtf8("Заполн. обл. хранения уведомлений  : 0%")));
  // No document yet: the device's own answer, the memo empty.
  Press(P, "btnFNGetOFDTicketByDocNumber", 0x41);
  EXPECT_TRUE(P.Text("memReport").isEmpty());
  // With no documents sent, the unconfirmed-document line ends in a count of 0.
  Press(P, "btnFNGetUnconfirmedDocCount");
  EXPECT_TRUE(P.Text("memReport").endsWith(": 0"));
}

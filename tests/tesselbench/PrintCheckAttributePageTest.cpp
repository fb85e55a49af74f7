// The page "Печать реквизитов" on the stand-in driver and the virtual KKT:
// both buttons pressed, the bits without a box kept.
#include <gtest/gtest.h>
#include <QCheckBox>

#include "BenchFixture.h"
#include "support/TestKkt.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tesselbench/fn/fmuPrintCheckAttributeParams.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Each test gets its own TTestKkt, handed to the driver through the in-process device factory, so
// the driver and the test's direct table reads and writes act on the same device.
class PrintCheckAttributePage : public TBenchTest {
 protected:
  PrintCheckAttributePage() : Kkt(std::make_shared<TTestKkt>()) {
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
    Driver()->SetPassword(30);
  }
  // Frees the driver first, then clears the factory, so a later test cannot be handed this
  // fixture's device.
  ~PrintCheckAttributePage() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  std::shared_ptr<TTestKkt> Kkt;
};

TEST_F(PrintCheckAttributePage, ReadAndWriteTheMaskKeepingBitsWithoutABox) {
  // Bit 20 has no box on the page.
  ASSERT_EQ(Kkt->Device.WriteTable(30, 17, 1, 12, qint64{0x0010'0005}), 0);
  TfmPrintCheckAttributeParams P;
  P.Press(QStringLiteral("btnRead"));
  ASSERT_EQ(Driver()->ResultCode(), 0);
  EXPECT_EQ(P.Text(QStringLiteral("edtValue")), QString::number(0x0010'0005));
  EXPECT_TRUE(P.Checked(QStringLiteral("chbBit0")));
  EXPECT_TRUE(P.Checked(QStringLiteral("chbBit2")));
  EXPECT_FALSE(P.Checked(QStringLiteral("chbBit8")));
  // Clearing bit 0 and setting bit 8 should give 0x0010'0005 - 0x1 + 0x100 = 0x0010'0104, with bit
  // 20 carried through unchanged.
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbBit0")))->setChecked(false);
  qobject_cast<QCheckBox*>(P.Control(QStringLiteral("chbBit8")))->setChecked(true);
  P.Press(QStringLiteral("btnWrite"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  vkkt::TFieldValue Value;
  ASSERT_EQ(Kkt->Device.ReadTable(30, 17, 1, 12, Value), 0);
  EXPECT_EQ(std::get<std::int64_t>(Value), 0x0010'0104);
  EXPECT_EQ(P.Text(QStringLiteral("edtValue")), QString::number(0x0010'0104));
  EXPECT_TRUE(FDialogs.Errors.isEmpty());
}

}  // namespace

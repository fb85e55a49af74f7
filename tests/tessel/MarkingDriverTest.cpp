// The driver's marking methods against the virtual KKT: the code from
// BarCode or from BarcodeHex, checks that did not run standing as -1, the
// item data of a check and the server's requisites, the scanner as the
// device's "not supported".

#include <gtest/gtest.h>

#ifdef VARKON_HAVE_VKKT

#include "driver/ResultCodes.h"
#include "tessel/Codec.h"
#include "tessel/DeviceErrors.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/Tlv.h"

namespace {

namespace tlv = tessel::tlv;

class MarkingDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tessel::SetInProcessDeviceFactory({});
    Driver.SetPassword(30);
  }
  void TearDown() override { tessel::SetInProcessDeviceFactory({}); }
  TTessel Driver;
};

const QString kCode = QStringLiteral("0104601234567893215ABCDE\x1D" "91EE06\x1D" "92") + QString(44, 'z');

TEST_F(MarkingDriverTest, ASentCodeIsRecognisedWithoutAServerCheck) {
  Driver.SetBarcodeHex(QString());
  Driver.SetBarCode(kCode);
  ASSERT_EQ(Driver.FNSendItemBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.MarkingType(), 17485);
  EXPECT_EQ(Driver.MarkingType2(), 4);  // 44 characters, checked in the FN
  EXPECT_EQ(Driver.CheckItemLocalResult(), 3);
  EXPECT_EQ(Driver.KMServerErrorCode(), -1);

  // The same code as hexadecimal bytes.
  Driver.SetBarcodeHex(tessel::HexText(kCode.toLatin1()));
  ASSERT_EQ(Driver.FNSendItemBarcode(), 0);
  EXPECT_EQ(Driver.MarkingType(), 17485);
  // Text that is not hexadecimal, a character that is not a byte: refused.
  Driver.SetBarcodeHex(QStringLiteral("01 0G"));
  EXPECT_EQ(Driver.FNSendItemBarcode(), kResultBadValue);
  Driver.SetBarcodeHex(QString());
  Driver.SetBarCode(QStringLiteral("код"));
  EXPECT_EQ(Driver.FNSendItemBarcode(), kResultBadValue);
}

TEST_F(MarkingDriverTest, ACheckTakesTheItemDataAndGivesTheServersAnswer) {
  // A measured item: its measure, quantity and fractional quantity as the
  // marking page builds them, the fraction's parts as numbers.
  Driver.SetTagNumber(1291);
  Driver.SetTagType(8);
  ASSERT_EQ(Driver.FNBeginSTLVTag(), 0);
  for (auto [Tag, Value] : {std::pair{1293, 1}, std::pair{1294, 4}}) {
    Driver.SetTagNumber(Tag);
    Driver.SetTagType(3);
    Driver.SetTagValueVLN(Value);
    ASSERT_EQ(Driver.FNAddTag(), 0);
  }
  Driver.SetTagNumber(1291);
  Driver.SetTagType(8);
  ASSERT_EQ(Driver.GetTagAsTLV(), 0);
  const auto Part = tlv::Parse(Driver.TLVData());
  ASSERT_TRUE(Part && Part->size() == 1);
  const auto Inner = tlv::Parse(Part->front().Value);
  ASSERT_TRUE(Inner && Inner->size() == 2);
  EXPECT_EQ(tlv::ToUInt((*Inner)[1].Value).value_or(0), 4u);

  const QByteArray Item = tlv::Encode(2108, tlv::UInt(0, 1)) +
                          tlv::Encode(1023, QByteArray::fromHex("0001")) + Driver.TLVData();
  Driver.SetItemStatus(2);
  Driver.SetBarcodeHex(QString());
  Driver.SetBarCode(kCode);
  Driver.SetTLVDataHex(tessel::HexText(Item));
  ASSERT_EQ(Driver.FNCheckItemBarcode(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.KMServerErrorCode(), 0);
  EXPECT_EQ(Driver.KMServerCheckingStatus(), 0x0F);
  EXPECT_FALSE(Driver.TLVDataHex().isEmpty());
  ASSERT_EQ(Driver.FNAcceptMakringCode(), 0);
  ASSERT_EQ(Driver.FNGetMarkingCodeWorkStatus(), 0);
  EXPECT_EQ(Driver.MCCheckResultSavedCount(), 1);
  EXPECT_EQ(Driver.MCCheckStatus(), 1);

  // Status 2 without its item data: the FN's refusal, not the driver's.
  Driver.SetTLVDataHex(QString());
  EXPECT_EQ(Driver.FNCheckItemBarcode(), tessel::err::kFNTagMissing);
  EXPECT_EQ(Driver.MCScannerSearchDevice(), tessel::err::kCommandNotSupported);
}

}  // namespace

#endif

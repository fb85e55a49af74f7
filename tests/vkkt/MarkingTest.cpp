// Marking codes and their notifications on the virtual FN: a code checked,
// accepted and sold leaves a notification; notifications are read block by
// block with a cursor that moves on after a whole one and leave the FN only
// when confirmed with their CRC; what a real FN refuses is refused.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "common/text/Crc.h"
#include "tessel/MarkingCommandCodes.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "CommandCall.h"

using namespace vkkt;
namespace tlv = tessel::tlv;
namespace cmd = tessel::cmd;

namespace {

constexpr std::uint32_t kAdmin = 30;
constexpr std::uint32_t kCashier = 1;

// A Data Matrix code with an 88-character check code.
QByteArray Code88(char Serial = 'A') {
  return QByteArray("0104601234567893") + "21" + QByteArray(6, Serial) + '\x1D' + "91EE06" +
         '\x1D' + "92" + QByteArray(88, 'Q');
}

class MarkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [Field, Text] : {std::pair{7, "ООО Ромашка"}, std::pair{9, "г. Москва"},
                                      std::pair{10, "ООО ОФД"}, std::pair{12, "7704211201"}})
      ASSERT_EQ(D.WriteTable(kAdmin, 18, 1, Field, QString::fromUtf8(Text)), kOk);
    const QString Inn = QStringLiteral("7707083893");
    const QByteArray Data = (QStringLiteral("0000000001") + Inn.rightJustified(12, '0') +
                             D.Identity().SerialNumber.rightJustified(20, '0'))
                                .toLatin1();
    const QString Rnm =
        QStringLiteral("0000000001") +
        QString::number(varkon::Crc16Ccitt(std::string_view(Data.constData(), Data.size())))
            .rightJustified(6, '0');
    TRegistrationData R{Inn, Rnm, 0x01, 0, 0};
    TDocumentResult Doc;
    ASSERT_EQ(D.FNBuildRegistration(kAdmin, R, false, Doc), kOk);
    // No link to the OFD: notifications wait to be read out.
    ASSERT_EQ(D.WriteTable(kAdmin, 19, 1, 7, TFieldValue(std::int64_t{1})), kOk);
  }

  tessel::TAnswer Check(const QByteArray& Code, int Status, const QByteArray& Tlv = {}) {
    return CallCommand(D, cmd::kMCCheckCode,
                       {{"ItemStatus", Status}, {"Flags", 0}, {"CodeLength", int(Code.size())},
                        {"Data", Code + Tlv}},
                       kCashier);
  }
  tessel::TAnswer Send(const QByteArray& Code) {
    return CallCommand(D, cmd::kMCSendCode,
                       {{"Flags", 0}, {"CodeLength", int(Code.size())}, {"Data", Code}}, kCashier);
  }
  int Error(std::uint16_t Code, TCommandValues Values = {}) {
    return CallCommand(D, Code, Values, kCashier).Error;
  }
  // A receipt of one item carrying the code, closed.
  void SellMarked(const QByteArray& Code) {
    ASSERT_EQ(Check(Code, 1).Error, kOk);
    ASSERT_EQ(Error(cmd::kMCAccept), kOk);
    if (D.CurrentShift() == 0) {
      ASSERT_EQ(D.OpenSession(kCashier), kOk);
    }
    TFNOperation Op;
    Op.Price = 10000;
    Op.Name = QStringLiteral("Обувь");
    ASSERT_EQ(D.FNOperation(kCashier, Op), kOk);
    ASSERT_EQ(Send(Code).Error, kOk);
    TCloseParams P;
    P.Payments[0] = 10000;
    TMoneyUnits Change = 0;
    ASSERT_EQ(D.CloseReceipt(kCashier, P, Change), kOk);
  }
  // One notification read whole from the cursor.
  QByteArray ReadWhole(std::uint32_t& Number) {
    QByteArray Data;
    for (;;) {
      const tessel::TAnswer A = CallCommand(D, cmd::kNotificationBlock, {}, kCashier);
      EXPECT_EQ(A.Error, kOk);
      if (A.Error != kOk) return Data;
      EXPECT_EQ(A.Fields.UInt("Offset"), static_cast<std::uint64_t>(Data.size()));
      Number = static_cast<std::uint32_t>(A.Fields.UInt("Number"));
      Data += A.Fields.Bytes("Block");
      if (Data.size() >= static_cast<qsizetype>(A.Fields.UInt("Size"))) return Data;
    }
  }
  static int Crc(const QByteArray& Data) {
    std::uint16_t C = varkon::Crc16Ccitt(std::string_view(Data.constData(), 2));
    return varkon::Crc16Ccitt(std::string_view(Data.constData() + 4, Data.size() - 4), C);
  }

  TDevice D;
};

TEST_F(MarkingTest, ACheckedCodeReportsTheLocalAndServerResults) {
  const tessel::TAnswer A = Check(Code88(), 1);
  ASSERT_EQ(A.Error, kOk);
  EXPECT_EQ(A.Fields.UInt("MarkingType"), 17485u);
  EXPECT_EQ(A.Fields.UInt("MarkingType2"), 2u);  // 88 characters, checked in the FN
  EXPECT_EQ(A.Fields.UInt("LocalResult"), 3u);   // checked, positive
  EXPECT_EQ(A.Fields.UInt("Done"), 3u);
  EXPECT_EQ(A.Fields.UInt("ServerCode"), 255u);  // the OFD cannot be reached
  EXPECT_EQ(CallCommand(D, cmd::kMCWorkStatus, {}, kCashier).Fields.UInt("CheckStatus"), 3u);

  // With the link the server answers, and says so in its requisites.
  ASSERT_EQ(D.WriteTable(kAdmin, 19, 1, 7, TFieldValue(std::int64_t{0})), kOk);
  const QByteArray Tlv = tlv::Encode(2108, tlv::UInt(11, 1)) + tlv::Encode(1023, QByteArray::fromHex("01"  "0a")) +
                         tlv::Encode(1291, tlv::Encode(1293, tlv::UInt(1, 1)) + tlv::Encode(1294, tlv::UInt(2, 1)));
  const tessel::TAnswer B = Check(Code88(), 2, Tlv);
  ASSERT_EQ(B.Error, kOk);
  EXPECT_EQ(B.Fields.UInt("ServerCode"), 0u);
  EXPECT_EQ(B.Fields.UInt("ServerStatus"), 0x0Fu);
  EXPECT_FALSE(B.Fields.Bytes("ServerTlv").isEmpty());
  const tessel::TAnswer S = CallCommand(D, cmd::kMCWorkStatus, {}, kCashier);
  EXPECT_EQ(S.Fields.UInt("CheckStatus"), 4u);
  ASSERT_EQ(Error(cmd::kMCAccept), kOk);
  EXPECT_EQ(CallCommand(D, cmd::kMCWorkStatus, {}, kCashier).Fields.UInt("SavedCount"), 1u);
  ASSERT_EQ(Error(cmd::kMCClearResults), kOk);
  EXPECT_EQ(CallCommand(D, cmd::kMCWorkStatus, {}, kCashier).Fields.UInt("SavedCount"), 0u);
}

TEST_F(MarkingTest, WhatARealFnRefusesIsRefused) {
  // A measured item needs its measure and quantity.
  EXPECT_EQ(Check(Code88(), 2).Error, kFNTagMissing);
  EXPECT_EQ(Check(Code88(), 5).Error, kBadParameter);
  // Nothing on check: nothing to accept or decline.
  EXPECT_EQ(Error(cmd::kMCAccept), kFNState);
  EXPECT_EQ(Error(cmd::kMCDecline), kFNState);
  // A code that was not accepted does not go to an item.
  ASSERT_EQ(D.OpenSession(kCashier), kOk);
  TFNOperation Op;
  Op.Price = 100;
  Op.Name = QStringLiteral("Товар");
  ASSERT_EQ(D.FNOperation(kCashier, Op), kOk);
  EXPECT_EQ(Send(Code88()).Error, kFNState);
  // No item code of FFD 1.05 without its GTIN for a Data Matrix code.
  EXPECT_EQ(Error(cmd::kMCItemCodeData, {{"MarkingType", 17485}, {"GTIN", QStringLiteral("12")},
                                         {"CodeLength", 3}, {"Data", QByteArray("ABC")}}),
            kBadParameter);
  // The scanner and the annulment of other models: the device's "not supported".
  EXPECT_EQ(Error(cmd::kMCScanner), kNotSupported);
  EXPECT_EQ(Error(cmd::kAnnulment), kNotSupported);
  // No notification reading begun: no block.
  EXPECT_EQ(Error(cmd::kNotificationBlock), kFNState);
}

TEST_F(MarkingTest, NotificationsAreReadWholeAndLeaveWhenConfirmed) {
  SellMarked(Code88('A'));
  SellMarked(Code88('B'));
  ASSERT_EQ(D.MarkingNotificationCount(), 2);

  const tessel::TAnswer Begin = CallCommand(D, cmd::kNotificationBegin, {}, kCashier);
  ASSERT_EQ(Begin.Error, kOk);
  EXPECT_EQ(Begin.Fields.UInt("Count"), 2u);
  const auto First = static_cast<std::uint32_t>(Begin.Fields.UInt("Number"));
  std::uint32_t N1 = 0, N2 = 0;
  const QByteArray D1 = ReadWhole(N1);
  EXPECT_EQ(N1, First);
  EXPECT_EQ(D1.size(), static_cast<qsizetype>(Begin.Fields.UInt("Size")));
  EXPECT_GT(D1.size(), 128);  // more than one block
  EXPECT_NE(D1.indexOf(Code88('A')), -1);
  // The checksum in bytes 3-4 is the CRC of the others.
  EXPECT_EQ(static_cast<unsigned char>(D1[2]) | static_cast<unsigned char>(D1[3]) << 8, Crc(D1));
  // The second one is not yet read whole: it may not go.
  EXPECT_EQ(Error(cmd::kNotificationConfirm, {{"Number", N1 + 1}, {"CheckSum", 0}}), kFNState);
  const QByteArray D2 = ReadWhole(N2);
  EXPECT_EQ(N2, N1 + 1);
  EXPECT_NE(D2.indexOf(Code88('B')), -1);
  EXPECT_EQ(Error(cmd::kNotificationBlock), kEndOfData);

  // A wrong CRC keeps it; the right one lets it go.
  EXPECT_EQ(Error(cmd::kNotificationConfirm, {{"Number", N1}, {"CheckSum", (Crc(D1) + 1) & 0xFFFF}}),
            kBadParameter);
  EXPECT_EQ(Error(cmd::kNotificationConfirm, {{"Number", N1}, {"CheckSum", Crc(D1)}}), kOk);
  EXPECT_EQ(Error(cmd::kNotificationConfirm, {{"Number", N1}, {"CheckSum", Crc(D1)}}), kFNNoData);
  EXPECT_EQ(D.MarkingNotificationCount(), 1);
  // Reading begins again at what is left.
  const tessel::TAnswer Again = CallCommand(D, cmd::kNotificationBegin, {}, kCashier);
  EXPECT_EQ(Again.Fields.UInt("Count"), 1u);
  EXPECT_EQ(Again.Fields.UInt("Number"), N2);
}

// The FN keeps its notifications through a power cut: the state file carries
// them, and the numbering goes on where it stopped. A damaged one refuses
// the file with its name.
TEST_F(MarkingTest, NotificationsOutliveTheStateFile) {
  SellMarked(Code88('A'));
  const tessel::TAnswer Before = CallCommand(D, cmd::kNotificationBegin, {}, kCashier);
  ASSERT_EQ(Before.Error, kOk);
  std::uint32_t Number = 0;
  const QByteArray Data = ReadWhole(Number);
  QJsonObject State = D.SaveState();
  QString Why;
  std::unique_ptr<TDevice> Back = TDevice::LoadState(State, Why);
  ASSERT_NE(Back, nullptr) << Why.toStdString();
  EXPECT_EQ(Back->MarkingNotificationCount(), 1);
  const tessel::TAnswer After = CallCommand(*Back, cmd::kNotificationBegin, {}, kCashier);
  ASSERT_EQ(After.Error, kOk);
  EXPECT_EQ(After.Fields.UInt("Number"), Number);
  EXPECT_EQ(After.Fields.UInt("Size"), static_cast<std::uint64_t>(Data.size()));
  EXPECT_EQ(CallCommand(*Back, cmd::kNotificationConfirm,
                        {{"Number", Number}, {"CheckSum", Crc(Data)}}, kCashier)
                .Error,
            kFNState);  // not read whole on this device yet

  QJsonArray Kept = State.value("markingNotifications").toArray();
  QJsonObject First = Kept[0].toObject();
  First["data"] = QStringLiteral("zz");
  Kept[0] = First;
  State["markingNotifications"] = Kept;
  EXPECT_EQ(TDevice::LoadState(State, Why), nullptr);
  EXPECT_TRUE(Why.contains(QStringLiteral("markingNotifications"))) << Why.toStdString();
  // A file of an earlier version, without them, loads with none.
  State.remove("markingNotifications");
  State.remove("lastNotification");
  Back = TDevice::LoadState(State, Why);
  ASSERT_NE(Back, nullptr) << Why.toStdString();
  EXPECT_EQ(Back->MarkingNotificationCount(), 0);
}

}  // namespace

// The extended service page's answers and its service setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/ExtendedService.h"

using P = TPropertyId;
using M = TMethodId;

TEST(ExtendedService, OsuAnswersAndMalformedOnes) {
  struct TCase {
    QByteArray Answer;
    bool Ok;
    const char* Text;
  };
  // Each case gives an answer, whether decoding succeeds and the expected text. The last case has
  // no text: it only checks the error prefix of a malformed answer.
  const TCase Cases[] = {
      {QByteArray::fromHex("FE0001"), true, "0x01, ФН поддерживает ОСУ и ОСУ активна"},
      {QByteArray::fromHex("FE0000"), true, "0x00, ФН поддерживает ОСУ, режим ОСУ не активен"},
      {QByteArray::fromHex("FE00FF"), true, "0xFF, ФН не поддерживает ОСУ"},
      {QByteArray::fromHex("FE000201"), true, "258, Неизвестное значение"},
      {QByteArray::fromHex("FE000100000000000000"), true, "0x01, ФН поддерживает ОСУ и ОСУ активна"},
      {QByteArray::fromHex("FE00"), false, "Неверный формат ответа: FE 00"},
      {QByteArray(), false, "Неверный формат ответа: "},
      {QByteArray::fromHex("FE00010000000000000000"), false, nullptr},
  };
  for (const TCase& C : Cases) {
    const TServiceAnswer A = DecodeOsuSupport(C.Answer);
    EXPECT_EQ(A.Ok, C.Ok) << C.Answer.toHex().constData();
    if (C.Text) {
      EXPECT_EQ(A.Text, QString::fromUtf8(C.Text)) << C.Answer.toHex().constData();
    }
    // Every failing case must start with the error prefix, whether or not its full text is given.
    if (!C.Ok) {
      EXPECT_TRUE(A.Text.startsWith(QString::fromUtf8("Неверный формат ответа")));
    }
  }
  // The length 10 keeps the zero bytes inside the literal. The expected "V1.2" means the bytes
  // around it are not part of the text.
  EXPECT_EQ(DecodeBoardVersion(QByteArray("\xFE\x00 V1.2\r\n\x00", 10)).Text, QStringLiteral("V1.2"));
  EXPECT_FALSE(DecodeBoardVersion(QByteArray("\xFE", 1)).Ok);
}

TEST(ExtendedService, TheCommandsAreSixBytes) {
  // Every command is checked for six bytes, and the third command's bytes are checked in full.
  for (const TServiceCommand& C : ExtendedServiceCommands()) EXPECT_EQ(C.Bytes.size(), 6) << C.Button;
  EXPECT_EQ(ExtendedServiceCommands()[2].Bytes, QByteArray::fromHex("FEE20A0B0C0D"));
}

TEST(ExtendedService, ServiceSettingRestoresThePasswordInEveryCase) {
  // With Failing 0 every call succeeds, 1 fails GetFieldStruct with 93, and 2 fails WriteTable
  // with 51. In each case the password preset to 30 must be back afterwards.
  for (int Failing : {0, 1, 2}) {
    TRecordingDriver Driver;
    Driver.Preset(P::Password, 30);
    if (Failing == 1) Driver.Script(M::GetFieldStruct, 93);
    if (Failing == 2) Driver.Script(M::WriteTable, 51);
    const int Code = SetServiceTableValue(Driver, 10, 11, 130);
    EXPECT_EQ(Code, Failing == 0 ? 0 : Failing == 1 ? 93 : 51);
    EXPECT_EQ(Driver.Password(), 30);
    const auto Calls = Driver.Calls();
    EXPECT_EQ(Calls[0].Setting(P::FieldNumber).toInt(), 11);
    // A failed GetFieldStruct makes no second call, so Calls[1] is checked only in the other
    // cases; it must be made with password 0.
    if (Failing != 1) {
      ASSERT_EQ(Calls.size(), 2u);
      EXPECT_EQ(Calls[1].Setting(P::Password).toInt(), 0);
      EXPECT_EQ(Calls[0].Setting(P::ValueOfFieldInteger).toInt(), 130);
    }
  }
}

// The virtual KKT's printing commands: a non-fiscal document opens once and
// closes with its footer, not beside a receipt; the print buffer reads back
// what was printed, in its formats, and refuses a line it does not hold; a
// dot line fits the paper; the functions this model lacks answer "not
// supported".
#include <gtest/gtest.h>

#include <algorithm>

#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/KktDevice.h"
#include "tessel/PrintCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tests/vkkt/CommandCall.h"

using namespace vkkt;
namespace cmd = tessel::cmd;

namespace {

using TValues = TCommandValues;

tessel::TAnswer Send(TDevice& D, std::uint16_t Code, TValues Values = {}) {
  return CallCommand(D, Code, Values);
}

}  // namespace

TEST(VkktPrinting, NonFiscalDocumentRules) {
  TDevice D;
  EXPECT_EQ(Send(D, cmd::kCloseNonfiscalDocument).Error, kWrongMode);
  EXPECT_EQ(Send(D, cmd::kOpenNonfiscalDocument).Error, kOk);
  EXPECT_EQ(Send(D, cmd::kOpenNonfiscalDocument).Error, kWrongMode);
  EXPECT_EQ(Send(D, cmd::kPrintString, {{"Ribbons", 1}, {"Text", QStringLiteral("Справка")}}).Error,
            kOk);
  const int Before = D.DocumentNumber();
  EXPECT_EQ(Send(D, cmd::kCloseNonfiscalDocument).Error, kOk);
  EXPECT_EQ(D.DocumentNumber(), Before + 1);

  // A title beside an open receipt is refused; after it, a title numbers
  // its document.
  ASSERT_EQ(Send(D, cmd::kOpenCheck, {{"CheckType", 0}}).Error, kOk);
  EXPECT_EQ(Send(D, cmd::kPrintDocumentTitle, {{"DocumentName", QStringLiteral("Акт")}}).Error,
            kReceiptOpen);
  EXPECT_EQ(Send(D, cmd::kOpenNonfiscalDocument).Error, kReceiptOpen);
  ASSERT_EQ(Send(D, cmd::kCancelCheck).Error, kOk);
  const tessel::TAnswer Title =
      Send(D, cmd::kPrintDocumentTitle,
           {{"DocumentName", QStringLiteral("Акт")}, {"DocumentNumber", 7}});
  ASSERT_EQ(Title.Error, kOk);
  EXPECT_EQ(static_cast<int>(Title.Fields.UInt("DocNumber")), D.DocumentNumber());
  const QStringList Tape = D.Tape();
  const auto Printed = [&Tape](const QString& Line) {
    return std::any_of(Tape.begin(), Tape.end(),
                       [&](const QString& L) { return L.trimmed() == Line; });
  };
  EXPECT_TRUE(Printed(QStringLiteral("Акт")));
  EXPECT_TRUE(Printed(QStringLiteral("№ 7")));
}

TEST(VkktPrinting, PrintBufferAndDotLines) {
  TDevice D;
  ASSERT_EQ(Send(D, cmd::kClearPrintBuffer).Error, kOk);
  EXPECT_EQ(Send(D, cmd::kPrintBufferLineCount).Fields.UInt("BufferLines"), 0u);
  ASSERT_EQ(
      Send(D, cmd::kPrintAttribute, {{"Number", 5}, {"Value", QStringLiteral("ИНН   ")}}).Error,
      kOk);
  EXPECT_EQ(Send(D, cmd::kPrintAttribute, {{"Number", 6}, {"Value", QString()}}).Error,
            kBadParameter);
  EXPECT_EQ(Send(D, cmd::kPrintBufferLineCount).Fields.UInt("BufferLines"), 1u);
  EXPECT_EQ(Send(D, cmd::kPrintBufferLine, {{"Line", 0}, {"Format", 0}}).Fields.Text("Text"),
            QStringLiteral("005: ИНН   "));
  EXPECT_EQ(Send(D, cmd::kPrintBufferLine, {{"Line", 0}, {"Format", 1}}).Fields.Text("Text"),
            QStringLiteral("005: ИНН"));
  EXPECT_EQ(Send(D, cmd::kPrintBufferLine, {{"Line", 1}, {"Format", 0}}).Error, kBadParameter);

  ASSERT_EQ(Send(D, cmd::kPrintLine, {{"Repeat", 2}, {"Data", QByteArray("\xF0\x01", 2)}}).Error,
            kOk);
  EXPECT_EQ(D.Tape().mid(D.Tape().size() - 2),
            (QStringList{QStringLiteral("####           #"), QStringLiteral("####           #")}));
  ASSERT_EQ(
      Send(D, cmd::kPrintLine, {{"Repeat", 1}, {"Swap", 1}, {"Data", QByteArray("\xF0", 1)}}).Error,
      kOk);
  EXPECT_EQ(D.Tape().back(), QStringLiteral("    ####"));
  EXPECT_EQ(Send(D, cmd::kPrintLine, {{"Repeat", 1}, {"Data", QByteArray(73, '\xFF')}}).Error,
            kBadParameter);
  for (std::uint16_t Lacking :
       {cmd::kJournalOperation, cmd::kLoadFont, cmd::kReadFontHash, cmd::kResetFont}) {
    EXPECT_EQ(Send(D, Lacking).Error, kNotSupported) << Lacking;
  }
}

// A line carries every byte the driver sent, control codes included (a font
// test prints them all); the tape shown on the terminal has their pictures
// instead, so that none acts on the terminal.
TEST(VkktPrinting, ControlCodesReachTheDeviceAndNeverTheTerminal) {
  const tessel::PKktDevice Kkt = tessel::CreateVirtualKkt();
  const tessel::TCommandDef& Def = *tessel::FindCommand(tessel::cmd::kPrintStringWithFont);
  tessel::TFieldValues Fields(Def.Request);
  Fields.Set("Font", 1);
  Fields.Set("Text", QStringLiteral("A") + QChar(0x1B) + QStringLiteral("[2J") + QChar(0x7F) +
                         QChar(0x98) + QStringLiteral("Я"));
  const std::string Answer = Kkt->Execute(tessel::EncodeRequest(Def, 30, Fields));
  ASSERT_EQ(Answer.size() >= 2 ? Answer[1] : -1, 0);
  const std::vector<std::string> Lines = Kkt->TakePrinted();
  ASSERT_FALSE(Lines.empty());
  EXPECT_EQ(Lines.back(), "A\u241B[2J\u2421\uFFFDЯ");
  for (const std::string& Line : Lines)
    for (unsigned char C : Line) EXPECT_TRUE(C >= 0x20 && C != 0x7F) << int(C);
}

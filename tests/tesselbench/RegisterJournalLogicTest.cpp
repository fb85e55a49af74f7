// The register pages' pair totals and count registers, the SD card upload
// plan, the electronic journal's stream reader on a scripted device, the
// dump's rows, and the ware price read back and written again under a
// Russian locale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <deque>

#include "tesselbench/pages/DumpView.h"
#include "tesselbench/pages/JournalStream.h"
#include "tesselbench/pages/SdCardUpload.h"
#include "tesselbench/pages/Totalizers.h"
#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;

namespace {

TEST(Totalizers, PairTotalIsUnsigned) {
  struct TCase {
    qint64 Low, High;
    quint32 Total;
  };
  // PairTotal works as Low + High·65536 taken unsigned: 1 + 0x8000·65536 = 2147483649, which is
  // past the signed 32-bit range. A low half of -1 counts as 65535, so the low half is taken
  // modulo 16 bits.
  const TCase Cases[] = {{1, 0x8000, 2147483649u},
                         {2, 1, 65538u},
                         {0xFFFF, 0xFFFF, 4294967295u},
                         {-1, 0, 65535u},  // a half read as a signed 16-bit value
                         {0, 0, 0u}};
  for (const auto& C : Cases) EXPECT_EQ(PairTotal(C.Low, C.High), C.Total) << C.Low << " " << C.High;
}

TEST(Totalizers, PairsDependOnTheModel) {
  // The flag changes the pairing: with true, 198 is low and 199 high; with false, 195 is low and
  // 198 high, 186 is high, and 199 belongs to no pair.
  EXPECT_EQ(PairRoleOf(198, true), TPairRole::Low);
  EXPECT_EQ(PairRoleOf(199, true), TPairRole::High);
  EXPECT_EQ(PairRoleOf(195, true), TPairRole::None);
  EXPECT_EQ(PairRoleOf(195, false), TPairRole::Low);
  EXPECT_EQ(PairRoleOf(198, false), TPairRole::High);
  EXPECT_EQ(PairRoleOf(199, false), TPairRole::None);
  EXPECT_EQ(PairRoleOf(186, false), TPairRole::High);
}

TEST(Totalizers, CountRegisters) {
  // The false cases sit right beside true ones (4227 beside 4228, 4360 beside 4361), which pins
  // the bounds.
  for (const int R : {4228, 4229, 4293, 4361}) EXPECT_TRUE(IsCountCashRegister(R)) << R;
  for (const int R : {4096, 4227, 4231, 4360, 4490}) EXPECT_FALSE(IsCountCashRegister(R)) << R;
}

TEST(SdCardUpload, Plans) {
  struct TCase {
    TSdFileType Type;
    qint64 Size;
    bool D3;
    bool Valid;
    size_t Blocks;
    bool Trailing;
  };
  // Blocks are 128 bytes: 0x7000 gives 224 full blocks. 0x7001 gives 225, the last holding 1 byte,
  // plus a trailing empty block only when D3 is false. 0x6FFF and a firmware of 0x77FFF are
  // rejected with no blocks.
  const TCase Cases[] = {
      {TSdFileType::Loader, 0x7000, false, true, 224, false},
      {TSdFileType::Loader, 0x7001, false, true, 225, true},
      {TSdFileType::Loader, 0x7001, true, true, 225, false},
      {TSdFileType::Loader, 0x6FFF, false, false, 0, false},
      {TSdFileType::Firmware, 0x77FFF, false, false, 0, false},
      {TSdFileType::Firmware, 0x78000, false, true, 0x78000 / 128, false},
  };
  for (const auto& C : Cases) {
    const auto Plan = PlanSdUpload(C.Type, QByteArray(C.Size, '\x5A'), C.D3);
    EXPECT_EQ(Plan.Valid, C.Valid) << C.Size;
    EXPECT_EQ(Plan.Blocks.size(), C.Blocks) << C.Size;
    EXPECT_EQ(Plan.TrailingEmptyBlock, C.Trailing) << C.Size;
  }
  const auto Plan = PlanSdUpload(TSdFileType::Loader, QByteArray(0x7001, 'a'), false);
  EXPECT_EQ(Plan.Blocks.back().size(), 1);
  // 28672 of 28673 bytes truncates to 99, so 100 appears only when the upload is complete.
  EXPECT_EQ(SdUploadPercent(0x7000, 0x7001), 99);
  EXPECT_EQ(SdUploadPercent(0x7001, 0x7001), 100);
}

// A scripted journal device: the codes GetEKLZData answers in turn, and a
// transcript of every call.
struct TScriptedJournal {
  // Consumed from the front; once it is empty, GetData answers kJournalStreamEnd.
  std::deque<int> Codes;
  std::vector<QString> Calls;
  int LineNo = 0;
  bool Stop = false;
  // -1 turns the line-count stop off.
  int StopAfterLines = -1;

  // The lambdas hold this and Out by reference, so both must outlive the reader's use of the
  // returned IO.
  TJournalStreamIO IO(QStringList& Out) {
    TJournalStreamIO Io;
    Io.GetData = [this] {
      const int Code = Codes.empty() ? kJournalStreamEnd : Codes.front();
      if (!Codes.empty()) Codes.pop_front();
      Calls.push_back(QStringLiteral("GetEKLZData=%1").arg(Code));
      return Code;
    };
    // Each call yields "line N", with N counting up from 1.
    Io.Line = [this] { return QStringLiteral("line %1").arg(++LineNo); };
    Io.Interrupt = [this] {
      Calls.push_back(QStringLiteral("EKLZInterrupt"));
      return 0;
    };
    Io.ClearResult = [this] { Calls.push_back(QStringLiteral("ClearResult")); };
    Io.Description = [] { return QStringLiteral("failure"); };
    Io.Stopped = [this] { return Stop || (StopAfterLines >= 0 && LineNo >= StopAfterLines); };
    Io.OnLine = [&Out](const QString& L) { Out << L; };
    return Io;
  }
};

TEST(JournalStream, ImmediateEndInterruptsThenClears) {
  TScriptedJournal J;
  J.Codes = {169};
  QStringList Out;
  // The request logs first, so the transcript also checks that it precedes the stream.
  const auto R = ReadJournal([&] { J.Calls.push_back("Request"); return 0; }, J.IO(Out));
  EXPECT_EQ(R.Code, 0);
  EXPECT_TRUE(Out.isEmpty());
  // 169 as the first answer yields no lines; the reader interrupts, then clears, and still returns
  // 0.
  EXPECT_THAT(J.Calls, ElementsAre("Request", "GetEKLZData=169", "EKLZInterrupt", "ClearResult"));
}

TEST(JournalStream, FailedRequestStartsNoStream) {
  TScriptedJournal J;
  QStringList Out;
  // A nonzero request result is returned as-is and no data is asked for.
  const auto R = ReadJournal([&] { J.Calls.push_back("Request"); return 0x65; }, J.IO(Out));
  EXPECT_EQ(R.Code, 0x65);
  EXPECT_THAT(J.Calls, ElementsAre("Request"));
}

TEST(JournalStream, BreakMidwayIsReportedNotCleared) {
  TScriptedJournal J;
  J.Codes = {0, 0, 4};
  QStringList Out;
  const auto R = ReadJournal([] { return 0; }, J.IO(Out));
  EXPECT_EQ(R.Code, 4);
  EXPECT_EQ(R.Description, "failure");
  EXPECT_THAT(Out, ElementsAre("line 1", "line 2"));
  // Each 0 yields one line. Code 4 interrupts without a clear and returns the code and
  // Description.
  EXPECT_THAT(J.Calls, ElementsAre("GetEKLZData=0", "GetEKLZData=0", "GetEKLZData=4", "EKLZInterrupt"));
}

TEST(JournalStream, StopInterruptsWithoutClearing) {
  TScriptedJournal J;
  J.Codes = {0, 0, 0, 0};
  J.StopAfterLines = 2;
  QStringList Out;
  const auto R = ReadJournal([] { return 0; }, J.IO(Out));
  EXPECT_TRUE(R.Stopped);
  EXPECT_EQ(R.Code, 0);
  // The stop takes effect after the second line, leaving two scripted codes unused; the reader
  // interrupts, does not clear, and reports Code 0 with Stopped set.
  EXPECT_THAT(J.Calls, ElementsAre("GetEKLZData=0", "GetEKLZData=0", "EKLZInterrupt"));
}

TEST(JournalStream, Shifts) {
  // Steps count the shifts from first to last inclusive, giving 0 when the range runs backwards.
  EXPECT_EQ(JournalShiftSteps(1, 2), 2);
  EXPECT_EQ(JournalShiftSteps(5, 5), 1);
  EXPECT_EQ(JournalShiftSteps(3, 1), 0);

  {  // backwards: no call at all
    TScriptedJournal J;
    QStringList Out;
    int Requests = 0;
    // The comma expression counts the request and returns 0.
    const auto R = ReadJournalShifts(3, 1, [&](int) { return ++Requests, 0; }, J.IO(Out), nullptr);
    EXPECT_EQ(Requests, 0);
    EXPECT_TRUE(J.Calls.empty());
    EXPECT_EQ(R.Shifts, 0);
  }
  {  // an error inside the second shift ends the reading and is reported
    TScriptedJournal J;
    J.Codes = {0, 169, 0, 7};
    QStringList Out;
    std::vector<int> Asked, Done;
    const auto R = ReadJournalShifts(
        1, 3, [&](int S) { Asked.push_back(S); return 0; }, J.IO(Out),
        [&](int N) { Done.push_back(N); });
    EXPECT_EQ(R.Code, 7);
    EXPECT_EQ(R.Shifts, 1);
    EXPECT_EQ(R.Lines, 2);
    EXPECT_THAT(Asked, ElementsAre(1, 2));
    EXPECT_THAT(Done, ElementsAre(1));
  }
}

TEST(DumpView, SeventeenBytesMakeTwoRows) {
  QByteArray Dump;
  // Bytes 0 to 15 fill the first row, and 0xAB alone starts the second at offset 0x10.
  for (int I = 0; I < 17; ++I) Dump.append(static_cast<char>(I == 16 ? 0xAB : I));
  const auto Rows = DumpRows(Dump);
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[0].Offset, "000000");
  EXPECT_EQ(Rows[1].Offset, "000010");
  EXPECT_EQ(Rows[0].Cells[15], "0F");
  EXPECT_EQ(Rows[1].Cells[0], "AB");
  // Cells past the data are empty strings, and an empty dump still yields one row.
  EXPECT_EQ(Rows[1].Cells[1], "");
  EXPECT_EQ(DumpRows({}).size(), 1u);
  EXPECT_EQ(DumpHeader().back(), "0F");
  // Each memo byte is followed by a space, the last one included.
  EXPECT_THAT(DumpMemoLines(Dump), ElementsAre(
      "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ", "AB "));
}

// The ware page shows the price with AmountToStr and reads it back with
// GetSumm: under a Russian locale (decimal comma) a read-then-update keeps it.
TEST(WarePrice, RoundTripUnderRussianLocale) {
  // The current default is copied here and restored at the end; EXPECT failures do not return
  // early, so the restore is always reached.
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  for (const qint64 Cents : {12345LL, 1LL, 100LL, 99999999LL}) {
    // Converts cents to units: 12345 cents is 123.45.
    const TMoney Price = TMoney::FromUnits(Cents * TMoney::kScale / 100);
    const QString Shown = AmountToStr(Price, true);
    EXPECT_EQ(GetSumm(Shown, "Цена").Units(), Price.Units()) << Shown.toStdString();
    QLocale Typed;
    // Without group separators, 999999.99 is typed as "999999,99" with a decimal comma.
    Typed.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(GetSumm(Typed.toString(Cents / 100.0, 'f', 2), "Цена").Units(), Price.Units());
  }
  QLocale::setDefault(Saved);
}

}  // namespace

// The notifications of the sale of marked goods: their checksum, the report
// file read back byte by byte by a reader of the test's own (iconv for
// CP866, zlib for CRC-32), reading a notification block by block, and the
// export's order of reading, writing and confirming.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <zlib.h>

#include <QFile>
#include <filesystem>

#include "common/text/Crc.h"
#include "support/RecordingDriver.h"
#include "support/TempDir.h"
#include "tesselbench/fn/FNNotificationArchive.h"
#include "tesselbench/fn/NotificationExport.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

using ::testing::ElementsAre;
using P = TPropertyId;
using M = TMethodId;

// A notification of Size bytes whose bytes 3-4 hold its CRC.
QByteArray MakeNotification(int Size, char Fill) {
  // Size must be at least 4, since bytes 2 and 3 receive the sum and the second CRC run starts at
  // byte 4.
  QByteArray Data(Size, Fill);
  // Each byte is Fill plus seven times its index, wrapping within char, so neighbouring bytes
  // differ: Fill 'a' gives 'a', 'h', 'o' and so on.
  for (int I = 0; I < Size; ++I) Data[I] = static_cast<char>(Fill + I * 7);
  // The CRC-16 runs over bytes 0 and 1, then continues from that value over byte 4 to the end, so
  // the stored sum never covers itself.
  std::uint16_t Crc = varkon::Crc16Ccitt(std::string_view(Data.constData(), 2));
  Crc = varkon::Crc16Ccitt(std::string_view(Data.constData() + 4, static_cast<std::size_t>(Size - 4)), Crc);
  // The sum is stored low byte first: a sum of 0x1234 puts 0x34 at index 2 and 0x12 at index 3.
  Data[2] = static_cast<char>(Crc & 0xFF);
  Data[3] = static_cast<char>(Crc >> 8);
  return Data;
}

template <class F>
QString Refusal(F&& Call) {
  try {
    Call();
  } catch (const EUserError& E) {
    return E.Message();
  }
  return QStringLiteral("<none>");
}

// Reads four bytes from At as a little-endian unsigned value, shifting in the highest byte first;
// bytes 03 00 00 00 give 3.
std::uint32_t Le32(const QByteArray& B, int At) {
  std::uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = V << 8 | static_cast<unsigned char>(B[At + I]);
  return V;
}

// UTF-8 to CP866 by iconv, independent of the program's code-page tables.
QByteArray Cp866(const QString& Text) {
  iconv_t Cd = iconv_open("CP866", "UTF-8");
  QByteArray In = Text.toUtf8();
  // Twice the UTF-8 length plus 4 leaves more room than CP866 needs, since it writes one byte for
  // a character that UTF-8 encodes in one or more bytes.
  QByteArray Out(In.size() * 2 + 4, '\0');
  char* InP = In.data();
  char* OutP = Out.data();
  std::size_t InLeft = static_cast<std::size_t>(In.size());
  std::size_t OutLeft = static_cast<std::size_t>(Out.size());
  iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
  iconv_close(Cd);
  // OutLeft is the unused tail of the buffer after conversion; cutting it leaves only the
  // converted bytes.
  Out.truncate(Out.size() - static_cast<int>(OutLeft));
  return Out;
}

// One valid notification is added first, then each byte outside the stored sum is corrupted in
// turn and every copy must be refused with the same message.
TEST(Notification, TheCrcCoversEveryByteButThirdAndFourth) {
  const QByteArray Good = MakeNotification(40, 'a');
  TFNNotificationArchive Archive(QStringLiteral("p"), 4, QStringLiteral("s"), QStringLiteral("r"));
  Archive.Add(7, Good);
  for (int I = 0; I < Good.size(); ++I) {
    // Indexes 2 and 3 hold the sum itself, which the check reads rather than covers.
    if (I == 2 || I == 3) continue;
    QByteArray Bad = Good;
    // Flipping only the lowest bit is the smallest change the checksum has to catch.
    Bad[I] = static_cast<char>(Bad[I] ^ 0x01);
    EXPECT_EQ(Refusal([&] { Archive.Add(7, Bad); }), QStringLiteral("Notification 7: Invalid CRC"))
        << I;
  }
  // Too short to hold its sum, too long for a record: refused, not added.
  EXPECT_EQ(Refusal([&] { Archive.Add(8, QByteArray(3, '\0')); }),
            QStringLiteral("Уведомление 8: неверный размер 3"));
  // Each record header keeps the size in two little-endian bytes (300 is written as 2c 01 below),
  // so 65536 is one past the largest size it can hold.
  EXPECT_EQ(Refusal([&] { Archive.Add(9, MakeNotification(65536, 'b')); }),
            QStringLiteral("Уведомление 9: неверный размер 65536"));
  // Only the first valid notification counts; neither the corrupted copies nor the wrong sizes
  // were kept.
  EXPECT_EQ(Archive.Count(), 1);
  EXPECT_EQ(Refusal([&] {
              // An archive with nothing added refuses to build its file bytes.
              TFNNotificationArchive Empty(QString(), 2, QString(), QString());
              Empty.FileBytes();
            }),
            QStringLiteral("Нет ни одного уведомления"));
}

TEST(Notification, TheReportFileReadsBackFieldByField) {
  // Ten letters plus 300 make a 310-character name, longer than the 256-byte field it is written
  // to.
  const QString Long = QStringLiteral("Программа ") + QString(300, QChar(u'ж'));
  TFNNotificationArchive Archive(Long, 4, QStringLiteral("9999078900012345"),
                                 QStringLiteral("0000000001036543"));
  const QByteArray N1 = MakeNotification(10, 'x');
  const QByteArray N2 = MakeNotification(300, 'y');
  Archive.Add(3, N1);
  Archive.Add(5, N2);
  TempDir Dir;
  const QString Name = QString::fromStdString((Dir.path() / "fn.crpt2").string());
  Archive.SaveToFile(Name);
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray B = F.readAll();

  // 375 header bytes plus, per notification, a 4-byte record header and its data: 375 + 14 + 304 =
  // 693.
  ASSERT_EQ(B.size(), 375 + 4 + 10 + 4 + 300);
  const QByteArray Title = Cp866(QStringLiteral("Отчет о реализации маркированного товара"));
  // CP866 gives one byte per letter here, so the 40-character title takes 40 bytes and is padded
  // with 26 spaces to 66.
  EXPECT_EQ(Title.size(), 40);  // one byte a letter
  EXPECT_EQ(B.mid(0, 66), Title + QByteArray(66 - Title.size(), ' '));
  // The 310-byte converted name is cut at 256 bytes with no padding, filling offsets 66 to 321.
  EXPECT_EQ(B.mid(66, 256), Cp866(Long).left(256));
  // The fourth constructor argument sits at 322, padded with four spaces to 20 bytes; the third
  // sits unpadded at 342 in 16 bytes.
  EXPECT_EQ(B.mid(322, 20), QByteArray("0000000001036543    "));
  EXPECT_EQ(B.mid(342, 16), QByteArray("9999078900012345"));
  // Byte 358 holds the second constructor argument; 359, 363 and 367 hold the first number, the
  // last number and the count as 32-bit little-endian values.
  EXPECT_EQ(static_cast<unsigned char>(B[358]), 4);
  EXPECT_EQ(Le32(B, 359), 3u);
  EXPECT_EQ(Le32(B, 363), 5u);
  EXPECT_EQ(Le32(B, 367), 2u);
  // Each record opens with bytes c9 00 and then its size in two little-endian bytes: 10 is 0a 00,
  // and 300 (0x012c) below is 2c 01.
  EXPECT_EQ(B.mid(375, 4), QByteArray::fromHex("c9000a00"));
  EXPECT_EQ(B.mid(379, 10), N1);
  EXPECT_EQ(B.mid(389, 4), QByteArray::fromHex("c9002c01"));
  EXPECT_EQ(B.mid(393), N2);

  // zlib's CRC-32 over offsets 0..369 and 374 to the end, the CRC field zero.
  QByteArray Zeroed = B;
  Zeroed.replace(371, 4, QByteArray(4, '\0'));
  // crc32 with a null buffer returns zlib's starting value; each later call continues the running
  // sum, so the two ranges are summed as if joined.
  uLong Crc = crc32(0L, Z_NULL, 0);
  Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Zeroed.constData()), 370);
  Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Zeroed.constData()) + 374,
              static_cast<uInt>(Zeroed.size() - 374));
  EXPECT_EQ(Le32(B, 371), static_cast<std::uint32_t>(Crc));
}

// With one notification the header's first and last numbers are both its number and the count is
// 1; the program name comes from ProgramIdentification.
TEST(Notification, ASingleOneGivesEqualFirstAndLastAndCountOne) {
  TFNNotificationArchive Archive(TFNNotificationArchive::ProgramIdentification(), 2,
                                 QStringLiteral("99"), QStringLiteral("1"));
  Archive.Add(42, MakeNotification(20, 'q'));
  const QByteArray B = Archive.FileBytes();
  EXPECT_EQ(B.size(), 375 + 4 + 20);
  EXPECT_EQ(Le32(B, 359), 42u);
  EXPECT_EQ(Le32(B, 363), 42u);
  EXPECT_EQ(Le32(B, 367), 1u);
  EXPECT_TRUE(B.mid(66, 256).startsWith("Varkon: Tessel "));
}

// ---- Reading and export on the recording driver -------------------------

// One block of a notification as the driver reports it.
TRecordingDriver::TAnswer Block(int Number, int Size, int Offset, const QByteArray& Bytes,
                                int Code = 0) {
  // Code is the answer's result code; the properties are the notification number, its full size,
  // this block's offset and the block's bytes.
  return {Code,
          {{P::NotificationNumber, Number},
           {P::NotificationSize, Size},
           {P::DataOffset, Offset},
           {P::DataBlock, Bytes}}};
}

// Each test drives the export through a TDriver that owns a TRecordingDriver; Rec is kept to
// script answers and inspect the calls made.
class NotificationExport : public ::testing::Test {
 protected:
  void SetUp() override {
    auto Owned = std::make_unique<TRecordingDriver>();
    // Rec is taken before the move and stays usable while Drv owns the recorder.
    Rec = Owned.get();
    Drv = std::make_unique<TDriver>(std::move(Owned));
    // Model facts: table 18 is table 18, the model is 18 (FFD in table 17).
    Rec->ScriptDefault(M::ReadModelParamValue, {0, {{P::ModelParamValue, QStringLiteral("18")}}});
  }
  // The FN's notifications, first number First, each Size bytes, served
  // in blocks of at most BlockSize.
  void ServeNotifications(int First, int Count, int Size, int BlockSize) {
    // The three table reads are scripted in the order the export asks for them; the first value's
    // two trailing spaces are absent from the proposed file name and the header.
    Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("9999078900012345  ")}}});
    Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("0000000001036543")}}});
    Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 4}}});
    Rec->Script(M::FNBeginReadNotifications,
                {0, {{P::NotificationNumber, First}, {P::NotificationCount, Count}}});
    // Each notification is split at offsets 0, BlockSize, twice BlockSize and so on, the last
    // block shorter: Size 30 with BlockSize 16 gives 16 bytes at 0 and 14 at 16.
    for (int N = First; N < First + Count; ++N) {
      // The fill depends on the number, so each served notification has different bytes and a
      // different CRC.
      const QByteArray Data = MakeNotification(Size, static_cast<char>('a' + N));
      Served.push_back(Data);
      for (int At = 0; At < Size; At += BlockSize)
        Rec->Script(M::FNReadNotificationBlock, Block(N, Size, At, Data.mid(At, BlockSize)));
    }
    // Once the scripted blocks are used up, every further block read answers code 8, which
    // ReadNotification treats as no notification.
    Rec->ScriptDefault(M::FNReadNotificationBlock, 8);
  }
  // Renders each confirmation in call order as number/checksum, so both the order and the sums
  // sent can be compared.
  std::vector<std::string> Confirms() const {
    std::vector<std::string> Out;
    for (const auto& C : Rec->Calls())
      if (C.Method == M::FNConfirmNotificationRead)
        Out.push_back(std::to_string(C.Setting(P::NotificationNumber).toInt()) + "/" +
                      std::to_string(C.Setting(P::CheckSum).toInt()));
    return Out;
  }
  int Calls(M Method) const {
    const auto C = Rec->Calls();
    return static_cast<int>(std::count_if(C.begin(), C.end(), [&](const auto& X) { return X.Method == Method; }));
  }
  QString PathIn(const char* Name) const {
    return QString::fromStdString((Dir.path() / Name).string());
  }

  TRecordingDriver* Rec = nullptr;
  std::unique_ptr<TDriver> Drv;
  std::vector<QByteArray> Served;
  TempDir Dir;
};

// The FN holds notifications 3 to 5 while 1 to 5 are asked for; the export reduces the request to
// the three that exist.
TEST_F(NotificationExport, FirstOneCountFiveAgainstAnFnStartingAtThree) {
  ServeNotifications(3, 3, 30, 16);
  TNotificationExportUi Ui;
  QString Proposed;
  int ConfirmsAtDialog = -1;
  bool FileAtFirstConfirm = false;
  Ui.SaveFileName = [&](const QString& Name) -> std::optional<QString> {
    Proposed = Name;
    // Recorded when the save dialog opens; 0 means no notification was confirmed before a file
    // name was chosen.
    ConfirmsAtDialog = Calls(M::FNConfirmNotificationRead);
    return PathIn("out.crpt2");
  };
  Ui.Progress = [&](int Position, int Maximum) {
    // A maximum of 0 is accepted too; any other maximum must be 6, one step for each read and each
    // confirmation of the three.
    EXPECT_EQ(Maximum == 0 ? 6 : Maximum, 6);  // twice the reduced count
    // The file's existence is sampled at position 4, the step this test takes as the first
    // confirmation.
    if (Position == 4) FileAtFirstConfirm = QFile::exists(PathIn("out.crpt2"));
  };
  TNotificationRequest Request;
  Request.First = 1;
  Request.Count = 5;
  EXPECT_EQ(ExportNotifications(*Drv, Request, Ui), TExportResult::Saved);
  // The proposed name is the trimmed first table value followed by the first and last numbers
  // actually present.
  EXPECT_EQ(Proposed, QStringLiteral("9999078900012345_3_5"));
  EXPECT_EQ(ConfirmsAtDialog, 0);
  EXPECT_TRUE(FileAtFirstConfirm);
  // Three read (two blocks each), none beyond; three confirmed with their CRCs.
  EXPECT_EQ(Calls(M::FNReadNotificationBlock), 6);
  std::vector<std::string> Expected;
  // Expected sums come from TNotification's GetCRC over the served bytes, paired with numbers 3, 4
  // and 5 in order.
  for (int I = 0; I < 3; ++I)
    Expected.push_back(std::to_string(3 + I) + "/" +
                       std::to_string(TNotification(0, Served[static_cast<std::size_t>(I)]).GetCRC()));
  EXPECT_EQ(Confirms(), Expected);
  QFile F(PathIn("out.crpt2"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray B = F.readAll();
  // The header counts the three exported, not the five requested.
  EXPECT_EQ(Le32(B, 367), 3u);
  EXPECT_EQ(B.mid(342, 16), QByteArray("9999078900012345"));
}

TEST_F(NotificationExport, CancelAtTheSaveDialogConfirmsNothing) {
  ServeNotifications(1, 2, 12, 100);
  TNotificationExportUi Ui;
  Ui.SaveFileName = [](const QString&) { return std::optional<QString>(); };
  TNotificationRequest Request;
  Request.All = true;
  EXPECT_EQ(ExportNotifications(*Drv, Request, Ui), TExportResult::Cancelled);
  EXPECT_EQ(Calls(M::FNConfirmNotificationRead), 0);
  EXPECT_TRUE(std::filesystem::is_empty(Dir.path()));
}

TEST_F(NotificationExport, StopDuringReadingLeavesNoFileAndConfirmsNothing) {
  ServeNotifications(1, 3, 12, 100);
  TNotificationExportUi Ui;
  bool DialogShown = false;
  // Stop is requested once two block reads have happened, inside the reading of three
  // notifications served in one block each.
  Ui.StopRequested = [&] { return Calls(M::FNReadNotificationBlock) >= 2; };
  Ui.SaveFileName = [&](const QString&) {
    DialogShown = true;
    return std::optional<QString>(PathIn("x.crpt2"));
  };
  TNotificationRequest Request;
  Request.All = true;
  EXPECT_EQ(Refusal([&] { ExportNotifications(*Drv, Request, Ui); }),
            QStringLiteral("Прервано пользователем"));
  // Reading is interrupted before the save dialog, so no file name was asked for.
  EXPECT_FALSE(DialogShown);
  EXPECT_EQ(Calls(M::FNConfirmNotificationRead), 0);
  EXPECT_TRUE(std::filesystem::is_empty(Dir.path()));
}

TEST_F(NotificationExport, StopDuringConfirmingKeepsTheFileAndWhatWasConfirmed) {
  ServeNotifications(1, 3, 12, 100);
  TNotificationExportUi Ui;
  // Stop is requested after the first confirmation, which comes after the file was saved.
  Ui.StopRequested = [&] { return Calls(M::FNConfirmNotificationRead) >= 1; };
  Ui.SaveFileName = [&](const QString&) { return std::optional<QString>(PathIn("x.crpt2")); };
  TNotificationRequest Request;
  Request.All = true;
  EXPECT_EQ(Refusal([&] { ExportNotifications(*Drv, Request, Ui); }),
            QStringLiteral("Прервано пользователем"));
  EXPECT_EQ(Confirms().size(), 1u);
  EXPECT_TRUE(QFile::exists(PathIn("x.crpt2")));
}

TEST_F(NotificationExport, NothingToReadEndsSilentlyWithoutReading) {
  // First 1, count 2 against an FN starting at 3: nothing is asked for.
  ServeNotifications(3, 2, 12, 100);
  TNotificationExportUi Ui;
  TNotificationRequest Request;
  Request.First = 1;
  Request.Count = 2;
  // Nothing to read ends with NothingRead, without an exception and without a single block
  // request.
  EXPECT_EQ(ExportNotifications(*Drv, Request, Ui), TExportResult::NothingRead);
  EXPECT_EQ(Calls(M::FNReadNotificationBlock), 0);
}

// The FN claims 1000 notifications, but every block read answers number 1 again.
TEST_F(NotificationExport, ANumberServedTwiceEndsTheReading) {
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("77")}}});
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("1")}}});
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 4}}});
  Rec->Script(M::FNBeginReadNotifications,
              {0, {{P::NotificationNumber, 1}, {P::NotificationCount, 1000}}});
  const QByteArray Data = MakeNotification(8, 'm');
  Rec->ScriptDefault(M::FNReadNotificationBlock, Block(1, 8, 0, Data));
  TNotificationExportUi Ui;
  Ui.SaveFileName = [&](const QString&) { return std::optional<QString>(PathIn("r.crpt2")); };
  TNotificationRequest Request;
  Request.All = true;
  EXPECT_EQ(ExportNotifications(*Drv, Request, Ui), TExportResult::Saved);
  // The second read repeats number 1, which ends the reading; only the first notification is saved
  // and confirmed.
  EXPECT_EQ(Calls(M::FNReadNotificationBlock), 2);
  EXPECT_EQ(Confirms().size(), 1u);
}

TEST_F(NotificationExport, ABadNotificationStopsBeforeAnyFile) {
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("77")}}});
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldString, QStringLiteral("1")}}});
  Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 4}}});
  Rec->Script(M::FNBeginReadNotifications,
              {0, {{P::NotificationNumber, 4}, {P::NotificationCount, 1}}});
  QByteArray Data = MakeNotification(8, 'm');
  // Byte 7 lies in the range the sum covers and is not already zero, so zeroing it breaks the CRC.
  Data[7] = 0;
  Rec->Script(M::FNReadNotificationBlock, Block(4, 8, 0, Data));
  TNotificationExportUi Ui;
  Ui.SaveFileName = [&](const QString&) { return std::optional<QString>(PathIn("r.crpt2")); };
  TNotificationRequest Request;
  Request.All = true;
  EXPECT_EQ(Refusal([&] { ExportNotifications(*Drv, Request, Ui); }),
            QStringLiteral("Notification 4: Invalid CRC"));
  // The CRC refusal comes before the save dialog, so no file appears.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.path()));
}

TEST_F(NotificationExport, ReadNotificationRefusesBlocksThatCannotEnd) {
  const QByteArray D = MakeNotification(10, 'k');
  struct TCase {
    const char* What;
    std::vector<TRecordingDriver::TAnswer> Blocks;
    QString Refusal;
  };
  const TCase Cases[] = {
      {"empty block", {Block(5, 10, 0, D.left(4)), Block(5, 10, 4, {})},
       QStringLiteral("Уведомление 5: пустой блок данных")},
      {"empty first block", {Block(5, 10, 0, {})}, QStringLiteral("Уведомление 5: пустой блок данных")},
      {"wrong offset", {Block(5, 10, 0, D.left(4)), Block(5, 10, 6, D.mid(4))},
       QStringLiteral("Уведомление 5: блок со смещением 6 вместо 4")},
      {"overshoot", {Block(5, 10, 0, D.left(8)), Block(5, 10, 8, D.mid(8) + "zz")},
       QStringLiteral("Уведомление 5: данные длиннее его размера 10")},
      {"another number", {Block(5, 10, 0, D.left(4)), Block(6, 10, 4, D.mid(4))},
       QStringLiteral("Уведомление 5: блок другого уведомления (6)")},
      {"too short", {Block(5, 3, 0, D.left(3))}, QStringLiteral("Уведомление 5: неверный размер 3")},
      {"too long", {Block(5, 70000, 0, D)}, QStringLiteral("Уведомление 5: неверный размер 70000")},
  };
  // Each case scripts its blocks and expects its refusal; ScriptUsedUp then shows every scripted
  // block was consumed, so no answer is left over for the next case.
  for (const TCase& C : Cases) {
    for (const auto& A : C.Blocks) Rec->Script(M::FNReadNotificationBlock, A);
    EXPECT_EQ(Refusal([&] { ReadNotification(*Drv); }), C.Refusal) << C.What;
    ASSERT_TRUE(Rec->ScriptUsedUp()) << C.What;
  }
}

TEST_F(NotificationExport, ReadNotificationEndsWithoutOneOrThroughCheck) {
  Rec->Script(M::FNReadNotificationBlock, 8);
  // Code 8 on the first block means there is no notification to read.
  EXPECT_FALSE(ReadNotification(*Drv).has_value());
  // A notification must start at offset 0.
  Rec->Script(M::FNReadNotificationBlock, Block(5, 10, 4, QByteArray(6, 'a')));
  EXPECT_FALSE(ReadNotification(*Drv).has_value());
  Rec->Script(M::FNReadNotificationBlock, 3);
  // A failing code other than 8, here 3, aborts with EAbort instead of ending quietly.
  EXPECT_THROW(ReadNotification(*Drv), EAbort);
  const QByteArray D = MakeNotification(10, 'k');
  // Two blocks of 3 and 7 bytes at offsets 0 and 3 join into the whole 10-byte notification, which
  // passes the CRC check.
  Rec->Script(M::FNReadNotificationBlock, Block(5, 10, 0, D.left(3)));
  Rec->Script(M::FNReadNotificationBlock, Block(5, 10, 3, D.mid(3)));
  const auto Read = ReadNotification(*Drv);
  ASSERT_TRUE(Read.has_value());
  EXPECT_EQ(Read->Number, 5u);
  EXPECT_EQ(Read->Data, D);
}

TEST_F(NotificationExport, TheFfdVersionComesFromTheModelsTable) {
  struct TCase {
    const char* Model;
    int Table, Field;
  };
  // For each model the FFD value must be read from the table and field that model selects: 19 uses
  // 10/4, 16 uses 10/29, 37 and 6 use 17/17.
  for (const TCase& C : {TCase{"19", 10, 4}, TCase{"16", 10, 29}, TCase{"37", 17, 17},
                         TCase{"6", 17, 17}}) {
    Rec->ScriptDefault(M::ReadModelParamValue, {0, {{P::ModelParamValue, QString::fromLatin1(C.Model)}}});
    Rec->Script(M::ReadTable, {0, {{P::ValueOfFieldInteger, 4}}});
    // Clearing the recorded calls leaves only this model's calls, so the last one is its table
    // read.
    Rec->ForgetCalls();
    EXPECT_EQ(GetFFDVersion(*Drv), 4);
    const auto Calls = Rec->Calls();
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.back().Setting(P::TableNumber).toInt(), C.Table) << C.Model;
    EXPECT_EQ(Calls.back().Setting(P::FieldNumber).toInt(), C.Field) << C.Model;
  }
}

}  // namespace

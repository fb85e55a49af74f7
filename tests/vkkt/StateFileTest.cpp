// The virtual KKT's state file: everything comes back, a device kept in a
// file resumes where it stopped, and a damaged file is refused as it is.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <utility>
#include <functional>

#include "common/text/Crc.h"
#include "support/TempDir.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/KktDevice.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tessel/vkkt/StateFile.h"

using namespace vkkt;
namespace tlv = tessel::tlv;

namespace {

constexpr std::uint32_t kAdmin = 30;

QString Path(const TempDir& Dir, const char* Name = "kkt.json") {
  return QString::fromStdString((Dir.path() / Name).string());
}

QByteArray Read(const QString& Path) {
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly));
  return F.readAll();
}

void Write(const QString& Path, const QByteArray& Text) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Text);
}

QString Rnm(const QString& INN, const QString& Serial) {
  const QByteArray Data =
      (QStringLiteral("0000000001") + INN.rightJustified(12, '0') + Serial.rightJustified(20, '0'))
          .toLatin1();
  return QStringLiteral("0000000001") +
         QString::number(varkon::Crc16Ccitt(std::string_view(Data.constData(), Data.size())))
             .rightJustified(6, '0');
}

// A device with something of everything: registered, a shift with a
// receipt, a second receipt open with tags, tables and clock changed.
void Fill(TDevice& D) {
  ASSERT_EQ(D.WriteTable(kAdmin, 18, 1, 7, QStringLiteral("ИП Петров")), kOk);
  ASSERT_EQ(D.WriteTable(kAdmin, 4, 2, 1, QStringLiteral("Добро пожаловать")), kOk);
  ASSERT_EQ(D.WriteTable(kAdmin, 18, 1, 10, QStringLiteral("ООО ОФД")), kOk);
  ASSERT_EQ(D.WriteTable(kAdmin, 18, 1, 12, QStringLiteral("7704211201")), kOk);
  TRegistrationData R{QStringLiteral("7707083893"),
                      Rnm(QStringLiteral("7707083893"), D.Identity().SerialNumber), 1, 0, 0};
  TDocumentResult Doc;
  ASSERT_EQ(D.FNBuildRegistration(kAdmin, R, false, Doc), kOk);
  D.AdvanceClock(90);
  TItem Item;
  Item.Price = 12345;
  Item.Text = QStringLiteral("Сыр");
  ASSERT_EQ(D.Register(1, TReceiptType::Sale, Item), kOk);
  TCloseParams Close;
  Close.Payments[0] = 20000;
  TMoneyUnits Change = 0;
  ASSERT_EQ(D.CloseReceipt(1, Close, Change), kOk);
  TFNOperation Op;
  Op.Price = 500;
  Op.Name = QStringLiteral("Чай");
  ASSERT_EQ(D.FNOperation(1, Op), kOk);
  ASSERT_EQ(D.FNSendTags(1, tlv::Encode(1191, tlv::String(QStringLiteral("пакет"))), true), kOk);
  ASSERT_EQ(D.FNSendTags(1, tlv::Encode(1192, tlv::String(QStringLiteral("доп."))), false), kOk);
}

// What the device keeps in its non-volatile memory, and what is in flight:
// a dump being read, an update loading over the installed image, a
// firmware file half written to the SD card.
void FillServiceMemory(TDevice& D) {
  TServiceMemory& M = D.ServiceMemory();
  M.Wares[1] = TWare{2, 12345, {1, 0, 3, 0}, QStringLiteral("Хлеб")};
  M.Wares[9999] = TWare{0, 0, {}, QString()};
  M.Firmware = QByteArray("\x00\xFFimage", 7).repeated(100);
  M.FirmwareStatus = kFirmwareLoading;
  M.Upload = TServiceMemory::TUpload{1, 600, QByteArray(240, 'u')};
  M.Dump = TServiceMemory::TDump{QByteArray(64, 'd'), 1};
  M.SDFiles[0] = QByteArray(kSDLoaderMinSize, 'L');
  M.SDWrite = TServiceMemory::TSDWrite{1, 2, false, QByteArray(256, 'F'), false, false, {}};
  M.SDFormats = 3;
}

// The value at Path ("wares/0/code": a key, an index into an array, a key)
// replaced by Value.
QJsonValue Replaced(const QJsonValue& Node, QStringList Path, const QJsonValue& Value) {
  if (Path.isEmpty()) return Value;
  const QString Key = Path.takeFirst();
  if (Node.isArray()) {
    QJsonArray A = Node.toArray();
    A[Key.toInt()] = Replaced(A[Key.toInt()], Path, Value);
    return A;
  }
  QJsonObject O = Node.toObject();
  O.insert(Key, Replaced(O.value(Key), Path, Value));
  return O;
}

}  // namespace

// The ware base, the installed image and its status, the SD card's whole
// files and its format counter come back; the dump, the upload and the SD
// file that were in flight are gone, and the update that was loading failed.
TEST(VkktStateFile, ServiceMemoryComesBackWithoutWhatWasInFlight) {
  TDevice D;
  FillServiceMemory(D);
  QString Why;
  const std::unique_ptr<TDevice> Back = TDevice::LoadState(D.SaveState(), Why);
  ASSERT_TRUE(Back) << Why.toStdString();
  const TServiceMemory& Was = D.ServiceMemory();
  const TServiceMemory& M = Back->ServiceMemory();
  ASSERT_EQ(M.Wares.size(), 2u);
  for (int Code : {1, 9999}) {
    SCOPED_TRACE(Code);
    EXPECT_EQ(M.Wares.at(Code).Department, Was.Wares.at(Code).Department);
    EXPECT_EQ(M.Wares.at(Code).Price, Was.Wares.at(Code).Price);
    EXPECT_EQ(M.Wares.at(Code).Taxes, Was.Wares.at(Code).Taxes);
    EXPECT_EQ(M.Wares.at(Code).Text, Was.Wares.at(Code).Text);
  }
  EXPECT_EQ(M.Firmware, Was.Firmware);
  EXPECT_EQ(M.FirmwareStatus, kFirmwareFailed);
  EXPECT_FALSE(M.Upload.has_value());
  EXPECT_FALSE(M.Dump.has_value());
  ASSERT_EQ(M.SDFiles.size(), 1u);
  EXPECT_EQ(M.SDFiles.at(0), Was.SDFiles.at(0));
  EXPECT_FALSE(M.SDWrite.has_value());
  EXPECT_EQ(M.SDFormats, 3);

  // A loader of exactly the smallest size is whole without the closing
  // block; a firmware file that stopped short of it is not. Each other
  // status comes back as it was.
  TDevice Open;
  TServiceMemory& O = Open.ServiceMemory();
  O.SDFiles[0] = QByteArray(kSDLoaderMinSize, 'L');
  O.SDWrite = TServiceMemory::TSDWrite{0, static_cast<int>(kSDLoaderMinSize / kSDBlockSize), false,
                                       O.SDFiles[0], true, false, {}};
  EXPECT_EQ(TDevice::LoadState(Open.SaveState(), Why)->ServiceMemory().SDFiles.size(), 1u);
  for (int Status : {kFirmwareIdle, kFirmwareInstalled, kFirmwareFailed, kFirmwareCancelled}) {
    O.FirmwareStatus = Status;
    EXPECT_EQ(TDevice::LoadState(Open.SaveState(), Why)->ServiceMemory().FirmwareStatus, Status);
  }
}

// A file written before the device kept its service memory loads as an
// empty ware base, the factory firmware and an empty SD card; written again,
// its keys are as they were, with the new ones beside them.
// The fingerprint a saving program compares changes whenever the file's
// text would, a byte of a large image or SD file included, and not otherwise.
TEST(VkktStateFile, TheFingerprintChangesExactlyWithTheText) {
  TDevice D;
  FillServiceMemory(D);
  TServiceMemory& M = D.ServiceMemory();
  const auto Both = [&D] { return std::pair(StateFileText(D), StateFingerprint(D)); };
  auto [Text, Print] = Both();
  EXPECT_EQ(Both(), std::pair(Text, Print));  // nothing changed
  EXPECT_LT(Print.size(), Text.size() / 2);
  const std::vector<std::function<void()>> Changes = {
      [&] { M.Firmware[3] = 'X'; },
      [&] { M.SDFiles[0][kSDLoaderMinSize - 1] = 'M'; },
      [&] { M.Wares[1].Price += 1; },
      [&] { M.SDFormats += 1; },
  };
  for (std::size_t I = 0; I < Changes.size(); ++I) {
    SCOPED_TRACE(I);
    Changes[I]();
    const auto [NewText, NewPrint] = Both();
    EXPECT_NE(NewText, Text);
    EXPECT_NE(NewPrint, Print);
    Text = NewText;
    Print = NewPrint;
  }
}

TEST(VkktStateFile, AFileWithoutTheServiceMemoryLoadsAsAFactoryOne) {
  TDevice D;
  Fill(D);
  QJsonObject Old = D.SaveState();
  for (const char* Key : {"wares", "firmware", "sdCard"}) {
    ASSERT_TRUE(Old.contains(Key));
    Old.remove(Key);
  }
  QString Why;
  const std::unique_ptr<TDevice> Back = TDevice::LoadState(Old, Why);
  ASSERT_TRUE(Back) << Why.toStdString();
  const TServiceMemory& M = Back->ServiceMemory();
  EXPECT_TRUE(M.Wares.empty());
  EXPECT_TRUE(M.Firmware.isEmpty());
  EXPECT_EQ(M.FirmwareStatus, kFirmwareIdle);
  EXPECT_TRUE(M.SDFiles.empty());
  EXPECT_EQ(M.SDFormats, 0);
  QJsonObject Again = Back->SaveState();
  EXPECT_EQ(Again.value("wares"), QJsonArray());
  EXPECT_EQ(Again.value("firmware"), (QJsonObject{{"image", ""}, {"status", 0}}));
  EXPECT_EQ(Again.value("sdCard"), (QJsonObject{{"files", QJsonArray()}, {"formats", 0}}));
  for (const char* Key : {"wares", "firmware", "sdCard"}) Again.remove(Key);
  EXPECT_EQ(Again, Old);
}

// A damaged value under the service memory's keys refuses the whole file,
// which is left as it is.
TEST(VkktStateFile, ADamagedServiceMemoryIsRefused) {
  TempDir Dir;
  TDevice D;
  FillServiceMemory(D);
  const QJsonObject Good = D.SaveState();
  const QString TooLongImage = QString::fromLatin1(QByteArray(kMaxFirmwareSize + 1, 'i').toBase64());
  const QString TooLongFile = QString::fromLatin1(QByteArray(kMaxSDFileSize + 1, 'f').toBase64());
  const struct {
    const char* Path;
    QJsonValue Value;
    const char* Reason;
  } Cases[] = {
      {"wares", QJsonObject(), "wares"},
      {"wares/0", 5, "wares"},
      {"wares/0/code", 0, "wares.code"},
      {"wares/0/code", 10000, "wares.code"},
      {"wares/0/code", 9999, "wares.code"},  // the second ware's code too
      {"wares/0/code", "1", "wares.code"},
      {"wares/0/price", "123.45", "wares.price"},
      {"wares/0/price", 1.5, "wares.price"},
      {"wares/0/price", -1, "wares.price"},
      {"wares/0/price", QJsonValue(), "wares.price"},
      {"wares/0/department", kDepartmentCount + 1, "wares.department"},
      {"wares/0/taxes", QJsonArray{1, 2, 3}, "wares.taxes"},
      {"wares/0/taxes", QJsonArray{1, 2, 3, kTaxGroupCount + 1}, "wares.taxes"},
      {"wares/0/text", QString(41, 'x'), "wares.text"},
      {"firmware", "image", "firmware"},
      {"firmware/image", 12, "firmware.image"},
      {"firmware/image", "AAE", "firmware.image"},           // unpadded
      {"firmware/image", "AA==\nAA==", "firmware.image"},    // not base64
      {"firmware/image", "ТЕКСТ", "firmware.image"},
      {"firmware/image", TooLongImage, "firmware.image"},
      {"firmware/status", 5, "firmware.status"},
      {"firmware/status", "2", "firmware.status"},
      {"sdCard", QJsonArray(), "sdCard"},
      {"sdCard/formats", -1, "sdCard.formats"},
      {"sdCard/files", QJsonObject(), "sdCard.files"},
      {"sdCard/files/0/type", 2, "sdCard.files.type"},
      {"sdCard/files/0/data", "", "sdCard.files.data"},  // a file without its first block
      {"sdCard/files/0/data", "@@@@", "sdCard.files.data"},
      {"sdCard/files/0/data", TooLongFile, "sdCard.files.data"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path);
    const QJsonValue Bad = Replaced(Good, QString::fromLatin1(C.Path).split('/'), C.Value);
    const QByteArray Text = QJsonDocument(Bad.toObject()).toJson();
    const QString File = Path(Dir);
    Write(File, Text);
    try {
      tessel::CreateVirtualKkt(File.toStdString());
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& E) {
      // The key named whole, in the quotes of either language.
      const QString Message = QString::fromUtf8(E.what());
      EXPECT_TRUE(Message.contains(QStringLiteral("«%1»").arg(C.Reason)) ||
                  Message.contains(QStringLiteral("\"%1\"").arg(C.Reason)))
          << E.what();
    }
    EXPECT_EQ(Read(File), Text);
  }
}

TEST(VkktStateFile, EverythingComesBack) {
  TempDir Dir;
  TDevice D;
  Fill(D);
  SaveStateFile(D, Path(Dir));
  const std::unique_ptr<TDevice> Back = LoadStateFile(Path(Dir));
  EXPECT_EQ(Back->SaveState(), D.SaveState());

  // It goes on from there: the open receipt closes into the archive.
  TCloseParams Close;
  Close.Payments[0] = 500;
  TMoneyUnits Change = 0;
  TDocumentResult Doc;
  ASSERT_EQ(Back->CloseReceipt(1, Close, Change, &Doc), kOk);
  EXPECT_EQ(Doc.Number, 4u);  // registration, shift, receipt, this one
  const TFiscalStorage FN = Back->FN();
  const TFNDocument& Last = *FN.Find(4);
  const tlv::TItems Items = *tlv::Parse(Last.Tlv);
  EXPECT_EQ(tlv::ToString(tlv::Find(Items, 1192)->Value), QStringLiteral("доп."));
  EXPECT_EQ(Back->Tape(), D.Tape() + Back->Tape().mid(D.Tape().size()));
}

TEST(VkktStateFile, ADeviceKeptInAFileResumesWhereItStopped) {
  TempDir Dir;
  const std::string File = Path(Dir, "sub/kkt.json").toStdString();
  const auto Run = [](tessel::IKktDevice& K, std::uint16_t Code,
                      const std::function<void(tessel::TFieldValues&)>& Set = {}) {
    const tessel::TCommandDef& Def = *tessel::FindCommand(Code);
    tessel::TFieldValues F(Def.Request);
    if (Set) Set(F);
    const std::string A = K.Execute(tessel::EncodeRequest(Def, kAdmin, F));
    return tessel::DecodeAnswer(Def, A);
  };
  {
    const tessel::PKktDevice K = tessel::CreateVirtualKkt(File);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(File)));  // written at once
    const tessel::TAnswer Serial = Run(*K, tessel::cmd::kSerialNumber);
    ASSERT_EQ(Serial.Error, 0);
    const QString INN = QStringLiteral("500100732259");
    const tessel::TAnswer Reg = Run(*K, tessel::cmd::kFNBuildRegistration, [&](auto& F) {
      F.Set("INN", INN);
      F.Set("RegistrationNumber", Rnm(INN, Serial.Fields.Text("SerialNumber")));
      F.Set("TaxType", 1);
      F.Set("WorkMode", 2);  // autonomous: no OFD data needed
    });
    ASSERT_EQ(Reg.Error, 0);
    ASSERT_EQ(Run(*K, tessel::cmd::kOpenSession).Error, 0);
  }
  const tessel::PKktDevice Again = tessel::CreateVirtualKkt(File);
  const tessel::TAnswer Status = Run(*Again, tessel::cmd::kFNStatus);
  ASSERT_EQ(Status.Error, 0);
  EXPECT_EQ(Status.Fields.UInt("LifeState"), 3u);
  EXPECT_EQ(Status.Fields.UInt("SessionState"), 1u);
  EXPECT_EQ(Status.Fields.UInt("DocumentNumber"), 2u);
}

// A running clock goes on from its saved time, never back, even when the
// computer's clock is now behind the saved offset.
TEST(VkktStateFile, ALoadedRunningClockNeverGoesBack) {
  TDevice D;
  D.FollowSystemClock(true);
  QJsonObject State = D.SaveState();
  const QDateTime Ahead = QDateTime(QDate::currentDate().addDays(2), QTime(12, 0), Qt::UTC);
  State.insert("clock", QJsonObject{{"time", Ahead.toString(Qt::ISODate)},
                                    {"followsSystemClock", true},
                                    {"offsetMs", 0}});
  QString Why;
  const auto Loaded = TDevice::LoadState(State, Why);
  ASSERT_TRUE(Loaded) << Why.toStdString();
  EXPECT_GE(Loaded->Now(), Ahead);
  EXPECT_LT(Loaded->Now(), Ahead.addSecs(60));
}

TEST(VkktStateFile, ADamagedFileIsRefusedAndLeftAsItIs) {
  TempDir Dir;
  TDevice D;
  Fill(D);
  const QByteArray Good = StateFileText(D);
  QJsonObject Tampered = QJsonDocument::fromJson(Good).object();
  QJsonObject FN = Tampered.value("fn").toObject();
  QJsonArray Docs = FN.value("documents").toArray();
  QJsonObject First = Docs[0].toObject();
  QString Hex = First.value("tlv").toString();
  Hex[Hex.size() - 20] = Hex[Hex.size() - 20] == '0' ? '1' : '0';  // one changed digit
  First.insert("tlv", Hex);
  Docs[0] = First;
  FN.insert("documents", Docs);
  Tampered.insert("fn", FN);
  QJsonObject BadTable = QJsonDocument::fromJson(Good).object();
  QJsonObject Tables = BadTable.value("tables").toObject();
  QJsonArray Rows = Tables.value("2").toArray();
  QJsonArray Row = Rows[0].toArray();
  Row[1] = QString(200, 'x');  // longer than the operator's name field
  Rows[0] = Row;
  Tables.insert("2", Rows);
  BadTable.insert("tables", Tables);

  // A register of 10^30, which no qint64 holds.
  QJsonObject BadRegister = QJsonDocument::fromJson(Good).object();
  QJsonArray Cash = BadRegister.value("cashRegisters").toArray();
  Cash[5] = 1e30;
  BadRegister.insert("cashRegisters", Cash);

  const struct {
    const char* Name;
    QByteArray Text;
    const char* Reason;
  } Cases[] = {
      {"truncated", Good.left(Good.size() / 2), ""},
      {"empty", QByteArray(), ""},
      {"not JSON", QByteArray("garbage\n"), ""},
      {"another kind of file", QByteArray("{\"format\": \"something\"}"), ""},
      {"a document changed", QJsonDocument(Tampered).toJson(), ""},
      {"a table value that does not fit", QJsonDocument(BadTable).toJson(), ""},
      {"a register of 10^30", QJsonDocument(BadRegister).toJson(), "cashRegisters"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Path(Dir);
    Write(File, C.Text);
    try {
      tessel::CreateVirtualKkt(File.toStdString());
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& E) {
      EXPECT_TRUE(QString::fromUtf8(E.what()).contains(File)) << E.what();
      EXPECT_TRUE(QString::fromUtf8(E.what()).contains(QLatin1String(C.Reason))) << E.what();
    }
    EXPECT_EQ(Read(File), C.Text);
  }
}

TEST(VkktStateFile, AFileThatCannotBeWrittenIsReported) {
  TempDir Dir;
  Write(Path(Dir, "plain"), "x");
  TDevice D;
  EXPECT_THROW(SaveStateFile(D, Path(Dir, "plain/kkt.json")), EStateFile);
}

// kktsim as a user runs it: a pseudo-terminal registered in the port map and
// given back at the end, both link protocols, one line speed only, TCP with
// the network tables naming it, the UDP announcement, the print tape, and
// arguments it refuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>

#include <filesystem>
#include <fstream>

#include "common/config/PortMap.h"
#include "support/FileText.h"
#include "support/Kktsim.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tessel/Tessel.h"

namespace {

namespace fs = std::filesystem;

// A port map of the test's own, which this process reads too.
class KktsimTest : public ::testing::Test {
 protected:
  // The map lives in the fixture's own temporary folder and starts with entries 2 and 5, so tests
  // can check that kktsim leaves other lines alone and puts a previous entry back. setenv with
  // overwrite 1 makes PortMapEntry in this process read the same file kktsim is given.
  KktsimTest() : FMap((FDir.path() / "ports.ini").string()) {
    std::ofstream(FMap) << "[Ports]\n2=/dev/ttyUSB9\n5=/dev/previous\n";
    setenv("VARKON_PORTS", FMap.c_str(), 1);
  }
  // The destructor body runs before FDir is destroyed, so VARKON_PORTS is pointed at a path that
  // does not exist before the folder holding the real map goes away.
  ~KktsimTest() override { setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1); }

  // FDir must stay declared before FMap: members are built in declaration order, and FMap's
  // initializer uses FDir.path().
  TempDir FDir;
  std::string FMap;
};

// A driver instance on a serial port of the map.
void SetSerial(TTessel& Driver, int ComNumber, int BaudCode, int Protocol = 0) {
  // Every connection setting is set here, so one call fully defines the serial link. Password 30
  // is what the protocol test expects back from OperatorNumber.
  Driver.SetConnectionType(0);
  Driver.SetComNumber(ComNumber);
  Driver.SetBaudRate(BaudCode);
  Driver.SetProtocolType(Protocol);
  Driver.SetTimeout(1000);
  Driver.SetPassword(30);
}

class KktsimProtocol : public KktsimTest, public ::testing::WithParamInterface<int> {};

TEST_P(KktsimProtocol, ServesAsCOMnAndGivesTheNumberBackAtTheEnd) {
  const int Protocol = GetParam();
  // COM5 is already mapped to /dev/previous. While kktsim runs it must point at kktsim's
  // pseudo-terminal, and at exit the old line must be back.
  TKktsim Sim({"--serial", "COM5", "--protocol", std::to_string(Protocol)}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  const auto Entry = PortMapEntry(5);
  ASSERT_TRUE(Entry);
  // rfind with position 0 can only match at the start, so a result of 0 means the entry begins
  // with /dev/pts/.
  EXPECT_EQ(Entry->rfind("/dev/pts/", 0), 0u) << *Entry;

  TTessel Driver;
  SetSerial(Driver, 5, 6, Protocol);
  ASSERT_EQ(Driver.GetECRStatus(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.ECRMode(), 4);
  EXPECT_EQ(Driver.OperatorNumber(), 30);
  // A sale prints its receipt on kktsim's tape, its standard output.
  Driver.SetQuantity(1);
  // Summ1 is set to the same 123400 units as price × quantity (123400 × 1).
  Driver.SetPrice(TMoney::FromUnits(123400));
  ASSERT_EQ(Driver.Sale(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.SetSumm1(TMoney::FromUnits(123400));
  ASSERT_EQ(Driver.CloseCheck(), 0) << Driver.ResultCodeDescription().toStdString();
  // The receipt header has to appear on kktsim's standard output, which serves as its tape here.
  EXPECT_TRUE(Sim.Process().WaitForOut("КАССОВЫЙ ЧЕК")) << Sim.Process().Out();
  Driver.Disconnect();

  // Protocol 0 stops kktsim with SIGTERM and protocol 1 with SIGINT. Both signals must end with
  // status 0, the stop message and the map restored.
  EXPECT_EQ(Sim.Stop(Protocol == 0 ? SIGTERM : SIGINT), 0) << Sim.Process().Err();
  EXPECT_NE(Sim.Process().Err().find("kktsim: остановлен"), std::string::npos);
  // The whole file must match what the fixture wrote, byte for byte: entry 5 is back to
  // /dev/previous and nothing has been added.
  EXPECT_EQ(ReadFileText(FMap), "[Ports]\n2=/dev/ttyUSB9\n5=/dev/previous\n");
}

INSTANTIATE_TEST_SUITE_P(Protocols, KktsimProtocol, ::testing::Values(0, 1));

// The entry of a kktsim that was killed is stale for the next one: it is not
// put back at the next one's end, so no later kktsim answers under a number
// that names a dead pseudo-terminal.
TEST_F(KktsimTest, TheEntryOfAKilledKktsimIsNotPutBack) {
  // The map is rewritten without entry 5, so there is no earlier value that a later kktsim could
  // restore.
  std::ofstream(FMap) << "[Ports]\n2=/dev/ttyUSB9\n";
  std::string killedPath;
  {
    TKktsim Killed({"--serial", "COM5"}, FMap);
    ASSERT_TRUE(Killed.Ready()) << Killed.Process().Err();
    killedPath = PortMapEntry(5).value_or("");
    // SIGKILL gives kktsim no chance to run its exit handling, so its entry is left pointing at a
    // pseudo-terminal that no longer exists.
    Killed.Stop(SIGKILL);
  }
  ASSERT_EQ(PortMapEntry(5), killedPath);  // left behind
  TKktsim Next({"--serial", "COM5"}, FMap);
  ASSERT_TRUE(Next.Ready()) << Next.Process().Err();
  // The next kktsim takes number 5 even though the stale entry is there.
  EXPECT_NE(PortMapEntry(5), std::nullopt);
  EXPECT_EQ(Next.Stop(SIGTERM), 0) << Next.Process().Err();
  // At its end the stale path is not restored: entry 5 is simply gone.
  EXPECT_EQ(PortMapEntry(5), std::nullopt) << ReadFileText(FMap);
  // No section whose name ends in PortOwners may have a first line starting with "/", that is,
  // with a path left behind under it.
  EXPECT_EQ(ReadFileText(FMap).find("PortOwners]\n/"), std::string::npos) << ReadFileText(FMap);
}

TEST_F(KktsimTest, AnswersOnlyAtItsOwnLineSpeed) {
  // Only 9600 is given, so kktsim answers at that line speed and no other.
  TKktsim Sim({"--serial", "COM6", "--baud", "9600"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  // The search time-out of 300 and a single send and a single read keep the attempt at the wrong
  // speed short; it has to fail with -1.
  SetSerial(Driver, 6, 6);  // 115200
  Driver.SetSearchTimeout(300);
  Driver.SetMaxCommandSendCount(1);
  Driver.SetMaxAnswerReadCount(1);
  EXPECT_EQ(Driver.GetShortECRStatus(), -1);
  // At its speed, with the link's own time-outs (a busy machine may be slow).
  Driver.SetSearchTimeout(0);
  Driver.SetMaxCommandSendCount(0);
  Driver.SetMaxAnswerReadCount(0);
  Driver.SetBaudRate(2);  // 9600
  EXPECT_EQ(Driver.GetShortECRStatus(), 0) << Driver.ResultCodeDescription().toStdString();
}

TEST_F(KktsimTest, OverTcpItsNetworkTablesNameTheAddressAndPort) {
  // Port 0 lets the system choose a free port; TcpPort reports the port that was chosen.
  TKktsim Sim({"--tcp", "0"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  ASSERT_GT(Sim.TcpPort(), 0);
  TTessel Driver;
  // Connection type 6 together with ComputerName and TCPPort is the TCP connection used by every
  // network test in this file.
  Driver.SetConnectionType(6);
  Driver.SetComputerName("127.0.0.1");
  Driver.SetTCPPort(Sim.TcpPort());
  Driver.SetTCPConnectionTimeout(2000);
  Driver.SetPassword(30);
  // Reads field Number of row 1 of Table as an integer and checks, on each call, that the read
  // succeeded.
  const auto Field = [&](int Table, int Number) {
    Driver.SetTableNumber(Table);
    Driver.SetRowNumber(1);
    Driver.SetFieldNumber(Number);
    EXPECT_EQ(Driver.ReadTable(), 0) << Driver.ResultCodeDescription().toStdString();
    return Driver.ValueOfFieldInteger();
  };
  EXPECT_EQ(Field(16, 1), 1);  // a static address
  // Fields 3 to 6 of table 16, joined with dots in that order, must spell the address the driver
  // connected to.
  EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                .arg(Field(16, 3))
                .arg(Field(16, 4))
                .arg(Field(16, 5))
                .arg(Field(16, 6)),
            QStringLiteral("127.0.0.1"));
  // Field 4 of table 21 must equal the port the system gave kktsim.
  EXPECT_EQ(Field(21, 4), Sim.TcpPort());
  // Only an address given, without UseIPAddress: that address.
  TTessel ByAddress;
  // Only IPAddress is set, with no ComputerName. UseIPAddress stays false, yet the connection
  // still has to reach that address.
  ByAddress.SetConnectionType(6);
  ByAddress.SetIPAddress("127.0.0.1");
  ByAddress.SetTCPPort(Sim.TcpPort());
  EXPECT_FALSE(ByAddress.UseIPAddress());
  EXPECT_EQ(ByAddress.GetShortECRStatus(), 0) << ByAddress.ResultCodeDescription().toStdString();
  // Nothing of TCP touches the port map.
  EXPECT_EQ(ReadFileText(FMap), "[Ports]\n2=/dev/ttyUSB9\n5=/dev/previous\n");
}

TEST_F(KktsimTest, MessagesWaitingForTheOFDAreReported) {
  // --ofd-pending 3 sets the count of waiting messages. The exchange status and the
  // unconfirmed-document count must both report 3.
  TKktsim Sim({"--tcp", "0", "--ofd-pending", "3"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  Driver.SetConnectionType(6);
  Driver.SetComputerName("127.0.0.1");
  Driver.SetTCPPort(Sim.TcpPort());
  Driver.SetTCPConnectionTimeout(2000);
  Driver.SetPassword(30);
  ASSERT_EQ(Driver.FNGetInfoExchangeStatus(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.MessageCount(), 3);
  EXPECT_EQ(Driver.InfoExchangeStatus() & 0x02, 0x02);  // a message waits
  ASSERT_EQ(Driver.FNGetUnconfirmedDocCount(), 0);
  EXPECT_EQ(Driver.DocumentCount(), 3);
}

TEST_F(KktsimTest, AnnouncesItselfOnTheTestsOwnUdpPort) {
  // Binding to loopback with port 0 lets the system choose a free UDP port. getsockname then reads
  // that port back, and it is passed as --announce-port so the announcements reach only this
  // socket.
  const int Udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(Udp, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  socklen_t Size = sizeof Address;
  getsockname(Udp, reinterpret_cast<sockaddr*>(&Address), &Size);
  const int Port = ntohs(Address.sin_port);

  TKktsim Sim({"--tcp", "0", "--announce", "--announce-port", std::to_string(Port)}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  std::vector<std::string> Heard;
  // Each datagram is awaited for up to 10000 ms. A poll result of 1 means the one socket is
  // readable, so recv does not block.
  for (int i = 0; i < 2; ++i) {  // two, a second apart
    pollfd P{Udp, POLLIN, 0};
    ASSERT_EQ(poll(&P, 1, 10000), 1);
    char Buffer[512];
    // The datagram is not NUL-terminated, so its text is built from exactly N bytes.
    const ssize_t N = recv(Udp, Buffer, sizeof Buffer, 0);
    ASSERT_GT(N, 0);
    Heard.emplace_back(Buffer, static_cast<std::size_t>(N));
  }
  close(Udp);

  TTessel Driver;
  Driver.SetConnectionType(6);
  Driver.SetComputerName("127.0.0.1");
  Driver.SetTCPPort(Sim.TcpPort());
  Driver.SetPassword(30);
  // The serial number is read over TCP, so the expected announcement is built from what the device
  // itself reports.
  ASSERT_EQ(Driver.ReadSerialNumber(), 0) << Driver.ResultCodeDescription().toStdString();
  const std::string Expected = "SN=" + Driver.SerialNumber().trimmed().toStdString() +
                               ";IP=127.0.0.1; port=" + std::to_string(Sim.TcpPort());
  EXPECT_EQ(Heard[0], Expected);
  EXPECT_EQ(Heard[1], Expected);
}

TEST_F(KktsimTest, TheTapeGoesToAFileWhenAsked) {
  const std::string Tape = (FDir.path() / "tape.txt").string();
  // A bare number, 7, is accepted as well as the COMn form.
  TKktsim Sim({"--serial", "7", "--tape", Tape}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  SetSerial(Driver, 7, 6);
  ASSERT_EQ(Driver.OpenSession(), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.Disconnect();
  EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  EXPECT_NE(ReadFileText(Tape).find("ОТЧЁТ ОБ ОТКРЫТИИ СМЕНЫ"), std::string::npos)
      << ReadFileText(Tape);
  // With --tape, the report is found in the file and standard output stays empty.
  EXPECT_EQ(Sim.Process().Out(), "");
}

TEST_F(KktsimTest, TheStateSurvivesARestartAndADamagedFileIsRefusedUntouched) {
  const std::string State = (FDir.path() / "kkt.json").string();
  {
    // The first run opens a shift and stops with SIGTERM, leaving the state file written.
    TKktsim Sim({"--serial", "COM8", "--state", State}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    TTessel Driver;
    SetSerial(Driver, 8, 6);
    ASSERT_EQ(Driver.OpenSession(), 0) << Driver.ResultCodeDescription().toStdString();
    Driver.Disconnect();
    EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  }
  {
    TKktsim Sim({"--serial", "COM8", "--state", State}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    TTessel Driver;
    SetSerial(Driver, 8, 6);
    ASSERT_EQ(Driver.GetECRStatus(), 0) << Driver.ResultCodeDescription().toStdString();
    EXPECT_EQ(Driver.ECRMode(), 2);  // the shift opened before the restart is still open
    Driver.Disconnect();
  }
  // Cut short, or not a device at all: refused with the reason, never replaced.
  const std::string Whole = ReadFileText(State);
  // There are two damaged forms: the first half of the valid file, which is cut short, and valid
  // JSON that is an array, not an object.
  for (const std::string& Damaged : {Whole.substr(0, Whole.size() / 2), std::string("[1, 2]")}) {
    std::ofstream(State, std::ios::binary | std::ios::trunc) << Damaged;
    const auto R = RunProgram("kktsim", {"--serial", "COM8", "--state", State},
                              {{"VARKON_PORTS", FMap}, {"LANGUAGE", "ru"}});
    // A refused state file gives status 1, unlike the status 2 given for bad arguments.
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("kktsim: Файл состояния виртуальной ККТ «" + State + "» не принят"),
              std::string::npos)
        << R.Err;
    // Neither the damaged file nor the port map may change, so the run ends before either is
    // written.
    EXPECT_EQ(ReadFileText(State), Damaged);
    EXPECT_EQ(ReadFileText(FMap), "[Ports]\n2=/dev/ttyUSB9\n5=/dev/previous\n");
  }
  // The reason of a file cut short is Qt's JSON parser's, in Russian where
  // Qt's Russian translations are installed (qt6-translations-l10n).
  if (fs::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() +
                 "/qtbase_ru.qm")) {
    // The object breaks off after a key, so Qt's parser reports a file cut short.
    std::ofstream(State, std::ios::binary | std::ios::trunc) << "{\"Model\": ";
    const auto R = RunProgram("kktsim", {"--tcp", "0", "--state", State},
                              {{"VARKON_PORTS", FMap}, {"LANGUAGE", "ru"}});
    EXPECT_EQ(R.Status, 1);
    // The reason is the parenthesised text after "обрезан". It must contain no lowercase Latin
    // letters, so the parser's message must have come out translated.
    const auto Reason = R.Err.find("обрезан (");
    ASSERT_NE(Reason, std::string::npos) << R.Err;
    EXPECT_EQ(R.Err.find_first_of("abcdefghijklmnopqrstuvwxyz", Reason), std::string::npos)
        << R.Err;
  }
}

// What the device keeps in its non-volatile memory survives a restart: a
// ware, the firmware image installed and the SD card's loader; the firmware
// file whose blocks stopped coming is gone.
TEST_F(KktsimTest, TheWaresFirmwareAndSDCardSurviveARestart) {
  const std::string State = (FDir.path() / "kkt.json").string();
  const auto Connect = [](TTessel& Driver, TKktsim& Sim) {
    Driver.SetConnectionType(6);
    Driver.SetComputerName("127.0.0.1");
    Driver.SetTCPPort(Sim.TcpPort());
    Driver.SetTCPConnectionTimeout(2000);
    Driver.SetPassword(30);
  };
  const auto Ware = [](TTessel& Driver, int Code, int Department) {
    Driver.SetWareCode(Code);
    Driver.SetDepartment(Department);
    Driver.SetPrice(TMoney::FromUnits(1234500));
    Driver.SetStringForPrinting(QStringLiteral("Хлеб"));
    return Driver.UpdateWare();
  };
  // The bytes are I*13 cut to a char, so they vary. Comparing the first 32 bytes of the dump
  // therefore checks content, not only length.
  QByteArray Image(600, '\0');
  for (int I = 0; I < Image.size(); ++I) Image[I] = static_cast<char>(I * 13);
  const std::string ImageFile = (FDir.path() / "fw.bin").string();
  std::ofstream(ImageFile, std::ios::binary).write(Image.constData(), Image.size());
  const QByteArray Loader(100, 'L');
  {
    TKktsim Sim({"--tcp", "0", "--state", State}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    TTessel Driver;
    Connect(Driver, Sim);
    ASSERT_EQ(Ware(Driver, 17, 3), 0) << Driver.ResultCodeDescription().toStdString();
    Driver.SetFileName(QString::fromStdString(ImageFile));
    Driver.SetUpdateFirmwareMethod(1);
    ASSERT_EQ(Driver.UpdateFirmware(), 0) << Driver.ResultCodeDescription().toStdString();
    const auto Block = [&](int Type, int Number, const QByteArray& Data) {
      Driver.SetFileType(Type);
      Driver.SetBlockNumber(Number);
      Driver.SetBlockData(Data);
      return Driver.LoadBlockOnSDCard();
    };
    // File type 0 gets the loader and then an empty block 1. Type 1 gets a single 128-byte block
    // and nothing after it; that is the file the header comment says is gone after the restart.
    ASSERT_EQ(Block(0, 0, Loader), 0) << Driver.ResultCodeDescription().toStdString();
    ASSERT_EQ(Block(0, 1, QByteArray()), 0);
    ASSERT_EQ(Block(1, 0, QByteArray(128, 'F')), 0);  // and no more blocks
    Driver.Disconnect();
    EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  }
  TKktsim Sim({"--tcp", "0", "--state", State}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  TTessel Driver;
  Connect(Driver, Sim);
  Driver.SetWareCode(17);
  ASSERT_EQ(Driver.ReadWare(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.Department(), 3);
  EXPECT_EQ(Driver.Price().Units(), 1234500);
  EXPECT_EQ(Driver.StringForPrinting(), QStringLiteral("Хлеб"));
  // The program memory's dump reads the installed image.
  Driver.SetDeviceCode(6);
  // Device code 6 is the program memory. The first block read must be the first 32 bytes of the
  // installed image, and InterruptDataStream ends the dump.
  ASSERT_EQ(Driver.DampRequest(), 0) << Driver.ResultCodeDescription().toStdString();
  ASSERT_EQ(Driver.GetData(), 0) << Driver.ResultCodeDescription().toStdString();
  EXPECT_EQ(Driver.DataBlock(), Image.left(32));
  ASSERT_EQ(Driver.InterruptDataStream(), 0);
  // The card has no command to read it: the file written after the next
  // change shows what the device holds.
  ASSERT_EQ(Ware(Driver, 18, 1), 0) << Driver.ResultCodeDescription().toStdString();
  Driver.Disconnect();
  EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  const QJsonObject Saved =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadFileText(State))).object();
  // The saved card holds exactly one file, of type 0, whose data is the loader in base64; no type
  // 1 entry remains.
  EXPECT_EQ(Saved.value("sdCard").toObject().value("files").toArray(),
            (QJsonArray{QJsonObject{{"type", 0}, {"data", QString::fromLatin1(Loader.toBase64())}}}));
  EXPECT_EQ(Saved.value("wares").toArray().size(), 2);
}

// --model eklz: the older model answers the journal's commands, and its
// state file keeps the model; the FN model answers them with the device's
// "not supported" (55), never the driver's -100.
TEST_F(KktsimTest, TheModelSwitchSelectsTheJournalModelAndItsStateKeepsIt) {
  const std::string State = (FDir.path() / "eklz.json").string();
  // Each call builds a fresh driver for the given kktsim. It stores the result of GetEKLZVersion
  // in Code and returns the version text.
  const auto Journal = [](TKktsim& Sim, int& Code) {
    TTessel Driver;
    Driver.SetConnectionType(6);
    Driver.SetComputerName("127.0.0.1");
    Driver.SetTCPPort(Sim.TcpPort());
    Driver.SetTCPConnectionTimeout(2000);
    Driver.SetPassword(30);
    Code = Driver.GetEKLZVersion();
    const QString Version = Driver.EKLZVersion();
    Driver.Disconnect();
    return Version;
  };
  int Code = -1;
  {
    TKktsim Sim({"--tcp", "0", "--model", "eklz", "--state", State}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    EXPECT_FALSE(Journal(Sim, Code).isEmpty());
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  }
  {
    // Without --model, the model is taken from the state file, so the journal command still
    // succeeds.
    TKktsim Sim({"--tcp", "0", "--state", State}, FMap);  // the file's model
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    Journal(Sim, Code);
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(Sim.Stop(SIGTERM), 0);
  }
  {
    // With no state file and no --model, the default model answers 55.
    TKktsim Sim({"--tcp", "0"}, FMap);
    ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
    Journal(Sim, Code);
    EXPECT_EQ(Code, 55);
  }
  const std::string Before = ReadFileText(State);
  // --model fn contradicts the file's eklz. The run is refused with status 1 and the file is left
  // as it was.
  const auto R = RunProgram("kktsim", {"--tcp", "0", "--model", "fn", "--state", State},
                            {{"VARKON_PORTS", FMap}, {"LANGUAGE", "ru"}});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("описывает ККТ модели «eklz», а не «fn»"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadFileText(State), Before);
}

TEST_F(KktsimTest, BadArgumentsAreRefusedWithStatus2) {
  // The cases are: nothing at all, missing values, a non-numeric or zero COM number, protocol 2, a
  // line speed of 1000, a TCP port above 65535, --announce without TCP, announce port 0, an
  // unknown option, a pending count of -1 or 65536, and an unknown model.
  const std::vector<std::vector<std::string>> Cases = {
      {},
      {"--serial"},
      {"--serial", "COMx"},
      {"--serial", "0"},
      {"--serial", "3", "--protocol", "2"},
      {"--serial", "3", "--baud", "1000"},
      {"--tcp", "70000"},
      {"--serial", "3", "--announce"},
      {"--tcp", "0", "--announce-port", "0"},
      {"--serial", "3", "--frobnicate"},
      {"--tcp", "0", "--ofd-pending", "-1"},
      {"--tcp", "0", "--ofd-pending", "65536"},
      {"--tcp", "0", "--ofd-pending"},
      {"--tcp", "0", "--model", "kkm"},
      {"--tcp", "0", "--model"},
  };
  for (const auto& Args : Cases) {
    const auto R = RunProgram("kktsim", Args, {{"VARKON_PORTS", FMap}, {"LANGUAGE", "ru"}});
    // Each case must give status 2 and the usage line in standard error; PrintToString names the
    // case that failed.
    EXPECT_EQ(R.Status, 2) << testing::PrintToString(Args) << R.Err;
    EXPECT_NE(R.Err.find("kktsim [--serial COMn"), std::string::npos) << R.Err;
  }
  // None of the refused runs may touch the map.
  EXPECT_EQ(ReadFileText(FMap), "[Ports]\n2=/dev/ttyUSB9\n5=/dev/previous\n");
}

TEST_F(KktsimTest, AMapThatCannotBeWrittenIsAClearFailure) {
  // A folder that nobody can create, root included.
  const auto R = RunProgram("kktsim", {"--serial", "3"},
                            {{"VARKON_PORTS", "/proc/varkon-none/ports.ini"}, {"LANGUAGE", "ru"}});
  // Status 1, and the message names the map path that could not be changed.
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("Не удается изменить карту портов /proc/varkon-none/ports.ini"),
            std::string::npos)
      << R.Err;
}

}  // namespace

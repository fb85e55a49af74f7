// The driver's own settings: what a new instance starts from, what the
// settings dialog is shown and what its answer changes and stores, and the
// settings the dialog refuses.
#include "tessel/DriverSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/ResultCodes.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "tessel/Tessel.h"

namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME in a folder of the test's own; no dialog registered.
class DriverSettings : public ::testing::Test {
 protected:
  DriverSettings() {
    // Members are built before this body runs, so FDir already exists here. The variable has to be
    // set before any TTessel in a test body is constructed, because an instance reads the stored
    // settings when it is made.
    setenv("XDG_CONFIG_HOME", FDir.path().c_str(), 1);
    // FFile is where the driver is expected to keep its settings under that folder. The first test
    // checks DriverSettingsFile against it.
    FFile = FDir.path() / "Varkon" / "TesselDriver.conf";
  }
  ~DriverSettings() override {
    // Clearing the dialog keeps one test's registration out of the next. XDG_CONFIG_HOME is moved
    // off the temporary folder before FDir, a member, is destroyed after this body.
    SetPropertiesDialog({});
    setenv("XDG_CONFIG_HOME", "/proc/varkon-test-config", 1);
  }
  void Write(const std::string& Text) {
    fs::create_directories(FFile.parent_path());
    // The temporary stream truncates, writes and closes within this one statement. The text is
    // therefore on disk before the next instance or LoadDriverSettings reads it.
    std::ofstream(FFile) << Text;
  }
  std::string Read() { return ReadFileText(FFile); }

  TempDir FDir;
  fs::path FFile;
};

TEST_F(DriverSettings, ANewInstanceStartsFromTheStoredSettings) {
  EXPECT_EQ(DriverSettingsFile().toStdString(), FFile.string());
  {
    // The inner scope ends Fresh before the file is written. Fresh therefore shows what an
    // instance gets with no file at all: a default TDriverSettings, whose ConnectionType is 7.
    TTessel Fresh;  // no file: the defaults
    EXPECT_EQ(TDriverSettings::Of(Fresh), TDriverSettings());
    EXPECT_EQ(Fresh.ConnectionType(), 7);
  }
  Write(
      "[Connection]\nConnectionType=1\nComNumber=4\nBaudRate=2\nProtocolType=1\n"
      "ComputerName=kkt-server:2112\nTCPPort=7001\nTimeout=2500\nPassword=1\n");
  // Driver is constructed after Write, so each of its values below is the one the file gives for
  // that key.
  TTessel Driver;
  EXPECT_EQ(Driver.ConnectionType(), 1);
  EXPECT_EQ(Driver.ComNumber(), 4);
  EXPECT_EQ(Driver.BaudRate(), 2);
  EXPECT_EQ(Driver.ProtocolType(), 1);
  EXPECT_EQ(Driver.ComputerName(), QStringLiteral("kkt-server:2112"));
  EXPECT_EQ(Driver.TCPPort(), 7001);
  EXPECT_EQ(Driver.Timeout(), 2500);
  EXPECT_EQ(Driver.Password(), 1);
  EXPECT_FALSE(Driver.UseIPAddress());

  // Values out of range, or no numbers, count as their defaults.
  Write(
      "[Connection]\nConnectionType=5\nComNumber=0\nBaudRate=12\nTimeout=soon\n"
      "TCPPort=70000\nPassword=-1\n");
  // Every value written here is refused. ConnectionType 5 is unsupported, ComNumber 0 is below 1,
  // BaudRate 12 is out of range, Timeout is not a number, TCPPort 70000 exceeds 65535 and Password
  // is negative. ProtocolType and ComputerName are absent, so the whole result equals a default
  // TDriverSettings.
  EXPECT_EQ(LoadDriverSettings(), TDriverSettings());
}

TEST_F(DriverSettings, TheDialogsChoiceIsTakenAndStored) {
  TTessel Driver;
  Driver.SetComputerName(QStringLiteral("old-host"));
  TDriverSettings Shown;
  // The callback first records what it was shown. It then edits the settings in place and returns
  // true to accept them.
  SetPropertiesDialog([&](TDriverSettings& S) {
    Shown = S;
    S.ConnectionType = 6;
    S.ComputerName = QStringLiteral("192.168.1.50");
    S.TCPPort = 7778;
    S.Password = 3;
    return true;
  });
  ASSERT_EQ(Driver.ShowProperties(), 0) << Driver.ResultCodeDescription().toStdString();
  // The dialog is given the instance's current values, including the unsaved SetComputerName
  // change, and the untouched default ConnectionType.
  EXPECT_EQ(Shown.ComputerName, QStringLiteral("old-host"));
  EXPECT_EQ(Shown.ConnectionType, 7);
  // The instance took them...
  EXPECT_EQ(Driver.ConnectionType(), 6);
  EXPECT_EQ(Driver.ComputerName(), QStringLiteral("192.168.1.50"));
  // With connection type 6, IPAddress reports the same text that was given as ComputerName.
  EXPECT_EQ(Driver.IPAddress(), QStringLiteral("192.168.1.50"));
  EXPECT_EQ(Driver.Password(), 3);
  // ...and every new instance starts from them.
  TTessel Next;
  // Next is constructed after ShowProperties, so matching Driver proves the accepted settings
  // reached the file. The search for the host text in the file confirms it.
  EXPECT_EQ(TDriverSettings::Of(Next), TDriverSettings::Of(Driver));
  EXPECT_NE(Read().find("ComputerName=192.168.1.50"), std::string::npos) << Read();

  // Cancelled: nothing changes.
  const std::string Before = Read();
  // The callback changes ConnectionType but returns false. ShowProperties still answers 0, the
  // instance keeps type 6, and the file keeps the same bytes.
  SetPropertiesDialog([](TDriverSettings& S) {
    S.ConnectionType = 0;
    return false;
  });
  EXPECT_EQ(Driver.ShowProperties(), 0);
  EXPECT_EQ(Driver.ConnectionType(), 6);
  EXPECT_EQ(Read(), Before);
}

TEST_F(DriverSettings, WithoutADialogShowPropertiesIsNotSupported) {
  TTessel Driver;
  // The fixture registers no dialog and the previous fixture's destructor cleared it, so the call
  // is refused and no settings file is created.
  EXPECT_EQ(Driver.ShowProperties(), kResultNotSupported);
  EXPECT_FALSE(fs::exists(FFile));
  // SaveParams stores the instance's settings as they are.
  Driver.SetComNumber(9);
  // SaveParams needs no dialog. LoadDriverSettings, reading the file without an instance, then
  // finds ComNumber 9.
  EXPECT_EQ(Driver.SaveParams(), 0);
  EXPECT_EQ(LoadDriverSettings().ComNumber, 9);
}

TEST_F(DriverSettings, SettingsThatCannotBeStoredAreAFailure) {
  // The settings folder is a file.
  std::ofstream(FDir.path() / "Varkon") << "";
  TTessel Driver;
  SetPropertiesDialog([](TDriverSettings&) { return true; });
  // Even with a dialog that accepts, the result is kResultSettingsNotSaved, and the description
  // names the file that could not be written.
  EXPECT_EQ(Driver.ShowProperties(), kResultSettingsNotSaved);
  EXPECT_NE(Driver.ResultCodeDescription().indexOf(QStringLiteral("TesselDriver.conf")), -1)
      << Driver.ResultCodeDescription().toStdString();
}

TEST(DriverSettingsProblem, TheDialogRefusesWhatCannotWork) {
  // With starts from the defaults, applies one change and returns Problem's text. An empty text
  // means the dialog would accept the settings.
  const auto With = [](auto Change) {
    TDriverSettings S;
    Change(S);
    return S.Problem().toStdString();
  };
  EXPECT_EQ(With([](TDriverSettings&) {}), "");
  EXPECT_EQ(With([](TDriverSettings& S) { S.ConnectionType = 5; }),
            "Тип подключения не поддерживается");
  EXPECT_EQ(With([](TDriverSettings& S) {
              S.ConnectionType = 0;
              S.ComNumber = 0;
            }),
            "Номер COM-порта должен быть от 1 до 256");
  // Connection type 1 with the default ComputerName fails the host rule. Under type 2, "host:0"
  // fails on its port 0, while "host:2112" under type 1 passes.
  EXPECT_EQ(With([](TDriverSettings& S) { S.ConnectionType = 1; }),
            "Укажите сервер: ХОСТ или ХОСТ:ПОРТ (ПОРТ от 1 до 65535)");
  EXPECT_EQ(With([](TDriverSettings& S) {
              S.ConnectionType = 2;
              S.ComputerName = QStringLiteral("host:0");
            }),
            "Укажите сервер: ХОСТ или ХОСТ:ПОРТ (ПОРТ от 1 до 65535)");
  EXPECT_EQ(With([](TDriverSettings& S) {
              S.ConnectionType = 1;
              S.ComputerName = QStringLiteral("host:2112");
            }),
            "");
  // Type 6 first asks for an address; once one is given, TCPPort 0 is refused next.
  EXPECT_EQ(With([](TDriverSettings& S) { S.ConnectionType = 6; }), "Укажите адрес ККТ");
  EXPECT_EQ(With([](TDriverSettings& S) {
              S.ConnectionType = 6;
              S.ComputerName = QStringLiteral("10.0.0.5");
              S.TCPPort = 0;
            }),
            "Порт TCP должен быть от 1 до 65535");
  EXPECT_EQ(With([](TDriverSettings& S) { S.Timeout = 0; }),
            "Таймаут должен быть от 1 до 300000 мс");
  // The serial port of the virtual KKT is no concern.
  EXPECT_EQ(With([](TDriverSettings& S) { S.ComNumber = 0; }), "");
}

}  // namespace

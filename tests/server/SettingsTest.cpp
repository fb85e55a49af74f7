// Halden's settings: the switches, the settings file, and the apply rules
// against a scripted TCP listener.

#include "halden/server/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

// Builds settings in a fixed argument order: TCP port, TCPEnabled, AutoPortClose, AutoRecCancel,
// then CloseTimeout in milliseconds; the case tables below depend on that order.
THaldenSettings Make(int Port, bool Tcp, bool Unlock, bool Cancel, int Timeout) {
  THaldenSettings s;
  s.TCPPort = Port;
  s.TCPEnabled = Tcp;
  s.AutoPortClose = Unlock;
  s.AutoRecCancel = Cancel;
  s.CloseTimeout = Timeout;
  return s;
}

// Reads the file as raw bytes, so a test can compare it with what was on disk earlier, byte for
// byte.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Makes the parent folders first, since they need not exist yet under a fresh temporary directory.
void WriteFile(const std::filesystem::path& Path, const std::string& Text) {
  std::filesystem::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

// XDG_CONFIG_HOME points at a temporary folder for the test's life.
class SettingsFolder : public ::testing::Test {
 protected:
  // Keeps the old value, if any, for TearDown; a TSettingsStore built without a file name after
  // this step uses the temporary folder, as the first SettingsFolder test checks.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) FOld = old;
    setenv("XDG_CONFIG_HOME", FDir.path().c_str(), 1);
  }
  // Restores the variable, or removes it if it was unset, so later tests in the same process see
  // the environment as before.
  void TearDown() override {
    if (FOld) {
      setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  // The file a store built without a file name is expected to use: Varkon/Tessel.conf under
  // XDG_CONFIG_HOME.
  std::filesystem::path File() const { return FDir.path() / "Varkon" / "Tessel.conf"; }

  TempDir FDir;
  // Empty when XDG_CONFIG_HOME was not set before the test.
  std::optional<std::string> FOld;
};

// A listener that records what it was asked and answers as scripted.
class TScriptedListener : public ITCPListener {
 public:
  // Records every call before acting, so calls that throw or refuse are listed too; enabling
  // FailPort throws, and RefuseNext makes the next call that does not throw return false once,
  // then clears itself.
  bool Update(bool Enabled, int Port) override {
    Calls.emplace_back(Enabled, Port);
    if (Enabled && Port == FailPort) throw std::runtime_error("Address already in use");
    if (RefuseNext) {
      RefuseNext = false;
      return false;
    }
    return true;
  }
  std::vector<std::pair<bool, int>> Calls;
  bool RefuseNext = false;
  int FailPort = -1;
};

}  // namespace

struct SwitchCase {
  std::vector<std::string> Args;
  THaldenSettings Expected;
  bool Problem;
};

// gtest prints a parameter with this when a case fails; the switches alone identify the case.
void PrintTo(const SwitchCase& c, std::ostream* os) {
  for (const std::string& a : c.Args) *os << a << ' ';
}

class SwitchTable : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTable, GivesTheSettings) {
  const SwitchCase& c = GetParam();
  const TSwitchSettings s = ParseSwitches(c.Args);
  EXPECT_EQ(s.Settings, c.Expected);
  // Problem only tells whether any problem was reported, not which one.
  EXPECT_EQ(!s.Problems.empty(), c.Problem);
}

// /p sets CloseTimeout in seconds, kept as milliseconds (30 gives 30000, 32767 gives 32767000, the
// largest accepted); /t sets the port and turns TCP on, except /t0, which leaves port 0 with TCP
// off; /a and /r turn on AutoPortClose and AutoRecCancel. Defaults are port 211, TCP off and 10000
// ms. /t4294967507, which a 32-bit wrap would turn into 211, is still refused.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTable,
    ::testing::Values(
        // The examples of the program's documentation.
        SwitchCase{{"/a", "/r", "/p30", "/t2002"}, Make(2002, true, true, true, 30000), false},
        SwitchCase{{"/a", "/p20"}, Make(211, false, true, false, 20000), false},
        SwitchCase{{"/t0"}, Make(0, false, false, false, 10000), false},
        // Only the second character counts; letters are lower case.
        SwitchCase{{"-a", "xr"}, Make(211, false, true, true, 10000), false},
        SwitchCase{{"/A", "/R", "a", "/", "--help"}, Make(211, false, false, false, 10000), false},
        // No number: 10 s and port 211 with TCP on.
        SwitchCase{{"/p"}, Make(211, false, false, false, 10000), false},
        SwitchCase{{"/pzz"}, Make(211, false, false, false, 10000), false},
        SwitchCase{{"/t"}, Make(211, true, false, false, 10000), false},
        SwitchCase{{"/t12x"}, Make(211, true, false, false, 10000), false},
        SwitchCase{{"/p0", "/t65535"}, Make(65535, true, false, false, 0), false},
        SwitchCase{{"/p32767"}, Make(211, false, false, false, 32767000), false},
        // Out of range: reported, and the switch's default is used.
        SwitchCase{{"/t65536"}, Make(211, true, false, false, 10000), true},
        SwitchCase{{"/t70000"}, Make(211, true, false, false, 10000), true},
        SwitchCase{{"/t-1"}, Make(211, true, false, false, 10000), true},
        SwitchCase{{"/t4294967507"}, Make(211, true, false, false, 10000), true},
        SwitchCase{{"/p32768"}, Make(211, false, false, false, 10000), true},
        SwitchCase{{"/p-5"}, Make(211, false, false, false, 10000), true},
        SwitchCase{{"/p2147484"}, Make(211, false, false, false, 10000), true},
        SwitchCase{{"/p99999999999999999999999"}, Make(211, false, false, false, 10000), true}));

TEST_F(SettingsFolder, NoArgumentsAndNoFileGiveTheDefaultsAndTenSeconds) {
  const TSettingsStore store;
  // Built with no file name, the store uses the file under XDG_CONFIG_HOME.
  EXPECT_EQ(store.FileName(), File().string());
  const TStartSettings start = ReadStartSettings({}, store);
  EXPECT_EQ(start.Settings, THaldenSettings{});
  EXPECT_FALSE(start.FromSwitches);
  // With nothing damaged to keep, the start-up apply may write the file.
  EXPECT_FALSE(start.KeepFile);
  EXPECT_TRUE(start.Problems.empty());
  // The form shows the time-out in seconds (10000 ms gives 10) and the port as text.
  EXPECT_EQ(FormOf(start.Settings).CloseTimeoutSeconds, 10);
  EXPECT_EQ(FormOf(start.Settings).TCPPort, "211");
}

TEST_F(SettingsFolder, SaveWritesAllFiveValuesUnderTheirNamesAndReadTakesThemBack) {
  const TSettingsStore store;
  const THaldenSettings s = Make(2002, true, true, false, 25000);
  ASSERT_TRUE(store.Save(s));
  const std::string text = ReadFile(File());
  // Booleans are written as true or false and the time-out in milliseconds; each line is looked
  // for as a substring of the file.
  for (const char* line : {"TCPPort=2002", "TCPEnabled=true", "AutoPortClose=true",
                           "AutoRecCancel=false", "CloseTimeout=25000"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  const TStoredSettings back = store.Read();
  EXPECT_EQ(back.State, TSettingsFileState::Read);
  EXPECT_EQ(back.Settings, s);
}

// Keys missing from the file keep their defaults: port 211, TCP off and AutoPortClose off.
TEST_F(SettingsFolder, EachStoredValueReplacesOnlyItsDefault) {
  WriteFile(File(), "[A4]\nParams\\AutoRecCancel=true\nParams\\CloseTimeout=1500\n");
  const TStoredSettings back = TSettingsStore().Read();
  EXPECT_EQ(back.State, TSettingsFileState::Read);
  EXPECT_EQ(back.Settings, Make(211, false, false, true, 1500));
}

TEST_F(SettingsFolder, SwitchesIgnoreTheFileAndTheStartUpApplyStoresThem) {
  const TSettingsStore store;
  store.Save(Make(5000, true, false, true, 3000));
  // With switches the stored port 5000, TCP on and 3000 ms are ignored; /a and /p20 over the
  // defaults give the result below.
  const TStartSettings start = ReadStartSettings({"/a", "/p20"}, store);
  EXPECT_TRUE(start.FromSwitches);
  EXPECT_EQ(start.Settings, Make(211, false, true, false, 20000));

  TScriptedListener listener;
  TSettingsApplier applier(store, listener, nullptr);
  // KeepFile is false here, so the start-up apply writes the switch settings into the file over
  // the old ones.
  applier.SetSettings(start.Settings, start.KeepFile);
  EXPECT_EQ(applier.Apply(start.Settings).Status, TApplyResult::Applied);
  EXPECT_EQ(store.Read().Settings, Make(211, false, true, false, 20000));
}

// Files that must survive a start untouched, with what the start then uses.
struct DamagedCase {
  const char* Name;
  std::string Text;  // empty: a folder in the file's place
  THaldenSettings Expected;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.Name;
}

class DamagedFile : public SettingsFolder, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsReportedAndKeptAtTheStartUpApply) {
  const DamagedCase& c = GetParam();
  if (c.Text.empty()) {
    // A directory at the file's own path, which cannot be read as a settings file.
    std::filesystem::create_directories(File());
  } else {
    WriteFile(File(), c.Text);
  }
  const TSettingsStore store;
  const TStartSettings start = ReadStartSettings({}, store);
  // A damaged file sets KeepFile, and the first problem names the file's path.
  EXPECT_TRUE(start.KeepFile);
  ASSERT_FALSE(start.Problems.empty());
  EXPECT_NE(start.Problems[0].find(File().string()), std::string::npos) << start.Problems[0];
  EXPECT_EQ(start.Settings, c.Expected);

  TScriptedListener listener;
  TSettingsApplier applier(store, listener, nullptr);
  applier.SetSettings(start.Settings, start.KeepFile);
  // The start-up apply still reports Applied, yet it must leave the file exactly as it was.
  EXPECT_EQ(applier.Apply(start.Settings).Status, TApplyResult::Applied);
  // For the folder case only the folder's survival is checked.
  if (c.Text.empty()) {
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    return;
  }
  EXPECT_EQ(ReadFile(File()), c.Text);

  // The user's own apply afterwards does write.
  TSettingsForm form = FormOf(applier.Settings());
  form.AutoPortClose = true;
  EXPECT_EQ(applier.Apply(form).Status, TApplyResult::Applied);
  EXPECT_TRUE(store.Read().Settings.AutoPortClose);
}

// PortNotANumber keeps the valid AutoPortClose=true and PortOutOfRange the valid TCPEnabled=true;
// PortZeroEnabled keeps port 0 but has TCP off. The names become the test names, so gtest needs
// each to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedFile,
    ::testing::Values(
        DamagedCase{"Folder", "", Make(211, false, false, false, 10000)},
        DamagedCase{"PortNotANumber", "[A4]\nParams\\TCPPort=abc\nParams\\AutoPortClose=true\n",
                    Make(211, false, true, false, 10000)},
        DamagedCase{"PortOutOfRange", "[A4]\nParams\\TCPPort=70000\nParams\\TCPEnabled=true\n",
                    Make(211, true, false, false, 10000)},
        DamagedCase{"PortZeroEnabled", "[A4]\nParams\\TCPPort=0\nParams\\TCPEnabled=true\n",
                    Make(0, false, false, false, 10000)},
        DamagedCase{"BooleanNotOne", "[A4]\nParams\\TCPEnabled=maybe\n",
                    Make(211, false, false, false, 10000)},
        DamagedCase{"TimeoutTooLong", "[A4]\nParams\\CloseTimeout=99999999999\n",
                    Make(211, false, false, false, 10000)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SettingsFolder, ApplySavesHandsTheTcpPartOnAndArmsTheTimers) {
  const TSettingsStore store;
  TScriptedListener listener;
  std::vector<THaldenSettings> timers;
  // Records each settings value the applier hands to the timers.
  TSettingsApplier applier(store, listener, [&](const THaldenSettings& s) { timers.push_back(s); });
  applier.SetSettings(THaldenSettings{});

  TSettingsForm form = FormOf(applier.Settings());
  form.TCPEnabled = true;
  form.TCPPort = "2002";
  form.CloseTimeoutSeconds = 30;
  form.AutoPortClose = true;
  // 30 s in the form becomes 30000 ms; the listener is asked once, for (on, 2002), and the timers
  // get the same settings once.
  const TApplyResult r = applier.Apply(form);
  EXPECT_EQ(r.Status, TApplyResult::Applied);
  EXPECT_TRUE(r.Error.empty());
  const THaldenSettings wanted = Make(2002, true, true, false, 30000);
  EXPECT_EQ(applier.Settings(), wanted);
  EXPECT_EQ(store.Read().Settings, wanted);
  EXPECT_EQ(listener.Calls, (std::vector<std::pair<bool, int>>{{true, 2002}}));
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0], wanted);

  // Unchecking the unlock box reaches the timers at the next apply.
  form.AutoPortClose = false;
  applier.Apply(form);
  EXPECT_FALSE(timers.back().AutoPortClose);
}

// A false answer from the listener gives Refused: the in-memory settings and the file stay as
// before.
TEST_F(SettingsFolder, RefusingToDisconnectClientsKeepsEverything) {
  const TSettingsStore store;
  const THaldenSettings before = Make(2002, true, true, true, 20000);
  store.Save(before);
  const std::string file = ReadFile(File());
  TScriptedListener listener;
  std::vector<THaldenSettings> timers;
  TSettingsApplier applier(store, listener, [&](const THaldenSettings& s) { timers.push_back(s); });
  applier.SetSettings(before);

  TSettingsForm form = FormOf(before);
  form.TCPPort = "2003";
  form.CloseTimeoutSeconds = 5;
  // Only the first Update, for (on, 2003), returns false; the call that restores (on, 2002)
  // succeeds.
  listener.RefuseNext = true;
  const TApplyResult r = applier.Apply(form);
  EXPECT_EQ(r.Status, TApplyResult::Refused);
  EXPECT_EQ(applier.Settings(), before);
  EXPECT_EQ(ReadFile(File()), file);
  // The listener is told the old wishes again; the timers keep the old ones.
  EXPECT_EQ(listener.Calls, (std::vector<std::pair<bool, int>>{{true, 2003}, {true, 2002}}));
  // The timers' last settings must be the old ones, even though the form held a time-out of 5 s.
  ASSERT_FALSE(timers.empty());
  EXPECT_EQ(timers.back(), before);
}

// The listener throws for port 2002; the apply still counts as Applied, with TCPFailed set and an
// error naming the port and the exception's text.
TEST_F(SettingsFolder, AFailedListenerStartSwitchesTcpOffForThisRunOnly) {
  const TSettingsStore store;
  TScriptedListener listener;
  listener.FailPort = 2002;
  TSettingsApplier applier(store, listener, nullptr);
  applier.SetSettings(THaldenSettings{});

  TSettingsForm form = FormOf(applier.Settings());
  form.TCPEnabled = true;
  form.TCPPort = "2002";
  form.AutoPortClose = true;
  const TApplyResult r = applier.Apply(form);
  EXPECT_EQ(r.Status, TApplyResult::Applied);
  EXPECT_TRUE(r.TCPFailed);
  EXPECT_NE(r.Error.find("2002"), std::string::npos) << r.Error;
  EXPECT_NE(r.Error.find("Address already in use"), std::string::npos) << r.Error;
  // Only the running settings have TCP off; the stored ones below still have it on.
  EXPECT_EQ(applier.Settings(), Make(2002, false, true, false, 10000));
  // The next start tries again.
  EXPECT_EQ(store.Read().Settings, Make(2002, true, true, false, 10000));
}

struct BadFormCase {
  std::string Port;
  bool Tcp;
  int Seconds;
};

void PrintTo(const BadFormCase& c, std::ostream* os) {
  *os << "port '" << c.Port << "', TCP " << c.Tcp << ", " << c.Seconds << " s";
}

class BadForm : public SettingsFolder, public ::testing::WithParamInterface<BadFormCase> {};

// An invalid form yields Invalid with a message and nothing else: no listener call, no timer call,
// and no file is created.
TEST_P(BadForm, StopsTheApplyWithAMessageAndChangesNothing) {
  const BadFormCase& c = GetParam();
  const TSettingsStore store;
  TScriptedListener listener;
  int timerCalls = 0;
  TSettingsApplier applier(store, listener, [&](const THaldenSettings&) { ++timerCalls; });
  applier.SetSettings(THaldenSettings{});
  TSettingsForm form = FormOf(applier.Settings());
  form.TCPPort = c.Port;
  form.TCPEnabled = c.Tcp;
  form.CloseTimeoutSeconds = c.Seconds;
  form.AutoPortClose = true;
  const TApplyResult r = applier.Apply(form);
  EXPECT_EQ(r.Status, TApplyResult::Invalid);
  EXPECT_FALSE(r.Error.empty());
  EXPECT_EQ(applier.Settings(), THaldenSettings{});
  EXPECT_TRUE(listener.Calls.empty());
  EXPECT_EQ(timerCalls, 0);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// A port text must be a bare whole number within 1 to 65535: "21 1" fails, and with TCP off "",
// "65536" and "-5" are still refused, while "0" is refused only with TCP on (see the next test);
// 32768 and -1 seconds are out of range.
INSTANTIATE_TEST_SUITE_P(Settings, BadForm,
                         ::testing::Values(BadFormCase{"abc", true, 10}, BadFormCase{"", false, 10},
                                           BadFormCase{"21 1", true, 10},
                                           BadFormCase{"70000", true, 10},
                                           BadFormCase{"65536", false, 10},
                                           BadFormCase{"0", true, 10}, BadFormCase{"-5", false, 10},
                                           BadFormCase{"211", true, 32768},
                                           BadFormCase{"211", true, -1}));

TEST_F(SettingsFolder, PortZeroIsAcceptedWhileTcpIsOff) {
  const TSettingsStore store;
  TScriptedListener listener;
  TSettingsApplier applier(store, listener, nullptr);
  TSettingsForm form = FormOf(THaldenSettings{});
  form.TCPPort = "0";
  // Port 0 is accepted while TCP is off and is saved as given.
  EXPECT_EQ(applier.Apply(form).Status, TApplyResult::Applied);
  EXPECT_EQ(store.Read().Settings.TCPPort, 0);
}

// Help and version win wherever they stand; an argument whose second
// character names none of the four switches is refused, and named.
TEST(HaldenArguments, HelpVersionSwitchesAndRefusals) {
  struct TCase {
    std::vector<std::string> Args;
    TCommandLine::TAction Action;
    const char* Refused;
  };
  // Only the second character picks a switch, so "xa" and "/ab" are accepted, as are /b and /l
  // with their texts; --help, -h and /? give Help and --version gives Version wherever they stand,
  // even after an unknown argument. A file name, a single character, /A in upper case, /x, an
  // empty string and --port=2002 are refused.
  const TCase cases[] = {
      {{}, TCommandLine::Run, ""},
      {{"/a", "/r", "/p30", "/t2002", "-t0", "/p", "/t", "xa", "/ab", "/b127.0.0.1", "/l10.0.0.0/8"},
       TCommandLine::Run, ""},
      {{"--help"}, TCommandLine::Help, ""},
      {{"/a", "bogus", "-h"}, TCommandLine::Help, ""},
      {{"/?"}, TCommandLine::Help, ""},
      {{"--version", "/a"}, TCommandLine::Version, ""},
      {{"/a", "settings.conf"}, TCommandLine::Refused, "settings.conf"},
      {{"a"}, TCommandLine::Refused, "a"},
      {{"/"}, TCommandLine::Refused, "/"},
      {{"/A"}, TCommandLine::Refused, "/A"},
      {{"/x"}, TCommandLine::Refused, "/x"},
      {{""}, TCommandLine::Refused, ""},
      {{"--port=2002"}, TCommandLine::Refused, "--port=2002"},
  };
  for (const TCase& c : cases) {
    // Argument holds the refused text and is empty otherwise; an empty argument is refused with an
    // empty Argument as well, so only Action tells those apart.
    const TCommandLine result = ExamineArguments(c.Args);
    EXPECT_EQ(result.Action, c.Action) << testing::PrintToString(c.Args);
    EXPECT_EQ(result.Argument, c.Refused) << testing::PrintToString(c.Args);
  }
  // The usage text shows /p with its seconds placeholder.
  EXPECT_NE(HaldenUsage().find("/p<секунды>"), std::string::npos);
}

// The access settings come from the file at every start, with or without
// switches; /b and /l replace their parts for the run. A wrong allow-list
// closes TCP to everyone but this computer; other wrong values keep their
// defaults; everything wrong is reported.
TEST(HaldenAccessSettings, ReadFromTheFileAtEveryStartWithTheSwitchesOverThem) {
  TempDir dir;
  const std::string file = (dir.path() / "Tessel.conf").string();
  // The allow-list value is quoted and holds a comma and a space; MaxConnectionsPerAddress=many is
  // the one wrong value.
  std::ofstream(file) << "[A4]\n"
                         "Params\\TCPPort=2300\n"
                         "Access\\BindAddress=127.0.0.1\n"
                         "Access\\AllowList=\"192.168.1.0/24, ::1\"\n"
                         "Access\\Secret=k3y\n"
                         "Access\\MaxConnections=8\n"
                         "Access\\MaxConnectionsPerAddress=many\n"
                         "Access\\MaxObjectsPerConnection=4\n"
                         "Access\\LineTimeout=5000\n";
  const TSettingsStore store(file);
  const TStartSettings plain = ReadStartSettings({}, store);
  EXPECT_EQ(plain.Settings.TCPPort, 2300);
  EXPECT_EQ(plain.Access.BindAddress, "127.0.0.1");
  // The file's comma-separated list gives the same networks as ParseNetworks of the
  // space-separated text.
  EXPECT_EQ(plain.Access.AllowList, *ParseNetworks("192.168.1.0/24 ::1"));
  EXPECT_EQ(plain.Access.Secret, "k3y");
  EXPECT_EQ(plain.Access.Limits.MaxConnections, 8);
  // A wrong cap keeps the TServerLimits default and is the only problem reported.
  EXPECT_EQ(plain.Access.Limits.MaxConnectionsPerAddress, TServerLimits{}.MaxConnectionsPerAddress);
  EXPECT_EQ(plain.Access.Limits.MaxObjectsPerConnection, 4);
  EXPECT_EQ(plain.Access.Limits.LineTimeout, std::chrono::milliseconds(5000));
  ASSERT_EQ(plain.Problems.size(), 1u);
  EXPECT_NE(plain.Problems[0].find("MaxConnectionsPerAddress=many"), std::string::npos);

  // /b with nothing after it empties the bind address, /l replaces the file's list, and the
  // Secret, which no switch here sets, still comes from the file.
  const TStartSettings switched = ReadStartSettings({"/t2002", "/b", "/l10.0.0.0/8"}, store);
  EXPECT_EQ(switched.Settings.TCPPort, 2002);
  EXPECT_EQ(switched.Access.BindAddress, "");
  EXPECT_EQ(switched.Access.AllowList, *ParseNetworks("10.0.0.0/8"));
  EXPECT_EQ(switched.Access.Secret, "k3y");

  const TStartSettings wrongList = ReadStartSettings({"/lshop"}, store);
  EXPECT_EQ(wrongList.Access.AllowList, *ParseNetworks("127.0.0.0/8,::1"));
  ASSERT_FALSE(wrongList.Problems.empty());
  EXPECT_NE(wrongList.Problems[0].find("shop"), std::string::npos);

  // Rewriting the file drops all earlier keys; the next ReadStartSettings already sees the new
  // values.
  std::ofstream(file) << "[A4]\nAccess\\AllowList=office\nAccess\\BindAddress=pos-1\n";
  const TStartSettings wrongFile = ReadStartSettings({}, store);
  EXPECT_EQ(wrongFile.Access.AllowList, *ParseNetworks("127.0.0.0/8,::1"));
  // A host name is no bind address: it falls back to empty, and both wrong keys are reported.
  EXPECT_EQ(wrongFile.Access.BindAddress, "");
  EXPECT_EQ(wrongFile.Problems.size(), 2u);
}

// The access texts of the settings page: stored in the Access keys beside
// the caps, read back at the next start, with the switches still over them.
TEST_F(SettingsFolder, AccessTextsRoundTripThroughTheFileAndLeaveTheCaps) {
  std::filesystem::create_directories(File().parent_path());
  std::ofstream(File()) << "[A4]\nAccess\\MaxConnections=8\nAccess\\Secret=old\n";
  const TSettingsStore store;
  TScriptedListener listener;
  TSettingsApplier applier(store, listener, nullptr);
  applier.SetSettings(THaldenSettings{});
  // LoadAccess takes the access texts from the file; the form holds bind address, allow list and
  // secret, but not MaxConnections.
  applier.LoadAccess();
  EXPECT_EQ(applier.Access(), (TAccessForm{"", "", "old"}));

  TSettingsForm form = FormOf(applier.Settings());
  form.Access = {" 127.0.0.1 ", "192.168.1.0/24, fd00::/8;10.1.2.3", "s3cret, with \"quotes\" "};
  ASSERT_EQ(applier.Apply(form).Status, TApplyResult::Applied);
  EXPECT_EQ(applier.Access(), form.Access);
  // The bind address is trimmed, while the allow list and the secret are stored exactly as typed,
  // trailing space and quotes included.
  EXPECT_EQ(store.ReadAccessForm(),
            (TAccessForm{"127.0.0.1", "192.168.1.0/24, fd00::/8;10.1.2.3", "s3cret, with \"quotes\" "}));

  // The file with the secret is readable by its owner alone, also after the
  // other settings are saved again.
  namespace fs = std::filesystem;
  // No permission bits for group or others, checked after the access apply and again after a plain
  // Save.
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  EXPECT_EQ(fs::status(File()).permissions() & others, fs::perms::none);
  store.Save(Make(2002, false, true, false, 10000));
  EXPECT_EQ(fs::status(File()).permissions() & others, fs::perms::none);

  const TStartSettings next = ReadStartSettings({}, store);
  EXPECT_TRUE(next.Problems.empty());
  EXPECT_EQ(next.Access.BindAddress, "127.0.0.1");
  // Commas and semicolons both separate allow-list entries.
  EXPECT_EQ(next.Access.AllowList, *ParseNetworks("192.168.1.0/24 fd00::/8 10.1.2.3"));
  EXPECT_EQ(next.Access.Secret, "s3cret, with \"quotes\" ");
  // The cap written by hand survives both writes.
  EXPECT_EQ(next.Access.Limits.MaxConnections, 8);

  // The switches replace the stored address and networks for one run and
  // do not touch the file.
  const std::string file = ReadFile(File());
  // /b::1 sets an IPv6 bind address; /l with nothing empties the list, which means every client,
  // unlike a wrong list, which means only this computer.
  const TStartSettings switched = ReadStartSettings({"/b::1", "/l"}, store);
  EXPECT_EQ(switched.Access.BindAddress, "::1");
  EXPECT_TRUE(switched.Access.AllowList.empty());
  EXPECT_EQ(switched.Access.Secret, "s3cret, with \"quotes\" ");
  EXPECT_EQ(ReadFile(File()), file);

  // Emptied fields mean every address, every client and no secret.
  form.Access = {};
  // Applying empty texts stores them, and the next start reads them back without problems.
  ASSERT_EQ(applier.Apply(form).Status, TApplyResult::Applied);
  const TStartSettings open = ReadStartSettings({}, store);
  EXPECT_TRUE(open.Problems.empty());
  EXPECT_EQ(open.Access.BindAddress, "");
  EXPECT_TRUE(open.Access.AllowList.empty());
  EXPECT_EQ(open.Access.Secret, "");
  EXPECT_EQ(open.Access.Limits.MaxConnections, 8);
}

TEST_F(SettingsFolder, AccessTextsAreNotStoredWhenTheUserKeepsTheClients) {
  const TSettingsStore store;
  store.Save(Make(2002, true, false, false, 10000));
  const std::string file = ReadFile(File());
  TScriptedListener listener;
  TSettingsApplier applier(store, listener, nullptr);
  applier.SetSettings(Make(2002, true, false, false, 10000));
  TSettingsForm form = FormOf(applier.Settings());
  form.TCPPort = "2003";
  form.Access.BindAddress = "127.0.0.1";
  listener.RefuseNext = true;
  // The refused apply leaves the access texts as they were, empty since LoadAccess was not called,
  // and the file byte for byte unchanged.
  EXPECT_EQ(applier.Apply(form).Status, TApplyResult::Refused);
  EXPECT_EQ(applier.Access(), TAccessForm{});
  EXPECT_EQ(ReadFile(File()), file);
}

struct BadAccessCase {
  TAccessForm Access;
  TApplyResult::TField Field;
  std::string Named;  // the wrong text, which the message quotes
};

void PrintTo(const BadAccessCase& c, std::ostream* os) {
  *os << "'" << c.Access.BindAddress << "' '" << c.Access.AllowList << "'";
}

class BadAccess : public SettingsFolder, public ::testing::WithParamInterface<BadAccessCase> {};

TEST_P(BadAccess, IsRefusedWithItsFieldBeforeAnythingIsAppliedOrWritten) {
  const BadAccessCase& c = GetParam();
  std::filesystem::create_directories(File().parent_path());
  // The file holds an allow list so that a refused apply can be seen to leave the loaded texts in
  // place.
  std::ofstream(File()) << "[A4]\nParams\\TCPPort=2002\nAccess\\AllowList=10.0.0.0/8\n";
  const std::string file = ReadFile(File());
  const TSettingsStore store;
  TScriptedListener listener;
  int timerCalls = 0;
  TSettingsApplier applier(store, listener, [&](const THaldenSettings&) { ++timerCalls; });
  applier.SetSettings(THaldenSettings{});
  applier.LoadAccess();
  TSettingsForm form = FormOf(applier.Settings());
  form.AutoPortClose = true;
  form.Access = c.Access;
  const TApplyResult r = applier.Apply(form);
  EXPECT_EQ(r.Status, TApplyResult::Invalid);
  EXPECT_EQ(r.Field, c.Field);
  // The message quotes the wrong entry in single quotes.
  EXPECT_NE(r.Error.find("'" + c.Named + "'"), std::string::npos) << r.Error;
  EXPECT_EQ(applier.Settings(), THaldenSettings{});
  EXPECT_EQ(applier.Access(), (TAccessForm{"", "10.0.0.0/8", ""}));
  EXPECT_TRUE(listener.Calls.empty());
  EXPECT_EQ(timerCalls, 0);
  EXPECT_EQ(ReadFile(File()), file);
}

// The bind address must be one literal IP address, so a host name, a network, a partial IPv4
// address and a malformed IPv6 one are refused; in the allow list an IPv4 prefix over 32, an IPv6
// prefix over 128 or an octet of 256 is named; with both fields wrong the bind address is the
// field reported.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadAccess,
    ::testing::Values(
        // A host name, a network, a half address: the listener binds one address.
        BadAccessCase{{"pos-1", "", ""}, TApplyResult::BindAddressField, "pos-1"},
        BadAccessCase{{"192.168.1.0/24", "", ""}, TApplyResult::BindAddressField, "192.168.1.0/24"},
        BadAccessCase{{"192.168.1", "", ""}, TApplyResult::BindAddressField, "192.168.1"},
        BadAccessCase{{"::1::2", "", ""}, TApplyResult::BindAddressField, "::1::2"},
        // One wrong entry among good ones is named.
        BadAccessCase{{"", "192.168.1.0/24, office", ""}, TApplyResult::AllowListField, "office"},
        BadAccessCase{{"", "10.0.0.0/33", ""}, TApplyResult::AllowListField, "10.0.0.0/33"},
        BadAccessCase{{"", "fd00::/129", ""}, TApplyResult::AllowListField, "fd00::/129"},
        BadAccessCase{{"", "256.1.1.1", ""}, TApplyResult::AllowListField, "256.1.1.1"},
        // The address is checked first.
        BadAccessCase{{"lan", "wan", "x"}, TApplyResult::BindAddressField, "lan"}));

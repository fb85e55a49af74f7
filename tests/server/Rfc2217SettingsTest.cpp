// The COM port control settings: what the file's Rfc2217 keys give, which
// ports are served, and the page's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "halden/server/Rfc2217Settings.h"
#include "support/TempDir.h"

namespace {

TEST(Rfc2217Settings, TheFileIsReadKeyByKeyAndAWrongValueIsReportedAndIgnored) {
  TempDir dir;
  const std::string file = (dir.path() / "Tessel.conf").string();
  // COM3=5003 is kept, while COM4=99999, COM999=5000 and AllowWithSecret=maybe are each reported
  // and dropped, the last falling back to false; Params\TCPPort is outside the Rfc2217 keys and
  // draws no problem.
  std::ofstream(file) << "[A4]\nRfc2217\\Enabled=true\nRfc2217\\BasePort=4001\n"
                         "Rfc2217\\COM3=5003\nRfc2217\\COM4=99999\nRfc2217\\COM999=5000\n"
                         "Rfc2217\\AllowWithSecret=maybe\nParams\\TCPPort=211\n";
  const TSettingsStore store(file);
  std::vector<std::string> problems;
  const TRfc2217Settings s = ReadRfc2217(store, &problems);
  EXPECT_EQ(s, (TRfc2217Settings{true, 4001, {{3, 5003}}, false}));
  ASSERT_EQ(problems.size(), 3u);
  // The AllowWithSecret problem comes first and quotes the key together with its wrong value.
  EXPECT_NE(problems[0].find("AllowWithSecret=maybe"), std::string::npos) << problems[0];

  // Saving writes them back and drops a port no longer given.
  ASSERT_TRUE(SaveRfc2217(store, {false, 0, {{1, 4001}}, true}));
  // Cleared so that the read below counts only its own problems.
  problems.clear();
  EXPECT_EQ(ReadRfc2217(store, &problems), (TRfc2217Settings{false, 0, {{1, 4001}}, true}));
  EXPECT_TRUE(problems.empty());
  // Nothing but the file's own settings: off.
  EXPECT_EQ(ReadRfc2217(TSettingsStore((dir.path() / "none.conf").string()), nullptr),
            TRfc2217Settings{});
}

// Base port 4001 gives each mapped COM n the port 4001 + n - 1 (COM1 at 4001, COM3 at 4003) and
// COM300 gets none; a single port replaces that (COM3 at 5003) or adds a COM port absent from the
// map (COM7).
TEST(Rfc2217Settings, TheBasePortServesThePortMapAndSinglePortsGoOverIt) {
  const std::map<int, std::string> map = {{1, "/dev/pts/3"}, {3, "/dev/ttyUSB0"}, {300, "/dev/x"}};
  EXPECT_EQ(ServedRfc2217Ports({true, 4001, {}, false}, map), (std::map<int, int>{{1, 4001}, {3, 4003}}));
  EXPECT_EQ(ServedRfc2217Ports({true, 4001, {{3, 5003}, {7, 5007}}, false}, map),
            (std::map<int, int>{{1, 4001}, {3, 5003}, {7, 5007}}));
  EXPECT_EQ(ServedRfc2217Ports({true, 0, {{2, 5002}}, false}, map), (std::map<int, int>{{2, 5002}}));
  std::vector<std::string> problems;
  // From base 65535 only COM1 (at 65535) is served, and exactly one problem is reported.
  EXPECT_EQ(ServedRfc2217Ports({true, 65535, {}, false}, map, &problems),
            (std::map<int, int>{{1, 65535}}));
  EXPECT_EQ(problems.size(), 1u);
}

TEST(Rfc2217Settings, PageTexts) {
  struct Case {
    const char* Base;
    const char* Ports;
    TRfc2217Field Wrong;
    std::map<int, int> Want;
  };
  // A blank base port is accepted; ports are written COMn=port or n=port, in either case, split by
  // commas or semicolons. Refused are base 0, over 65535 or not a number, and an entry without a
  // port, with COM0, with port 0, with two '=' signs, or repeating a COM number or a TCP port.
  const Case cases[] = {
      {"", "", TRfc2217Field::None, {}},
      {"4001", "COM1=4001, com2=4002;3=4003", TRfc2217Field::None, {{1, 4001}, {2, 4002}, {3, 4003}}},
      {"0", "", TRfc2217Field::BasePort, {}},
      {"65536", "", TRfc2217Field::BasePort, {}},
      {"x", "", TRfc2217Field::BasePort, {}},
      {"", "COM1", TRfc2217Field::Ports, {}},
      {"", "COM0=4001", TRfc2217Field::Ports, {}},
      {"", "COM1=0", TRfc2217Field::Ports, {}},
      {"", "COM1=4001=2", TRfc2217Field::Ports, {}},
      {"", "COM1=4001, COM1=4002", TRfc2217Field::Ports, {}},
      {"", "COM1=4001, COM2=4001", TRfc2217Field::Ports, {}},
  };
  for (const Case& c : cases) {
    // The 9s show whether a refused form left the value alone.
    TRfc2217Settings value{false, 9, {{9, 9}}, false};
    const auto [error, field] = ParseRfc2217Form({true, c.Base, c.Ports, true}, value);
    EXPECT_EQ(field, c.Wrong) << c.Base << " / " << c.Ports;
    EXPECT_EQ(error.empty(), c.Wrong == TRfc2217Field::None) << c.Base << " / " << c.Ports;
    if (c.Wrong == TRfc2217Field::None) {
      EXPECT_EQ(value.Ports, c.Want);
      // The texts the page shows read back to the same settings.
      TRfc2217Settings again;
      // Rfc2217FormOf gives back texts that parse to equal settings.
      EXPECT_TRUE(ParseRfc2217Form(Rfc2217FormOf(value), again).first.empty());
      EXPECT_EQ(again, value);
    } else {
      EXPECT_EQ(value.BasePort, 9);  // left as it was
    }
  }
}

}  // namespace

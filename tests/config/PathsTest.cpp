/*
 * Checks the INI reader and the lookup of a port number's device path through the map named by
 * VARKON_PORTS. The first test feeds a text with comments, a CRLF ending, padded keys, one key in
 * two sections and a line without '=', and reads section names in any case. The second rewrites
 * the map between calls to show each lookup rereads it, lays temporary paths over it, and then
 * shows the folder taken from XDG_CONFIG_HOME.
 */
#include "common/config/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/config/IniFile.h"
#include "support/TempDir.h"

namespace {

TEST(IniFile, SectionsKeysCommentsAndCase) {
  const auto ini = TIniFile::Parse(
      "; comment\n[Ports]\n3 = /dev/ttyUSB0\r\n# other\n 12=/dev/pts/7\n[other]\n3=x\nnoequals\n");
  EXPECT_EQ(ini.Read("Ports", "3"), "/dev/ttyUSB0");
  EXPECT_EQ(ini.Read("ports", "12"), "/dev/pts/7");
  EXPECT_EQ(ini.Read("Other", "3"), "x");
  EXPECT_FALSE(ini.Has("Ports", "4"));
  EXPECT_EQ(ini.Read("Ports", "4", "def"), "def");
  EXPECT_FALSE(TIniFile::Load("/nonexistent/file.ini").Has("Ports", "3"));
}

TEST(PortMap, MappedDefaultAndReadAtEveryCall) {
  TempDir dir;
  const std::string map = (dir.path() / "ports.ini").string();
  setenv("VARKON_PORTS", map.c_str(), 1);
  // No map file exists yet, so number N falls back to /dev/ttyS(N-1): 1 gives ttyS0 and 10 gives
  // ttyS9.
  EXPECT_EQ(DevicePathOf(1), "/dev/ttyS0");
  EXPECT_EQ(DevicePathOf(10), "/dev/ttyS9");
  std::ofstream(map) << "[Ports]\n3=/dev/pts/9\n";
  EXPECT_EQ(DevicePathOf(3), "/dev/pts/9");
  std::ofstream(map) << "[Ports]\n3=/dev/pts/4\n";
  EXPECT_EQ(DevicePathOf(3), "/dev/pts/4");
  EXPECT_EQ(DevicePathOf(4), "/dev/ttyS3");
  // Numbers given for a while answer before the map, and only while given.
  SetTemporaryPortPaths({{3, "/dev/ttyUSB5"}, {4, "/dev/ttyACM1"}});
  EXPECT_EQ(DevicePathOf(3), "/dev/ttyUSB5");
  EXPECT_EQ(DevicePathOf(4), "/dev/ttyACM1");
  EXPECT_EQ(DevicePathOf(5), "/dev/ttyS4");
  SetTemporaryPortPaths({});
  EXPECT_EQ(DevicePathOf(3), "/dev/pts/4");
  EXPECT_EQ(DevicePathOf(4), "/dev/ttyS3");

  unsetenv("VARKON_PORTS");
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(PortMapFileName(), dir.path().string() + "/Varkon/ports.ini");
  EXPECT_EQ(SettingsDir(), dir.path().string() + "/Varkon");
  unsetenv("XDG_CONFIG_HOME");
  // Points VARKON_PORTS at a file that is not there, so later tests in this process see no map.
  setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1);
}

}  // namespace

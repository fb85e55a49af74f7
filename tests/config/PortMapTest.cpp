// Changing the port map: entries set, removed and put back with everything
// else in the file kept, the reverse lookup, the first free number, writers
// at the same time, and failures that leave the map alone.
#include "common/config/PortMap.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/config/Paths.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// VARKON_PORTS names a map in a folder of the test's own.
class PortMapTest : public ::testing::Test {
 protected:
  PortMapTest() : FMap(FDir.path() / "Varkon" / "ports.ini") {
    setenv("VARKON_PORTS", FMap.c_str(), 1);
  }
  ~PortMapTest() override { setenv("VARKON_PORTS", "/nonexistent/varkon-test-ports.ini", 1); }

  void Write(const std::string& Text) {
    fs::create_directories(FMap.parent_path());
    std::ofstream(FMap, std::ios::binary) << Text;
  }

  TempDir FDir;
  fs::path FMap;
};

TEST_F(PortMapTest, AFirstEntryCreatesTheMapAndItsFolder) {
  EXPECT_EQ(SetPortMapEntry(5, "/dev/pts/7"), std::nullopt);
  EXPECT_EQ(ReadFileText(FMap), "[Ports]\n5=/dev/pts/7\n");
  EXPECT_EQ(DevicePathOf(5), "/dev/pts/7");
  // Nothing but the map is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(FMap.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(PortMapTest, ChangesKeepEverythingElseInTheFile) {
  Write(
      "; serial ports of this desk\n"
      "[Other]\n3=keep\n"
      "[ports]\n"
      "1 = /dev/ttyUSB0\n"
      "# the printer\n"
      "3=/dev/ttyS9\n"
      "\n"
      "[Ports]\n3=/dev/later\n");
  EXPECT_EQ(PortMapEntry(3), "/dev/later");  // the last entry counts, as for readers

  // Every entry of the number goes; the new one joins the first section.
  EXPECT_EQ(SetPortMapEntry(3, "/dev/pts/4"), "/dev/later");
  EXPECT_EQ(ReadFileText(FMap),
            "; serial ports of this desk\n"
            "[Other]\n3=keep\n"
            "[ports]\n"
            "1 = /dev/ttyUSB0\n"
            "# the printer\n"
            "3=/dev/pts/4\n"
            "\n"
            "[Ports]\n");
  EXPECT_EQ(DevicePathOf(3), "/dev/pts/4");

  EXPECT_EQ(SetPortMapEntry(12, "/dev/ttyACM0"), std::nullopt);
  EXPECT_EQ(RemovePortMapEntry(1), "/dev/ttyUSB0");
  EXPECT_EQ(RemovePortMapEntry(1), std::nullopt);
  const std::map<int, std::string> expected{{3, "/dev/pts/4"}, {12, "/dev/ttyACM0"}};
  EXPECT_EQ(ReadPortMap(), expected);
  EXPECT_EQ(DevicePathOf(1), "/dev/ttyS0");
  EXPECT_NE(ReadFileText(FMap).find("[Other]\n3=keep\n"), std::string::npos);
}

TEST_F(PortMapTest, TheOldEntryIsPutBackOnlyWhileTheNumberIsStillOurs) {
  Write("[Ports]\n2=/dev/ttyUSB1\n");
  const auto old = SetPortMapEntry(2, "/dev/pts/3");
  EXPECT_EQ(old, "/dev/ttyUSB1");
  EXPECT_TRUE(RestorePortMapEntry(2, old, "/dev/pts/3"));
  EXPECT_EQ(PortMapEntry(2), "/dev/ttyUSB1");

  // A number that had no entry has none again.
  const auto none = SetPortMapEntry(4, "/dev/pts/5");
  EXPECT_TRUE(RestorePortMapEntry(4, none, "/dev/pts/5"));
  EXPECT_EQ(PortMapEntry(4), std::nullopt);

  // Someone else took the number meanwhile: their entry stays.
  const auto before = SetPortMapEntry(6, "/dev/pts/8");
  SetPortMapEntry(6, "/dev/pts/9");
  EXPECT_FALSE(RestorePortMapEntry(6, before, "/dev/pts/8"));
  EXPECT_EQ(PortMapEntry(6), "/dev/pts/9");
}

// A program that owns its entry while it runs takes the old entry to put
// back only while that is live; an entry left by an owner that was killed is
// stale, is replaced, and the owner's end then leaves no entry behind.
TEST_F(PortMapTest, AnOwnerReplacesAStaleEntryAndRemovesItsOwnAtTheEnd) {
  const std::string live = (FDir.path() / "ttyLive").string();
  std::ofstream(live) << "";
  // A process that has ended: a child that exits at once.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  struct TCase {
    const char* Name;
    std::string Map;                      // [Ports] and [PortOwners] before
    std::optional<std::string> Previous;  // what the claim keeps to put back
  };
  const std::string self = std::to_string(getpid());
  const TCase cases[] = {
      {"no entry", "", std::nullopt},
      {"a live device", "[Ports]\n5=" + live + "\n", live},
      {"a live device of a running owner",
       "[Ports]\n5=" + live + "\n[PortOwners]\n" + live + "=" + self + "\n", live},
      {"a pseudo-terminal that is gone", "[Ports]\n5=/dev/pts/nonexistent-77\n", std::nullopt},
      {"an adapter unplugged for the moment", "[Ports]\n5=/dev/ttyUSB-unplugged\n",
       "/dev/ttyUSB-unplugged"},
      {"our own device file, reused", "[Ports]\n5=" + live + "x\n", std::nullopt},
      {"an owner that was killed",
       "[Ports]\n5=" + live + "\n[PortOwners]\n" + live + "=" + std::to_string(dead) + "\n",
       std::nullopt},
  };
  const std::string mine = live + "x";
  std::ofstream(mine) << "";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(c.Map);
    const std::optional<std::string> previous = ClaimPortMapEntry(5, mine, getpid());
    EXPECT_EQ(previous, c.Previous);
    EXPECT_EQ(PortMapEntry(5), mine);
    EXPECT_NE(ReadFileText(FMap).find(mine + "=" + self), std::string::npos) << ReadFileText(FMap);
    EXPECT_TRUE(ReleasePortMapEntry(5, previous, mine));
    EXPECT_EQ(PortMapEntry(5), c.Previous);
    EXPECT_EQ(ReadFileText(FMap).find(mine + "="), std::string::npos) << ReadFileText(FMap);
  }
  // An entry changed by someone else meanwhile stays; the owner record goes.
  Write("");
  const auto previous = ClaimPortMapEntry(5, mine, getpid());
  SetPortMapEntry(5, live);
  EXPECT_FALSE(ReleasePortMapEntry(5, previous, mine));
  EXPECT_EQ(PortMapEntry(5), live);
  EXPECT_EQ(ReadFileText(FMap).find(mine + "="), std::string::npos);
}

TEST_F(PortMapTest, TheNumberOfADeviceAndTheFirstFreeNumber) {
  const fs::path device = FDir.path() / "ttyUSB0";
  std::ofstream(device) << "";
  const fs::path link = FDir.path() / "by-id-link";
  fs::create_symlink(device, link);
  Write("[Ports]\n1=/dev/ttyS0\n2=" + device.string() +
        "\n4=/dev/ttyS3\nx=/dev/odd\n07=/dev/odd\n");

  EXPECT_EQ(ComNumberOfDevice(device.string()), 2);
  EXPECT_EQ(ComNumberOfDevice(link.string()), 2);  // another name of the same file
  EXPECT_EQ(ComNumberOfDevice("/dev/ttyS3"), 4);   // the text alone, present or not
  EXPECT_EQ(ComNumberOfDevice("/dev/ttyUSB7"), 0);
  EXPECT_EQ(ComNumberOfDevice("/dev/odd"), 0);  // keys that no reader looks up

  EXPECT_EQ(FirstFreeComNumber(), 3);
  EXPECT_EQ(FirstFreeComNumber(4), 5);
  EXPECT_EQ(FirstFreeComNumber(0), 3);
  EXPECT_EQ(FirstFreeComNumber(10), 10);
}

TEST_F(PortMapTest, WritersAtTheSameTimeLoseNoEntry) {
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w] {
      for (int i = 0; i < kEach; ++i) {
        const int number = 1 + w * kEach + i;
        SetPortMapEntry(number, "/dev/pts/" + std::to_string(number));
      }
    });
  }
  for (auto& t : writers) t.join();
  const auto map = ReadPortMap();
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kWriters * kEach));
  for (const auto& [number, path] : map) EXPECT_EQ(path, "/dev/pts/" + std::to_string(number));
}

TEST_F(PortMapTest, FailuresSayWhyAndChangeNothing) {
  Write("[Ports]\n1=/dev/ttyUSB0\n");
  const std::string before = ReadFileText(FMap);
  EXPECT_THROW(SetPortMapEntry(0, "/dev/pts/1"), EPortMapError);
  EXPECT_THROW(SetPortMapEntry(2, ""), EPortMapError);
  EXPECT_THROW(SetPortMapEntry(2, "/dev/a\n3=/dev/b"), EPortMapError);
  EXPECT_THROW(SetPortMapEntry(2, " /dev/pts/1"), EPortMapError);
  EXPECT_EQ(ReadFileText(FMap), before);

  // A map whose folder cannot be made.
  setenv("VARKON_PORTS", (FDir.path() / "missing" / "deeper" / "ports.ini").c_str(), 1);
  try {
    SetPortMapEntry(2, "/dev/pts/1");
    FAIL() << "no error";
  } catch (const EPortMapError& e) {
    EXPECT_NE(std::string(e.what()).find("deeper/ports.ini"), std::string::npos) << e.what();
  }

  // A folder the user may not write into (root may write anywhere).
  if (geteuid() != 0) {
    setenv("VARKON_PORTS", FMap.c_str(), 1);
    chmod(FMap.parent_path().c_str(), 0555);
    EXPECT_THROW(SetPortMapEntry(2, "/dev/pts/1"), EPortMapError);
    chmod(FMap.parent_path().c_str(), 0755);
    EXPECT_EQ(ReadFileText(FMap), before);
  }
}

TEST_F(PortMapTest, TheMapKeepsItsPermissionsAndALinkToItStays) {
  const fs::path real = FDir.path() / "real-ports.ini";
  std::ofstream(real) << "[Ports]\n";
  chmod(real.c_str(), 0600);
  const fs::path link = FDir.path() / "ports-link.ini";
  fs::create_symlink(real, link);
  setenv("VARKON_PORTS", link.c_str(), 1);
  SetPortMapEntry(8, "/dev/pts/2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileText(real), "[Ports]\n8=/dev/pts/2\n");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace

/*
 * Tests TLogFile, the log writer, together with TLogger, its per-class front end. They cover the
 * line format, level tags, the single-byte encoding of the file, hex dumps of traffic, roll-over
 * by size and count, and writing from threads and from two writers. They also cover folder
 * creation, reopening on setting changes, the standard-error echo of errors, the defaults and
 * configuration from the environment. Lines splits a file on CR LF and Body strips the time stamp
 * and thread number, so checks compare only the level, class and message. The GlobalLog fixture
 * points the process-wide writer at a file of its own and restores the start state afterwards, so
 * test order does not matter.
 */
#include "common/logging/LogFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/logging/Logger.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps CR LF and the single-byte text exactly as written.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a log file, each without its CR LF; fails on a line not ended by CR LF.
std::vector<std::string> Lines(const fs::path& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // An empty file gives no lines; a trailing piece without CR LF fails the test and is dropped.
  while (pos < text.size()) {
    const auto end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF: " << text.substr(pos);
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    // Skips the two bytes of CR LF: "a\r\nb\r\n" gives {"a", "b"}.
    pos = end + 2;
  }
  return lines;
}

// The part of a line after the time stamp and the thread number.
std::string Body(const std::string& line) {
  // The head is a bracketed date and time with milliseconds, then a bracketed thread number of
  // eight digits or more. A line without it comes back marked "<no head>", so the comparison fails
  // and shows the whole line.
  static const std::regex head(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[\d{8,}\] )");
  std::smatch m;
  if (!std::regex_search(line, m, head)) return "<no head> " + line;
  return m.suffix();
}

// Each test gets the process-wide writer enabled on a file of its own folder,
// and leaves it as the program starts it: disabled, no name, no limits.
class GlobalLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test writes into its own TempDir, so no file carries over between tests.
    file = dir.path() / "test.log";
    log().SetFileName(file);
    log().SetEnabled(true);
  }
  void TearDown() override {
    // Every setting a test may change is reset, including the echo prefix and both limits, because
    // the writer is shared by the whole process.
    log().SetErrorEcho("");
    log().SetEnabled(false);
    log().SetFileName("");
    log().SetMaxFileSize(0);
    log().SetMaxFileCount(0);
  }
  static TLogFile& log() { return GlobalLogger(); }

  TempDir dir;
  fs::path file;
};

TEST_F(GlobalLog, LineFormatLevelsAndExceptions) {
  TLogger logger("TComPort");
  logger.Debug("Close.1");
  logger.Info("Open COM3");
  logger.Error("CreateFile ERROR");
  // An exception given to a TLogger goes after the text in parentheses; the writer's own Error
  // below puts it after a space, with no class name.
  logger.Error("Send", std::runtime_error("Нет связи"));
  log().Trace("trace line");
  log().Error("plain", std::runtime_error("what"));
  // Close releases the file so the whole content is on disk before it is read.
  log().Close();

  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 6u);
  // The thread number must equal gettid() of the writing thread.
  const std::regex full(R"(^\[(\d\d)\.(\d\d)\.(\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{3})\] \[(\d{8,})\] \[DEBUG\] TComPort Close\.1$)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, full)) << lines[0];
  EXPECT_EQ(std::stoi(m[8]), gettid());
  // Level tags are five characters wide, so INFO gets a leading space.
  EXPECT_EQ(Body(lines[1]), "[ INFO] TComPort Open COM3");
  EXPECT_EQ(Body(lines[2]), "[ERROR] TComPort CreateFile ERROR");
  EXPECT_EQ(Body(lines[3]), "[ERROR] TComPort Send (\xcd\xe5\xf2 \xf1\xe2\xff\xe7\xe8)");
  EXPECT_EQ(Body(lines[4]), "[TRACE] trace line");
  EXPECT_EQ(Body(lines[5]), "[ERROR] plain what");
}

TEST_F(GlobalLog, CyrillicArrivesAsWindows1251AndUnmappedAsQuestionMark) {
  // The last character has no place in the file's single-byte encoding and must come out as '?'.
  TLogger("TPrinterProtocol").Debug("Нет связи, СOM порт 日");
  log().Close();
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Body(lines[0]), "[DEBUG] TPrinterProtocol \xcd\xe5\xf2 \xf1\xe2\xff\xe7\xe8, \xd1OM \xef\xee\xf0\xf2 ?");
}

TEST_F(GlobalLog, DumpsTwentyBytesALine) {
  TLogger logger("TPrinterProtocol");
  std::string bytes45;
  for (int i = 0; i < 45; ++i) bytes45.push_back(static_cast<char>(i));
  // Sent data is tagged "->" and received data "<-". An empty receive still writes a line with
  // nothing after the arrow.
  logger.WriteTxData(std::string("\x02\x03\x41\x42\x43\x43", 6));
  logger.WriteRxData("");
  logger.WriteTxData(bytes45.substr(0, 20));
  // Dumps break every 20 bytes: 21 bytes give a full line plus "14", and 45 bytes give 20 + 20 +
  // 5.
  logger.WriteRxData(bytes45.substr(0, 21));
  logger.WriteTxData(bytes45);
  log().Close();

  const auto lines = Lines(file);
  std::vector<std::string> bodies;
  for (const auto& l : lines) bodies.push_back(Body(l));
  const std::string first20 =
      "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13";
  const std::vector<std::string> expected = {
      "[DEBUG] TPrinterProtocol -> 02 03 41 42 43 43",
      "[DEBUG] TPrinterProtocol <- ",
      "[DEBUG] TPrinterProtocol -> " + first20,
      "[DEBUG] TPrinterProtocol <- " + first20,
      "[DEBUG] TPrinterProtocol <- 14",
      "[DEBUG] TPrinterProtocol -> " + first20,
      "[DEBUG] TPrinterProtocol -> 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27",
      "[DEBUG] TPrinterProtocol -> 28 29 2A 2B 2C",
  };
  EXPECT_EQ(bodies, expected);
}

TEST_F(GlobalLog, RollOverKeepsMaxFileCountOlderFiles) {
  // The size limit is counted in MiB, as the checks against 1048576 bytes show; the count keeps
  // three older files.
  log().SetMaxFileSize(1);
  log().SetMaxFileCount(3);
  auto rolled = [&](int k) { return fs::path(file.string() + "." + std::to_string(k) + ".log"); };
  // Three older files already exist, to check the shift: .1 becomes .2, .2 becomes .3, and the old
  // .3 is dropped.
  std::ofstream(rolled(1)) << "one";
  std::ofstream(rolled(2)) << "two";
  std::ofstream(rolled(3)) << "three";

  TLogger logger("T");
  const std::string message(1000, 'x');
  // rolled(1) starts at 3 bytes, so the loop ends right after the first roll-over; 2000 lines of
  // about 1000 bytes are more than enough to get there.
  for (int i = 0; i < 2000 && fs::file_size(rolled(1)) < 1000; ++i) logger.Debug(message);
  // The roll-over happened on the first line that took the file past 1 MiB.
  EXPECT_GT(fs::file_size(rolled(1)), 1048576u);
  // The upper bound allows one 1000-byte message plus its head and CR LF past the limit.
  EXPECT_LT(fs::file_size(rolled(1)), 1048576u + 1100u);
  EXPECT_EQ(ReadFile(rolled(2)), "one");
  EXPECT_EQ(ReadFile(rolled(3)), "two");
  EXPECT_FALSE(fs::exists(rolled(4)));
  // After the roll-over the live file starts empty, and the next line is its first.
  EXPECT_EQ(fs::file_size(file), 0u);

  logger.Debug("after");
  log().Close();
  ASSERT_EQ(Lines(file).size(), 1u);
  EXPECT_EQ(Body(Lines(file)[0]), "[DEBUG] T after");
}

TEST_F(GlobalLog, NoRollOverWithoutAFileCount) {
  log().SetMaxFileSize(1);
  log().SetMaxFileCount(0);
  TLogger logger("T");
  const std::string message(4000, 'y');
  // 300 lines of 4000 bytes give about 1.2 MB, past the 1 MiB limit, yet with a count of 0 nothing
  // is rolled.
  for (int i = 0; i < 300; ++i) logger.Debug(message);
  log().Close();
  EXPECT_GT(fs::file_size(file), 1048576u);
  EXPECT_EQ(Lines(file).size(), 300u);
  EXPECT_FALSE(fs::exists(file.string() + ".1.log"));
}

TEST_F(GlobalLog, FourThreadsNeverTearOrInterleaveALine) {
  constexpr int kThreads = 4, kLines = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      TLogger logger("W" + std::to_string(t));
      // Each thread pads with its own letter and length (5, 22, 39, 56), so a torn or mixed line
      // fails the regex or the pad check.
      const std::string pad(t * 17 + 5, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) logger.Debug(std::to_string(i) + " " + pad);
    });
  for (auto& th : threads) th.join();
  log().Close();

  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  const std::regex body(R"(^\[DEBUG\] W(\d) (\d+) ([a-d]+)$)");
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    std::smatch m;
    const std::string b = Body(line);
    ASSERT_TRUE(std::regex_match(b, m, body)) << line;
    const int t = std::stoi(m[1]);
    // next[t] counts the lines of thread t. Each thread's own order must hold, while lines of
    // different threads may interleave freely.
    ASSERT_EQ(std::stoi(m[2]), next[t]++) << "lines of one thread out of order";
    ASSERT_EQ(m[3].str(), std::string(t * 17 + 5, static_cast<char>('a' + t)));
  }
}

TEST_F(GlobalLog, TwoWritersOnOneFileNeverOverwriteEachOther) {
  // A second writer of the same file stands for a second program: each moved
  // to the end once when it opened the file.
  TLogFile other;
  other.SetFileName(file);
  other.SetEnabled(true);
  log().Debug("first");
  // The two writers alternate; all four lines must survive in call order, none written over
  // another.
  other.Debug("second");
  log().Debug("third");
  other.Debug("fourth");
  log().Close();
  other.Close();
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Body(lines[0]), "[DEBUG] first");
  EXPECT_EQ(Body(lines[1]), "[DEBUG] second");
  EXPECT_EQ(Body(lines[2]), "[DEBUG] third");
  EXPECT_EQ(Body(lines[3]), "[DEBUG] fourth");
}

TEST_F(GlobalLog, CreatesOnlyTheLastFolderLevel) {
  // Only the last missing folder level is created; with two levels missing the line is dropped,
  // with no error for the caller.
  const fs::path one = dir.path() / "new" / "a.log";
  log().SetFileName(one);
  log().Debug("x");
  log().Close();
  EXPECT_EQ(Lines(one).size(), 1u);

  const fs::path two = dir.path() / "missing" / "deeper" / "b.log";
  log().SetFileName(two);
  log().Debug("lost");  // silently
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST_F(GlobalLog, ChangingNameOrEnabledClosesAndReopens) {
  log().Debug("a");
  const fs::path second = dir.path() / "second.log";
  log().SetFileName(second);
  log().Debug("b");
  // The open file is removed; disabling closes it and the dropped line does not create it again.
  // Enabling reopens it by name and creates it anew, holding only "c".
  fs::remove(second);
  log().SetEnabled(false);
  log().Debug("dropped");
  EXPECT_FALSE(fs::exists(second));
  log().SetEnabled(true);
  log().Debug("c");
  log().Close();
  // test.log holds only "a", because SetFileName closed it before "b" was written.
  ASSERT_EQ(Lines(file).size(), 1u);
  ASSERT_EQ(Lines(second).size(), 1u);
  EXPECT_EQ(Body(Lines(second)[0]), "[DEBUG] c");
}

// A program without a window echoes the error lines on standard error, in
// UTF-8 and without the stamp; the other levels stay in the file only, and a
// disabled file still gets nothing.
TEST_F(GlobalLog, ErrorsAreEchoedOnStandardErrorWhetherTheFileIsOnOrNot) {
  // A non-empty prefix turns the echo on; echoed lines are in UTF-8 and carry no stamp.
  log().SetErrorEcho("Halden: ");
  const TLogger port("TComPort");
  testing::internal::CaptureStderr();
  port.Error("CreateFile ERROR: 0x0000000d, Отказано в доступе");
  port.Debug("CreateHandle /dev/ttyS0");
  port.Error("Reconnect", std::runtime_error("нет ответа"));
  // Disabling the file keeps the echo: "LRC error" reaches standard error but not the file.
  log().SetEnabled(false);
  port.Error("LRC error");
  port.Debug("quiet");
  // An empty prefix turns the echo off again.
  log().SetErrorEcho("");
  port.Error("not echoed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Halden: TComPort CreateFile ERROR: 0x0000000d, Отказано в доступе\n"
            "Halden: TComPort Reconnect (нет ответа)\n"
            "Halden: TComPort LRC error\n");
  const std::vector<std::string> lines = Lines(file);
  // Two errors and one debug line were written while the file was on; the debug line is the middle
  // one.
  ASSERT_EQ(lines.size(), 3u);  // the file only while it was on
  EXPECT_EQ(Body(lines[1]), "[DEBUG] TComPort CreateHandle /dev/ttyS0");
}

TEST(LogFile, DisabledByDefaultAndHarmlessWithoutAName) {
  TempDir dir;
  const fs::path file = dir.path() / "x.log";
  TLogFile log;
  EXPECT_FALSE(log.GetEnabled());
  EXPECT_EQ(log.GetFileName(), "");
  EXPECT_EQ(log.GetMaxFileSize(), 0);
  EXPECT_EQ(log.GetMaxFileCount(), 0);
  // A name without enabling writes nothing and creates no file.
  log.SetFileName(file);
  log.Debug("nothing");
  EXPECT_FALSE(fs::exists(file));

  TLogFile unnamed;
  // Enabled without a name, the writer has nowhere to write and creates nothing in the folder.
  unnamed.SetEnabled(true);
  unnamed.Debug("nowhere");  // no file, no failure
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // The global writer starts the same way in every program.
  EXPECT_FALSE(GlobalLogger().GetEnabled());
}

TEST(LogFile, ConfiguredFromTheEnvironment) {
  TempDir dir;
  const std::string name = (dir.path() / "env.log").string();
  setenv("VARKON_LOG", name.c_str(), 1);
  setenv("VARKON_LOG_MAXSIZE", "5", 1);
  // The valid size 5 is taken while the non-numeric count leaves the count at its default 0.
  setenv("VARKON_LOG_MAXCOUNT", "x3", 1);  // not a number: ignored
  ConfigureLogFromEnvironment();
  EXPECT_TRUE(GlobalLogger().GetEnabled());
  EXPECT_EQ(GlobalLogger().GetFileName(), name);
  EXPECT_EQ(GlobalLogger().GetMaxFileSize(), 5);
  EXPECT_EQ(GlobalLogger().GetMaxFileCount(), 0);
  unsetenv("VARKON_LOG");
  unsetenv("VARKON_LOG_MAXSIZE");
  unsetenv("VARKON_LOG_MAXCOUNT");
  // This test has no fixture, so the global writer is reset by hand; the count is already 0.
  GlobalLogger().SetEnabled(false);
  GlobalLogger().SetFileName("");
  GlobalLogger().SetMaxFileSize(0);
}

}  // namespace

// kktctl marking: a scanned code through the GS1 parsers, as a service
// engineer runs it at a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "common/text/Intl.h"
#include "support/RunProgram.h"

namespace {

// Marking puts the "marking" subcommand in front so each case lists only its own arguments. It
// runs kktctl with LANGUAGE=ru, which is why the expected type names below are Russian text.
TProgramResult Marking(const std::vector<std::string>& Args) {
  std::vector<std::string> All{"marking"};
  All.insert(All.end(), Args.begin(), Args.end());
  return RunProgram("kktctl", All, {{"LANGUAGE", "ru"}});
}

// Each case pairs one code with the exit status and the exact four output lines: braces, status,
// type and gtin. A nonzero parser status gives exit 1 but the four lines are still printed, as the
// truncated GTIN row (status 3) and the unrecognised code row (status 5) show.
TEST(KktctlMarking, PrintsTheFourLinesAndExitsByTheStatus) {
  struct TCase {
    std::string Code;
    int Exit;
    std::string Out;
  };
  // The first three rows give the same code as "<0x1D>" text, as "<0X1d>" in mixed case and as the
  // raw byte, and all three must decode alike. The EAN-13 row shows that a plain barcode leaves
  // braces and gtin empty and still has status 0.
  const TCase Cases[] = {
      {"010460123456789321ABC<0x1D>93XYZ1", 0,
       "braces: (01)04601234567893(21)ABC(93)XYZ1\nstatus: 0\n"
       "type: 17485 Код GS1 Data Matrix\ngtin: 04601234567893\n"},
      // The separator's text in any case, and a real separator byte.
      {"010460123456789321ABC<0X1d>93XYZ1", 0,
       "braces: (01)04601234567893(21)ABC(93)XYZ1\nstatus: 0\n"
       "type: 17485 Код GS1 Data Matrix\ngtin: 04601234567893\n"},
      {"010460123456789321ABC\x1D" "93XYZ1", 0,
       "braces: (01)04601234567893(21)ABC(93)XYZ1\nstatus: 0\n"
       "type: 17485 Код GS1 Data Matrix\ngtin: 04601234567893\n"},
      {"4601234567893", 0, "braces: \nstatus: 0\ntype: 17677 Код EAN-13, UPC-A\ngtin: \n"},
      // A truncated GTIN: status 3, no GTIN.
      {"010460123456", 1,
       "braces: (01)0460123456\nstatus: 3\ntype: 17485 Код GS1 Data Matrix\ngtin: \n"},
      {"AB1123456-CDEFGHIJKL", 1,
       "braces: \nstatus: 5\ntype: 0 Нераспознанный код\ngtin: \n"},
  };
  for (const TCase& C : Cases) {
    const TProgramResult R = Marking({C.Code});
    // The message carries the code and standard error, so a failing case shows which input broke
    // and what the tool reported.
    EXPECT_EQ(R.Status, C.Exit) << C.Code << "\n" << R.Err;
    EXPECT_EQ(R.Out, C.Out) << C.Code;
  }
}

// A missing code, two codes, an unknown option and an empty code are all usage errors. Each gives
// exit 2, nothing on standard output, and a usage text naming "kktctl marking" on standard error.
TEST(KktctlMarking, UsageErrorsExitWith2) {
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"--code", "x"}, {""}}) {
    const TProgramResult R = Marking(Args);
    EXPECT_EQ(R.Status, 2) << testing::PrintToString(Args);
    EXPECT_EQ(R.Out, "");
    EXPECT_NE(R.Err.find("kktctl marking"), std::string::npos) << R.Err;
  }
  // Help runs with LANGUAGE=en and must succeed, with the usage on standard output rather than
  // standard error.
  const TProgramResult Help = RunProgram("kktctl", {"marking", "--help"}, {{"LANGUAGE", "en"}});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("kktctl marking CODE"), std::string::npos) << Help.Out;
}

TEST(KktctlMarking, ADashReadsTheRawCodeFromStandardInput) {
  // Raw: a real separator byte, "<0x1D>" left as it stands, the line end
  // that echo adds dropped.
  const std::string Program = varkon::ExecutableDir() + "/kktctl";
  // The command goes through a shell so printf can pipe real bytes. \035 is the octal escape for
  // 0x1D, the same separator byte the direct cases use.
  const std::string Command = "printf '010460123456789321ABC\\03593XYZ1\\n' | LANGUAGE=ru '" +
                              Program + "' marking -";
  FILE* Pipe = popen(Command.c_str(), "r");
  ASSERT_NE(Pipe, nullptr);
  std::string Out;
  char Buffer[256];
  while (const std::size_t N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) Out.append(Buffer, N);
  // pclose returns the shell's wait status, so WIFEXITED and WEXITSTATUS unpack it before it is
  // compared with 0.
  const int Status = pclose(Pipe);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_EQ(Out,
            "braces: (01)04601234567893(21)ABC(93)XYZ1\nstatus: 0\n"
            "type: 17485 Код GS1 Data Matrix\ngtin: 04601234567893\n");
}

}  // namespace

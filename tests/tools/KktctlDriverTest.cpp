// kktctl driver and kktctl status as people script them: a script against the
// in-process virtual KKT, names and values the catalogue refuses before
// anything runs, a failing method ending the script, and the status record
// of a kktsim device.
#include <gtest/gtest.h>

#include <QDate>
#include <fstream>

#include "support/Kktsim.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

class KktctlDriver : public ::testing::Test {
 protected:
  // FMap is built from FDir's path in the initialiser list, so the map file exists before any Run.
  KktctlDriver() : FMap((FDir.path() / "ports.ini").string()) {
    // An empty Ports section gives kktctl a map to read with no ports in it.
    std::ofstream(FMap) << "[Ports]\n";
  }
  TProgramResult Run(const std::vector<std::string>& Args) {
    std::vector<std::string> All{"driver"};
    All.insert(All.end(), Args.begin(), Args.end());
    // The environment fixes the ports map, Russian messages and a config folder inside the test's
    // temp dir, so the runs leave the user's settings alone.
    return RunProgram("kktctl", All,
                      {{"VARKON_PORTS", FMap},
                       {"LANGUAGE", "ru"},
                       {"XDG_CONFIG_HOME", (FDir.path() / "config").string()}});
  }
  TempDir FDir;
  std::string FMap;
};

TEST_F(KktctlDriver, AScriptSetsCallsAndGetsLeftToRight) {
  const auto R =
      Run({"--type", "7",           "--fixed-clock", "set",   "Password", "30",   "call",     "GetECRStatus",
           "get",    "ECRMode",     "get",   "Date",     "set",  "Quantity", "2",
           "set",    "Price",       "10.50", "call",     "Sale", "get",      "ECRMode",
           "call",   "CancelCheck", "get",   "Connected"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  // --fixed-clock pins the date. The output lines follow the script's order: a call prints its
  // code and text, a get prints name=value.
  EXPECT_EQ(R.Out,
            "GetECRStatus: 0 Ошибок нет\n"
            "ECRMode=4\n"
            "Date=2026-01-15\n"
            "Sale: 0 Ошибок нет\n"
            "ECRMode=4\n"  // outputs change only with a status request
            "CancelCheck: 0 Ошибок нет\n"
            "Connected=true\n");
  EXPECT_EQ(R.Err, "");
}

// Without --fixed-clock the in-process device's clock runs with the computer's.
TEST_F(KktctlDriver, TheVirtualKktsClockRunsWithTheComputers) {
  // Taking the date before and after the run accepts either, so a run that crosses midnight still
  // passes.
  const QDate Before = QDate::currentDate();
  const auto R = Run({"--type", "7", "set", "Password", "30", "call", "GetECRStatus", "get",
                      "Date"});
  const QDate After = QDate::currentDate();
  EXPECT_EQ(R.Status, 0) << R.Err;
  const std::string Line = "Date=" + Before.toString(Qt::ISODate).toStdString() + "\n";
  const std::string Next = "Date=" + After.toString(Qt::ISODate).toStdString() + "\n";
  EXPECT_TRUE(R.Out.find(Line) != std::string::npos || R.Out.find(Next) != std::string::npos)
      << R.Out;
}

TEST_F(KktctlDriver, NamesAndValuesTheCatalogueRefusesStopTheScriptBeforeItRuns) {
  struct TCase {
    std::vector<std::string> Script;
    std::string Err;
  };
  const std::vector<TCase> Cases = {
      {{"call", "GetECRStatus", "set", "Passwrd", "30"}, "kktctl: нет такого свойства: Passwrd\n"},
      {{"call", "GetECRStatus", "get", "ECRMod"}, "kktctl: нет такого свойства: ECRMod\n"},
      {{"call", "GetECRStatuss"}, "kktctl: нет такого метода: GetECRStatuss\n"},
      {{"call", "GetECRStatus", "set", "Password", "thirty"},
       "kktctl: значение «thirty» не подходит к свойству Password (Int)\n"},
      {{"set", "Price", "10,50"},
       "kktctl: значение «10,50» не подходит к свойству Price (Money)\n"},
      {{"set", "Password"}, "kktctl: у «set» нет значения\n"},
      {{"call", "Beep", "beep"},
       "kktctl: неизвестное слово сценария: beep (ожидается set, call, get или sleep)\n"},
      {{"sleep", "-5"}, "kktctl: sleep: нужно число миллисекунд: -5\n"},
  };
  for (const TCase& C : Cases) {
    std::vector<std::string> Args{"--type", "7"};
    Args.insert(Args.end(), C.Script.begin(), C.Script.end());
    const auto R = Run(Args);
    // Status 2 means the script was refused whole. Even the GetECRStatus before the bad word
    // printed nothing.
    EXPECT_EQ(R.Status, 2) << testing::PrintToString(C.Script);
    EXPECT_EQ(R.Err, C.Err);
    EXPECT_EQ(R.Out, "");  // nothing ran
  }
  // A misspelt option gives status 2 and a usage text naming the driver command.
  const auto R = Run({"--typ", "7", "call", "Beep"});
  EXPECT_EQ(R.Status, 2);
  EXPECT_NE(R.Err.find("kktctl driver"), std::string::npos) << R.Err;
}

TEST_F(KktctlDriver, AFailingMethodEndsTheScriptWithStatus1) {
  const auto R =
      Run({"--type", "7", "set", "Password", "30", "call", "CloseCheck", "call", "GetECRStatus"});
  // CloseCheck fails with code 20. The script stops with status 1, and the GetECRStatus after it
  // never runs.
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "CloseCheck: 20 Чек не открыт, операция невозможна\n");
}

TEST_F(KktctlDriver, TheVirtualKktKeepsItsStateInTheFileBetweenRuns) {
  const std::string State = (FDir.path() / "kkt.json").string();
  // The state file carries the opened session to the next run, where the mode reads 2.
  auto R = Run({"--type", "7", "--state", State, "set", "Password", "30", "call", "OpenSession"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  R = Run({"--type", "7", "--state", State, "set", "Password", "30", "call", "GetECRStatus", "get",
           "ECRMode"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "GetECRStatus: 0 Ошибок нет\nECRMode=2\n");

  // A truncated JSON file is refused with status 1 and a message naming the file, before any
  // method runs.
  std::ofstream(State, std::ios::trunc) << "{";
  R = Run({"--type", "7", "--state", State, "call", "GetECRStatus"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("kktctl: Файл состояния виртуальной ККТ «" + State + "» не принят"),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(R.Out, "");
}

TEST_F(KktctlDriver, StatusPrintsTheDecodedRecordOfTheDevice) {
  // The simulator listens as COM4 through the same ports map, which status reaches as port 4.
  TKktsim Sim({"--serial", "COM4"}, FMap);
  ASSERT_TRUE(Sim.Ready()) << Sim.Process().Err();
  const std::map<std::string, std::string> Env{{"VARKON_PORTS", FMap}, {"LANGUAGE", "ru"}};
  auto R = RunProgram("kktctl", {"status", "--port", "4"}, Env);
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out,
            "mode: 4 Смена закрыта\n"
            "serial: 12345678\n"
            "shift: 0\n"
            "date: 2026-01-15\n"
            "time: 10:00:00\n"
            "operator: 30\n");
  // The device's own refusal is a failure with its code and text.
  R = RunProgram("kktctl", {"status", "--port", "4", "--password", "99"}, Env);
  // A wrong password is answered by the device: status 1, its code and text on stderr, and nothing
  // on stdout.
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Err, "error 3: Неверный пароль\n");
  EXPECT_EQ(R.Out, "");
}

}  // namespace

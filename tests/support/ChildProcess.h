#pragma once
// A program of the build (found beside the running test) started in the
// background with arguments and extra environment, its standard output and
// error collected as it runs. The test waits for a text, signals it, waits
// for its end; whatever still runs when the object goes is killed and
// reaped, so nothing outlives the test.
//
//   TChildProcess sim("kktsim", {"--serial", "COM5"}, {{"VARKON_PORTS", map}});
//   ASSERT_TRUE(sim.WaitForErr("работает")) << sim.Err();
//   sim.Signal(SIGTERM);
//   EXPECT_EQ(sim.Wait(), 0);

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

class TChildProcess {
 public:
  TChildProcess(const std::string& Name, const std::vector<std::string>& Args,
                const std::map<std::string, std::string>& Env = {});
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Collects output until Text appears on standard error (or output), the
  // program ends or LimitMs passes; true when it appeared.
  bool WaitForErr(const std::string& Text, int LimitMs = 20000);
  bool WaitForOut(const std::string& Text, int LimitMs = 20000);
  void Signal(int Number);
  // The exit status, or -1 when it ended by a signal or did not end within
  // LimitMs (it is killed then).
  int Wait(int LimitMs = 20000);
  bool Running();

  // What it wrote so far (collects what is waiting first).
  const std::string& Out();
  const std::string& Err();

 private:
  // Reads what is there, waiting at most Ms; false when both pipes are closed.
  bool Collect(int Ms);
  bool WaitFor(const std::string& Text, const std::string& Where, int LimitMs);

  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  bool FEnded = false;
  int FStatus = -1;
  std::string FOutText;
  std::string FErrText;
};

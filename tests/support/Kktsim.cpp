/*
 * Starts kktsim with a fixed clock and the test's port map, waits until its ready line shows on
 * standard error, and takes the TCP port from that output. Stop and the destructor end it by a
 * signal.
 */
#include "support/Kktsim.h"

#include <signal.h>

#include <cstdlib>

std::map<std::string, std::string> TKktsim::EnvOf(const std::string& PortMap,
                                                  std::map<std::string, std::string> Env) {
  // Assignment overrides any VARKON_PORTS the caller put in Env, while emplace keeps a LANGUAGE
  // the caller gave.
  Env["VARKON_PORTS"] = PortMap;
  Env.emplace("LANGUAGE", "ru");
  return Env;
}

// Tests compare dates and times the device reports: its clock stands still.
std::vector<std::string> TKktsim::WithFixedClock(std::vector<std::string> Args) {
  Args.push_back("--fixed-clock");
  return Args;
}

TKktsim::TKktsim(const std::vector<std::string>& Args, const std::string& PortMap,
                 const std::map<std::string, std::string>& Env)
    : FProcess("kktsim", WithFixedClock(Args), EnvOf(PortMap, Env)) {
  FReady = FProcess.WaitForErr("kktsim: работает");
  const std::string& err = FProcess.Err();
  const std::string key = "TCP 127.0.0.1:";
  const std::size_t at = err.find(key);
  if (at != std::string::npos) FTcpPort = std::atoi(err.c_str() + at + key.size());
}

TKktsim::~TKktsim() {
  if (FProcess.Running()) Stop(SIGTERM);
}

int TKktsim::Stop(int Signal) {
  FProcess.Signal(Signal);
  return FProcess.Wait();
}

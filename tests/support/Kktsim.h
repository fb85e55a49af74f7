#pragma once
// kktsim started for a test: with the test's port map, waited for until it
// serves, its TCP port read from what it prints. It ends (SIGTERM) with the
// object, and is killed if it does not.
//
//   TKktsim sim({"--serial", "COM5", "--tcp", "0"}, MapFile);
//   ASSERT_TRUE(sim.Ready()) << sim.Process().Err();
//   ... the driver on COM5 or on 127.0.0.1:sim.TcpPort() ...

#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

class TKktsim {
 public:
  TKktsim(const std::vector<std::string>& Args, const std::string& PortMap,
          const std::map<std::string, std::string>& Env = {});
  ~TKktsim();

  // True once it serves (it printed its ready line).
  bool Ready() const { return FReady; }
  // The TCP port it serves, 0 without --tcp.
  int TcpPort() const { return FTcpPort; }
  TChildProcess& Process() { return FProcess; }
  // Ends it with the signal and returns its exit status.
  int Stop(int Signal);

 private:
  static std::vector<std::string> WithFixedClock(std::vector<std::string> Args);
  static std::map<std::string, std::string> EnvOf(const std::string& PortMap,
                                                  std::map<std::string, std::string> Env);
  TChildProcess FProcess;
  bool FReady = false;
  int FTcpPort = 0;
};

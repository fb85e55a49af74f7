#pragma once
// kktsim's engine: the virtual KKT served the way programs meet a real one.
//
//   - on a pseudo-terminal registered in the port map as COMn, speaking the
//     link protocol chosen (at any line speed, or only at one: a host that
//     set another speed hears nothing, as from a real device);
//   - on a TCP port of the loopback address, the standard protocol on every
//     connection; the device's network tables (16 and 21) then name that
//     address and port;
//   - announcing itself every second with a UDP datagram
//     "SN=<serial>;IP=<address>; port=<port>" to the loopback address (and a
//     broadcast address when asked), for Kestrel's network search.
//
// Every printed line goes to the tape descriptor as it comes out. One thread
// does everything in Run, which returns when the stop descriptor becomes
// readable (the program's signal handler writes to it). The destructor puts
// the port map entry back as it was (unless someone else changed it since)
// and closes everything.

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/KktDevice.h"
#include "tools/kktsim/DeviceLink.h"

struct TSimOptions {
  int ComNumber = 0;     // 0: no pseudo-terminal
  int ProtocolType = 0;  // on the pseudo-terminal: 0 standard, 1 protocol 2
  int BaudRate = 0;      // bit/s the host must set; 0: any
  int TcpPort = -1;      // -1: no TCP; 0: a free port of the system's choice
  bool Announce = false;
  int AnnouncePort = 16327;
  bool Broadcast = false;  // also to 255.255.255.255
  // A TCP connection without a byte from its host for this long is closed.
  std::chrono::milliseconds TcpIdleTimeout = std::chrono::minutes(10);
  // Answer bytes a TCP host has not read yet; beyond them nothing more is
  // read from it until it reads, so a host that writes without reading
  // holds back only itself.
  std::size_t TcpMaxPending = 64 * 1024;
  // Not empty: every finished document also as a PNG in this folder
  // (tools/kktsim/TapeImages.h).
  std::string TapeImages;
};

// A failure to start, with a message for the user.
class ESimulatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSimulator {
 public:
  // Starts serving (raises ESimulatorError). TapeFd receives the printed lines.
  TSimulator(const TSimOptions& Options, tessel::PKktDevice Device, int TapeFd);
  ~TSimulator();
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  // The pseudo-terminal's device file, empty without one.
  const std::string& SlavePath() const { return FSlavePath; }
  // The TCP port served, 0 without TCP.
  int TcpPort() const { return FTcpPort; }
  // The announcement as it goes out now.
  std::string Announcement();

  // Serves until StopFd becomes readable.
  void Run(int StopFd);

 private:
  struct TConnection {
    int Fd = -1;
    std::unique_ptr<TDeviceLink> Link;
    std::chrono::steady_clock::time_point LastInput;
    std::string Out;  // answer bytes not sent yet
  };

  // One block on the device; what it printed goes to the tape.
  std::string Execute(const std::string& Command);
  void Cleanup();
  void WriteTable(int Table, int Field, long long Value);
  void OpenPty();
  void ListenTcp();
  void OpenAnnouncer();
  void SendAnnouncement();
  void ServePty();
  void AcceptTcp();
  void ServeTcp(TConnection& C);
  // Sends what the host can take now, without waiting; closes a connection
  // whose host is gone.
  void FlushTcp(TConnection& C);
  bool SpeedMatches() const;
  void FlushTape();

  TSimOptions FOptions;
  tessel::PKktDevice FDevice;
  int FTapeFd;

  int FMaster = -1;
  int FSlave = -1;  // held open, so that the master side never hangs up
  std::string FSlavePath;
  std::unique_ptr<TDeviceLink> FPtyLink;
  std::chrono::steady_clock::time_point FPtyInput;
  std::optional<std::string> FOldEntry;  // the port map entry before ours
  bool FRegistered = false;

  int FListener = -1;
  int FTcpPort = 0;
  std::vector<TConnection> FConnections;

  int FUdp = -1;
  std::chrono::steady_clock::time_point FNextAnnouncement;
};

#pragma once
// The byte layer of the driver's TCP link (ConnectionType 6): the standard
// link protocol runs over a TCP connection to a KKT (or kktsim --tcp) as it
// runs over a serial port. The port keeps the serial port's contract --
// time-outs, read-ahead, retries, log lines -- and replaces the steps of a
// serial device: opening connects to the host within the connection time-out
// (a failure is -2 "СOM порт недоступен", as a device that is not there), a
// purge drops what has arrived unread, and a connection that the other end
// closes counts as a removed device (the port closes, the command fails with
// -1, the next command connects again).

#include <string>

#include "halden/link/ComPort.h"

namespace tessel {

class TTcpPort : public TComPort {
 public:
  // ConnectTimeoutMs at or below 0 means the system's own limit.
  TTcpPort(PConnectionParams AParams, std::string Host, int Port, int ConnectTimeoutMs);

  void Purge() override;
  // "HOST:PORT".
  std::string DeviceName() const override;

 protected:
  void CreateHandle() override;
  void SetLine() override {}
  long WriteSome(const char* Data, std::size_t Size) override;

 private:
  std::string FHost;
  int FPort;
  int FConnectTimeoutMs;
};

}  // namespace tessel

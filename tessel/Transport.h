#pragma once
// What carries the driver's command blocks to a device and its answers back,
// chosen by ConnectionType:
//   0  a local serial port: COMn through the port map, the link protocol of
//      ProtocolType (halden/link);
//   1, 2  a serial port of a Halden server (ComputerName, "HOST[:PORT]", port
//      211 by default), through its TCP dispatcher: one server object per
//      connection, every command through SendData;
//   6  TCP to the KKT itself (IPAddress, or ComputerName while UseIPAddress is
//      false, at TCPPort): the standard link protocol over the stream;
//   7  the process's virtual KKT (tessel/KktDevice.h).
//
// A transport is made for one set of link settings; the driver makes a new
// one when the settings change.

#include <memory>
#include <string>

namespace tessel {

// The driver's properties that make up a link. Only the fields the
// connection type uses are filled, so that two settings compare equal
// exactly when they make the same link.
struct TLinkSettings {
  int ConnectionType = 7;
  int ComNumber = 0;
  int BaudRate = 0;      // code 0..9
  int Timeout = 0;       // ms: byte time-out of the link
  int ProtocolType = 0;  // 0 standard, 1 protocol 2
  // Search settings (0: not in use). SearchTimeout replaces Timeout as the
  // byte time-out; MaxCommandSendCount bounds the transmissions of a command
  // and the ENQ repetitions, MaxAnswerReadCount the reads of an answer.
  int SearchTimeout = 0;
  int MaxCommandSendCount = 0;
  int MaxAnswerReadCount = 0;
  std::string Host;        // Halden's host, or the KKT's host or address for TCP
  int Port = 0;            // Halden's or the KKT's TCP port
  int ConnectTimeout = 0;  // ms to establish a TCP connection; 0: the system's limit

  bool operator==(const TLinkSettings&) const = default;
};

class ITransport {
 public:
  virtual ~ITransport() = default;
  // Each member raises EDriverError (halden/link/Link.h) with the link's code
  // and text on failure.
  virtual void Open() = 0;
  virtual void Close() = 0;
  // False also after the link closed itself (a removed device, a lost
  // connection): the next command opens it again.
  virtual bool Opened() const = 0;
  // One command block out, its answer block back; the device may take
  // CommandTimeoutMs before its answer starts.
  virtual std::string Exchange(const std::string& Command, int CommandTimeoutMs) = 0;

  // The lock of a shared port (Halden's LockPort and UnlockPort; -18 with
  // the holder's details when another client holds it). A local port is
  // held exclusively while it is open, so these do nothing here.
  virtual void LockPort() {}
  virtual void UnlockPort() {}
  virtual void AdminUnlockPort(int /*PortNumber*/) {}
  virtual void AdminUnlockPorts() {}
  // A receipt was opened (with this operator password) or closed through
  // this link: a shared port's server cancels a receipt that its client
  // left open when the client vanished.
  virtual void ReceiptOpened(int /*Password*/) {}
  virtual void ReceiptClosed() {}
};
using PTransport = std::unique_ptr<ITransport>;

// The transport for the settings, not yet open; null for a connection type
// that has none.
PTransport CreateTransport(const TLinkSettings& Settings);

// ConnectionType 7: the process's one virtual KKT (tessel/KktDevice.h).
PTransport CreateInProcessTransport();
// ConnectionType 0: COMn through the port map.
PTransport CreateSerialTransport(const TLinkSettings& Settings);
// ConnectionType 6: the standard protocol over TCP.
PTransport CreateTcpTransport(const TLinkSettings& Settings);
// ConnectionType 1 and 2: a port of a Halden server.
PTransport CreateHaldenTransport(const TLinkSettings& Settings);

}  // namespace tessel

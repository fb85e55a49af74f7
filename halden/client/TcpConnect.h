#pragma once
// Opening a TCP connection to a host by name or address, within a time limit.
// Shared by the clients of Halden's dispatcher and the driver's TCP link.

#include <stdexcept>
#include <string>

// The connection could not be made; the message is the system's reason.
class ETcpConnectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Connects to Host (a name, an IPv4 or an IPv6 address) at Port, trying every
// address the name stands for in turn, all within TimeoutMs (below 0: only
// the system's own limits). Returns the connected socket: blocking, close on
// exec, with Nagle's delay off (commands are small and wait for answers).
int ConnectTcp(const std::string& Host, int Port, int TimeoutMs);

// Splits "HOST", "HOST:PORT" and "[ADDRESS]:PORT" (an IPv6 address in
// brackets; one without brackets has no port). Port keeps DefaultPort when
// the text gives none. False for an empty host or a port outside 1..65535.
bool ParseHostPort(const std::string& Text, std::string& Host, int& Port);

// This computer's name as clients give it to Halden: the host name without
// its domain; empty when it cannot be read.
std::string LocalComputerName();

#pragma once
// Halden's served ports over COM port control (RFC 2217): one listener per
// served port, each connection a session that takes the port's lock as a
// client of its own and relays the bytes between the client and the serial
// line, so that any serial-over-network client (pyserial's rfc2217://, a
// socat virtual port, other drivers) uses the KKT under the same locks as
// the JSON-RPC clients.
//
// A connection
//   - from outside the allow-list, beyond the connection caps, or, while the
//     secret is set, from another computer without AllowWithSecret (the
//     protocol cannot carry the secret), is closed at once with a log line;
//   - to a port locked by another client is closed at once with a log line;
//   - otherwise becomes a server object in the client list (application
//     "RFC 2217", computer: the peer's address) that holds the port's lock.
//     While it lasts the link's commands of other clients are refused (-18,
//     as a lock refuses them), and the administrator's unlock ends it.
//
// A session ends, releasing the lock at once, when the client closes, sends
// what cannot be read (see TTelnetReader), stays idle (no byte either way)
// for the lock time-out while AutoPortClose is on, vanishes (TCP keep-alive
// notices it within the lock time-out), when the serial port fails, or when
// the listeners stop. Its end puts the line back to the link's settings and
// closes the serial port, which the next client opens as before.
//
// Threads: one accept thread, one thread per session; a session's calls into
// its server object run on the main thread, as the dispatcher's do.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "halden/server/Access.h"

class TRfc2217ServerImpl;

struct TRfc2217Options {
  // COM number -> TCP port.
  std::map<int, int> Ports;
  // The bind address, the allowed networks, the secret and the caps (those
  // on connections; they count this listener's sessions).
  TAccessSettings Access;
  // Serve other computers while the secret is set.
  bool AllowWithSecret = false;
  // Lets TCP port 0 pick a free port (tests).
  bool AnyFreePort = false;
  // The answer to SIGNATURE; empty: "Halden <version>".
  std::string Signature;
};

// Why a connection from Peer (Host its address) may not be served, or an
// empty text: outside the allow-list, from another computer while the secret
// is set (unless AllowWithSecret), or beyond the caps, given the sessions
// open in total and from that address.
std::string Rfc2217Refusal(const sockaddr_storage& Peer, const std::string& Host,
                           const TAccessSettings& Access, bool AllowWithSecret, int Total,
                           int FromHost);

class TRfc2217Server {
 public:
  // Listens on every port it can; Problems() names those it could not.
  explicit TRfc2217Server(TRfc2217Options Options);
  // Ends every session and waits for them (processing the main thread's
  // events).
  ~TRfc2217Server();
  TRfc2217Server(const TRfc2217Server&) = delete;
  TRfc2217Server& operator=(const TRfc2217Server&) = delete;

  // The TCP port COM number ComNumber is served on, 0 when none.
  int LocalPort(int ComNumber) const;
  // The user's texts for the listeners that could not start.
  const std::vector<std::string>& Problems() const;
  // Sessions whose thread has not ended yet.
  int ActiveSessions() const;
  // Stops accepting, ends the sessions and waits for them.
  void Close();

 private:
  std::unique_ptr<TRfc2217ServerImpl> FImpl;
};

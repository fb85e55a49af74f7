#pragma once
// What Halden's TCP listeners share: the listening socket on the bind
// address of the settings, the names of a connection's peer, and the calls
// a connection's thread carries to the main thread.

#include <sys/socket.h>

#include <functional>
#include <string>

// A listening socket (close on exec) on Port, on every local address (IPv6
// and IPv4 on one socket where the system has IPv6) or on the one literal
// address Bind names; LocalPort receives the port listened on (they differ
// for port 0). Fails with ETCPServerError and the user's text.
int ListenOn(int Port, const std::string& Bind, int& LocalPort);

// The address without its port, IPv4 mapped into IPv6 written as IPv4.
std::string HostOf(const sockaddr_storage& Address);
// "address:port" of the socket's peer, "?" when it cannot be read.
std::string PeerName(int Fd);

// Carries a call to the main thread (the QCoreApplication's) and waits for
// it; its exception comes along. On the main thread the call runs at once.
void InvokeOnMain(const std::function<void()>& Call);
// Processes the main thread's events for a moment (while it waits for
// threads that call into it).
void ProcessEventsBriefly();

#pragma once
// The IHalden members as JSON-RPC 2.0 requests, one per line: the request
// checks and the dispatch of one TCP connection of Halden, without any socket
// (docs/halden-protocol.md describes the protocol for client writers).
//
// A session belongs to one connection. It creates server objects on "Create",
// keeps them under integer handles of its own, calls their members by name
// and releases them on "Release" and when the session ends (the connection
// closed), exactly as the last reference of an automation client would.
//
// Handle runs on the connection's thread: the line is parsed and checked
// there, and only the calls into the server objects (their creation and
// release too) go through the invoker, which carries them to the main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class IHalden;

namespace JsonRpc {

// The error codes of JSON-RPC 2.0 that the session answers with.
constexpr int ParseError = -32700;      // not JSON
constexpr int InvalidRequest = -32600;  // not a request object, a batch, a line too long
constexpr int MethodNotFound = -32601;  // no such member
constexpr int InvalidParams = -32602;   // parameter missing or mistyped, unknown handle or class
constexpr int ServerError = -32000;     // an exception escaped a member
constexpr int AccessDenied = -32001;    // no or a wrong secret, an administrator's call refused
constexpr int LimitReached = -32002;    // a cap of the server (connections, objects, a line)

// The longest request line, without its "\n".
constexpr std::size_t MaxLineLength = 1024 * 1024;

// The response that refuses a line longer than MaxLineLength; the connection
// is closed after it.
std::string LineTooLongResponse();
// The same for a limit other than MaxLineLength, in bytes.
std::string LineTooLongResponse(std::size_t Limit);
// An error response without an id: for a connection that is refused or
// closed before any request could be answered.
std::string ErrorWithoutId(int Code, const std::string& Message);

}  // namespace JsonRpc

// Cuts the bytes received on a connection into request lines.
class TJsonRpcLines {
 public:
  explicit TJsonRpcLines(std::size_t MaxLine = JsonRpc::MaxLineLength) : FMaxLine(MaxLine) {}
  void Append(std::string_view Bytes) { FPending.append(Bytes); }
  // The next complete line without its "\n", or nothing while none is
  // complete or once the line in progress is longer than the limit.
  std::optional<std::string> Next();
  // The line in progress is longer than the limit (complete or not):
  // the connection ends after LineTooLongResponse.
  bool TooLong() const { return FTooLong; }
  // Bytes of a line that has not ended yet.
  bool Partial() const { return !FPending.empty(); }

 private:
  std::size_t FMaxLine;
  std::string FPending;
  std::size_t FScanned = 0;  // of FPending, known to hold no "\n"
  bool FTooLong = false;
};

// What a connection may do.
struct TJsonRpcPolicy {
  // When not empty, Create must carry it as "secret"; an object is made only then.
  std::string Secret;
  // The administrator's calls (AdminUnlockPort, AdminUnlockPorts) are served
  // for a trusted connection (one from this computer) and, from anywhere
  // else, only after a Create that carried the secret.
  bool Trusted = true;
  // Objects held at a time; 0 for no cap.
  int MaxObjects = 0;
  // The common requests are read without Qt's JSON (off only for tests that
  // compare both paths).
  bool PlainRequests = true;
};

class TJsonRpcSession {
 public:
  // Creates one server object.
  using TFactory = std::function<std::unique_ptr<IHalden>()>;
  // Runs the call where the server objects live and returns when it is done.
  // Exceptions of the call reach the caller.
  using TInvoker = std::function<void(const std::function<void()>& Call)>;

  using TPolicy = TJsonRpcPolicy;

  // THalden objects, and calls made right here.
  static TFactory DefaultFactory();
  static void Direct(const std::function<void()>& Call) { Call(); }

  explicit TJsonRpcSession(TFactory Factory = DefaultFactory(), TInvoker Invoker = Direct,
                           TPolicy Policy = {});
  // Releases the objects still held.
  ~TJsonRpcSession();
  TJsonRpcSession(const TJsonRpcSession&) = delete;
  TJsonRpcSession& operator=(const TJsonRpcSession&) = delete;

  // One request line (without its "\n"; a final "\r" is dropped): the
  // response line without its "\n", or nothing for a notification and for a
  // blank line.
  std::optional<std::string> Handle(std::string_view Line);

  // Releases every object of the session, as when its connection closes.
  void ReleaseAll();
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  // Lines answered without Qt's JSON so far.
  int PlainAnswers() const { return FPlainAnswers; }

 private:
  class TRequest;

  // The common requests (SendData, ResultCode) read and answered without
  // Qt's JSON; false leaves the line, untouched, to the full path.
  bool HandlePlain(std::string_view Line, std::string& Answer);
  void Dispatch(TRequest& Request);
  IHalden& Object(TRequest& Request);

  TFactory FFactory;
  TInvoker FInvoker;
  TPolicy FPolicy;
  bool FSecretGiven = false;
  std::map<int, std::unique_ptr<IHalden>> FObjects;
  int FNextHandle = 1;
  int FPlainAnswers = 0;
};

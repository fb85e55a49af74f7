#pragma once
// One server object of Halden reached over its TCP dispatcher
// (docs/halden-protocol.md): the members of IHalden as calls on the object
// this client created on its own connection. kktctl and the driver's remote
// connection types use it.
//
//   THaldenClient Halden("kkt-server", 211);
//   Halden.Connect(getpid(), "kktctl", LocalComputerName());
//   if (Halden.OpenPort(3, 6, 1000) != 0) ... Halden.ResultDescription() ...
//   const auto Sent = Halden.SendData(10000, "111e000000");
//
// Members that return a code return it as Halden did (0, or -1, -2, -3, -8,
// -18 with the text in ResultDescription). A lost connection raises
// EJsonRpcConnection and closes the connection for good; a refused request
// raises EJsonRpcError. The object dies with the connection; releasing it
// first unlocks and closes its port.

#include <string>

#include "halden/client/JsonRpcClient.h"

class THaldenClient {
 public:
  static constexpr int kDefaultPort = 211;
  // The environment variable with Halden's shared secret, when it keeps one.
  static constexpr const char* kSecretVariable = "VARKON_HALDEN_SECRET";

  // Connects (within ConnectTimeoutMs; below 0 the system's limit) and
  // creates the server object, with the secret of VARKON_HALDEN_SECRET when
  // that is set.
  THaldenClient(const std::string& Host, int Port, int ConnectTimeoutMs = -1);
  // Releases the object, if the connection still stands, and closes it.
  ~THaldenClient();
  THaldenClient(const THaldenClient&) = delete;
  THaldenClient& operator=(const THaldenClient&) = delete;

  // How long one call may wait for its response, ms; below 0 without limit.
  void SetTimeout(int Ms) { FRpc.SetTimeout(Ms); }

  int Connect(int AppPID, const std::string& AppName, const std::string& CompName);
  int OpenPort(int PortNumber, int BaudRate, int Timeout);
  int ClosePort();
  int LockPort(int PortNumber);
  int UnlockPort();
  int OpenCheck(int PortNumber, int Password);
  int CloseCheck(int PortNumber);
  int AdminUnlockPort(int PortNumber);
  int AdminUnlockPorts();
  // The protocol of ports this object creates (0 standard, 1 protocol 2).
  void SetProtocolType(int Value);

  struct TSendResult {
    std::string Answer;  // the answer block, lower-case hexadecimal
    int ResultCode = 0;  // the device's error byte, or a failure's code (below 0)
  };
  TSendResult SendData(int CmdTimeout, const std::string& TxData);

  std::string ResultDescription();
  std::string RawTxData();
  std::string RawAnswer();

  // Releases the object now; every later member call fails.
  void Release();

 private:
  QJsonObject Call(const char* Method, QJsonObject Params = {});
  int Code(const char* Method, QJsonObject Params = {});
  std::string Text(const char* Method);

  TJsonRpcClient FRpc;
  int FObject = 0;
};

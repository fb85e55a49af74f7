/*
 * Wraps one Halden server object reached through a JSON-RPC connection. The constructor sends
 * Create and keeps the returned object number in FObject, and every later request goes through
 * Call, which adds that number as "object". Code and Text read the result's "Value" member as a
 * number or a string. A connection failure closes the connection and zeroes FObject, so Release
 * and the destructor then send nothing, and any later call fails at once with EJsonRpcConnection.
 */
#include "halden/client/HaldenClient.h"

#include <cstdlib>
#include <exception>
#include <utility>

THaldenClient::THaldenClient(const std::string& Host, int Port, int ConnectTimeoutMs)
    : FRpc(Host, Port, ConnectTimeoutMs) {
  QJsonObject params{{"class", "HaldenLib.Halden"}};
  // A Halden that keeps a shared secret makes objects only for a Create that
  // carries it.
  if (const char* secret = std::getenv(kSecretVariable); secret && *secret)
    params.insert("secret", QString::fromUtf8(secret));
  // A result without "object" reads as 0, which Release treats as no object to release.
  FObject = FRpc.Call("Create", params).value("object").toInt();
}

THaldenClient::~THaldenClient() {
  // Release can throw on a lost connection or a refused request, and a destructor must not let
  // that escape.
  try {
    Release();
  } catch (const std::exception&) {
    // The connection's end releases the object all the same.
  }
}

QJsonObject THaldenClient::Call(const char* Method, QJsonObject Params) {
  // Params arrives by value, so adding "object" never touches the caller's object.
  Params.insert("object", FObject);
  try {
    return FRpc.Call(Method, Params);
  } catch (const EJsonRpcConnection&) {
    // A connection that failed once (lost, or silent past the time-out) is
    // closed for good: the server releases the object with it, and nothing
    // later waits on it again.
    FRpc.Close();
    // Zeroed so that Release and the destructor do not send Release on a closed connection.
    FObject = 0;
    throw;
  }
}

int THaldenClient::Code(const char* Method, QJsonObject Params) {
  // A missing or non-numeric "Value" reads as 0.
  return Call(Method, std::move(Params)).value("Value").toInt();
}

std::string THaldenClient::Text(const char* Method) {
  return Call(Method).value("Value").toString().toStdString();
}

int THaldenClient::Connect(int AppPID, const std::string& AppName, const std::string& CompName) {
  return Code("Connect", {{"AAppPID", AppPID},
                          {"AAppName", QString::fromStdString(AppName)},
                          {"ACompName", QString::fromStdString(CompName)}});
}

int THaldenClient::OpenPort(int PortNumber, int BaudRate, int Timeout) {
  return Code("OpenPort",
              {{"PortNumber", PortNumber}, {"BaudRate", BaudRate}, {"Timeout", Timeout}});
}

int THaldenClient::ClosePort() {
  return Code("ClosePort");
}

int THaldenClient::LockPort(int PortNumber) {
  return Code("LockPort", {{"PortNumber", PortNumber}});
}

int THaldenClient::UnlockPort() {
  return Code("UnlockPort");
}

int THaldenClient::OpenCheck(int PortNumber, int Password) {
  return Code("OpenCheck", {{"PortNumber", PortNumber}, {"Password", Password}});
}

int THaldenClient::CloseCheck(int PortNumber) {
  return Code("CloseCheck", {{"PortNumber", PortNumber}});
}

int THaldenClient::AdminUnlockPort(int PortNumber) {
  return Code("AdminUnlockPort", {{"PortNumber", PortNumber}});
}

int THaldenClient::AdminUnlockPorts() {
  return Code("AdminUnlockPorts");
}

void THaldenClient::SetProtocolType(int Value) {
  Call("ProtocolType", {{"Value", Value}});
}

THaldenClient::TSendResult THaldenClient::SendData(int CmdTimeout, const std::string& TxData) {
  const QJsonObject sent =
      Call("SendData", {{"CmdTimeout", CmdTimeout}, {"TxData", QString::fromStdString(TxData)}});
  // Both members come from the one result; a missing ResultCode reads as 0.
  return {sent.value("Value").toString().toStdString(), sent.value("ResultCode").toInt()};
}

std::string THaldenClient::ResultDescription() {
  return Text("ResultDescription");
}

std::string THaldenClient::RawTxData() {
  return Text("RawTxData");
}

std::string THaldenClient::RawAnswer() {
  return Text("RawAnswer");
}

void THaldenClient::Release() {
  // A second Release, or one after a lost connection, sends nothing.
  if (FObject == 0) return;
  Call("Release");
  // Reached only when the server answered; on EJsonRpcError FObject stays set, so the destructor
  // tries again.
  FObject = 0;
}

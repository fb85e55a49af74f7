// ConnectionType 1 and 2: a serial port of a Halden server, reached over its
// TCP dispatcher. Opening creates a server object, introduces this process
// (Connect), chooses the protocol and opens the port; every command goes
// with SendData. Closing releases the object, which unlocks and closes what
// it holds. A lost connection closes the link: the command fails with -1 and
// the next one connects again.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "common/text/Hex.h"
#include "common/text/Intl.h"
#include "halden/client/HaldenClient.h"
#include "halden/client/TcpConnect.h"
#include "halden/link/Link.h"
#include "tessel/Transport.h"

namespace tessel {

namespace {

// How long Halden may take to connect when the settings give no limit, ms.
constexpr int kDefaultConnectTimeoutMs = 5000;

class THaldenTransport : public ITransport {
 public:
  explicit THaldenTransport(const TLinkSettings& Settings) : FSettings(Settings) {}

  void Open() override {
    if (FHalden) return;
    try {
      auto Halden = std::make_unique<THaldenClient>(
          FSettings.Host, FSettings.Port,
          FSettings.ConnectTimeout > 0 ? FSettings.ConnectTimeout : kDefaultConnectTimeoutMs);
      // A command may take its time and its retries on the line; a server
      // that stays silent far longer is gone.
      Halden->SetTimeout(ResponseTimeout(0));
      Check(*Halden, Halden->Connect(static_cast<int>(getpid()), program_invocation_short_name,
                                     LocalComputerName()));
      Halden->SetProtocolType(FSettings.ProtocolType);
      Check(*Halden, Halden->OpenPort(FSettings.ComNumber, FSettings.BaudRate, FSettings.Timeout));
      FHalden = std::move(Halden);
    } catch (const EJsonRpcConnection& E) {
      NoServer(E.what());
    } catch (const EJsonRpcError& E) {
      RaiseErrorText(E_UNKNOWN, E.what());
    }
  }

  void Close() override { FHalden.reset(); }
  bool Opened() const override { return FHalden != nullptr; }

  std::string Exchange(const std::string& Command, int CommandTimeoutMs) override {
    THaldenClient& Halden = Server();
    THaldenClient::TSendResult Sent;
    Call([&] {
      Halden.SetTimeout(ResponseTimeout(CommandTimeoutMs));
      Sent = Halden.SendData(CommandTimeoutMs, varkon::HexLower(Command));
    });
    // Below 0 the command failed; otherwise it is the device's error byte.
    if (Sent.ResultCode < 0) Check(Halden, Sent.ResultCode);
    const auto Answer = varkon::HexDecodePairs(Sent.Answer);
    if (!Answer) RaiseError(E_UNKNOWN, S_BADDATAFORMAT);
    return *Answer;
  }

  void LockPort() override {
    Member([this](THaldenClient& H) { return H.LockPort(FSettings.ComNumber); });
  }
  void UnlockPort() override {
    Member([](THaldenClient& H) { return H.UnlockPort(); });
  }
  void AdminUnlockPort(int PortNumber) override {
    Member([PortNumber](THaldenClient& H) { return H.AdminUnlockPort(PortNumber); });
  }
  void AdminUnlockPorts() override {
    Member([](THaldenClient& H) { return H.AdminUnlockPorts(); });
  }
  void ReceiptOpened(int Password) override {
    Member(
        [this, Password](THaldenClient& H) { return H.OpenCheck(FSettings.ComNumber, Password); });
  }
  void ReceiptClosed() override {
    Member([this](THaldenClient& H) { return H.CloseCheck(FSettings.ComNumber); });
  }

 private:
  int ResponseTimeout(int CommandTimeoutMs) const {
    return static_cast<int>(std::min<long long>(
        INT_MAX, std::max(CommandTimeoutMs, 0) + 4LL * std::max(FSettings.Timeout, 0) + 60000));
  }

  THaldenClient& Server() {
    if (!FHalden) RaiseError(E_NOCONNECTION, S_NOCONNECTION);
    return *FHalden;
  }

  // A member that answers a code: a failure raises it with Halden's text.
  template <typename F>
  void Member(F Body) {
    THaldenClient& Halden = Server();
    int Code = 0;
    Call([&] { Code = Body(Halden); });
    Check(Halden, Code);
  }

  // Runs a call of the connection; a lost connection closes the link.
  template <typename F>
  void Call(F Body) {
    try {
      Body();
    } catch (const EJsonRpcConnection& E) {
      FHalden.reset();
      NoServer(E.what());
    } catch (const EJsonRpcError& E) {
      RaiseErrorText(E_UNKNOWN, E.what());
    }
  }

  // A non-zero code raises with the object's ResultDescription: Halden's
  // -18 comes back with the holder's details.
  void Check(THaldenClient& Halden, int Code) {
    if (Code == 0) return;
    std::string Text;
    Call([&] { Text = Halden.ResultDescription(); });
    RaiseErrorText(Code, Text);
  }

  [[noreturn]] void NoServer(const std::string& Reason) {
    char Text[1024];
    std::snprintf(Text, sizeof Text, _("Нет связи с сервером %s: %s"), FSettings.Host.c_str(),
                  Reason.c_str());
    RaiseErrorText(E_NOCONNECTION, Text);
  }

  TLinkSettings FSettings;
  std::unique_ptr<THaldenClient> FHalden;
};

}  // namespace

PTransport CreateHaldenTransport(const TLinkSettings& Settings) {
  return std::make_unique<THaldenTransport>(Settings);
}

}  // namespace tessel

// ConnectionType 0 and 6: the link protocols of halden/link on a serial port,
// or the standard protocol on a TCP connection.

#include <algorithm>

#include "halden/link/ComPort.h"
#include "halden/link/Link.h"
#include "halden/link/ProtocolFactory.h"
#include "tessel/TcpPort.h"
#include "tessel/Transport.h"

namespace tessel {

namespace {

// The link's parameters for the driver's settings. The search settings
// replace the byte time-out and the counts of the link when they are given:
// with one transmission and one answer read a silent port costs a single
// ENQ, not five with a reopen each.
PConnectionParams ParamsOf(const TLinkSettings& S, int ProtocolType) {
  auto Params = std::make_shared<TConnectionParams>();
  Params->ComNumber = S.ComNumber;
  Params->ProtocolType = ProtocolType;
  Params->BaudRate = S.BaudRate;
  Params->Timeout = S.SearchTimeout > 0 ? S.SearchTimeout : S.Timeout;
  if (S.MaxCommandSendCount > 0) {
    Params->MaxENQCount = S.MaxCommandSendCount - 1;  // ENQs sent = MaxENQCount + 1
    Params->CommandRetryCount = S.MaxCommandSendCount;
  }
  if (S.MaxAnswerReadCount > 0) Params->MaxAnsCount = S.MaxAnswerReadCount;
  // Protocol 2 sends a command again for every failed answer.
  if (ProtocolType == 1 && S.MaxCommandSendCount > 0)
    Params->MaxAnsCount = std::min(Params->MaxAnsCount, S.MaxCommandSendCount);
  return Params;
}

class TLinkTransport : public ITransport {
 public:
  TLinkTransport(PConnectionParams Params, PSerialPort Port)
      : FParams(std::move(Params)),
        FPort(std::move(Port)),
        FProtocol(ProtocolFactoryOf(FParams->ProtocolType).Instance(FPort, FParams)) {}
  ~TLinkTransport() override { FPort->Close(); }

  void Open() override {
    try {
      FPort->Open();
    } catch (...) {
      FPort->Close();  // a line that could not be set up leaves the port open
      throw;
    }
  }
  void Close() override { FPort->Close(); }
  bool Opened() const override { return FPort->GetOpened(); }
  std::string Exchange(const std::string& Command, int CommandTimeoutMs) override {
    if (!FPort->GetOpened()) RaiseError(E_NOCONNECTION, S_NOCONNECTION);
    TCommandRec Rec;
    Rec.Command = Command;
    Rec.Timeout = CommandTimeoutMs;
    FProtocol->Send(Rec);
    return Rec.Answer;
  }

 private:
  PConnectionParams FParams;
  PSerialPort FPort;
  PPrinterProtocol FProtocol;
};

}  // namespace

PTransport CreateSerialTransport(const TLinkSettings& Settings) {
  const PConnectionParams Params = ParamsOf(Settings, Settings.ProtocolType);
  return std::make_unique<TLinkTransport>(Params, std::make_shared<TComPort>(Params));
}

PTransport CreateTcpTransport(const TLinkSettings& Settings) {
  const PConnectionParams Params = ParamsOf(Settings, 0);
  return std::make_unique<TLinkTransport>(
      Params,
      std::make_shared<TTcpPort>(Params, Settings.Host, Settings.Port, Settings.ConnectTimeout));
}

PTransport CreateTransport(const TLinkSettings& Settings) {
  switch (Settings.ConnectionType) {
    case 0:
      return CreateSerialTransport(Settings);
    case 1:
    case 2:
      return CreateHaldenTransport(Settings);
    case 6:
      return CreateTcpTransport(Settings);
    case 7:
      return CreateInProcessTransport();
    default:
      return nullptr;
  }
}

}  // namespace tessel

#pragma once
// The server side of one RFC 2217 connection, without sockets: it reads the
// client's telnet stream (TTelnetReader), negotiates the options, applies
// the COM port control commands to an IComLine and answers them, and
// escapes the port's bytes for the client. The session binds it to the
// socket and the serial port.
//
// Options: BINARY, SUPPRESS-GO-AHEAD and COM-PORT-OPTION are accepted in
// both directions (the server offers BINARY and SUPPRESS-GO-AHEAD itself at
// the start); any other is refused with DONT or WONT. Negotiation follows
// RFC 1143, so no request is answered twice and no loop can start. Data is
// passed through in both directions as bytes, whatever BINARY's state: only
// IAC is doubled (the port is a byte pipe; a client without BINARY loses
// nothing but the NVT conventions it does not need).
//
// Every COM port command is answered with the server's code (the client's
// + 100) and the value the line has after it, which is what the client
// asked for when the port could take it. FLOWCONTROL-SUSPEND and -RESUME
// are notifications: they stop and restart the relay of the port's bytes to
// the client and are not answered.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/logging/Logger.h"
#include "halden/link/SerialLine.h"
#include "halden/server/Telnet.h"

namespace rfc2217 {
// The client's commands; the server answers with Code + ServerOffset.
constexpr uint8_t SIGNATURE = 0;
constexpr uint8_t SET_BAUDRATE = 1;
constexpr uint8_t SET_DATASIZE = 2;
constexpr uint8_t SET_PARITY = 3;
constexpr uint8_t SET_STOPSIZE = 4;
constexpr uint8_t SET_CONTROL = 5;
constexpr uint8_t NOTIFY_LINESTATE = 6;
constexpr uint8_t NOTIFY_MODEMSTATE = 7;
constexpr uint8_t FLOWCONTROL_SUSPEND = 8;
constexpr uint8_t FLOWCONTROL_RESUME = 9;
constexpr uint8_t SET_LINESTATE_MASK = 10;
constexpr uint8_t SET_MODEMSTATE_MASK = 11;
constexpr uint8_t PURGE_DATA = 12;
constexpr uint8_t ServerOffset = 100;
}  // namespace rfc2217

class TRfc2217Protocol {
 public:
  // Signature: the server's answer to SIGNATURE ("Halden 1.2.3.4").
  TRfc2217Protocol(IComLine& Line, std::string Signature);

  // The server's own offers, sent first.
  std::string Greeting();

  // Reads bytes from the client: the data for the port is appended to
  // ToPort, the answers to Output(). False once the stream cannot be read
  // (Error() tells why); the session then ends.
  bool FromClient(std::string_view Bytes, std::string& ToPort);
  // The port's bytes for the client, escaped, appended to Output().
  void FromPort(std::string_view Bytes);
  // Looks at the modem signals and the line errors and sends the
  // notifications that the client's masks ask for.
  void CheckLineState();

  // What is to be sent to the client; taking it empties it.
  std::string TakeOutput();
  bool HasOutput() const { return !FOutput.empty(); }
  // The client asked the server to stop sending the port's data.
  bool Suspended() const { return FSuspended; }
  // Whether the modem signals are to be watched.
  bool WatchesModem() { return FModemMask != 0 && FLine.HasModemLines(); }
  const std::string& Error() const { return FError; }
  // Whether the client enabled the COM port option.
  bool ComPortEnabled() const;

  uint8_t LineStateMask() const { return FLineMask; }
  uint8_t ModemStateMask() const { return FModemMask; }

 private:
  enum TQ { No, Yes, WantNo, WantYes };
  struct TOption {
    TQ Us = No;   // we perform it (WILL/WONT from us)
    TQ Him = No;  // the client performs it (DO/DONT from us)
  };

  static bool Supported(uint8_t Option);
  void Negotiate(uint8_t Verb, uint8_t Option);
  void ComPort(std::string_view Payload);
  void Answer(uint8_t Command, std::string_view Value);
  void AnswerByte(uint8_t Command, uint8_t Value) {
    Answer(Command, std::string_view(reinterpret_cast<const char*>(&Value), 1));
  }
  uint8_t Control(uint8_t Value);

  IComLine& FLine;
  const std::string FSignature;
  TLogger FLogger{"TRfc2217"};
  TTelnetReader FReader;
  TOption FOptions[256];
  std::string FOutput;
  std::string FError;
  bool FSuspended = false;
  // The default masks of RFC 2217: every modem signal, no line state.
  uint8_t FLineMask = 0;
  uint8_t FModemMask = 0xFF;
  uint8_t FLastModem = 0;
  bool FModemKnown = false;
};

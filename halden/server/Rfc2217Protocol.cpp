/*
 * Serves one RFC 2217 connection without sockets. FromClient feeds the client's bytes to the
 * telnet reader and handles each event in stream order: data goes to the caller's port buffer,
 * option verbs to Negotiate, and COM-PORT subnegotiations to ComPort, which applies them to the
 * IComLine and queues the answers. The greeting, the answers and the escaped port bytes from
 * FromPort all collect in FOutput until the session calls TakeOutput. The session polls
 * CheckLineState to add line-state and modem-state notifications. Once a reader error has been
 * stored, FromClient refuses all further input.
 */
#include "halden/server/Rfc2217Protocol.h"

#include <vector>

using namespace telnet;
using namespace rfc2217;

TRfc2217Protocol::TRfc2217Protocol(IComLine& Line, std::string Signature)
    : FLine(Line), FSignature(std::move(Signature)) {}

// Only these three options are accepted when the client offers or asks for them; Negotiate refuses
// every other one with DONT or WONT.
bool TRfc2217Protocol::Supported(uint8_t Option) {
  return Option == BINARY || Option == SGA || Option == COM_PORT_OPTION;
}

// Yes in either direction is enough; subnegotiations and notifications are served only while this
// holds.
bool TRfc2217Protocol::ComPortEnabled() const {
  return FOptions[COM_PORT_OPTION].Him == Yes || FOptions[COM_PORT_OPTION].Us == Yes;
}

std::string TRfc2217Protocol::Greeting() {
  // Both directions are marked WantYes, so the client's WILL or DO replies only settle the state
  // in Negotiate and are not answered again; two options give four negotiations.
  for (const uint8_t option : {BINARY, SGA}) {
    FOptions[option].Us = WantYes;
    FOptions[option].Him = WantYes;
    FOutput += Negotiation(WILL, option);
    FOutput += Negotiation(DO, option);
  }
  return TakeOutput();
}

// Swapping with an empty string hands over the whole buffer and leaves FOutput empty, so each
// queued byte is sent once.
std::string TRfc2217Protocol::TakeOutput() {
  std::string out;
  out.swap(FOutput);
  return out;
}

void TRfc2217Protocol::FromPort(std::string_view Bytes) {
  FOutput += Escape(Bytes);
}

bool TRfc2217Protocol::FromClient(std::string_view Bytes, std::string& ToPort) {
  // Once an error is stored, later input is dropped and false is returned again, so the session
  // ends.
  if (!FError.empty()) return false;
  std::vector<TTelnetEvent> events;
  FReader.Feed(Bytes, events);
  for (TTelnetEvent& e : events) {
    switch (e.Kind) {
      case TTelnetEvent::Data:
        ToPort += e.Bytes;
        break;
      case TTelnetEvent::Negotiation:
        Negotiate(e.Verb, e.Option);
        break;
      case TTelnetEvent::Subnegotiation:
        // A subnegotiation that arrives before COM-PORT-OPTION is enabled is only logged and gets
        // no answer.
        if (e.Option == COM_PORT_OPTION && ComPortEnabled()) {
          ComPort(e.Bytes);
        } else {
          FLogger.Debug("Subnegotiation of option " + std::to_string(e.Option) + " ignored");
        }
        break;
      case TTelnetEvent::Command:
        // NOP, GA, AYT and the like carry nothing for a serial port.
        break;
      case TTelnetEvent::Error:
        // Data events that came earlier in the same chunk are already in ToPort; events after the
        // error are dropped.
        FError = e.Bytes;
        return false;
    }
  }
  return true;
}

// RFC 1143 without the queue: a request for the state an option already has
// is not answered, a refusal of our own request ends it.
void TRfc2217Protocol::Negotiate(uint8_t Verb, uint8_t Option) {
  TOption& o = FOptions[Option];
  switch (Verb) {
    case WILL:
      // From No, a supported WILL is agreed with DO and an unsupported one refused with DONT. For
      // example, WILL COM_PORT_OPTION sets Him to Yes and queues DO.
      if (o.Him == No) {
        if (Supported(Option)) {
          o.Him = Yes;
          FOutput += Negotiation(DO, Option);
        } else {
          FOutput += Negotiation(DONT, Option);
          FLogger.Debug("Refused WILL " + std::to_string(Option));
        }
      } else if (o.Him == WantYes) {
        o.Him = Yes;
      } else if (o.Him == WantNo) {
        o.Him = No;
      }
      break;
    case WONT:
      // Only a change from Yes is acknowledged with DONT. A WONT for an option already off, or a
      // refusal of our WantYes, just settles on No, so WONT exchanges cannot loop.
      if (o.Him == Yes) FOutput += Negotiation(DONT, Option);
      o.Him = No;
      break;
    case DO:
      // Same as the WILL case, for options the server performs; the agreement or refusal is WILL
      // or WONT.
      if (o.Us == No) {
        if (Supported(Option)) {
          o.Us = Yes;
          FOutput += Negotiation(WILL, Option);
        } else {
          FOutput += Negotiation(WONT, Option);
          FLogger.Debug("Refused DO " + std::to_string(Option));
        }
      } else if (o.Us == WantYes) {
        o.Us = Yes;
      } else if (o.Us == WantNo) {
        o.Us = No;
      }
      break;
    case DONT:
      if (o.Us == Yes) FOutput += Negotiation(WONT, Option);
      o.Us = No;
      break;
    default:
      break;
  }
}

void TRfc2217Protocol::Answer(uint8_t Command, std::string_view Value) {
  // The server's code is the client's code plus 100, so SET-BAUDRATE (1) is answered as 101. The
  // payload is that byte followed by the value, wrapped by Subnegotiation.
  std::string payload(1, static_cast<char>(Command + ServerOffset));
  payload += Value;
  FOutput += Subnegotiation(COM_PORT_OPTION, payload);
}

// SET-CONTROL: the value to answer with, after applying the request.
uint8_t TRfc2217Protocol::Control(uint8_t Value) {
  // Values 0, 4, 7, 10 and 13 are queries and get the current state; for example, 7 asks for DTR
  // and gets 8 when it is on and 9 when it is off. 8 or 9 sets DTR, and the answer is what the
  // line reports after that.
  switch (Value) {
    case 0: return static_cast<uint8_t>(FLine.FlowControl());
    case 1: case 2: case 3: return static_cast<uint8_t>(FLine.SetFlowControl(Value));
    case 4: return FLine.Break() ? 5 : 6;
    case 5: case 6: return FLine.SetBreak(Value == 5) ? 5 : 6;
    case 7: return FLine.Dtr() ? 8 : 9;
    case 8: case 9: return FLine.SetDtr(Value == 8) ? 8 : 9;
    case 10: return FLine.Rts() ? 11 : 12;
    case 11: case 12: return FLine.SetRts(Value == 11) ? 11 : 12;
    case 13: return static_cast<uint8_t>(FLine.InboundFlowControl());
    case 14: case 15: case 16: return static_cast<uint8_t>(FLine.SetInboundFlowControl(Value));
    // DCD and DSR flow control (outbound) and DTR flow control (inbound)
    // have no termios setting: the flow control the port has.
    case 18: return static_cast<uint8_t>(FLine.InboundFlowControl());
    // Any other value, 17 and 19 among them, is answered with the outbound flow control the port
    // has.
    default: return static_cast<uint8_t>(FLine.FlowControl());
  }
}

void TRfc2217Protocol::ComPort(std::string_view Payload) {
  // An empty payload has no command byte, so it is dropped without an answer.
  if (Payload.empty()) return;
  const auto command = static_cast<uint8_t>(Payload[0]);
  const std::string_view value = Payload.substr(1);
  // A one-byte value of the wrong length is read as a query: the answer
  // tells the client what the port has.
  const uint8_t byte = value.size() == 1 ? static_cast<uint8_t>(value[0]) : 0;
  switch (command) {
    case SIGNATURE:
      if (value.empty()) {
        Answer(SIGNATURE, FSignature);
      } else {
        FLogger.Info("Client signature: " + std::string(value));
      }
      break;
    case SET_BAUDRATE: {
      // The rate is four bytes, most significant first: 00 00 25 80 gives 9600. Any other length
      // leaves 0, which is read as a query for the current rate.
      uint32_t rate = 0;
      if (value.size() == 4)
        for (const char c : value) rate = (rate << 8) | static_cast<uint8_t>(c);
      const uint32_t has = rate == 0 ? FLine.BaudRate() : FLine.SetBaudRate(rate);
      if (rate != 0 && has != rate)
        FLogger.Info("Baud rate " + std::to_string(rate) + " refused, the port keeps " +
                     std::to_string(has));
      // The answer is encoded the same way, so the client sees the rate the line actually has,
      // which may differ from the one it asked for.
      const char out[4] = {static_cast<char>(has >> 24), static_cast<char>(has >> 16),
                           static_cast<char>(has >> 8), static_cast<char>(has)};
      Answer(SET_BAUDRATE, std::string_view(out, 4));
      break;
    }
    case SET_DATASIZE:
      // A value of 0 asks for the current setting; any other value is applied, and the answer is
      // what the line reports having afterwards.
      AnswerByte(command, static_cast<uint8_t>(byte == 0 ? FLine.DataSize() : FLine.SetDataSize(byte)));
      break;
    case SET_PARITY:
      AnswerByte(command, static_cast<uint8_t>(byte == 0 ? FLine.Parity() : FLine.SetParity(byte)));
      break;
    case SET_STOPSIZE:
      AnswerByte(command, static_cast<uint8_t>(byte == 0 ? FLine.StopSize() : FLine.SetStopSize(byte)));
      break;
    case SET_CONTROL:
      AnswerByte(command, Control(byte));
      break;
    case NOTIFY_LINESTATE:
      // The current state is answered through the client's mask, so with the default line mask of
      // 0 this query always answers 0.
      AnswerByte(command, static_cast<uint8_t>(FLine.LineErrors() & FLineMask));
      break;
    case NOTIFY_MODEMSTATE:
      AnswerByte(command, static_cast<uint8_t>(FLine.ModemState() & FModemMask));
      break;
    case FLOWCONTROL_SUSPEND:
      // This only sets a flag: while it is set, the session stops polling the line for reading, so
      // the port's bytes wait unread.
      FSuspended = true;
      break;
    case FLOWCONTROL_RESUME:
      FSuspended = false;
      break;
    case SET_LINESTATE_MASK:
      // A value of the wrong length keeps the old mask, and the answer reports the mask in force
      // either way.
      if (value.size() == 1) FLineMask = byte;
      AnswerByte(command, FLineMask);
      break;
    case SET_MODEMSTATE_MASK:
      if (value.size() == 1) FModemMask = byte;
      AnswerByte(command, FModemMask);
      break;
    case PURGE_DATA:
      // The two low bits choose which buffers Purge clears, with 3 clearing both. A value of 0 or
      // above 3 is logged and not answered.
      if (byte >= 1 && byte <= 3) {
        FLine.Purge(byte & 1, byte & 2);
        AnswerByte(command, byte);
      } else {
        FLogger.Debug("PURGE-DATA with the value " + std::to_string(byte) + " ignored");
      }
      break;
    default:
      FLogger.Debug("COM port command " + std::to_string(command) + " ignored");
      break;
  }
}

void TRfc2217Protocol::CheckLineState() {
  // No notification is sent before the client enables COM-PORT-OPTION.
  if (!ComPortEnabled()) return;
  // Line errors are reported on every call that sees masked bits set; they are not compared with
  // an earlier reading the way the modem state is.
  if (const uint8_t errors = FLine.LineErrors() & FLineMask; errors != 0)
    AnswerByte(NOTIFY_LINESTATE, errors);
  if (!FLine.HasModemLines()) return;
  const uint8_t state = FLine.ModemState();
  // The first reading only sets the baseline, so nothing is sent at the start of the session.
  if (!FModemKnown) {
    FModemKnown = true;
    FLastModem = state;
    return;
  }
  // Delta bits are the state bits moved down four places (CTS 0x10 to 0x01, DSR 0x20 to 0x02, CD
  // 0x80 to 0x08), while RI reports only a fall. For example, CTS going from 0x30 to 0x20 gives
  // changed 0x10 and delta 0x01, and with the default mask 0xFF the notification sent is 0x21.
  uint8_t delta = 0;
  const uint8_t changed = state ^ FLastModem;
  if (changed & 0x10) delta |= 0x01;                     // CTS
  if (changed & 0x20) delta |= 0x02;                     // DSR
  if ((FLastModem & 0x40) && !(state & 0x40)) delta |= 0x04;  // RI's trailing edge
  if (changed & 0x80) delta |= 0x08;                     // CD
  FLastModem = state;
  // A notification goes out only when a delta bit passes the mask, and it carries both the current
  // states and the deltas.
  if ((delta & FModemMask) != 0) AnswerByte(NOTIFY_MODEMSTATE, static_cast<uint8_t>((state | delta) & FModemMask));
}

#pragma once
// The telnet layer of an RFC 2217 connection (RFC 854, 855): reading the
// client's stream into data, option negotiations and subnegotiations, and
// writing data, negotiations and subnegotiations with IAC (0xFF) doubled.
//
// The reader keeps its state between reads, so a sequence split over two
// reads (an IAC at the end of one) is read whole. What it cannot read ends
// the connection: IAC inside a subnegotiation followed by anything but IAC or
// SE (a subnegotiation without its end), and a subnegotiation longer than
// MaxSubnegotiation bytes. After such an error it reads nothing more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telnet {
constexpr uint8_t SE = 240;
constexpr uint8_t NOP = 241;
constexpr uint8_t SB = 250;
constexpr uint8_t WILL = 251;
constexpr uint8_t WONT = 252;
constexpr uint8_t DO = 253;
constexpr uint8_t DONT = 254;
constexpr uint8_t IAC = 255;

constexpr uint8_t BINARY = 0;
constexpr uint8_t SGA = 3;
constexpr uint8_t COM_PORT_OPTION = 44;

// Data with every IAC doubled.
std::string Escape(std::string_view Data);
// IAC <Verb> <Option>.
std::string Negotiation(uint8_t Verb, uint8_t Option);
// IAC SB <Option> <Payload, IAC doubled> IAC SE.
std::string Subnegotiation(uint8_t Option, std::string_view Payload);
// A name for the log: "WILL 44", "DO BINARY".
std::string VerbName(uint8_t Verb);
}  // namespace telnet

struct TTelnetEvent {
  enum TKind {
    Data,            // Bytes: data, IAC IAC read as one 0xFF
    Negotiation,     // Verb (WILL, WONT, DO, DONT) and Option
    Subnegotiation,  // Option and Bytes: the payload after the option, unescaped
    Command,         // Verb: another telnet command (NOP, BRK, AYT, GA, ...)
    Error,           // Bytes: what was wrong, for the log; nothing follows
  };
  TKind Kind = Data;
  uint8_t Verb = 0;
  uint8_t Option = 0;
  std::string Bytes;

  bool operator==(const TTelnetEvent&) const = default;
};

class TTelnetReader {
 public:
  // The longest subnegotiation taken, the option byte and the payload
  // (unescaped) together.
  static constexpr std::size_t MaxSubnegotiation = 64;

  // Reads the bytes and appends what they hold to Events; data between two
  // commands comes as one Data event.
  void Feed(std::string_view Bytes, std::vector<TTelnetEvent>& Events);
  // An error was read; the reader takes nothing more.
  bool Failed() const { return FState == Broken; }
  // In the middle of a sequence (a lone IAC, a negotiation without its
  // option, an open subnegotiation).
  bool Pending() const { return FState != Normal && FState != Broken; }

 private:
  enum TState { Normal, Iac, Verb, SbOption, Sb, SbIac, Broken };
  void Fail(std::string Why, std::string& Data, std::vector<TTelnetEvent>& Events);

  TState FState = Normal;
  uint8_t FVerb = 0;
  uint8_t FOption = 0;
  std::string FPayload;
};

/*
 * Writes telnet output with IAC doubled and reads a client's stream through a state machine that
 * TTelnetReader keeps between calls to Feed. Feed gathers plain data in one buffer and flushes it
 * as a Data event before each negotiation, subnegotiation or command event, so the events keep the
 * order of the stream. Fail flushes the same way, adds an Error event and leaves the reader
 * Broken, after which Feed reads nothing more.
 */
#include "halden/server/Telnet.h"

namespace telnet {

std::string Escape(std::string_view Data) {
  std::string out;
  out.reserve(Data.size() + 8);
  for (const char c : Data) {
    out += c;
    if (static_cast<uint8_t>(c) == IAC) out += c;
  }
  return out;
}

std::string Negotiation(uint8_t Verb, uint8_t Option) {
  return std::string{static_cast<char>(IAC), static_cast<char>(Verb), static_cast<char>(Option)};
}

std::string Subnegotiation(uint8_t Option, std::string_view Payload) {
  std::string out{static_cast<char>(IAC), static_cast<char>(SB)};
  // The option byte is escaped too, so option 255 goes out as IAC IAC, which the reader's SbOption
  // and SbIac states read back as option 255.
  out += Escape(std::string_view(reinterpret_cast<const char*>(&Option), 1));
  out += Escape(Payload);
  out += static_cast<char>(IAC);
  out += static_cast<char>(SE);
  return out;
}

std::string VerbName(uint8_t Verb) {
  switch (Verb) {
    case WILL: return "WILL";
    case WONT: return "WONT";
    case DO: return "DO";
    case DONT: return "DONT";
    case SB: return "SB";
    case SE: return "SE";
    case NOP: return "NOP";
    // A verb without a name comes back as its decimal number.
    default: return std::to_string(Verb);
  }
}

}  // namespace telnet

using namespace telnet;

void TTelnetReader::Fail(std::string Why, std::string& Data, std::vector<TTelnetEvent>& Events) {
  // Data read before the error is handed out first, so nothing already read is lost.
  if (!Data.empty()) Events.push_back({TTelnetEvent::Data, 0, 0, std::move(Data)});
  Data.clear();
  Events.push_back({TTelnetEvent::Error, 0, 0, std::move(Why)});
  FPayload.clear();
  FState = Broken;
}

void TTelnetReader::Feed(std::string_view Bytes, std::vector<TTelnetEvent>& Events) {
  std::string data;
  const auto flush = [&] {
    if (!data.empty()) Events.push_back({TTelnetEvent::Data, 0, 0, std::move(data)});
    data.clear();
  };
  for (std::size_t i = 0; i < Bytes.size() && FState != Broken; ++i) {
    const auto c = static_cast<uint8_t>(Bytes[i]);
    switch (FState) {
      case Normal:
        if (c == IAC) {
          FState = Iac;
        } else {
          // The run of plain data up to the next IAC in one go.
          std::size_t end = Bytes.find(static_cast<char>(IAC), i);
          if (end == std::string_view::npos) end = Bytes.size();
          data.append(Bytes.substr(i, end - i));
          // Setting i to end - 1 lets the loop's ++i land on the IAC. For example, with "ab" then
          // IAC and i = 0, end is 2 and i becomes 1, so the next step reads the IAC at 2.
          i = end - 1;
        }
        break;
      case Iac:
        if (c == IAC) {
          data += static_cast<char>(IAC);
          FState = Normal;
        } else if (c >= WILL) {
          FVerb = c;
          FState = Verb;
        } else if (c == SB) {
          FState = SbOption;
        } else {
          // Any other byte after IAC, NOP for instance, is a complete two-byte command.
          flush();
          Events.push_back({TTelnetEvent::Command, c, 0, {}});
          FState = Normal;
        }
        break;
      case Verb:
        flush();
        Events.push_back({TTelnetEvent::Negotiation, FVerb, c, {}});
        FState = Normal;
        break;
      case SbOption:
        if (c == IAC) {
          // IAC SB IAC: only a doubled IAC could be an option byte here.
          FState = SbIac;
          FOption = IAC;
          // FPayload always starts with the option byte, and FVerb is reused here as a flag.
          FPayload = std::string(1, static_cast<char>(0xFF));
          // Marks that the option byte is still to be confirmed.
          FVerb = 1;
          break;
        }
        FOption = c;
        FPayload.assign(1, static_cast<char>(c));
        FVerb = 0;
        FState = Sb;
        break;
      case Sb:
        if (c == IAC) {
          FState = SbIac;
          break;
        }
        FPayload += static_cast<char>(c);
        // The option byte counts towards the limit because FPayload holds it, so a payload of 63
        // bytes passes and the next byte fails.
        if (FPayload.size() > MaxSubnegotiation)
          return Fail("subnegotiation longer than " + std::to_string(MaxSubnegotiation) + " bytes",
                      data, Events);
        break;
      case SbIac:
        if (c == IAC) {
          if (FVerb == 1) {
            FVerb = 0;  // IAC SB IAC IAC: option 255
          } else {
            FPayload += static_cast<char>(IAC);
          }
          FState = Sb;
          if (FPayload.size() > MaxSubnegotiation)
            return Fail("subnegotiation longer than " + std::to_string(MaxSubnegotiation) + " bytes",
                        data, Events);
          break;
        }
        // IAC SB IAC SE has no confirmed option byte, so it falls through to Fail.
        if (c == SE && FVerb != 1) {
          flush();
          Events.push_back(
              {TTelnetEvent::Subnegotiation, 0, FOption, FPayload.substr(1)});
          FPayload.clear();
          FState = Normal;
          break;
        }
        return Fail("subnegotiation of option " + std::to_string(FOption) +
                        " without its end (IAC " + std::to_string(c) + ")",
                    data, Events);
      case Broken:
        break;
    }
  }
  // Data read before a pending sequence still comes out now, so it does not wait for the
  // sequence's end.
  flush();
}

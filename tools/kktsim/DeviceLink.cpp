/*
 * Turns the host's byte stream into commands for a caller-supplied executor and produces the
 * device's reply bytes, in one of two framings fixed at construction. Feed passes each byte to a
 * state machine for that protocol. The standard one keeps its progress in FState and FFrame and
 * holds the last answer until the host acknowledges it. Protocol 2 unstuffs bytes into FBody and
 * remembers the last command number and answer frame so that retransmissions are absorbed. Idle
 * drops only a half-read frame, never the remembered answers, and the static builders produce
 * every outgoing frame.
 */
#include "tools/kktsim/DeviceLink.h"

#include <utility>

#include "common/text/Crc.h"

namespace {

constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

constexpr char kStart2 = '\x8F';
constexpr char kEscape2 = '\x9F';

// XOR of all bytes; the builder and the reader both apply it to LEN plus data, never to STX.
char Lrc(std::string_view Data) {
  char lrc = 0;
  for (char c : Data) lrc ^= c;
  return lrc;
}

// Low byte first: 0x1234 is written as 34 12, and Word reads it back the same way.
void PutWord(std::string& Out, std::uint16_t Value) {
  Out.push_back(static_cast<char>(Value & 0xFF));
  Out.push_back(static_cast<char>(Value >> 8));
}

std::uint16_t Word(std::string_view Data, std::size_t At) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(Data[At]) |
                                    (static_cast<unsigned char>(Data[At + 1]) << 8));
}

}  // namespace

// Any value other than 1 selects the standard protocol.
TDeviceLink::TDeviceLink(int ProtocolType, TExecute Execute)
    : FProtocol(ProtocolType == 1 ? 1 : 0), FExecute(std::move(Execute)) {}

std::string TDeviceLink::StandardFrame(const std::string& Block) {
  std::string frame;
  frame.push_back(STX);
  frame.push_back(static_cast<char>(Block.size()));
  frame += Block;
  frame.push_back(Lrc(frame.substr(1)));
  return frame;
}

std::string TDeviceLink::Protocol2Frame(std::uint16_t Number, const std::string& Block) {
  std::string body;
  // LEN counts the two-byte number plus the block, so a 3-byte block gives LEN 5; the CRC covers
  // LEN, number and block and is stuffed along with them.
  PutWord(body, static_cast<std::uint16_t>(Block.size() + 2));
  PutWord(body, Number);
  body += Block;
  PutWord(body, varkon::Crc16Ccitt(body));
  // Only the leading 8F goes out raw; inside, 8F becomes 9F 81 and 9F becomes 9F 83, so a reader
  // may take any raw 8F as a frame start.
  std::string frame(1, kStart2);
  for (char c : body) {
    if (c == kStart2) {
      frame += "\x9F\x81";
    } else if (c == kEscape2) {
      frame += "\x9F\x83";
    } else {
      frame.push_back(c);
    }
  }
  return frame;
}

std::string TDeviceLink::Feed(std::string_view Bytes) {
  std::string out;
  for (char c : Bytes) {
    if (FProtocol == 1) {
      FeedProtocol2(c, out);
    } else {
      FeedStandard(c, out);
    }
  }
  return out;
}

void TDeviceLink::Idle() {
  FState = TState::Idle;
  FFrame.clear();
  FInFrame2 = false;
  FEscape = false;
  FBody.clear();
}

bool TDeviceLink::InFrame() const {
  return FState != TState::Idle || FInFrame2;
}

void TDeviceLink::FeedStandard(char C, std::string& Out) {
  switch (FState) {
    case TState::Idle:
      if (C == ENQ) {
        // An empty pending answer means the last one was acknowledged or none exists, and NAK
        // reports readiness.
        if (FPendingAnswer.empty()) {
          Out.push_back(NAK);
        } else {
          Out.push_back(ACK);
          Out += FPendingAnswer;
        }
      } else if (C == STX) {
        FState = TState::Length;
        FFrame.clear();
      } else if (C == ACK) {
        FPendingAnswer.clear();
      }
      // NAK keeps the answer for the next ENQ; any other byte is noise.
      return;
    case TState::Length:
      FFrame.push_back(C);
      FState = TState::Body;
      return;
    case TState::Body: {
      FFrame.push_back(C);
      const std::size_t length = static_cast<unsigned char>(FFrame[0]);
      // The frame is complete after LEN, length data bytes and the LRC: with length 3 that is 5
      // bytes in FFrame.
      if (FFrame.size() < length + 2) return;
      FState = TState::Idle;
      const std::string_view checked(FFrame.data(), length + 1);
      if (Lrc(checked) != FFrame.back()) {
        Out.push_back(NAK);
        return;
      }
      Out.push_back(ACK);
      // Kept until the host's ACK so a later ENQ resends it without executing the command again.
      FPendingAnswer = StandardFrame(FExecute(FFrame.substr(1, length)));
      Out += FPendingAnswer;
      return;
    }
  }
}

void TDeviceLink::FeedProtocol2(char C, std::string& Out) {
  if (C == kStart2) {  // never stuffed: always the start of a frame
    FInFrame2 = true;
    FEscape = false;
    FBody.clear();
    return;
  }
  // Bytes outside a frame are dropped.
  if (!FInFrame2) return;
  if (FEscape) {
    FEscape = false;
    if (C == '\x81') {
      C = kStart2;
    } else if (C == '\x83') {
      C = kEscape2;
    } else {
      Idle();  // broken stuffing: a damaged frame, no answer
      return;
    }
  } else if (C == kEscape2) {
    FEscape = true;
    return;
  }
  FBody.push_back(C);
  if (FBody.size() < 2) return;
  // With LEN 5 (a 3-byte block) the frame ends after 9 unstuffed bytes: LEN, number, block, CRC.
  const std::size_t length = Word(FBody, 0);
  // The synchronisation frame has no number: LEN, then the CRC.
  const std::size_t total = length == 0 ? 4 : 2 + length + 2;
  if (length == 1) {  // shorter than its own number: damaged
    Idle();
    return;
  }
  if (FBody.size() < total) return;
  Protocol2FrameDone(Out);
}

void TDeviceLink::Protocol2FrameDone(std::string& Out) {
  // Copied first because Idle clears FBody.
  const std::string body = FBody;
  Idle();
  const std::size_t crcAt = body.size() - 2;
  // A bad CRC drops the frame silently; recovery is the host's retransmission.
  if (varkon::Crc16Ccitt(std::string_view(body).substr(0, crcAt)) != Word(body, crcAt)) return;
  if (Word(body, 0) == 0) {  // synchronisation
    // Before any command has been answered, FLastNumber is 0.
    Out += Protocol2Frame(FLastNumber, {});
    return;
  }
  const std::uint16_t number = Word(body, 2);
  // Only a repeat of the immediately preceding number is skipped; any other number, even an older
  // one, is executed.
  if (!(FHaveLast && number == FLastNumber)) {
    // The command data lies between the four bytes of LEN and number and the two CRC bytes.
    FLastAnswer = Protocol2Frame(number, FExecute(body.substr(4, crcAt - 4)));
    FLastNumber = number;
    FHaveLast = true;
  }
  Out += FLastAnswer;
}

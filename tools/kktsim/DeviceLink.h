#pragma once
// The device's side of the two link protocols, as a KKT speaks them: bytes
// from the host go in, the bytes the device sends back come out. kktsim runs
// one per pseudo-terminal and one per TCP connection. No I/O, no clock; the
// caller calls Idle when the host has been silent for a while, so that a
// frame cut off half-way does not swallow the next one.
//
// Standard protocol (0): ENQ is answered with NAK (ready) or, while an answer
// has not been acknowledged, with ACK and that answer again; a frame
// STX LEN DATA LRC with a correct LRC is acknowledged with ACK, executed, and
// answered with its answer frame at once; a wrong LRC gets NAK and the
// command is not executed. The host's ACK ends the answer; its NAK keeps it
// for the next ENQ.
//
// Protocol 2 (1): frames 8F LEN NUMBER DATA CRC with byte stuffing. The
// synchronisation frame (LEN 0) is answered with an empty frame that carries
// the number of the last command; a command is answered under its own
// number. A command that comes again under the number just answered is the
// host's retransmission after a lost answer: the stored answer is sent again
// and the command is not executed twice. A frame with a wrong CRC or broken
// stuffing gets no answer (the host sends it again).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TDeviceLink {
 public:
  // One command block in, its answer block out.
  using TExecute = std::function<std::string(const std::string& Command)>;

  TDeviceLink(int ProtocolType, TExecute Execute);

  // Host bytes in; the device's reply bytes out (possibly none).
  std::string Feed(std::string_view Bytes);
  // Forgets a frame that was not completed.
  void Idle();
  // True while a frame is half-read.
  bool InFrame() const;

  int ProtocolType() const { return FProtocol; }

  // Frames as the device writes them.
  static std::string StandardFrame(const std::string& Block);
  static std::string Protocol2Frame(std::uint16_t Number, const std::string& Block);

 private:
  void FeedStandard(char C, std::string& Out);
  void FeedProtocol2(char C, std::string& Out);
  void Protocol2FrameDone(std::string& Out);

  int FProtocol;
  TExecute FExecute;

  // Standard protocol.
  enum class TState { Idle, Length, Body } FState = TState::Idle;
  std::string FFrame;          // LEN and what followed it so far
  std::string FPendingAnswer;  // the answer frame the host has not acknowledged

  // Protocol 2.
  bool FInFrame2 = false;
  bool FEscape = false;  // a 9F came, its partner is next
  std::string FBody;     // unstuffed bytes after 8F
  std::uint16_t FLastNumber = 0;
  bool FHaveLast = false;   // FLastAnswer answers FLastNumber
  std::string FLastAnswer;  // the last answer frame
};

#pragma once
// The line settings and signals of a serial port as a COM port control
// session (RFC 2217) sets and reads them, in that protocol's codes.
//
// Every setter applies what it can and returns what the line has afterwards:
// a value the port cannot take leaves the line as it was, and the caller
// answers with what it has. A pseudo-terminal has no modem lines and no
// break: TSerialLine keeps DTR, RTS and BREAK as asked there, and reports no
// modem signals, so a client opens it as it opens a real port.

#include <cstdint>

class IComLine {
 public:
  virtual ~IComLine() = default;

  // bit/s.
  virtual uint32_t BaudRate() = 0;
  virtual uint32_t SetBaudRate(uint32_t Value) = 0;
  // 5 to 8 bits.
  virtual int DataSize() = 0;
  virtual int SetDataSize(int Value) = 0;
  // 1 none, 2 odd, 3 even, 4 mark, 5 space.
  virtual int Parity() = 0;
  virtual int SetParity(int Value) = 0;
  // 1 one, 2 two, 3 one and a half stop bits.
  virtual int StopSize() = 0;
  virtual int SetStopSize(int Value) = 0;
  // Outbound flow control: 1 none, 2 XON/XOFF, 3 hardware (RTS/CTS).
  virtual int FlowControl() = 0;
  virtual int SetFlowControl(int Value) = 0;
  // Inbound flow control: 14 none, 15 XON/XOFF, 16 hardware.
  virtual int InboundFlowControl() = 0;
  virtual int SetInboundFlowControl(int Value) = 0;
  virtual bool Dtr() = 0;
  virtual bool SetDtr(bool On) = 0;
  virtual bool Rts() = 0;
  virtual bool SetRts(bool On) = 0;
  virtual bool Break() = 0;
  virtual bool SetBreak(bool On) = 0;
  // Discards what the port received and has not been read (Receive), and
  // what was written and not yet sent (Transmit).
  virtual void Purge(bool Receive, bool Transmit) = 0;
  // The modem signals: 0x80 CD, 0x40 RI, 0x20 DSR, 0x10 CTS (no delta bits).
  virtual uint8_t ModemState() = 0;
  // Whether the port has modem signals worth watching.
  virtual bool HasModemLines() = 0;
  // The line errors since the last call: 0x02 overrun, 0x04 parity,
  // 0x08 framing, 0x10 break.
  virtual uint8_t LineErrors() = 0;
};

// IComLine on an open termios descriptor (not owned).
class TSerialLine : public IComLine {
 public:
  explicit TSerialLine(int Fd);

  uint32_t BaudRate() override;
  uint32_t SetBaudRate(uint32_t Value) override;
  int DataSize() override;
  int SetDataSize(int Value) override;
  int Parity() override;
  int SetParity(int Value) override;
  int StopSize() override;
  int SetStopSize(int Value) override;
  int FlowControl() override;
  int SetFlowControl(int Value) override;
  int InboundFlowControl() override;
  int SetInboundFlowControl(int Value) override;
  bool Dtr() override;
  bool SetDtr(bool On) override;
  bool Rts() override;
  bool SetRts(bool On) override;
  bool Break() override;
  bool SetBreak(bool On) override;
  void Purge(bool Receive, bool Transmit) override;
  uint8_t ModemState() override;
  bool HasModemLines() override { return FModemLines; }
  uint8_t LineErrors() override;

  // The rate in bit/s of a termios speed constant, 0 for none.
  static uint32_t RateOf(unsigned Speed);
  // The termios speed constant of a rate, 0 for a rate without one.
  static unsigned SpeedOf(uint32_t Rate);

 private:
  // Changes the line's termios by Change; false when the port refused.
  template <typename F>
  bool Change(F Change);
  bool SetSignal(int Bit, bool On, bool& Virtual);
  bool Signal(int Bit, bool Virtual);

  int FFd;
  bool FModemLines = false;  // TIOCMGET works
  bool FHasCounters = false;
  bool FVirtualDtr = false, FVirtualRts = false, FBreak = false;
  int FFrame = 0, FOverrun = 0, FParity = 0, FBrk = 0, FBufOverrun = 0;
};

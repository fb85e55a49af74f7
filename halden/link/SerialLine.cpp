/*
 * Controls a serial line through an open descriptor with termios and modem ioctls, in the codes
 * its callers use. The termios setters ignore a value they cannot map, change the attributes
 * through Change, and return what the line then reports, so the caller sees what took effect. Baud
 * rates convert between bit/s and termios speed constants through kRates. DTR and RTS fall back to
 * virtual fields when the descriptor has no modem lines. Line errors come from kernel counters
 * compared with a snapshot that each LineErrors renews.
 */
#include "halden/link/SerialLine.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

struct TRate {
  uint32_t Rate;
  speed_t Speed;
};
// A rate or speed constant not listed here maps to 0, which callers read as unknown.
constexpr TRate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

uint32_t TSerialLine::RateOf(unsigned Speed) {
  for (const TRate& r : kRates)
    if (r.Speed == Speed) return r.Rate;
  return 0;
}

unsigned TSerialLine::SpeedOf(uint32_t Rate) {
  for (const TRate& r : kRates)
    if (r.Rate == Rate) return r.Speed;
  return 0;
}

// This probes once. TIOCMGET shows whether the descriptor has modem lines, and TIOCGICOUNT whether
// it keeps error counters, whose values become the baseline for LineErrors.
TSerialLine::TSerialLine(int Fd) : FFd(Fd) {
  int lines = 0;
  FModemLines = ioctl(FFd, TIOCMGET, &lines) == 0;
  serial_icounter_struct ic{};
  FHasCounters = ioctl(FFd, TIOCGICOUNT, &ic) == 0;
  if (FHasCounters) {
    FFrame = ic.frame;
    FOverrun = ic.overrun;
    FParity = ic.parity;
    FBrk = ic.brk;
    FBufOverrun = ic.buf_overrun;
  }
}

template <typename F>
bool TSerialLine::Change(F Change) {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return false;
  termios wanted = t;
  if (!Change(wanted)) return false;
  return tcsetattr(FFd, TCSANOW, &wanted) == 0;
}

uint32_t TSerialLine::BaudRate() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 0;
  return RateOf(cfgetospeed(&t));
}

// An unlisted rate, 14400 for one, or 0 is ignored, and the current output rate is returned.
uint32_t TSerialLine::SetBaudRate(uint32_t Value) {
  const speed_t speed = SpeedOf(Value);
  if (speed != 0)
    Change([&](termios& t) { return cfsetispeed(&t, speed) == 0 && cfsetospeed(&t, speed) == 0; });
  return BaudRate();
}

int TSerialLine::DataSize() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 8;
  switch (t.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

int TSerialLine::SetDataSize(int Value) {
  static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  if (Value >= 5 && Value <= 8)
    Change([&](termios& t) {
      t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[Value - 5];
      return true;
    });
  return DataSize();
}

// 1 is none, 2 odd and 3 even. With CMSPAR the parity bit is fixed: 1 with PARODD (4) and 0
// without (5). A line that cannot be read reads as 1.
int TSerialLine::Parity() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 1;
  if (!(t.c_cflag & PARENB)) return 1;
  if (t.c_cflag & CMSPAR) return (t.c_cflag & PARODD) ? 4 : 5;
  return (t.c_cflag & PARODD) ? 2 : 3;
}

int TSerialLine::SetParity(int Value) {
  if (Value >= 1 && Value <= 5)
    Change([&](termios& t) {
      t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
      if (Value == 2) t.c_cflag |= PARENB | PARODD;
      if (Value == 3) t.c_cflag |= PARENB;
      if (Value == 4) t.c_cflag |= PARENB | PARODD | CMSPAR;
      if (Value == 5) t.c_cflag |= PARENB | CMSPAR;
      return true;
    });
  return Parity();
}

int TSerialLine::StopSize() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 1;
  return (t.c_cflag & CSTOPB) ? 2 : 1;
}

// One and a half stop bits have no termios setting of their own.
int TSerialLine::SetStopSize(int Value) {
  if (Value == 1 || Value == 2)
    Change([&](termios& t) {
      if (Value == 2)
        t.c_cflag |= CSTOPB;
      else
        t.c_cflag &= ~CSTOPB;
      return true;
    });
  return StopSize();
}

// 1 is none, 2 XON/XOFF on output, 3 RTS/CTS; RTS/CTS wins when both are set.
int TSerialLine::FlowControl() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 1;
  if (t.c_cflag & CRTSCTS) return 3;
  if (t.c_iflag & IXON) return 2;
  return 1;
}

// RTS/CTS covers both directions in termios: hardware flow control set for
// one direction is the same setting for the other.
int TSerialLine::SetFlowControl(int Value) {
  if (Value >= 1 && Value <= 3)
    Change([&](termios& t) {
      t.c_iflag &= ~(IXON | IXANY);
      if (Value == 2) t.c_iflag |= IXON;
      if (Value == 3)
        t.c_cflag |= CRTSCTS;
      else
        t.c_cflag &= ~CRTSCTS;
      return true;
    });
  return FlowControl();
}

// 14 is none, 15 IXOFF, 16 RTS/CTS. Because CRTSCTS is shared, SetFlowControl(3) makes this report
// 16, and SetInboundFlowControl(14) clears outbound RTS/CTS.
int TSerialLine::InboundFlowControl() {
  termios t{};
  if (tcgetattr(FFd, &t) != 0) return 14;
  if (t.c_cflag & CRTSCTS) return 16;
  if (t.c_iflag & IXOFF) return 15;
  return 14;
}

int TSerialLine::SetInboundFlowControl(int Value) {
  if (Value >= 14 && Value <= 16)
    Change([&](termios& t) {
      t.c_iflag &= ~IXOFF;
      if (Value == 15) t.c_iflag |= IXOFF;
      if (Value == 16)
        t.c_cflag |= CRTSCTS;
      else
        t.c_cflag &= ~CRTSCTS;
      return true;
    });
  return InboundFlowControl();
}

// Without modem lines, or when the read fails, the state last set through SetSignal is returned.
bool TSerialLine::Signal(int Bit, bool Virtual) {
  if (!FModemLines) return Virtual;
  int lines = 0;
  if (ioctl(FFd, TIOCMGET, &lines) != 0) return Virtual;
  return (lines & Bit) != 0;
}

// With modem lines, the ioctl result is ignored and the line re-read, so the return is what the
// line reports. Virtual changes only without modem lines.
bool TSerialLine::SetSignal(int Bit, bool On, bool& Virtual) {
  if (!FModemLines) {
    Virtual = On;
    return On;
  }
  int bits = Bit;
  ioctl(FFd, On ? TIOCMBIS : TIOCMBIC, &bits);
  return Signal(Bit, Virtual);
}

bool TSerialLine::Dtr() { return Signal(TIOCM_DTR, FVirtualDtr); }
bool TSerialLine::SetDtr(bool On) { return SetSignal(TIOCM_DTR, On, FVirtualDtr); }
bool TSerialLine::Rts() { return Signal(TIOCM_RTS, FVirtualRts); }
bool TSerialLine::SetRts(bool On) { return SetSignal(TIOCM_RTS, On, FVirtualRts); }

// Not read from the line: this is the state SetBreak last accepted.
bool TSerialLine::Break() { return FBreak; }

// A port that refuses the break (a pseudo-terminal) keeps it as asked.
bool TSerialLine::SetBreak(bool On) {
  if (ioctl(FFd, On ? TIOCSBRK : TIOCCBRK) == 0 || !FModemLines) FBreak = On;
  return FBreak;
}

void TSerialLine::Purge(bool Receive, bool Transmit) {
  if (Receive && Transmit)
    tcflush(FFd, TCIOFLUSH);
  else if (Receive)
    tcflush(FFd, TCIFLUSH);
  else if (Transmit)
    tcflush(FFd, TCOFLUSH);
}

// Only the upper four bits are used. The result is 0 when the line has no modem lines or cannot be
// read.
uint8_t TSerialLine::ModemState() {
  if (!FModemLines) return 0;
  int lines = 0;
  if (ioctl(FFd, TIOCMGET, &lines) != 0) return 0;
  uint8_t state = 0;
  if (lines & TIOCM_CD) state |= 0x80;
  if (lines & TIOCM_RI) state |= 0x40;
  if (lines & TIOCM_DSR) state |= 0x20;
  if (lines & TIOCM_CTS) state |= 0x10;
  return state;
}

// Each bit marks a counter that moved since the last call or construction: 0x02 overrun, 0x04
// parity, 0x08 framing, 0x10 break. The snapshot is then renewed, so a frame count going from 3 to
// 5 gives 0x08 once and 0 on the next call.
uint8_t TSerialLine::LineErrors() {
  if (!FHasCounters) return 0;
  serial_icounter_struct ic{};
  if (ioctl(FFd, TIOCGICOUNT, &ic) != 0) return 0;
  uint8_t errors = 0;
  if (ic.overrun != FOverrun || ic.buf_overrun != FBufOverrun) errors |= 0x02;
  if (ic.parity != FParity) errors |= 0x04;
  if (ic.frame != FFrame) errors |= 0x08;
  if (ic.brk != FBrk) errors |= 0x10;
  FFrame = ic.frame;
  FOverrun = ic.overrun;
  FParity = ic.parity;
  FBrk = ic.brk;
  FBufOverrun = ic.buf_overrun;
  return errors;
}

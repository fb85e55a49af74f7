// The telnet reader and the RFC 2217 server side on arbitrary client bytes,
// fed in pieces whose sizes come from the input itself, against a line that
// takes any value. Whatever arrives: no crash, no read out of bounds; data
// for the port only while the stream is readable; every answer a complete
// telnet sequence the reader reads back without an error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "halden/server/Rfc2217Protocol.h"

namespace {

class TAnyLine : public IComLine {
 public:
  uint32_t BaudRate() override { return FRate; }
  uint32_t SetBaudRate(uint32_t V) override { return FRate = (V % 7 == 0 ? FRate : V); }
  int DataSize() override { return FSize; }
  int SetDataSize(int V) override { return FSize = (V >= 5 && V <= 8) ? V : FSize; }
  int Parity() override { return 1; }
  int SetParity(int) override { return 1; }
  int StopSize() override { return 1; }
  int SetStopSize(int) override { return 1; }
  int FlowControl() override { return 1; }
  int SetFlowControl(int) override { return 1; }
  int InboundFlowControl() override { return 14; }
  int SetInboundFlowControl(int) override { return 14; }
  bool Dtr() override { return FDtr; }
  bool SetDtr(bool On) override { return FDtr = On; }
  bool Rts() override { return false; }
  bool SetRts(bool) override { return false; }
  bool Break() override { return false; }
  bool SetBreak(bool) override { return false; }
  void Purge(bool, bool) override {}
  uint8_t ModemState() override { return static_cast<uint8_t>(++FTick * 16); }
  bool HasModemLines() override { return true; }
  uint8_t LineErrors() override { return static_cast<uint8_t>(FTick * 2); }

 private:
  uint32_t FRate = 9600;
  int FSize = 8;
  bool FDtr = false;
  uint8_t FTick = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TAnyLine line;
  TRfc2217Protocol protocol(line, "Halden fuzz");
  std::string output = protocol.Greeting();
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  std::size_t pos = 0;
  bool alive = true;
  while (pos < input.size()) {
    const std::size_t step = 1 + static_cast<uint8_t>(input[pos]) % 17;
    std::string toPort;
    const bool ok = protocol.FromClient(std::string_view(input).substr(pos, step), toPort);
    if (!alive && !toPort.empty()) std::abort();  // nothing after an error
    alive = alive && ok;
    protocol.FromPort(toPort);  // echoed, as a device would
    protocol.CheckLineState();
    output += protocol.TakeOutput();
    pos += step;
  }
  // The server's own stream is well formed.
  TTelnetReader reader;
  std::vector<TTelnetEvent> events;
  reader.Feed(output, events);
  if (reader.Failed() || reader.Pending()) std::abort();
  return 0;
}

// The command table: devices attached to the KKT (presenter, bill acceptor),
// the IBM printer status, the modem, the network ping and the payment
// token.

#include "tessel/PeripheralCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the peripheral entries to T through Add, which sets the same flag for every entry and
// wraps the single method into the methods list.
void AddPeripheralCommands(std::vector<TCommandDef>& T) {
  // It captures T by reference, and the request and answer lists are moved into the new entry.
  const auto Add = [&](std::uint16_t Code, const char* Name, std::vector<TFieldDef> Request,
                       std::vector<TFieldDef> Answer, M Method, const char* Note) {
    T.push_back({Code, Name, true, std::move(Request), std::move(Answer), {Method}, Note});
  };
  Add(cmd::kPresenterOutput, "Presenter output",
      {UInt("Type", 1, {P::ReceiptOutputType}, "0 out, 1 hold, 2 out and hold")}, {},
      M::OutputReceipt, "Models without a presenter answer 55.");
  Add(cmd::kPresenterOpenScreen, "Open presenter screen", {}, {}, M::OpenScreen,
      "Models without a presenter answer 55.");
  Add(cmd::kPresenterCloseScreen, "Close presenter screen", {}, {}, M::CloseScreen,
      "Models without a presenter answer 55.");
  // StatusBytes is built once here and goes into both IBM status answers.
  std::vector<TFieldDef> StatusBytes;
  const P Bytes[] = {P::IBMStatusByte1, P::IBMStatusByte2, P::IBMStatusByte3, P::IBMStatusByte4,
                     P::IBMStatusByte5, P::IBMStatusByte6, P::IBMStatusByte7, P::IBMStatusByte8};
  // Example: I = 0 makes Byte1 bound to IBMStatusByte1, and I = 7 makes Byte8 bound to
  // IBMStatusByte8.
  for (int I = 0; I < 8; ++I)
    StatusBytes.push_back(UInt(("Byte" + std::to_string(I + 1)).c_str(), 1, {Bytes[I]}));
  // The answer is the date, the counters and the shift fields, then the eight status bytes, then
  // the flags byte. Example: flags 0x0B have bits 0, 1 and 3 set, meaning serialised, fiscalised
  // and shift open.
  Add(cmd::kIBMStatus, "IBM printer status", {},
      Join({{Date("Date", {P::Date}), Time("Time", {P::Time}),
             UInt("LastShift", 2, {P::SessionNumber}, "the last closed shift"),
             UInt("Document", 4, {P::IBMDocumentNumber}),
             UInt("Sales", 4, {P::IBMLastSaleReceiptNumber}),
             UInt("Buys", 4, {P::IBMLastBuyReceiptNumber}),
             UInt("SaleReturns", 4, {P::IBMLastReturnSaleReceiptNumber}),
             UInt("BuyReturns", 4, {P::IBMLastReturnBuyReceiptNumber}),
             UInt("ShiftDay", 1, {P::IBMSessionDay}), UInt("ShiftMonth", 1, {P::IBMSessionMonth}),
             UInt("ShiftYear", 1, {P::IBMSessionYear}, "two digits"),
             UInt("ShiftHour", 1, {P::IBMSessionHour}), UInt("ShiftMin", 1, {P::IBMSessionMin}),
             UInt("ShiftSec", 1, {P::IBMSessionSec}), Money("Cash", {P::Summ1})},
            StatusBytes,
            {UInt("Flags", 1, {P::IBMFlags},
                  "bit 0 serialised, 1 fiscalised, 2 activated, 3 shift open, 4 24 hours over")}}),
      M::GetIBMStatus, "The status in the form of an IBM-compatible fiscal printer.");
  // The short status reuses the same eight bytes, but in its flags byte only bit 0 is named: the
  // print buffer is empty.
  Add(cmd::kIBMShortStatus, "IBM printer short status", {},
      Join({StatusBytes, {UInt("Flags", 1, {P::IBMFlags}, "bit 0 the print buffer is empty")}}),
      M::GetShortIBMStatus, "The status bytes alone.");
  Add(cmd::kCashAcceptorStatus, "Bill acceptor status", {},
      {UInt("Polling", 1, {P::CashAcceptorPollingMode}, "0 off, 1 on"), UInt("Poll1", 1, {P::Poll1}),
       UInt("Poll2", 1, {P::Poll2}), Text("Description", 0, {P::PollDescription})},
      M::GetCashAcceptorStatus, "Models without a bill acceptor answer 55.");
  // The one-byte Set chooses which registers are meant, and the entry declares no answer fields.
  Add(cmd::kCashAcceptorRegisters, "Bill acceptor registers",
      {UInt("Set", 1, {P::RegisterNumber}, "0 receipt, 1 shift, 2 all")}, {},
      M::GetCashAcceptorRegisters, "Models without a bill acceptor answer 55.");
  // The one-byte Type selects one of 24 banknote kinds, and the four-byte Count answers how many
  // were taken.
  Add(cmd::kBanknoteCount, "Banknote count", {UInt("Type", 1, {P::BanknoteType}, "0..23")},
      {UInt("Count", 4, {P::BanknoteCount})}, M::ReadBanknoteCount,
      "Models without a bill acceptor answer 55.");
  Add(cmd::kCashAcceptorReport, "Bill acceptor report", {}, {}, M::CashAcceptorReport,
      "Models without a bill acceptor answer 55.");
  // Reading and writing share ParameterNumber and ParameterValue, so one number names the same
  // parameter for both.
  Add(cmd::kReadModemParameter, "Read modem parameter",
      {UInt("Number", 1, {P::ParameterNumber})}, {Text("Value", 0, {P::ParameterValue})},
      M::ReadModemParameter, "02 for a parameter the modem does not have or that is written only.");
  Add(cmd::kWriteModemParameter, "Write modem parameter",
      {UInt("Number", 1, {P::ParameterNumber}), Text("Value", 0, {P::ParameterValue})}, {},
      M::WriteModemParameter, "02 for a parameter the modem does not have or that is read only.");
  // Time is two bytes, so it holds at most 65535 ms.
  Add(cmd::kPing, "Ping", {Text("URL", 0, {P::URL})},
      {UInt("Result", 1, {P::PingResult}, "0 answered, 1 no answer"), UInt("Time", 2, {P::PingTime}, "ms")},
      M::Ping, "The device pings a host through its network link.");
  Add(cmd::kMonoToken, "Mono payment token", {}, {Text("Token", 0, {P::Token})},
      M::GenerateMonoToken, "Models without the payment service answer 55.");
}

}  // namespace tessel::commands

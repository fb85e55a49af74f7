// The command table: the tax officer's functions and the country variants'
// registration numbers. FN models register through the FN: of these they
// carry out the read-outs of their registrations and shifts and the fiscal
// reports over them, and answer 55 to the rest.

#include "tessel/PeripheralCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

void AddTaxOfficerCommands(std::vector<TCommandDef>& T) {
  // Every entry gets the same flag and exactly one method; Add takes the field vectors by value
  // and moves them in, so the shared vectors below are copied at each call.
  const auto Add = [&](std::uint16_t Code, const char* Name, std::vector<TFieldDef> Request,
                       std::vector<TFieldDef> Answer, M Method, const char* Note) {
    T.push_back({Code, Name, true, std::move(Request), std::move(Answer), {Method}, Note});
  };
  // Shared by the two fiscalization commands, whose requests and answers are the same.
  const std::vector<TFieldDef> FiscalizationRequest = {
      UInt("NewPassword", 4, {P::NewPasswordTI}, "the new tax inspector password"),
      Text("RNM", 16, {P::RNM}), Text("INN", 12, {P::INN})};
  const std::vector<TFieldDef> FiscalizationAnswer = {
      UInt("Number", 1, {P::RegistrationNumber}), UInt("Free", 1, {P::FreeRegistration}),
      UInt("Shift", 2, {P::SessionNumber}), Date("Date", {P::Date})};
  // The answer of the range command and of both fiscal reports, and the first four answer fields
  // of both short reports.
  const std::vector<TFieldDef> Range = {
      Date("FirstDate", {P::FirstSessionDate}), Date("LastDate", {P::LastSessionDate}),
      UInt("FirstShift", 2, {P::FirstSessionNumber}), UInt("LastShift", 2, {P::LastSessionNumber})};
  // Here Summ2 carries Buy and Summ3 ReturnSale, while the fiscal memory totals command puts
  // ReturnSale in Summ2 and Buy in Summ3; what each Summ parameter holds is set per command.
  const std::vector<TFieldDef> Sums = {Money("Sale", {P::Summ1}), Money("Buy", {P::Summ2}),
                                      Money("ReturnSale", {P::Summ3}),
                                      Money("ReturnBuy", {P::Summ4})};
  Add(cmd::kTaxFiscalization, "Fiscalization", FiscalizationRequest, FiscalizationAnswer,
      M::Fiscalization, "The fiscal memory's registration with a tax inspector password. FN models answer 55.");
  Add(cmd::kTaxFiscalizationLongRNM, "Fiscalization with long RNM", FiscalizationRequest,
      FiscalizationAnswer, M::FiscalizationWithLongRNM, "The Belarusian variant. FN models answer 55.");
  // The answer carries the stored password in the same parameter that the fiscalization request
  // uses for the new one.
  Add(cmd::kTaxFiscalizationParams, "Fiscalization parameters",
      {UInt("Number", 1, {P::RegistrationNumber}, "1: the first registration")},
      {UInt("Password", 4, {P::NewPasswordTI}, "0: FN models keep no tax inspector password"),
       Text("RNM", 20, {P::RNM}), Text("INN", 12, {P::INN}),
       UInt("Shift", 2, {P::SessionNumber}, "the last shift closed before it"), Date("Date", {P::Date})},
      M::GetFiscalizationParameters, "The registration of that number among the FN's registration reports; 08 for none.");
  Add(cmd::kTaxRangeDatesAndSessions, "Range of dates and shifts", {}, Range,
      M::GetRangeDatesAndSessions, "The first and last shift the FN closed; 08 before the first.");
  // ReportType 0 asks for the short form and 1 for the full one; the request gives the range by
  // dates, and the answer fills all four Range fields, dates and shift numbers alike.
  Add(cmd::kTaxReportDates, "Fiscal report by dates",
      {UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
       Date("FirstDate", {P::FirstSessionDate}), Date("LastDate", {P::LastSessionDate})},
      Range, M::FiscalReportForDatesRange, "Prints the shifts closed in the range; 08 for none.");
  // The same report, with the range given by shift numbers instead of dates.
  Add(cmd::kTaxReportSessions, "Fiscal report by shifts",
      {UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
       UInt("FirstShift", 2, {P::FirstSessionNumber}), UInt("LastShift", 2, {P::LastSessionNumber})},
      Range, M::FiscalReportForSessionRange, "Prints the shifts in the range; 08 for none.");
  // No fields either way.
  Add(cmd::kTaxInterruptReport, "Interrupt full report", {}, {}, M::InterruptFullReport,
      "Ends a fiscal report being printed; nothing being printed is no error.");
  Add(cmd::kTaxOperationalReport, "Operational tax report", {}, {}, M::PrintOperationalTaxReport,
      "The tax inspector's report of the fiscal memory. FN models answer 55.");
  // The answer is eight fields: the four of Range, then the four sums.
  Add(cmd::kTaxShortReportSessions, "Short report by shifts",
      {UInt("FirstShift", 2, {P::FirstSessionNumber}), UInt("LastShift", 2, {P::LastSessionNumber})},
      Join({Range, Sums}), M::GetShortReportInSessionRange, "The journal's totals. FN models answer 55.");
  Add(cmd::kTaxShortReportDates, "Short report by dates",
      {Date("FirstDate", {P::FirstSessionDate}), Date("LastDate", {P::LastSessionDate})},
      Join({Range, Sums}), M::GetShortReportInDatesRange, "The journal's totals. FN models answer 55.");
  // Date and Shift reuse the parameters of the fiscalization answer; the journal's number is a
  // text field on its own parameter.
  Add(cmd::kTaxEKLZActivationParams, "Journal activation parameters",
      {UInt("Number", 1, {P::RegistrationNumber})},
      {Date("Date", {P::Date}), UInt("Shift", 2, {P::SessionNumber}), Text("Number", 0, {P::EKLZNumber})},
      M::ReadEKLZActivizationParams, "The journal's activation. FN models answer 55.");
  Add(cmd::kLongSerialAndRNM, "Long serial number and RNM", {},
      {Text("Serial", 16, {P::SerialNumber}), Text("RNM", 0, {P::RNM})},
      M::GetLongSerialNumberAndLongRNM, "The RNM of the last registration; empty before it.");
  // The serial goes into the same parameter that the read command above answers with.
  Add(cmd::kSetLongSerial, "Set long serial number", {Text("Serial", 16, {P::SerialNumber})}, {},
      M::SetLongSerialNumber, "As the serial-number command: once, while the number is zeros.");
  // The write and read pair go through the one RNM parameter, the same one the fiscalization
  // request uses.
  Add(cmd::kWriteRNMTj, "Write Tajik RNM", {Text("RNM", 0, {P::RNM})}, {}, M::WriteRNMTj,
      "The Tajik variant. FN models answer 55.");
  Add(cmd::kReadRNMTj, "Read Tajik RNM", {}, {Text("RNM", 0, {P::RNM})}, M::ReadRNMTj,
      "The Tajik variant. FN models answer 55.");
}

}  // namespace tessel::commands

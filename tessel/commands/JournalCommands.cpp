// The command table: commands of the electronic control journal of the older model.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the older model's electronic control journal commands to T: three state queries, the
// registration number, archive and activation commands, the data-stream reader, and reports that
// each come printed or as data. Local helpers build the repeated shapes: Plain makes a command
// with no fields and Report makes one with request fields only. The entries also share one note
// string and the Dates, Shifts, Shift and Kpk field sets. Groups.h lists this group among those
// whose answers BuildTable leaves as stated, so the answer fields here are the whole answer, with
// no operator number before them.
void AddJournalCommands(std::vector<TCommandDef>& T) {
  // ---- The electronic control journal of the older model ---------------------
  {
    // One pointer reused as the note of every entry whose only remark is the FN models' answer.
    const char* FN55 = "FN models answer 55.";
    // Captures T by reference and pushes an entry with no request or answer fields and a single
    // method.
    const auto Plain = [&](std::uint16_t Code, const char* Name, M Method, const char* Note) {
      T.push_back({Code, Name, true, {}, {}, {Method}, Note});
    };
    // Dates and Shifts both start with the 1-byte report type. The date form is 1 + 3 + 3 = 7
    // bytes and the shift form 1 + 2 + 2 = 5.
    const std::vector<TFieldDef> Dates = {
        UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
        Date("FirstDate", {P::FirstSessionDate}), Date("LastDate", {P::LastSessionDate})};
    const std::vector<TFieldDef> Shifts = {
        UInt("ReportType", 1, {P::ReportType}, "0 short, 1 full"),
        UInt("FirstShift", 2, {P::FirstSessionNumber}), UInt("LastShift", 2, {P::LastSessionNumber})};
    // Takes the vector by value, so Dates and Shifts stay unchanged for the shift reports. The
    // department goes at index 1, after the report type, which turns Dates into ReportType,
    // Department, FirstDate, LastDate: 8 bytes in all.
    const auto WithDepartment = [](std::vector<TFieldDef> F) {
      F.insert(F.begin() + 1, UInt("Department", 1, {P::Department}, "1..16"));
      return F;
    };
    // Moves the request vector into the new entry and leaves the answer empty, because each report
    // either prints or starts the stream that Journal data reads.
    const auto Report = [&](std::uint16_t Code, const char* Name, std::vector<TFieldDef> Request,
                            M Method, const char* Note) {
      T.push_back({Code, Name, true, std::move(Request), {}, {Method}, Note});
    };
    // Single fields that are copied into a one-element request wherever {Shift} or {Kpk} appears
    // below.
    const TFieldDef Shift = UInt("Shift", 2, {P::SessionNumber});
    const TFieldDef Kpk = UInt("KPK", 4, {P::KPKNumber}, "the journal document's number");
    // The fixed answer is 3 + 3 + 5 + 4 + 1 = 16 bytes before the number text. A Flags byte of 64,
    // for example, sets only bit 6, an open shift.
    T.push_back({cmd::kEKLZCode1Report,
                 "Journal state by code 1",
                 true,
                 {},
                 {Date("Date", {P::LastKPKDate}), Time("Time", {P::LastKPKTime}),
                  Money("Total", {P::LastKPKDocumentResult}), UInt("KPK", 4, {P::LastKPKNumber}),
                  UInt("Flags", 1, {P::EKLZFlags},
                       "bits 0-1 document type, 2 archive open, 3 activated, 4 report mode, "
                       "5 document open, 6 shift open, 7 device error"),
                  Text("Number", 0, {P::EKLZNumber})},
                 {M::GetEKLZCode1Report},
                 "The journal's last document and flags. FN models answer 55."});
    // The answer is a 2-byte shift number followed by four 5-byte money totals, 22 bytes in all.
    T.push_back({cmd::kEKLZCode2Report,
                 "Journal state by code 2",
                 true,
                 {},
                 {UInt("Shift", 2, {P::SessionNumber}), Money("Sale", {P::Summ1}),
                  Money("Buy", {P::Summ2}), Money("ReturnSale", {P::Summ3}),
                  Money("ReturnBuy", {P::Summ4})},
                 {M::GetEKLZCode2Report},
                 "The current (or last) shift's totals in the journal. FN models answer 55."});
    // The answer is 1 + 2 + 2 + 4 = 9 bytes: status, queue size, then the shift and document
    // numbers of the transmission.
    T.push_back({cmd::kEKLZCode3Report,
                 "Journal state by code 3",
                 true,
                 {},
                 {UInt("Status", 1, {P::TransmitStatus}), UInt("Queue", 2, {P::TransmitQueueSize}),
                  UInt("Shift", 2, {P::TransmitSessionNumber}),
                  UInt("Document", 4, {P::TransmitDocumentNumber})},
                 {M::GetEKLZCode3Report},
                 "The journal's data transmission. FN models answer 55."});
    T.push_back({cmd::kEKLZSerialNumber,
                 "Journal registration number",
                 true,
                 {},
                 {Text("Number", 0, {P::EKLZNumber})},
                 {M::GetEKLZSerialNumber},
                 FN55});
    // The first of the stream-starting commands; its lines are read back one at a time with
    // Journal data.
    Plain(cmd::kEKLZActivationResultData, "Journal activation result as data",
          M::GetEKLZActivizationResult, "Starts the stream of the activation report's lines.");
    Plain(cmd::kEKLZInitArchive, "Journal archive initialisation", M::InitEKLZArchive,
          "Empties the archive of a journal not yet activated; needs the administrator.");
    Plain(cmd::kEKLZActivate, "Journal activation", M::EKLZActivization,
          "Activates the journal once; needs the administrator and a closed shift.");
    Plain(cmd::kEKLZPrintActivationResult, "Journal activation result", M::EKLZActivizationResult,
          "Prints the activation report.");
    Plain(cmd::kEKLZCloseArchive, "Journal archive closing", M::CloseEKLZArchive,
          "Closes the archive; no shift or receipt follows. Needs the administrator and a closed "
          "shift.");
    Plain(cmd::kEKLZTestArchive, "Journal archive test", M::TestEKLZArchiveIntegrity, FN55);
    Plain(cmd::kEKLZInterrupt, "Journal interrupt", M::EKLZInterrupt,
          "Ends the journal's data stream or printing.");
    T.push_back({cmd::kEKLZSetResultCode,
                 "Journal result code",
                 true,
                 {UInt("Code", 1, {P::EKLZResultCode})},
                 {},
                 {M::SetEKLZResultCode},
                 "Sets the journal's error code that the status shows (0: none)."});
    // Each call returns one line of whichever stream the last as-data command started, so a reader
    // loops on it until error 169.
    T.push_back({cmd::kEKLZData,
                 "Journal data",
                 true,
                 {},
                 {Text("Line", 0, {P::EKLZData})},
                 {M::GetEKLZData},
                 "The next line of the stream a data request started; error 169 at its end."});
    Plain(cmd::kEKLZStopPrinting, "Journal report printing stop", M::StopEKLZDocumentPrinting,
          FN55);
    // Each report below comes as a printed command and an as-data command with the same request
    // fields, so changing one layout means changing its pair as well.
    Report(cmd::kEKLZDepartmentDates, "Journal department report by dates",
           WithDepartment(Dates), M::EKLZDepartmentReportInDatesRange, "Printed.");
    Report(cmd::kEKLZDepartmentDatesData, "Journal department report by dates as data",
           WithDepartment(Dates), M::GetEKLZDepartmentReportInDatesRange, "Starts the stream.");
    Report(cmd::kEKLZDepartmentShifts, "Journal department report by shifts",
           WithDepartment(Shifts), M::EKLZDepartmentReportInSessionsRange, "Printed.");
    Report(cmd::kEKLZDepartmentShiftsData, "Journal department report by shifts as data",
           WithDepartment(Shifts), M::GetEKLZDepartmentReportInSessionsRange, "Starts the stream.");
    Report(cmd::kEKLZShiftDates, "Journal shift report by dates", Dates,
           M::EKLZSessionReportInDatesRange, "Printed.");
    Report(cmd::kEKLZShiftDatesData, "Journal shift report by dates as data", Dates,
           M::GetEKLZSessionReportInDatesRange, "Starts the stream.");
    Report(cmd::kEKLZShiftShifts, "Journal shift report by shifts", Shifts,
           M::EKLZSessionReportInSessionsRange, "Printed.");
    Report(cmd::kEKLZShiftShiftsData, "Journal shift report by shifts as data", Shifts,
           M::GetEKLZSessionReportInSessionsRange, "Starts the stream.");
    // A one-field request of 2 bytes. A shift that is still open gives error A8 rather than
    // totals.
    Report(cmd::kEKLZPrintShiftTotal, "Journal shift totals", {Shift}, M::ReadEKLZSessionTotal,
           "Printed; a shift not yet closed has none (error A8).");
    Report(cmd::kEKLZShiftTotalData, "Journal shift totals as data", {Shift},
           M::GetEKLZSessionTotal, "Starts the stream.");
    Report(cmd::kEKLZPrintJournal, "Journal control tape of a shift", {Shift},
           M::EKLZJournalOnSessionNumber, "Printed.");
    Report(cmd::kEKLZJournalData, "Journal control tape of a shift as data", {Shift},
           M::GetEKLZJournal, "Starts the stream.");
    // The KPK number, 4 bytes in the request, selects one journal document.
    Report(cmd::kEKLZPrintDocument, "Journal document", {Kpk}, M::ReadEKLZDocumentOnKPK,
           "Printed.");
    Report(cmd::kEKLZDocumentData, "Journal document as data", {Kpk}, M::GetEKLZDocument,
           "Starts the stream.");
  }
}

}  // namespace tessel::commands

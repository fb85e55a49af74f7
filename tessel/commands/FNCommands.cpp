// The command table: fiscal storage commands: status, documents, registration, TLV, receipts.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the fiscal storage entries to the command table T. Each entry gives, in order, the
// command code, its title, a flag that is true for every entry here, the request fields, the
// answer fields, the method ids that use it and a note. Each field lists the properties it is tied
// to, so several entries can share one property.
void AddFNCommands(std::vector<TCommandDef>& T) {
  // ---- FN (fiscal storage) ------------------------------------------------
  T.push_back({cmd::kFNStatus,
               "FN status",
               true,
               {},
               {UInt("LifeState", 1, {P::FNLifeState}, "bit mask of the FN's life phases"),
                UInt("CurrentDocument", 1, {P::FNCurrentDocument}, "type of the open document"),
                UInt("DocumentData", 1, {P::FNDocumentData}, "1: data of the document received"),
                UInt("SessionState", 1, {P::FNSessionState}, "0 shift closed, 1 open"),
                UInt("WarningFlags", 1, {P::FNWarningFlags}),
                Date("Date", {P::Date}, "date of the last document"), Time("Time", {P::Time}),
                Text("SerialNumber", 16, {P::SerialNumber}, "the FN's number"),
                UInt("DocumentNumber", 4, {P::DocumentNumber}, "number of the last document")},
               {M::FNGetStatus},
               ""});
  // Answers only the serial number, under the same property as the 16-character text field of the
  // status entry above.
  T.push_back({cmd::kFNSerial,
               "FN number",
               true,
               {},
               {Text("SerialNumber", 16, {P::SerialNumber})},
               {M::FNGetSerial},
               ""});
  // RegistrationNumber here holds the count of re-registrations done, and is the same property
  // that the request of kFNRegistrationByNumber takes, where 1 stands for the registration itself.
  T.push_back({cmd::kFNExpiration,
               "FN validity",
               true,
               {},
               {Date("Date", {P::Date}, "the last day the FN serves"),
                UInt("FreeRegistration", 1, {P::FreeRegistration}, "re-registrations left"),
                UInt("RegistrationNumber", 1, {P::RegistrationNumber}, "re-registrations done")},
               {M::FNGetExpirationTime},
               ""});
  T.push_back({cmd::kFNVersion,
               "FN version",
               true,
               {},
               {Text("SoftVersion", 16, {P::FNSoftVersion}),
                UInt("SoftType", 1, {P::FNSoftType}, "0 debugging, 1 serial")},
               {M::FNGetVersion},
               ""});
  // Answer only, with mixed units: the five-year resource counts documents, the thirty-day one
  // kilobytes, and the last two fields are per cents.
  T.push_back(
      {cmd::kFNFreeMemory,
       "FN free memory",
       true,
       {},
       {UInt("FiveYearResource", 4, {P::FN5YearResource}, "documents the archive can still take"),
        UInt("ThirtyDayResource", 4, {P::FN30DayResource},
             "kilobytes left for documents waiting for the OFD"),
        UInt("FreeMemory", 1, {P::FreeMemorySize}, "per cent of the archive still free"),
        UInt("MarkingFill", 1, {P::FNMarkingFillPercentage},
             "per cent of the marking notification storage in use")},
       {M::FNGetFreeMemoryResource},
       ""});
  // Sends and gets no fields. It undoes what a begin entry below or kFNOperation opened, together
  // with the tags sent for it through kFNSendTLV.
  T.push_back({cmd::kFNCancelDocument,
               "FN cancel document",
               true,
               {},
               {},
               {M::FNCancelDocument},
               "Drops the document begun in the FN with the tags sent for it, and an open "
               "receipt; with nothing open it does nothing."});

  // Registration.
  const auto DocumentResult = [] {
    // Builds a fresh list on each call. The registration, re-registration, archive closing,
    // settlement report, receipt closing and both correction builds all include these two fields,
    // so a change here reaches all of them.
    return std::vector<TFieldDef>{
        UInt("DocumentNumber", 4, {P::DocumentNumber}, "number of the document made"),
        UInt("FiscalSign", 4, {P::FiscalSign},
             "its fiscal sign; the driver also sets FiscalSignAsString")};
  };
  // What the FN tells of one of its documents; the fields that do not belong
  // to the document's type are zero or empty.
  const auto DocumentRecord = [] {
    // Shared by kFNRegistrationResult, kFNRegistrationByNumber and kFNFindDocument. Its Date2 and
    // Time2 carry the settlement report's first unsent document, whereas kFNCalculationReport puts
    // that date into Date and Time.
    return std::vector<TFieldDef>{
        UInt("DocumentType", 1, {P::DocumentType},
             "1 registration, 2 shift opened, 3 receipt, ..."),
        UInt("OFDTicketReceived", 1, {P::OFDTicketReceived}, "1: the OFD's ticket arrived"),
        Date("Date", {P::Date}),
        Time("Time", {P::Time}),
        UInt("DocumentNumber", 4, {P::DocumentNumber}),
        UInt("FiscalSign", 4, {P::FiscalSign}),
        Text("INN", 12, {P::INN}, "registration, re-registration, FN closing"),
        Text("INNOFD", 12, {P::INNOFD}),
        Text("RegistrationNumber", 20, {P::KKTRegistrationNumber}),
        UInt("TaxType", 1, {P::TaxType}, "tax systems, bit mask"),
        UInt("WorkMode", 1, {P::WorkMode}, "bit mask"),
        UInt("WorkModeEx", 1, {P::WorkModeEx}, "bit mask"),
        UInt("ReasonCode", 1, {P::RegistrationReasonCode}, "re-registration"),
        UInt("ReasonCodeEx", 4, {P::RegistrationReasonCodeEx}, "re-registration, FFD 1.2"),
        UInt("SessionNumber", 4, {P::SessionNumber}, "shift reports and receipts"),
        UInt("OperationType", 1, {P::OperationType}, "receipts: 1 income .. 4 return of expense"),
        Money("Summ1", {P::Summ1}, "receipts: the sum"),
        UInt("DocumentCount", 4, {P::DocumentCount}, "settlement report: documents not sent"),
        Date("Date2", {P::Date2}, "settlement report: the first document not sent"),
        Time("Time2", {P::Time2})};
  };
  // The one request layout of both the registration and the re-registration reports, so any field
  // added here is sent by both commands.
  const auto RegistrationRequest = [] {
    return std::vector<TFieldDef>{
        Text("INN", 12, {P::INN}, "10 or 12 digits"),
        Text("RegistrationNumber", 20, {P::KKTRegistrationNumber}, "16 digits with check digits"),
        UInt("TaxType", 1, {P::TaxType}, "tax systems, bit mask"),
        UInt("WorkMode", 1, {P::WorkMode}, "bit mask"),
        UInt("ReasonCode", 1, {P::RegistrationReasonCode}, "reason of a re-registration")};
  };
  // The first step of a registration. After it, tags go through kFNSendTLV, and then the build
  // entry that fits ReportType makes the report.
  T.push_back({cmd::kFNBeginRegistration,
               "FN begin registration report",
               true,
               {UInt("ReportType", 1, {P::ReportTypeInt},
                     "0 registration, 1 re-registration with a new FN, 2 re-registration")},
               {},
               {M::FNBeginRegistrationReport},
               "Lets tags be sent for the report before it is built. Administrator."});
  // Without a begun report it registers a new FN outright, so the begin and tag steps can be
  // skipped. The request carries only part of the report; the device tables supply the rest.
  T.push_back({cmd::kFNBuildRegistration,
               "FN registration report",
               true,
               RegistrationRequest(),
               DocumentResult(),
               {M::FNBuildRegistrationReport},
               "Builds the report begun, else the registration of a new FN. The other data of "
               "the report come from the device tables. Administrator, shift closed."});
  // Shares its request and answer layouts with the entry above; only the method id and the note
  // differ.
  T.push_back({cmd::kFNBuildReregistration,
               "FN re-registration report",
               true,
               RegistrationRequest(),
               DocumentResult(),
               {M::FNBuildReregistrationReport},
               "Builds the report begun, else the report of changed registration data (or, on a "
               "new FN of a registered device, of the FN's replacement)."});
  // Empty request: it always answers the last registration report, in the DocumentRecord layout.
  T.push_back({cmd::kFNRegistrationResult,
               "FN registration result",
               true,
               {},
               DocumentRecord(),
               {M::FNGetFiscalizationResult},
               "The last registration report; no data before the registration."});
  // Picks a report by its ordinal; the answer has the same layout as the entry above.
  T.push_back({cmd::kFNRegistrationByNumber,
               "FN registration result by number",
               true,
               {UInt("RegistrationNumber", 1, {P::RegistrationNumber}, "1 the registration, 2 ..")},
               DocumentRecord(),
               {M::FNGetFiscalizationResultByNumber},
               ""});

  // Tags.
  const auto TlvRequest = [] {
    // Both TLV entries send this pair. Flags bit 0 lets a long list go in several pieces, each
    // holding only whole items.
    return std::vector<TFieldDef>{UInt("Flags", 1, {}, "bit 0: more pieces of the TLV data follow"),
                                  {"Data", W::Bytes, 0, {P::TLVData}, "TLV data, whole items"}};
  };
  // Tags go to the begun document or to the open receipt, so this call sits between a begin entry
  // or kFNOperation and the entry that builds or closes that document.
  T.push_back({cmd::kFNSendTLV,
               "FN send TLV",
               true,
               TlvRequest(),
               {},
               {M::FNSendTLV},
               "Tags for the document being built (a begun document or the open receipt). The "
               "driver's FNSendTag and FNSendSTLVTag send them this way."});
  // Differs from the entry above only in its target. The tags attach to the receipt's last item,
  // so they must follow the kFNOperation that added that item.
  T.push_back({cmd::kFNSendTLVOperation,
               "FN send TLV of an item",
               true,
               TlvRequest(),
               {},
               {M::FNSendTLVOperation},
               "Tags for the last item of the open receipt (FNSendTagOperation, "
               "FNSendSTLVTagOperation)."});

  // Shifts, reports, closing.
  T.push_back({cmd::kFNBeginOpenSession,
               "FN begin opening the shift",
               true,
               {},
               {},
               {M::FNBeginOpenSession},
               ""});
  // Carries no fields, like the opening begin entry before it; tags for the shift document can
  // follow through kFNSendTLV.
  T.push_back({cmd::kFNBeginCloseSession,
               "FN begin closing the shift",
               true,
               {},
               {},
               {M::FNBeginCloseSession},
               ""});
  // SessionState is under the same property as the status entry's shift field, and SessionNumber
  // names the open shift or, when none is open, the last one.
  T.push_back({cmd::kFNSessionParams,
               "FN shift parameters",
               true,
               {},
               {UInt("SessionState", 1, {P::FNSessionState}, "0 closed, 1 open"),
                UInt("SessionNumber", 4, {P::SessionNumber}, "the open or the last shift"),
                UInt("ReceiptNumber", 2, {P::ReceiptNumber}, "receipts in the shift")},
               {M::FNGetCurrentSessionParams},
               ""});
  // Begins the FN's last document; kFNCloseFiscalMode completes it, with any tags sent in between.
  T.push_back({cmd::kFNBeginCloseFiscalMode,
               "FN begin closing the archive",
               true,
               {},
               {},
               {M::FNBeginCloseFiscalMode},
               "Administrator."});
  // Pairs with the begin entry above. Its answer is DocumentResult alone, without the
  // unsent-document fields that the settlement report adds.
  T.push_back({cmd::kFNCloseFiscalMode,
               "FN close the archive",
               true,
               {},
               DocumentResult(),
               {M::FNCloseFiscalMode},
               "The last document of the FN; afterwards the device makes no shifts or receipts. "
               "Administrator, shift closed."});
  // The begin step of the settlement report that kFNCalculationReport builds.
  T.push_back({cmd::kFNBeginCalculationReport,
               "FN begin the settlement report",
               true,
               {},
               {},
               {M::FNBeginCalculationStateReport},
               ""});
  // Places the unsent-document count and the first such document's date and time after
  // DocumentResult. They are bound to P::Date and P::Time, not to the Date2 and Time2 of
  // DocumentRecord.
  T.push_back({cmd::kFNCalculationReport,
               "FN settlement report",
               true,
               {},
               Join({DocumentResult(),
                     {UInt("DocumentCount", 4, {P::DocumentCount}, "documents not sent to the OFD"),
                      Date("Date", {P::Date}, "the first of them"), Time("Time", {P::Time})}}),
               {M::FNBuildCalculationStateReport},
               "The report on the current state of settlements."});

  // The OFD exchange.
  T.push_back({cmd::kFNExchangeStatus,
               "FN OFD exchange status",
               true,
               {},
               {UInt("Status", 1, {P::InfoExchangeStatus},
                     "bit 0 connected, bit 1 a message waits, bit 2 waiting for the OFD's answer"),
                UInt("MessageState", 1, {P::MessageState}, "1: a message is being read"),
                UInt("MessageCount", 2, {P::MessageCount}, "documents waiting for the OFD"),
                UInt("DocumentNumber", 4, {P::DocumentNumber}, "the first of them"),
                Date("Date", {P::Date}), Time("Time", {P::Time})},
               {M::FNGetInfoExchangeStatus},
               "How the OFD answers is a setting of the device (table 19, field 7)."});
  // Answers one field, under the same DocumentCount property as the settlement report's unsent
  // count.
  T.push_back({cmd::kFNUnconfirmedCount,
               "FN documents without a ticket",
               true,
               {},
               {UInt("DocumentCount", 2, {P::DocumentCount})},
               {M::FNGetUnconfirmedDocCount},
               ""});
  // DocumentNumber is both the request and the last answer field, under the same property. The
  // OFD's sign is a raw field of fixed size 18, bound to FiscalSignOFD.
  T.push_back({cmd::kFNOfdTicket,
               "FN OFD ticket",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {Date("Date", {P::Date}, "when the ticket arrived"),
                Time("Time", {P::Time}),
                {"OperatorSign", W::Bytes, 18, {P::FiscalSignOFD}, "the OFD's fiscal sign"},
                UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {M::FNGetOFDTicketByDocNumber},
               "No data for a document still waiting."});

  // Documents.
  T.push_back({cmd::kFNFindDocument,
               "FN find document",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               DocumentRecord(),
               {M::FNFindDocument},
               ""});
  // Opens the reading of one document. After it, kFNReadDocumentTLV is called again and again, and
  // DataLength gives the total of the TLV bytes to come.
  T.push_back({cmd::kFNRequestDocumentTLV,
               "FN request document TLV",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {UInt("DocumentType", 1, {P::DocumentType}),
                UInt("DataLength", 4, {P::DataLength}, "bytes of the document's TLV items")},
               {M::FNRequestFiscalDocumentTLV},
               "Starts reading a document's items."});
  // Each call returns one item or a piece of a long one. Error 8 marks the end, so a reader stops
  // on that code. Like every size-0 field in this table, Data comes last.
  T.push_back(
      {cmd::kFNReadDocumentTLV,
       "FN read document TLV",
       true,
       {},
       {{"Data", W::Bytes, 0, {P::TLVData}, "the next item, or the next piece of a long one"}},
       {M::FNReadFiscalDocumentTLV},
       "Error 8 after the last item."});

  // Receipts.
  T.push_back(
      {cmd::kFNOperation,
       "FN item operation",
       true,
       {UInt("CheckType", 1, {P::CheckType},
             "1 income, 2 return of income, 3 expense, 4 return of expense"),
        Quantity("Quantity", {P::Quantity}), Money("Price", {P::Price}),
        Money("Summ1", {P::Summ1}, "the item's sum, when flag bit 0"),
        Money("TaxValue", {P::TaxValue}, "the item's VAT, when flag bit 1"),
        Bits("Flags", {P::Summ1Enabled, P::TaxValueEnabled, P::DivisionalQuantity},
             "bit 0 sum given, bit 1 VAT given, bit 2 fractional quantity"),
        UInt("Tax1", 1, {P::Tax1}, "VAT rate 1..10"), UInt("Department", 1, {P::Department}),
        UInt("PaymentTypeSign", 1, {P::PaymentTypeSign}, "settlement method 1..7"),
        UInt("PaymentItemSign", 1, {P::PaymentItemSign}, "subject of settlement 1..33"),
        UInt("MeasureUnit", 1, {P::MeasureUnit}), UInt("Numerator", 4, {P::Numerator}),
        UInt("Denominator", 4, {P::Denominator}),
        Text("Text", 0, {P::StringForPrinting}, "the item's name")},
       {},
       {M::FNOperation},
       "Adds an item, opening a receipt of the type when none is open."});
  {
    // The close request: 16 payment sums, 10 VAT sums, then Rounding, TaxType, Flags and the text,
    // 30 fields in this order.
    std::vector<TFieldDef> Close;
    // Sums[I] pairs with the name Summ(I+1), so the array must list Summ1 to Summ16 in order and
    // match the loop's count of 16.
    const P Sums[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,
                      P::Summ7,  P::Summ8,  P::Summ9,  P::Summ10, P::Summ11, P::Summ12,
                      P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    // Likewise TaxValue1 to TaxValue10 in order, for the second loop's 10.
    const P Taxes[] = {P::TaxValue1, P::TaxValue2, P::TaxValue3, P::TaxValue4, P::TaxValue5,
                       P::TaxValue6, P::TaxValue7, P::TaxValue8, P::TaxValue9, P::TaxValue10};
    for (int I = 0; I < 16; ++I) {
      // The description follows the index: 0 is cash, 1 to 12 are electronic, 13 is prepayment, 14
      // postpayment and 15 counter-provision. For example, I = 13 yields Summ14, the prepayment
      // field.
      Close.push_back(Money(("Summ" + std::to_string(I + 1)).c_str(), {Sums[I]},
                            I == 0    ? "cash"
                            : I < 13  ? "electronic payment types"
                            : I == 13 ? "prepayment"
                            : I == 14 ? "postpayment"
                                      : "counter-provision"));
    }
    for (int I = 0; I < 10; ++I) {
      // Only TaxValue1 carries a note. It lists the rates of all ten fields in order, from
      // TaxValue1 at 20% to TaxValue10 at 7/107.
      Close.push_back(Money(("TaxValue" + std::to_string(I + 1)).c_str(), {Taxes[I]},
                            I == 0 ? "VAT sums: 20%, 10%, 0%, 20/120, none, 10/110, 5%, 7%, "
                                     "5/105, 7/107; 0 computed from the items"
                                   : ""));
    }
    Close.push_back(UInt("Rounding", 1, {P::RoundingSumm}, "kopecks off the total, 0..99"));
    Close.push_back(UInt("TaxType", 1, {P::TaxType}, "one tax system bit; 0 the registered one"));
    // Bit 0 switches on rates 7 to 10, that is TaxValue7 to TaxValue10 in the list above.
    Close.push_back(Bits("Flags", {P::AddTaxesEnabled}, "bit 0: the sums of rates 7..10 apply"));
    // The print text comes last, as every size-0 field in this table does.
    Close.push_back(Text("Text", 0, {P::StringForPrinting}));
    // The answer puts Change before the DocumentResult fields; any change is given from the cash
    // sum Summ1.
    T.push_back({cmd::kFNCloseCheckEx,
                 "FN close receipt",
                 true,
                 Close,
                 Join({{Money("Change", {P::Change})}, DocumentResult()}),
                 {M::FNCloseCheckEx},
                 "Closes the open receipt with payments of 16 kinds; change is given from cash."});
  }
  // The begin step of a correction receipt; its tags go through kFNSendTLV before a build entry
  // below makes it.
  T.push_back({cmd::kFNBeginCorrection,
               "FN begin correction receipt",
               true,
               {},
               {},
               {M::FNBeginCorrectionReceipt},
               "Lets tags (1173, 1174, ...) be sent first."});
  // Takes one sum, all of it cash, and answers the receipt number ahead of DocumentResult.
  T.push_back({cmd::kFNBuildCorrection,
               "FN correction receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "1 income, 3 expense"),
                Money("Summ1", {P::Summ1}, "the sum, paid in cash")},
               Join({{UInt("ReceiptNumber", 2, {P::ReceiptNumber})}, DocumentResult()}),
               {M::FNBuildCorrectionReceipt},
               ""});
  // Summ13 to Summ16 are not in this request. Summ2 to Summ6 split Summ1 by payment, for example
  // 1000 as 600 cash and 400 electronic. Summ7 to Summ12 and Summ17 to Summ20 give the per-rate
  // amounts, the last four only when Flags bit 0 is set.
  T.push_back({cmd::kFNBuildCorrection2,
               "FN correction receipt with sums",
               true,
               {UInt("CorrectionType", 1, {P::CorrectionType}, "0 own decision, 1 by order"),
                UInt("CalculationSign", 1, {P::CalculationSign}, "1 income, 3 expense"),
                UInt("TaxType", 1, {P::TaxType}),
                Bits("Flags", {P::AddTaxesEnabled}, "bit 0: the sums 17..20 apply"),
                Money("Summ1", {P::Summ1}, "the sum"),
                Money("Summ2", {P::Summ2}, "cash"),
                Money("Summ3", {P::Summ3}, "electronic"),
                Money("Summ4", {P::Summ4}, "prepayment"),
                Money("Summ5", {P::Summ5}, "postpayment"),
                Money("Summ6", {P::Summ6}, "counter-provision"),
                Money("Summ7", {P::Summ7}, "VAT 20%"),
                Money("Summ8", {P::Summ8}, "VAT 10%"),
                Money("Summ9", {P::Summ9}, "sum at 0%"),
                Money("Summ10", {P::Summ10}, "sum without VAT"),
                Money("Summ11", {P::Summ11}, "VAT 20/120"),
                Money("Summ12", {P::Summ12}, "VAT 10/110"),
                Money("Summ17", {P::Summ17}, "VAT 5%"),
                Money("Summ18", {P::Summ18}, "VAT 7%"),
                Money("Summ19", {P::Summ19}, "VAT 5/105"),
                Money("Summ20", {P::Summ20}, "VAT 7/107")},
               Join({{UInt("ReceiptNumber", 2, {P::ReceiptNumber})}, DocumentResult()}),
               {M::FNBuildCorrectionReceipt2},
               "The payments must add up to the sum."});
  // CheckType here uses its own codes 0 to 3, in a different order from kFNOperation's 1 to 4,
  // under the same property, so a value cannot pass between the two unchanged. The receipt is then
  // completed by items and the FN receipt close.
  T.push_back({cmd::kFNOpenCorrection,
               "FN open correction receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "0 sale, 1 buy, 2 sale return, 3 buy return"),
                UInt("CorrectionType", 1, {P::CorrectionType})},
               {},
               {M::FNOpenCheckCorrection},
               "A correction receipt that items and the FN receipt close complete."});
  // The only entry here with no method ids. Its request and answer are both empty.
  T.push_back({cmd::kFNReplace,
               "Replace the FN (service)",
               true,
               {},
               {},
               {},
               "A new FN, ready for its registration, takes the place of the old one. "
               "Administrator, shift closed. No driver method sends it."});
}

}  // namespace tessel::commands

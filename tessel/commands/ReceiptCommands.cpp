// The command table: shifts and reports, cash and registers, the old journal's version, receipts.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the shift, cash, register, journal and receipt commands to T in that order. Each entry
// gives, in turn, the command code, its name, a flag that is true for every entry here, the
// request fields, the reply fields, the M methods that send it, and a note. An empty list means
// the command sends or returns no fields.
void AddReceiptsCommands(std::vector<TCommandDef>& T) {
  // ---- Shifts and reports -------------------------------------------------
  T.push_back({cmd::kOpenSession, "Open shift", true, {}, {}, {M::OpenSession}, ""});
  // The Z and X reports have the same empty request and reply. They differ only in the method that
  // sends them and in whether the shift stays open.
  T.push_back({cmd::kZReport,
               "Report with cleaning (close shift)",
               true,
               {},
               {},
               {M::PrintReportWithCleaning},
               "Prints the Z report and closes the shift."});
  T.push_back({cmd::kXReport,
               "Report without cleaning",
               true,
               {},
               {},
               {M::PrintReportWithoutCleaning},
               "Prints the X report; the shift stays open."});

  // ---- Cash and registers ----------------------------------------------------
  T.push_back({cmd::kCashIncome,
               "Cash in",
               true,
               {Money("Summ", {P::Summ1})},
               {UInt("DocNumber", 2, {P::OpenDocumentNumber})},
               {M::CashIncome},
               ""});
  // Cash out mirrors cash in field for field: a Money sum bound to Summ1 in, and a two-byte
  // document number bound to OpenDocumentNumber back.
  T.push_back({cmd::kCashOutcome,
               "Cash out",
               true,
               {Money("Summ", {P::Summ1})},
               {UInt("DocNumber", 2, {P::OpenDocumentNumber})},
               {M::CashOutcome},
               "Not more than the cash in the drawer."});
  // The register number goes out as two bytes. The reply's Name is a zero-width Text and, as with
  // every zero-width Text in these tables, it is the last field of its list.
  T.push_back({cmd::kCashReg,
               "Cash register",
               true,
               {UInt("Register", 2, {P::RegisterNumber})},
               {Money("Value", {P::ContentsOfCashRegister}), Text("Name", 0, {P::NameCashReg})},
               {M::GetCashReg},
               "The contents of a cash register; error 0x21 for a number the device lacks."});
  // Unlike the cash registers, an operation register's value comes back as a two-byte UInt rather
  // than Money.
  T.push_back(
      {cmd::kOperationReg,
       "Operation register",
       true,
       {UInt("Register", 2, {P::RegisterNumber})},
       {UInt("Value", 2, {P::ContentsOfOperationRegister}), Text("Name", 0, {P::NameOperationReg})},
       {M::GetOperationReg},
       ""});
  // The drawer number is a single byte, and the command returns nothing.
  T.push_back({cmd::kOpenDrawer,
               "Open drawer",
               true,
               {UInt("Drawer", 1, {P::DrawerNumber})},
               {},
               {M::OpenDrawer},
               ""});

  // Its request has the same shape as the plain cash register command, but the note "4096 .."
  // marks where the extended numbers start. The name is bound to NameCashRegEx rather than
  // NameCashReg, so each command's name property is kept apart.
  T.push_back({cmd::kCashRegEx,
               "Extended cash register",
               true,
               {UInt("Register", 2, {P::RegisterNumber}, "4096 ..")},
               {Money("Value", {P::ContentsOfCashRegister}), Text("Name", 0, {P::NameCashRegEx})},
               {M::GetCashRegEx},
               "The extended cash registers; error 0x21 for a number the device lacks."});

  // ---- The old electronic journal ---------------------------------------------
  T.push_back({cmd::kEKLZVersion,
               "Electronic journal version",
               true,
               {},
               {Text("Version", 0, {P::EKLZVersion})},
               {M::GetEKLZVersion},
               "Only models with the old electronic journal carry it out; FN models answer 55."});

  // ---- Receipts --------------------------------------------------------------
  T.push_back({cmd::kSale,
               "Sale",
               true,
               ItemRequest(),
               {},
               {M::Sale},
               "Opens a sale receipt when none is open."});
  // Sale, Buy, both returns and Storno all take the same ItemRequest() and return nothing. Only
  // the method and the note tell them apart, so a change to ItemRequest() changes all five.
  T.push_back({cmd::kBuy,
               "Buy",
               true,
               ItemRequest(),
               {},
               {M::Buy},
               "Opens a buy receipt when none is open."});
  T.push_back({cmd::kReturnSale,
               "Return of sale",
               true,
               ItemRequest(),
               {},
               {M::ReturnSale},
               "Opens a sale-return receipt when none is open."});
  T.push_back({cmd::kReturnBuy,
               "Return of buy",
               true,
               ItemRequest(),
               {},
               {M::ReturnBuy},
               "Opens a buy-return receipt when none is open."});
  // Storno uses the same item request as a sale, but it removes the item from the open receipt
  // instead of adding one.
  T.push_back({cmd::kStorno,
               "Storno",
               true,
               ItemRequest(),
               {},
               {M::Storno},
               "Takes an item back out of the open receipt."});
  // The request is three lists joined in order: the four payment sums and the percentage discount,
  // then Taxes(), then the printed text, which stays last. For example, with a total of 150.00 and
  // Summ1 = 200.00 in cash, Change comes back as 50.00.
  T.push_back({cmd::kCloseCheck,
               "Close receipt",
               true,
               Join({{Money("Summ1", {P::Summ1}, "cash"), Money("Summ2", {P::Summ2}),
                      Money("Summ3", {P::Summ3}), Money("Summ4", {P::Summ4}),
                      Quantity("Discount", {P::DiscountOnCheck}, "percent off the receipt")},
                     Taxes(),
                     {Text("Text", 0, {P::StringForPrinting})}}),
               {Money("Change", {P::Change})},
               {M::CloseCheck},
               "Payments by type (1 cash, 2..4 the others); the payments must cover the total; "
               "change is given from cash only."});
  // Discount and Charge share AdjustmentRequest(), as do their storno forms further down. All four
  // reply with nothing.
  T.push_back({cmd::kDiscount, "Discount", true, AdjustmentRequest(), {}, {M::Discount}, ""});
  T.push_back({cmd::kCharge, "Charge", true, AdjustmentRequest(), {}, {M::Charge}, ""});
  // Two methods send this one code. Per the note, the shared-port server also sends it without a
  // caller asking, so a receipt can be cancelled under a client that still thinks it is open.
  T.push_back({cmd::kCancelCheck,
               "Cancel receipt",
               true,
               {},
               {},
               {M::CancelCheck, M::SysAdminCancelCheck},
               "Cancels the open receipt. The server of shared ports sends it itself when a "
               "lock times out over an open receipt. SysAdminCancelCheck sends "
               "SysAdminPassword."});
  // The subtotal reply is bound to Summ1, the same property that the cash commands' sum and
  // CloseCheck's cash payment use.
  T.push_back({cmd::kSubTotal,
               "Subtotal",
               true,
               {},
               {Money("Subtotal", {P::Summ1})},
               {M::CheckSubTotal},
               "The total of the open receipt so far."});
  // The CheckType codes 0..3 follow the same order as the Sale, Buy, ReturnSale and ReturnBuy
  // entries above.
  T.push_back({cmd::kOpenCheck,
               "Open receipt",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "0 sale, 1 buy, 2 sale return, 3 buy return")},
               {},
               {M::OpenCheck},
               ""});
  T.push_back({cmd::kStornoDiscount,
               "Storno of a discount",
               true,
               AdjustmentRequest(),
               {},
               {M::StornoDiscount},
               ""});
  T.push_back({cmd::kStornoCharge,
               "Storno of a charge",
               true,
               AdjustmentRequest(),
               {},
               {M::StornoCharge},
               ""});
}

}  // namespace tessel::commands

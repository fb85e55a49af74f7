// The command table: payments (Zelvo, online payments, the Kintal terminal).

#include "tessel/PaymentCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the payment entries to T. The three lambdas build fields that several entries share, and
// each call makes new ones.
void AddPaymentsCommands(std::vector<TCommandDef>& T) {
  // The status answers of the query, cancel and refund entries all come from this one-byte field.
  // The 6, 7 and 8 in their notes are values of ZelvoPayStatus.
  const auto Status = [] { return UInt("Status", 1, {P::ZelvoPayStatus}, "1..9"); };
  const auto Response = [] {
    return Text("Response", 0, {P::ZelvoProcessingResponse}, "the processing's answer (JSON)");
  };
  // Both ids are texts of 20 characters. The two create entries answer them first, the server's id
  // and then the client's.
  const auto Ids = [] {
    return std::vector<TFieldDef>{Text("ServerPaymentID", 20, {P::ZelvoServerPaymentID}),
                                  Text("ClientPaymentID", 20, {P::ZelvoClientPaymentID})};
  };
  // The payment link comes back bound to BarCode, after the two ids.
  T.push_back({cmd::kZelvoCreatePayData, "Zelvo: create payment", true,
               {Money("Summ", {P::Summ1})},
               Join({Ids(), {Text("Link", 0, {P::BarCode}, "the payment link, shown as a QR code")}}),
               {M::ZelvoCreatePayData},
               "A payment of the sum in the processing (status 2); 02 for a sum of 0."});
  // Here Response follows the ids in place of a new link, and the link is sent instead, bound to
  // ZelvoCashRegisterCode.
  T.push_back({cmd::kZelvoCreatePayDataByCode, "Zelvo: create payment by link", true,
               {Money("Summ", {P::Summ1}), Text("Link", 0, {P::ZelvoCashRegisterCode})},
               Join({Ids(), {Response()}}), {M::ZelvoCreatePayDataByCode},
               "A payment through the cash register's link; 02 for a link this device did not "
               "make."});
  // In this entry Response is a text of 64 characters, unlike the open-ended one the lambda makes,
  // and it comes before the link.
  T.push_back({cmd::kZelvoCreateCashRegisterCode, "Zelvo: create cash register link", true, {},
               {Text("Response", 64, {P::ZelvoProcessingResponse}),
                Text("Link", 0, {P::ZelvoCashRegisterCode})},
               {M::ZelvoCreateCashRegisterCode}, "The cash register's static payment link."});
  // Status, Flags and Response come in that order. Example: a Flags byte of 1 has bit 0 set, so
  // the status read is final.
  T.push_back({cmd::kZelvoGetPayStatus, "Zelvo: payment status", true,
               {Text("ServerPaymentID", 0, {P::ZelvoServerPaymentID})},
               {Status(), Bits("Flags", {P::ZelvoIsStatusFinal}, "bit 0: the status is final"),
                Response()},
               {M::ZelvoGetPayStatus},
               "A new payment goes on one status a query until it is paid (4); 02 for an unknown "
               "payment."});
  T.push_back({cmd::kZelvoCancel, "Zelvo: cancel payment", true,
               {Text("ServerPaymentID", 0, {P::ZelvoServerPaymentID})}, {Status(), Response()},
               {M::ZelvoCancel}, "Cancels a payment not yet final (6); 0x4F for a final one."});
  // Example: refunding 300 of a paid 1000 leaves 700 with status 7. Refunding the 700 then gives
  // status 8, and asking for more than what is left answers 02.
  T.push_back({cmd::kZelvoRefund, "Zelvo: refund", true,
               {Money("Summ", {P::Summ1}), Text("ServerPaymentID", 0, {P::ZelvoServerPaymentID})},
               {Status(), Response()}, {M::ZelvoRefund},
               "Returns part (7) or all (8) of a paid payment; 02 for more than is left."});
  // This entry declares no answer fields. The last-status entry below reads back System,
  // TransactionType, Summ1 and PaymentId, the same properties this entry sends, with the
  // transaction status added.
  T.push_back({cmd::kOnlinePay, "Online payment", true,
               {UInt("System", 1, {P::OPSystem}, "1 MOBI"),
                UInt("TransactionType", 1, {P::OPTransactionType}, "1 sale, 2 return, 3 cancel"),
                UInt("BarcodeInput", 1, {P::OPBarcodeInputType}, "0 manual, 1 1D, 2 2D"),
                Money("Summ", {P::Summ1}), Text("PaymentId", 0, {P::OPIdPayment})},
               {}, {M::OnlinePay},
               "A payment through the terminal; the terminal prints its receipt (read with FF A9)."});
  T.push_back({cmd::kOPGetLastStatus, "Online payment: last status", true, {},
               {UInt("System", 1, {P::OPSystem}), UInt("TransactionType", 1, {P::OPTransactionType}),
                Money("Summ", {P::Summ1}),
                UInt("Status", 1, {P::OPTransactionStatus}, "0..4, 3 approved"),
                Text("PaymentId", 0, {P::OPIdPayment})},
               {M::OPGetLastStatus}, "08 before any payment."});
  // A single byte chooses the requisite, and the answer is its text.
  T.push_back({cmd::kOPGetLastRequisite, "Online payment: requisite", true,
               {UInt("Number", 1, {P::OPRequisiteNumber}, "1..10, 254 the last error's text")},
               {Text("Value", 0, {P::OPRequisiteValue})}, {M::OPGetLastRequisite},
               "08 before any payment; 02 for a number the terminal does not keep."});
  // Reading the terminal's receipt is a cycle: begin, then read lines until the 08 answer; the MAC
  // entry gives the receipt's code.
  T.push_back({cmd::kReadLastReceipt, "Terminal: begin reading last receipt", true, {}, {},
               {M::ReadLastReceipt}, "08 when the terminal has printed no receipt."});
  T.push_back({cmd::kReadLastReceiptLine, "Terminal: receipt line", true, {},
               {{"Line", W::Bytes, 0, {P::LineData}, "the line, Windows-1251"}},
               {M::ReadLastReceiptLine}, "The next line; 08 after the last one."});
  T.push_back({cmd::kReadLastReceiptMac, "Terminal: receipt MAC", true, {},
               {UInt("KPK", 4, {P::KPKNumber}, "the receipt's MAC")}, {M::ReadLastReceiptMac},
               "08 when the terminal has printed no receipt."});
  T.push_back({cmd::kKintalClearBuffer, "Terminal: clear text buffer", true, {}, {},
               {M::KintalClearBuffer}, ""});
  // Example: three blocks go as Number 0, 1 and 2. A block that skips a number or repeats one is
  // out of order.
  T.push_back({cmd::kKintalAddTextBlock, "Terminal: add text block", true,
               {UInt("Number", 1, {P::TextBlockNumber}, "0, 1, ... in order"),
                Text("Text", 0, {P::TextBlock}, "at most 245 characters")},
               {}, {M::KintalAddTextBlock},
               "02 for a block out of order, empty or longer than 245 characters."});
  // Count binds TextBlockNumber, as the block numbers do. Blocks 0, 1 and 2 make a Count of 3.
  // Example: a CRC-32 of 4294967295 taken modulo 10^9 gives a KPK of 294967295.
  T.push_back({cmd::kKintalCreateMac, "Terminal: MAC of the buffer", true,
               {UInt("Count", 1, {P::TextBlockNumber}, "the number of blocks sent")},
               {UInt("KPK", 4, {P::KPKNumber}, "CRC-32 of the text, modulo 10^9")},
               {M::KintalCreateMac}, "02 when the count is not the number of blocks held."});
}

}  // namespace tessel::commands

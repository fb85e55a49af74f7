// The command table: FN pages' service, notification and printing commands.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends eight command definitions to T for finishing a document and for the FN's service,
// notification-exchange and printing functions. Each entry gives, by position, the command code,
// its display name, a flag that is true in every entry here, the request fields, the answer
// fields, the methods bound to it and a note. Groups.h lists this group among those whose answers
// BuildTable starts with the operator number, so the answer fields listed here come after that
// number.
void AddFNServiceCommands(std::vector<TCommandDef>& T) {
  // ---- The FN pages' service, notification and printing commands ----------
  T.push_back({cmd::kFinishDocument,
               "Finish document",
               true,
               {UInt("Mode", 1, {P::FinishDocumentMode}, "1: with the advertising text")},
               {},
               {M::FinishDocument},
               "Prints the end of the document and cuts the paper."});
  T.push_back({cmd::kFNImplementation,
               "FN implementation",
               true,
               {},
               {Text("Implementation", 0, {P::FNImplementation})},
               {M::FNGetImplementation},
               ""});
  // RequestType goes out as one unsigned byte bound to P::RequestType, and the entry lists no
  // answer fields.
  T.push_back({cmd::kFNResetState,
               "FN reset state",
               true,
               {UInt("RequestType", 1, {P::RequestType})},
               {},
               {M::FNResetState},
               "Debugging FNs only; a serial FN refuses it."});
  // Both answer fields are 2-byte unsigned sizes, so after the operator number the answer carries
  // 4 bytes: the document size first, then the notification size.
  T.push_back({cmd::kFNDocumentSize,
               "FN document size",
               true,
               {},
               {UInt("DocumentSize", 2, {P::DocumentSize}, "bytes of the document being built"),
                UInt("NotificationSize", 2, {P::NotificationSize},
                     "bytes of the marking notification being built")},
               {M::FNGetDocumentSize},
               ""});
  T.push_back({cmd::kFNCountersSync,
               "FN counters sync",
               true,
               {},
               {},
               {M::FNCountersSync},
               "Administrator."});
  // DocumentNumber is a 4-byte unsigned request field, the same width that FN print document below
  // takes for its number.
  T.push_back({cmd::kFNPrintOperatorConfirm,
               "FN print operator confirmation",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {},
               {M::FNPrintOperatorConfirm},
               "Prints the OFD's ticket of the document."});
  // The fixed answer adds up to 1 + 2 + 4 + 3 + 3 + 1 = 14 bytes, using the 3-byte Date and Time
  // builders from Groups.h. A MessageState of 2, for example, means a notification was read and
  // its ticket is still awaited.
  T.push_back({cmd::kFNNotificationStatus,
               "FN notification exchange status",
               true,
               {},
               {UInt("MessageState", 1, {P::MessageState},
                     "0 no exchange, 1 reading a notification, 2 waiting for its ticket"),
                UInt("MessageCount", 2, {P::MessageCount}, "notifications in the queue"),
                UInt("MessageNumber", 4, {P::MessageNumber}, "the current notification"),
                Date("Date", {P::Date}), Time("Time", {P::Time}),
                UInt("FreeMemorySize", 1, {P::FreeMemorySize},
                     "per cent of the notification storage in use")},
               {M::FNGetKMServerExchangeStatus},
               ""});
  T.push_back({cmd::kFNPrintDocument,
               "FN print document",
               true,
               {UInt("DocumentNumber", 4, {P::DocumentNumber})},
               {},
               {},
               "Prints a stored document (FNPrintDocument reads it first)."});
}

}  // namespace tessel::commands

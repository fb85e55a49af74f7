// The command table: marking codes, notifications of their sale, receipt
// attributes, and the marking scanner and annulment this model lacks.

#include "tessel/MarkingCommandCodes.h"
#include "tessel/commands/Groups.h"

namespace tessel::commands {

namespace {

// A code and, after it, data the command takes with it: the driver fills
// CodeLength and Data from BarCode or BarcodeHex (and TLVDataHex).
std::vector<TFieldDef> CodeAndData() {
  // CodeLength tells where the code ends inside Data. Example: a 31-byte code with 10 bytes of TLV
  // data gives CodeLength 31 and a Data of 41 bytes, with the TLV starting at offset 31. Neither
  // field binds a property.
  return {UInt("CodeLength", 1, {}, "bytes of the code at the head of Data"),
          {"Data", W::Bytes, 0, {}, "the code, then the item's TLV data"}};
}

// What the FN says of a code it was given.
std::vector<TFieldDef> CheckResults() {
  // These eight answer fields come in this fixed order for both the send and the check entries.
  // Done is the only one that binds no property. Example: a LocalResult of 3 has bits 0 and 1 set,
  // so the code was checked with the FN's key and the result is positive.
  return {UInt("MarkingType", 2, {P::MarkingType}, "the recognised code type"),
          UInt("MarkingTypeEx", 1, {P::MarkingTypeEx}, "the Data Matrix kind"),
          UInt("Done", 1, {}, "bit 0 the local check ran, bit 1 the server's"),
          UInt("LocalResult", 1, {P::CheckItemLocalResult},
               "bit 0 checked with the FN's key, bit 1 the result is positive"),
          UInt("LocalError", 1, {P::CheckItemLocalError}, "0 checked, 1..4 why not"),
          UInt("MarkingType2", 1, {P::MarkingType2}, "the kind of check code"),
          UInt("ServerCode", 1, {P::KMServerErrorCode}, "0 answered, 255 no answer"),
          UInt("ServerStatus", 1, {P::KMServerCheckingStatus}, "bits 0..4 of the result")};
}

}  // namespace

// Appends the marking entries to T in this order: the code check cycle, the work status, the item
// code, the notification cycle, the receipt attributes, and two entries this model refuses.
void AddMarkingCommands(std::vector<TCommandDef>& T) {
  // The request is the one flag byte followed by CodeAndData's length and data. Join puts the
  // Flags field ahead of those two.
  T.push_back({cmd::kMCSendCode, "Send marking code", true,
               Join({{Bits("Flags", {P::MCOSUSign}, "bit 0: the settlement device's code")},
                     CodeAndData()}),
               CheckResults(), {M::FNSendItemBarcode},
               "Recognises the code and checks it with the FN's key; in an open receipt an "
               "accepted code goes to its last item (tag 2000)."});
  // The request puts the planned status and the flag ahead of the code. The answer is CheckResults
  // with ServerTlv added after the eight shared fields.
  T.push_back({cmd::kMCCheckCode, "Check marking code", true,
               Join({{UInt("ItemStatus", 1, {P::ItemStatus}, "planned status 1..4"),
                      Bits("Flags", {P::MCCheckWithOSU}, "bit 0: with the settlement device")},
                     CodeAndData()}),
               Join({CheckResults(), {{"ServerTlv", W::Bytes, 0, {}, "the server's requisites"}}}),
               {M::FNCheckItemBarcode},
               "The FN's check and the marking server's (while the OFD can be reached); "
               "statuses 2 and 4 need the measure (2108) and quantity (1023)."});
  // Accept and decline send no field. Each reads back one status byte bound to
  // KMServerCheckingStatus, the same property the check entries answer into.
  T.push_back({cmd::kMCAccept, "Accept marking code", true, {},
               {UInt("ServerStatus", 1, {P::KMServerCheckingStatus}, "the kept result")},
               {M::FNAcceptMakringCode}, "Keeps the result of the code on check."});
  T.push_back({cmd::kMCDecline, "Decline marking code", true, {},
               {UInt("ServerStatus", 1, {P::KMServerCheckingStatus}, "the dropped result")},
               {M::FNDeclineMarkingCode}, "Drops the result of the code on check."});
  T.push_back({cmd::kMCClearResults, "Clear marking results", true, {}, {},
               {M::FNMarkingClearBuffer}, "Forgets the kept results; not in an open receipt."});
  // StorageSize is a band, not a percentage. Example: storage that is 85% full reads 2, because it
  // is at least 80% and below 90%.
  T.push_back({cmd::kMCWorkStatus,
               "Marking work status",
               true,
               {},
               {UInt("CheckStatus", 1, {P::MCCheckStatus}, "0..4"),
                UInt("NotificationStatus", 1, {P::MCNotificationStatus}, "1: a sale is noted"),
                UInt("CommandFlags", 1, {P::MCCommandFlags}, "commands allowed now"),
                UInt("SavedCount", 1, {P::MCCheckResultSavedCount}, "results kept"),
                UInt("RealizationCount", 2, {P::MCRealizationCount}, "codes in the receipt"),
                UInt("StorageSize", 1, {P::MCStorageSize}, "0 <50%, 1 <80%, 2 <90%, 3 more"),
                UInt("MessageCount", 2, {P::MessageCount}, "notifications waiting")},
               {M::FNGetMarkingCodeWorkStatus},
               ""});
  // The type and the 14-character GTIN come ahead of CodeAndData's length and data. The entry has
  // no answer fields.
  T.push_back({cmd::kMCItemCodeData, "Item code (FFD 1.05)", true,
               Join({{UInt("MarkingType", 2, {P::MarkingType}, "the item code's type"),
                      Text("GTIN", 14, {P::GTIN}, "for a Data Matrix code")},
                     CodeAndData()}),
               {}, {M::FNSendItemCodeData},
               "Tag 1162 of the open receipt's last item."});
  // Notifications are read in a cycle. This entry gives the count and the first one's number and
  // size. The block entry then yields pieces of it by offset, and the confirm entry lets it go by
  // number and CRC-16.
  T.push_back({cmd::kNotificationBegin,
               "Begin reading notifications",
               true,
               {},
               {UInt("Count", 2, {P::NotificationCount}, "notifications waiting"),
                UInt("Number", 4, {P::NotificationNumber}, "the first one's number"),
                UInt("Size", 2, {P::NotificationSize}, "the first one's size")},
               {M::FNBeginReadNotifications},
               "Reading starts at the first notification waiting."});
  // Example: a 300-byte notification comes as blocks at offsets 0, 128 and 256, the last one 44
  // bytes long. The read after that moves to the next notification.
  T.push_back({cmd::kNotificationBlock,
               "Read notification block",
               true,
               {},
               {UInt("Number", 4, {P::NotificationNumber}), UInt("Size", 2, {P::NotificationSize}),
                UInt("Offset", 2, {P::DataOffset}, "of the block in the notification"),
                {"Block", W::Bytes, 0, {P::DataBlock}, "up to 128 bytes"}},
               {M::FNReadNotificationBlock},
               "08 once every notification was read; after its last block the next one."});
  // Number binds NotificationNumber, the same property the begin and block entries answer into.
  T.push_back({cmd::kNotificationConfirm, "Confirm notification read", true,
               {UInt("Number", 4, {P::NotificationNumber}),
                UInt("CheckSum", 2, {P::CheckSum}, "the notification's CRC-16")},
               {}, {M::FNConfirmNotificationRead},
               "The FN lets the notification go; its CRC must match."});
  // The three attribute entries send text fields only and answer nothing. Each fills one tag of
  // the receipt already open.
  T.push_back({cmd::kCustomerEmail, "Customer e-mail or phone", true,
               {Text("Email", 0, {P::CustomerEmail})}, {}, {M::FNSendCustomerEmail},
               "Tag 1008 of the open receipt."});
  T.push_back({cmd::kSenderEmail, "Sender e-mail", true, {Text("Email", 0, {P::EmailAddress})},
               {}, {M::FNSendSenderEmail}, "Tag 1117 of the open receipt."});
  // Name is a text of 64, while Value takes the open-ended 0.
  T.push_back({cmd::kUserAttribute, "User attribute", true,
               {Text("Name", 64, {P::UserAttributeName}),
                Text("Value", 0, {P::UserAttributeValue})},
               {}, {M::FNSendUserAttribute}, "Tag 1084 (1085, 1086) of the open receipt."});
  // One entry stands for six scanner methods, with empty request and answer lists, so every one of
  // them gets the same refusal.
  T.push_back({cmd::kMCScanner, "Marking scanner", true, {}, {},
               {M::MCScannerSearchDevice, M::MCScannerReadDeviceStatus, M::MCScannerReadKey,
                M::MCScannerKeyAgreement, M::MCScannerGetLastMCStatus, M::MCScannerSendMCStatus},
               "This model has no marking scanner port: not supported."});
  // Both annulment methods share this one entry and its refusal in the same way.
  T.push_back({cmd::kAnnulment, "Annulment (Belarus)", true, {}, {},
               {M::Annulment, M::AnnulmentRB}, "A function of the Belarus models: not supported."});
}

}  // namespace tessel::commands

#pragma once
// The error bytes of the virtual KKT's answers and their texts. The driver
// passes a non-zero error byte on as its result code, with the text as
// ResultCodeDescription; the device answers them from its handlers.
//
// 8, 55, 75, 80 and 93 are the codes the programs interpret (see
// driver/ResultCodes.h); the rest are this device's own.

#include <QString>
#include <span>

namespace tessel::err {

inline constexpr int kNone = 0x00;
inline constexpr int kBadFormat = 0x01;         // the block does not fit the command's layout
inline constexpr int kBadParameter = 0x02;      // a value out of its range
inline constexpr int kBadPassword = 0x03;       // wrong operator or administrator password
inline constexpr int kBadMode = 0x04;           // not allowed in the device's current mode
inline constexpr int kEndOfData = 0x08;         // a read loop has no more data
inline constexpr int kShiftOpen = 0x10;         // the shift is open
inline constexpr int kShiftClosed = 0x11;       // the shift is closed
inline constexpr int kShiftOver24h = 0x12;      // the shift has lasted more than 24 hours
inline constexpr int kReceiptOpen = 0x13;       // a receipt is open
inline constexpr int kNoReceipt = 0x14;         // no receipt is open
inline constexpr int kPaymentShort = 0x15;      // the payments do not cover the receipt total
inline constexpr int kCashShort = 0x16;         // not enough cash in the drawer
inline constexpr int kRegisterOverflow = 0x17;  // a register would overflow
inline constexpr int kDateBeforeLast = 0x18;    // the date precedes the last document's date
inline constexpr int kDateNotConfirmed = 0x19;  // a set date awaits its confirmation
inline constexpr int kNoPaper = 0x20;           // the paper has run out
inline constexpr int kNoSuchRegister = 0x21;    // a register number the device lacks
// The fiscal storage (FN).
inline constexpr int kFNState = 0x40;   // not allowed in the FN's phase or open document
inline constexpr int kFNNoData = 0x41;  // no such document or registration in the FN
inline constexpr int kFNRegistrationsSpent = 0x42;     // no registration reports left in the FN
inline constexpr int kFNExpired = 0x43;                // the FN's validity has ended
inline constexpr int kFNBadTag = 0x44;                 // a tag or TLV block the FN does not accept
inline constexpr int kFNTlvTooLong = 0x45;             // the document's tags exceed the FN's limit
inline constexpr int kFNTaxSystem = 0x46;              // a value that contradicts the registration
inline constexpr int kFNBadRegistrationNumber = 0x47;  // the check digits of the number are wrong
inline constexpr int kFNBadINN = 0x48;                 // not a taxpayer number of 10 or 12 digits
inline constexpr int kFNArchiveClosed = 0x49;          // the FN's archive is closed
inline constexpr int kFNRegistrationData = 0x4A;       // registration data change by re-registration only
inline constexpr int kFNTagFormedByFN = 0x4C;          // a tag the FN forms itself
inline constexpr int kFNTagNotTaken = 0x4D;            // a tag the document or item does not take
inline constexpr int kFNTagRepeated = 0x4E;            // a second copy of a tag that appears once
inline constexpr int kFNTagMissing = 0x4F;             // a tag the document requires is missing
inline constexpr int kFNOfdOverdue = 0x51;             // documents unsent to the OFD for 30 days
inline constexpr int kFNBadValue = 0x52;               // a value that contradicts the FFD's rules
inline constexpr int kFNBadText = 0x53;                // a text the FN cannot carry
inline constexpr int kCommandNotSupported = 55;        // the device does not know the command
inline constexpr int kPrintingPending = 75;            // waiting for the continue-printing command
inline constexpr int kPrinting = 80;                   // still printing the previous command
inline constexpr int kFieldMissing = 93;               // a table or field the model does not have
// The electronic control journal (ЭКЛЗ) of the older model.
inline constexpr int kEKLZNotActivated = 0xA5;  // the journal has not been activated
inline constexpr int kEKLZArchiveClosed = 0xA6;  // the journal's archive is closed
inline constexpr int kEKLZNoData = 0xA8;         // no such shift or document in the journal
inline constexpr int kEKLZEndOfData = 0xA9;      // the journal's data stream has ended (169)

// The text of an error byte, translated; "Неизвестная ошибка устройства" for
// a byte this device never answers.
QString DeviceErrorDescription(int Code);
// The bytes DeviceErrorDescription knows, in ascending order.
std::span<const int> KnownDeviceErrors();

}  // namespace tessel::err

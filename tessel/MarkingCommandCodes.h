#pragma once
// Codes of the marking-code, notification and receipt-attribute commands of
// the FN (FFD 1.2), and of the functions this model answers as lacking (the
// marking-code scanner, the annulment of Belarus). They sit together at
// FF 50..FF 5E.

#include <cstdint>

namespace tessel::cmd {
inline constexpr std::uint16_t kMCSendCode = 0xFF50;       // send a code and recognise it
inline constexpr std::uint16_t kMCCheckCode = 0xFF51;      // check it with the FN and the server
inline constexpr std::uint16_t kMCAccept = 0xFF52;         // keep the check's result
inline constexpr std::uint16_t kMCDecline = 0xFF53;        // drop it
inline constexpr std::uint16_t kMCClearResults = 0xFF54;   // forget the kept results
inline constexpr std::uint16_t kMCWorkStatus = 0xFF55;     // the marking work status
inline constexpr std::uint16_t kMCItemCodeData = 0xFF56;   // the item code (tag 1162) of FFD 1.05
inline constexpr std::uint16_t kNotificationBegin = 0xFF57;
inline constexpr std::uint16_t kNotificationBlock = 0xFF58;
inline constexpr std::uint16_t kNotificationConfirm = 0xFF59;
inline constexpr std::uint16_t kCustomerEmail = 0xFF5A;
inline constexpr std::uint16_t kSenderEmail = 0xFF5B;
inline constexpr std::uint16_t kUserAttribute = 0xFF5C;
inline constexpr std::uint16_t kMCScanner = 0xFF5D;        // the scanner's functions: lacking
inline constexpr std::uint16_t kAnnulment = 0xFF5E;        // Belarus: lacking
}  // namespace tessel::cmd

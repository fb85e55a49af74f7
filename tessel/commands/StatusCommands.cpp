// The command table: status and device facts, model parameters, exchange parameters.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the status, model-parameter and exchange-parameter commands. The short status that comes
// first has its Mode byte unbound ({}) so that it can be split in two. For example, 0x28 gives
// mode 8 from the low four bits and ECRModeStatus 2 from the high four. WaitForPrinting sends this
// same command again and again while the printer sub-mode is a printing one.
void AddStatusCommands(std::vector<TCommandDef>& T) {
  // ---- Status and device facts -------------------------------------------
  T.push_back(
      {cmd::kShortStatus,
       "Short status",
       true,
       {},
       {UInt("OperatorNumber", 1, {P::OperatorNumber}),
        UInt("Flags", 2, {P::ECRFlags}, "device flags, as in the status record"),
        UInt("Mode", 1, {}, "low four bits: mode (ECRMode); high four bits: ECRModeStatus"),
        UInt("AdvancedMode", 1, {P::ECRAdvancedMode}, "printer sub-mode"),
        UInt("QuantityOfOperations", 2, {P::QuantityOfOperations},
             "operations in the open receipt"),
        Quantity("BatteryVoltage", {P::BatteryVoltage}, "volts"),
        Quantity("PowerSourceVoltage", {P::PowerSourceVoltage}, "volts"),
        UInt("FMResultCode", 1, {P::FMResultCode}), UInt("EKLZResultCode", 1, {P::EKLZResultCode}),
        UInt("PreviousMode", 1, {P::PreviousECRMode}),
        UInt("PrinterHeadTemperature", 1, {P::PrinterHeadTemperature}, "degrees Celsius"),
        UInt("LastPrintResult", 1, {P::LastPrintResult})},
       {M::GetShortECRStatus, M::WaitForPrinting},
       "The state of the device in brief; WaitForPrinting repeats it while the "
       "printer sub-mode is a printing one."});

  // The full status record. ModeFr is split like the short status: 0x18 gives mode 8, which means
  // a receipt is open, and that is the test the shared-port server applies. FlagsFR is bound to
  // ECRFlags as well as being spread into one Boolean per bit.
  T.push_back({cmd::kStatus,
               "Status",
               true,
               {},
               {UInt("OperatorNumber", 1, {P::OperatorNumber}),
                Text("VersionFR", 4, {P::ECRSoftVersion}, "firmware version, as \"C.3\""),
                UInt("BuildFR", 2, {P::ECRBuild}),
                Date("DateFR", {P::ECRSoftDate}, "firmware date"),
                UInt("LogicalNumber", 1, {P::LogicalNumber}),
                UInt("DocNumber", 2, {P::OpenDocumentNumber}, "number of the current document"),
                UInt("FlagsFR", 2, {P::ECRFlags},
                     "device flags; the driver also sets one Boolean property per bit"),
                UInt("ModeFr", 1, {},
                     "low four bits: mode (ECRMode; 8 a receipt is open); high four bits: "
                     "ECRModeStatus"),
                UInt("AdvansedModeFR", 1, {P::ECRAdvancedMode}),
                UInt("PortFR", 1, {P::PortNumber}, "interface the device is reached through"),
                Text("VersionFP", 4, {P::FMSoftVersion}),
                UInt("BuildFP", 2, {P::FMBuild}),
                Date("DateFP", {P::FMSoftDate}),
                Date("Date", {P::Date}, "device date"),
                Time("Time", {P::Time}, "device time"),
                UInt("FlagsFP", 1, {P::FMFlags}),
                UInt("SerialNumber", 4, {P::SerialNumber}),
                UInt("SessionNumber", 2, {P::SessionNumber}, "last closed shift"),
                UInt("FreeRecordInFM", 2, {P::FreeRecordInFM}),
                UInt("RegistrationNumber", 1, {P::RegistrationNumber}),
                UInt("FreeRegistration", 1, {P::FreeRegistration}),
                UInt("INN", 6, {P::INN}, "taxpayer number")},
               {M::GetECRStatus},
               "The 50-byte status record. The server of shared ports sends it itself to see "
               "whether a receipt is open (mode 8)."});

  // This is the only entry with false as its third value, which matches its note that it carries
  // no password. ModelParamCount from here bounds the index taken by the by-index command below.
  T.push_back({cmd::kDeviceMetrics,
               "Device metrics",
               false,
               {},
               {UInt("MajorProtocolVersion", 1, {P::UMajorProtocolVersion}),
                UInt("MinorProtocolVersion", 1, {P::UMinorProtocolVersion}),
                UInt("MajorType", 1, {P::UMajorType}), UInt("MinorType", 1, {P::UMinorType}),
                UInt("Model", 1, {P::UModel}), UInt("CodePage", 1, {P::UCodePage}, "0 Russian"),
                UInt("ModelParamCount", 1, {P::ModelParamCount}),
                Text("CodePageText", 16, {P::UCodePageText}),
                Text("Description", 0, {P::UDescription}, "model description")},
               {M::GetDeviceMetrics, M::Connect},
               "What the device is. Carries no password, so that any program can identify "
               "the device; Connect sends it to check that a device answers."});

  // ValueType and Value have no property binding. ValueType decides how Value lands in
  // ModelParamValue: with ValueType 0, a Value of 5 is stored as the integer 5.
  T.push_back({cmd::kModelParam,
               "Model parameter",
               true,
               {UInt("ParamNumber", 2, {P::ModelParamNumber})},
               {UInt("ValueType", 1, {}, "0 integer, 1 Boolean"),
                UInt("Value", 4, {},
                     "the value; the driver stores it in ModelParamValue as an "
                     "integer or a Boolean by ValueType")},
               {M::ReadModelParamValue},
               "One model parameter by number; 93 for a number the model does not have."});

  // Listing the parameters walks Index from 0. With a ModelParamCount of 12, indexes 0..11 answer,
  // and index 12 gets 93.
  T.push_back({cmd::kModelParamByIndex,
               "Model parameter by index",
               true,
               {UInt("Index", 2, {P::ModelParamIndex}, "0 .. ModelParamCount - 1")},
               {UInt("ParamNumber", 2, {P::ModelParamNumber}),
                UInt("ValueType", 1, {}, "0 integer, 1 Boolean"),
                UInt("Value", 4, {}, "as for the model parameter command"),
                Text("Description", 0, {P::ModelParamDescription})},
               {M::ReadModelParam},
               "The parameters of the model in order, for listing them; 93 past the last."});

  // It returns the full serial as text, whereas the status record returns a four-byte number. Both
  // are bound to P::SerialNumber.
  T.push_back({cmd::kSerialNumber,
               "Serial number",
               true,
               {},
               {Text("SerialNumber", 0, {P::SerialNumber}, "the full serial number")},
               {M::ReadSerialNumber},
               ""});

  // Fonts are numbered from 1, and FontCount tells how many exist. Asking for a font past that
  // count gets error 0x02.
  T.push_back(
      {cmd::kFontMetrics,
       "Font metrics",
       true,
       {UInt("Font", 1, {P::FontType}, "font number from 1")},
       {UInt("PrintWidth", 2, {P::PrintWidth}, "dots across the paper"),
        UInt("CharWidth", 1, {P::CharWidth}, "dots"),
        UInt("CharHeight", 1, {P::CharHeight}, "dots"), UInt("FontCount", 1, {P::FontCount})},
       {M::GetFontMetrics},
       "The size of one font; error 0x02 for a font the device lacks."});

  // It has no fields in either direction.
  T.push_back({cmd::kBeep, "Beep", true, {}, {}, {M::Beep}, "Sounds the device's beeper."});

  // The lambda builds a fresh list on each call. This gives the Get reply and the Set request the
  // same three fields in the same order.
  const auto ExchangeParams = [] {
    return std::vector<TFieldDef>{
        UInt("BaudRate", 1, {P::BaudRate}, "baud-rate code 0..9"),
        UInt("Timeout", 2, {P::Timeout}, "ms"),
        UInt("TCPPort", 2, {P::TCPPort}, "TCP port of a network interface")};
  };
  // The reply overwrites the driver's BaudRate, Timeout and TCPPort properties. BaudRate is a code
  // from 0..9, not a rate.
  T.push_back({cmd::kGetExchangeParam,
               "Get exchange parameters",
               true,
               {UInt("Port", 1, {P::PortNumber}, "interface code")},
               ExchangeParams(),
               {M::GetExchangeParam},
               "The device's own settings of one of its interfaces; they replace the driver's "
               "BaudRate, Timeout and TCPPort, as the connection page shows them."});
  // The request is the Port byte followed by the three fields that Get returns. So values read for
  // a port can be sent back to that port unchanged.
  T.push_back({cmd::kSetExchangeParam,
               "Set exchange parameters",
               true,
               Join({{UInt("Port", 1, {P::PortNumber}, "interface code")}, ExchangeParams()}),
               {},
               {M::SetExchangeParam},
               ""});
}

}  // namespace tessel::commands

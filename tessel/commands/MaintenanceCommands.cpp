// The command table: device maintenance, reports on request, non-clearable totals, dumps, firmware and the SD card.

#include "tessel/commands/Groups.h"

namespace tessel::commands {

// Appends the maintenance entries to T in the order written. Each entry gives the command code,
// its title, a flag, the fields sent, the fields answered, the driver methods it serves and a
// note. Nothing already in T is looked at or removed, so a second call adds every entry again.
void AddMaintenanceCommands(std::vector<TCommandDef>& T) {
  // ---- Device maintenance ----------------------------------------------------
  T.push_back({cmd::kResetSettings, "Technological reset", true, {}, {}, {M::ResetSettings},
               "FN models answer 55: the reset needs the service jumper."});
  // Like the reset above, this entry has empty request and answer lists and one method, so only
  // the device's answer code tells how it went.
  T.push_back({cmd::kResetSummary, "General clearing", true, {}, {}, {M::ResetSummary},
               "FN models answer 55: the totals live in the FN."});
  T.push_back({cmd::kInitEEPROM, "Initialise EEPROM", true, {}, {}, {M::InitEEPROM},
               "FN models answer 55."});
  T.push_back({cmd::kRebootKKT, "Reboot", true, {}, {}, {M::RebootKKT},
               "Restarts the device; its state is kept."});
  // The only field answered is the version text. Its length argument of 0 is the same one every
  // open-ended text field in these tables takes.
  T.push_back({cmd::kLoaderVersion,
               "Loader version",
               true,
               {},
               {Text("Version", 0, {P::LoaderVersion}, "the boot loader's version")},
               {M::ReadLoaderVersion},
               ""});
  // The point position is sent as a bit field, not as a count of decimals, and its note gives a
  // meaning to bit 0 alone.
  T.push_back({cmd::kSetPointPosition,
               "Set point position",
               true,
               {Bits("Point", {P::PointPosition}, "bit 0: two decimals")},
               {},
               {M::SetPointPosition},
               "FN models answer 55: prices always have two decimals."});
  // Both passwords are four-byte numbers sent in this order, the current one first and then the
  // new one, each bound to its own property.
  T.push_back({cmd::kSetSCPassword,
               "Set service centre password",
               true,
               {UInt("Password", 4, {P::SCPassword}), UInt("NewPassword", 4, {P::NewSCPassword})},
               {},
               {M::SetSCPassword},
               "FN models answer 55."});

  // ---- Reports on request ------------------------------------------------------
  T.push_back({cmd::kDepartmentReport, "Department report", true, {}, {},
               {M::PrintDepartmentReport}, "The shift's turnover of each department."});
  // The reports from here through the buffer pair all send and read nothing; each only names its
  // print method.
  T.push_back({cmd::kTaxReport, "Tax report", true, {}, {}, {M::PrintTaxReport},
               "The shift's turnover and tax of each tax group."});
  T.push_back({cmd::kOperationRegReport, "Operation registers report", true, {}, {},
               {M::PrintOperationReg}, "The shift's counts of receipts, cash ins and outs."});
  T.push_back({cmd::kCashierReport, "Cashier report", true, {}, {}, {M::PrintCashierReport},
               "FN models answer 55."});
  T.push_back({cmd::kHourlyReport, "Hourly report", true, {}, {}, {M::PrintHourlyReport},
               "FN models answer 55."});
  T.push_back({cmd::kWareReport, "Ware report", true, {}, {}, {M::PrintWareReport},
               "The ware base: code, name and price of each ware."});
  // The two buffer entries are a pair: one puts the closing report into the buffer and the other
  // prints it from there.
  T.push_back({cmd::kZReportInBuffer, "Shift closing report into the buffer", true, {}, {},
               {M::PrintZReportInBuffer}, "FN models answer 55."});
  T.push_back({cmd::kZReportFromBuffer, "Shift closing report from the buffer", true, {}, {},
               {M::PrintZReportFromBuffer}, "FN models answer 55."});

  // ---- Non-clearable totals ----------------------------------------------------
  T.push_back({cmd::kFNNonClearableSumm,
               "Non-clearable totals",
               true,
               {},
               {Money("Sale", {P::Summ1}), Money("ReturnSale", {P::Summ2}), Money("Buy", {P::Summ3}),
                Money("ReturnBuy", {P::Summ4})},
               {M::FNGetNonClearableSumm},
               "The totals of every receipt type since the FN was registered."});
  // The plain query above answers four sums in a fixed order: sale, sale return, buy and buy
  // return, bound to Summ1 through Summ4. This one sends a one-byte receipt type and declares no
  // answer fields at all.
  T.push_back({cmd::kFNNonClearableSummEx,
               "Non-clearable totals by payment",
               true,
               {UInt("CheckType", 1, {P::CheckType}, "1..5")},
               {},
               {M::FNGetNonClearableSummEx},
               "This FN model answers 55."});

  // ---- Memory dumps, firmware, SD card -----------------------------------------
  const auto Rest = [](const char* Name, std::vector<P> Bind, const char* Note) {
    // Rest builds a byte field of the same shape as the Bytes literals used elsewhere: the type is
    // W::Bytes, the length argument is 0 and the bind list is moved in. It is used for the
    // trailing data of the dump, firmware and SD card entries.
    return TFieldDef{Name, W::Bytes, 0, std::move(Bind), Note};
  };
  // The dump is a sequence of three entries. This request opens the stream for one memory and
  // reports its block count; the data entry reads the blocks one by one; the interrupt entry ends
  // the stream early. Example: a BlockCount of 3 means data reads answering BlockNumber 1, 2 and
  // 3, and a fourth read answers 8.
  T.push_back({cmd::kDumpRequest,
               "Dump request",
               true,
               {UInt("DeviceCode", 1, {P::DeviceCode}, "the memory: 4 settings, 6 program, 7 RAM")},
               {UInt("BlockCount", 2, {P::DataBlockNumber}, "blocks of 32 bytes"),
                Text("Description", 0, {P::DeviceCodeDescription}, "the memory's name")},
               {M::DampRequest},
               "Starts the stream of a memory's blocks; needs the administrator. Memories the "
               "model lacks answer 55."});
  // BlockNumber binds DataBlockNumber, the same property the request's BlockCount binds. The
  // block's bytes go to DataBlock.
  T.push_back({cmd::kDumpData,
               "Dump data",
               true,
               {},
               {UInt("BlockNumber", 2, {P::DataBlockNumber}, "1 for the first block"),
                Rest("Data", {P::DataBlock}, "the block's bytes (the last may be shorter)")},
               {M::GetData},
               "The next block of the stream; 8 after the last, 04 without a stream."});
  T.push_back({cmd::kDumpInterrupt, "Dump interrupt", true, {}, {}, {M::InterruptDataStream},
               "Ends the stream; 04 without one."});
  // The firmware entries run begin, then blocks, then end, with cancel between them. Only cancel
  // names a driver method. Size, Offset, the block data and Crc bind no property; only Method and
  // the end and cancel answers are bound.
  T.push_back({cmd::kFirmwareBegin,
               "Firmware upload begin",
               true,
               {UInt("Method", 1, {P::UpdateFirmwareMethod}, "0 DFU, 1 XMODEM"),
                UInt("Size", 4, {}, "the image's size in bytes")},
               {},
               {},
               "UpdateFirmware sends it first; needs the administrator and a closed shift."});
  // Example: a 1000-byte image sent in pieces of 240 goes at offsets 0, 240, 480, 720 and 960, and
  // the last piece is 40 bytes long.
  T.push_back({cmd::kFirmwareBlock,
               "Firmware upload block",
               true,
               {UInt("Offset", 4, {}, "where the piece goes; pieces come in order"),
                Rest("Data", {}, "up to 240 bytes")},
               {},
               {},
               "A piece of the image begun by the upload."});
  // The end's answer fields, a status byte and a message, bind the same two properties as the
  // cancel entry's answer. Here status 2 means installed; there status 4 means cancelled.
  T.push_back({cmd::kFirmwareEnd,
               "Firmware upload end",
               true,
               {UInt("Crc", 4, {}, "CRC-32 of the whole image")},
               {UInt("Status", 1, {P::UpdateFirmwareStatus}, "2: installed"),
                Text("Message", 0, {P::UpdateFirmwareStatusMessage})},
               {},
               "The device checks the size and the CRC and installs the image; on a mismatch "
               "it answers 02 and keeps its firmware."});
  T.push_back({cmd::kFirmwareCancel,
               "Firmware upload cancel",
               true,
               {},
               {UInt("Status", 1, {P::UpdateFirmwareStatus}, "4: cancelled"),
                Text("Message", 0, {P::UpdateFirmwareStatusMessage})},
               {M::CancelFirmwareUpdate},
               "Drops an upload begun and not ended; 04 when none is."});
  // Example: a 256-byte file goes as block 0 and block 1 of 128 bytes each. An empty block 2 then
  // ends the file.
  T.push_back({cmd::kSDCardBlock,
               "SD card block",
               true,
               {UInt("FileType", 1, {P::FileType}, "0 loader, 1 firmware"),
                UInt("BlockNumber", 2, {P::BlockNumber}, "0 starts the file"),
                Rest("Data", {P::BlockData}, "up to 128 bytes; empty ends the file")},
               {},
               {M::LoadBlockOnSDCard},
               "Blocks come in order, each but the last 128 bytes long; 02 otherwise."});
}

}  // namespace tessel::commands

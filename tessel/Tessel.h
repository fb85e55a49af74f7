#pragma once
// TTessel: the stand-in fiscal-register driver. Every device method is a
// command of the command table (tessel/CommandTable.h): its request is
// encoded from the properties, carried by the transport that ConnectionType
// names, and its answer decoded into the output properties. A catalogued
// method without a command answers kResultNotSupported.
//
// After every device method ECRInput and ECROutput hold the command and the
// answer as hexadecimal text ("11 1E 00 00 00"), ResultCode the result:
// 0, the device's error byte, a link code (-1, -2, -3) or one of the
// driver's own codes below, with its text in ResultCodeDescription.
//
// A device method on an instance that is not connected connects first
// (without the check command of Connect), with the transport of
// ConnectionType (tessel/Transport.h). A change of the link's properties
// takes effect at the next command: the old link is closed and a new one
// opened. A link that closed itself (a removed device, a lost connection)
// fails its command with -1 and is opened again by the next one.
//
// Connection methods:
//   Connect        opens the link and asks the device for its metrics.
//   Disconnect     closes the link (a Halden server object is released).
//   LockPort, UnlockPort  through Halden its port lock (-18 and the holder's
//                  details when another client holds it); for the local
//                  types the port is held exclusively while open, and
//                  LockPort only opens it.
//   FindDevice     tries every port of the port map at every baud rate, in
//                  the order 115200, 4800, 230400, 460800, 921600, 57600,
//                  19200, 9600, 38400, 2400, with one transmission and one
//                  answer read each and SearchTimeout as the byte time-out
//                  (when not set kFindDeviceTimeout, longer at rates too
//                  slow to carry an answer in it); the first device that
//                  answers sets ComNumber and BaudRate and is connected.
//                  The in-process device is always found.
//   WaitConnection repeats Connect while the link fails, for at most
//                  ConnectionTimeout (a device that answers, even with an
//                  error, has been reached).
//   WaitForCheckClose  repeats the short status while a receipt is open
//                  (mode 8), for at most ConnectionTimeout, and then answers
//                  the device's "receipt open" error.
//   WaitForPrinting  repeats the short status while the printer sub-mode is
//                  4 or 5 (printing), for at most ten times Timeout, and then
//                  answers 80.
// The search settings (SearchTimeout, MaxCommandSendCount,
// MaxAnswerReadCount) apply to every command while they are above 0: the
// byte time-out and the link's counts. A receipt opened through Halden is
// reported to it (OpenCheck, CloseCheck at its close or cancel), so that
// Halden can cancel it when this program vanishes.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "driver/StoredDriver.h"
#include "tessel/Codec.h"
#include "tessel/CommandTable.h"
#include "tessel/DriverSettings.h"
#include "tessel/Tlv.h"
#include "tessel/Transport.h"

// The driver's own result codes (negative, like the link's).
inline constexpr int kResultBadAnswer = -101;         // an answer that does not fit the command
inline constexpr int kResultBadValue = -102;          // an input that does not fit its field
inline constexpr int kResultConnectionType = -103;    // no transport for this ConnectionType
inline constexpr int kResultNoLogicalDevice = -104;   // no logical device with that number
inline constexpr int kResultSettingsNotSaved = -105;  // the driver's settings file not written
inline constexpr int kResultDeviceNotFound = -106;    // FindDevice: no port answered
inline constexpr int kResultFileNotWritten = -107;    // a file the driver writes (the FN archive)
inline constexpr int kResultFileNotRead = -190;       // a file the driver reads (firmware, tables)
inline constexpr int kResultNoTablesDialog = -191;    // ShowTablesDlg without a window to show
inline constexpr int kResultInterrupted = -199;       // a long method stopped on request

// The byte time-out of FindDevice when SearchTimeout is not set, ms (at
// least the time 64 bytes take on the line).
inline constexpr int kFindDeviceTimeout = 150;
// How long a device may take to execute a command before its answer starts,
// at least, ms (Timeout when that is longer).
inline constexpr int kCommandTimeMs = 30000;

// ConnectionType of the in-process virtual KKT, the stand-in's default.
inline constexpr int kConnectionInProcess = 7;

// The version the stand-in reports: 4.15.0.600.
inline constexpr int kTesselMajorVersion = 4;
inline constexpr int kTesselMinorVersion = 15;
inline constexpr int kTesselRelease = 0;
inline constexpr int kTesselBuild = 600;

// The text of any result code the driver produces (0, device error bytes,
// link codes, the driver's own codes), translated.
QString TesselResultDescription(int Code);
// The text of a device mode (ECRModeDescription), translated.
QString TesselModeDescription(int Mode);

class TTessel : public TStoredDriver {
 public:
  TTessel();
  ~TTessel() override;

 protected:
  // Connected written: true connects (as a device method would), false
  // disconnects.
  void DoSetValue(TPropertyId Id, const QVariant& Value) override;

 private:
  int DoCall(TMethodId Id) override;

  // The method's command with the given password. Fill, when given, sets
  // the request fields that no property binds (false: a value that does not
  // fit, kResultBadValue).
  int RunCommand(const tessel::TCommandDef& Command, int Password,
                 const std::function<bool(tessel::TFieldValues&)>& Fill = {});
  // One command with the given request fields, its answer not bound to the
  // properties: 0 and the answer, or the failure's code (already finished,
  // the device's error byte included).
  int Exchange(const tessel::TCommandDef& Command, int Password,
               const tessel::TFieldValues& Request, tessel::TAnswer& Answer);
  // The link the properties describe (or the port FindDevice is trying).
  tessel::TLinkSettings LinkSettings() const;
  // Opens the transport of the link settings when it is not open, replacing
  // one made for other settings; the result code of a failure, else 0
  // (nothing finished yet).
  int EnsureOpen();
  void CloseLink();
  int RunConnect();
  int RunDisconnect();
  int RunLockPort(bool Lock);
  int RunAdminUnlock(bool AllPorts);
  int RunServerConnect();
  int RunFindDevice();
  int RunShowProperties();
  int RunSaveParams();
  // Reports a receipt opened or closed by a block the device accepted.
  void NoteReceipt(const std::string& Block);
  int RunExchangeBytes();
  int RunWaitForPrinting();
  int RunReadErrorDescription();

  // The fiscal storage's methods that the driver composes itself
  // (TesselFN.cpp): tags encoded from the tag properties, STLV built here,
  // TLV data sent in pieces, documents read and rendered as text. Returns
  // false for a method it does not handle.
  bool RunFNMethod(TMethodId Id, int& Code);
  // The slip station's configuration (its line intervals as bytes) and the
  // receipt database's reads, whose end is the driver's -41
  // (TesselBench.cpp). Returns false for a method it does not handle.
  bool RunBenchMethod(TMethodId Id, int& Code);
  // The value of the tag the tag properties describe; false for a value that
  // does not fit the tag type.
  bool TagValue(QByteArray& Value) const;
  int SendTlv(const QByteArray& Tlv, bool ToItem);
  // Reads a whole document's items through the FN's TLV reading.
  int ReadDocument(std::uint32_t Number, int& Type, QByteArray& Tlv);
  // Reads the document DocumentNumber names or, for Registration, the
  // registration report RegistrationNumber names.
  int ReadNamedDocument(bool Registration, int& Type, tessel::tlv::TItems& Items);
  // The marking methods that carry a code (TesselMarking.cpp): the code from
  // BarcodeHex when that is given, else from BarCode, with the item's TLV
  // data; the checks that did not run stand as -1. Returns false for a
  // method it does not handle.
  bool RunMarkingMethod(TMethodId Id, int& Code);
  // Methods the driver carries out itself (DriverMethods.cpp): the logical
  // devices, waiting for the connection and for the receipt to close.
  int RunLogicalDevice(TMethodId Id);
  int RunWaitConnection();
  int RunWaitForCheckClose();
  // Service methods the driver composes from several commands
  // (TesselService.cpp): the firmware upload, the tables' file export and
  // import and their editor. Returns false for a method it does not handle.
  bool RunServiceMethod(TMethodId Id, int& Code);
  int RunUpdateFirmware();
  // The firmware upload's progress and its stop request, read and set
  // without the instance's lock (the upload holds it).
  int LongCallProgress() const override { return FLongCallProgress.load(); }
  void InterruptLongCall() override { FInterruptLongCall.store(true); }
  std::atomic<int> FLongCallProgress{-1};
  std::atomic<bool> FInterruptLongCall{false};
  int ReadAllTables(std::vector<struct TTableCell>& Cells);
  int WriteChangedCells(const std::vector<struct TTableCell>& Cells);
  int RunExportTables();
  int RunImportTables();
  int RunShowTablesDlg();
  // Graphics and barcode methods the driver composes from several commands
  // (TesselGraphics.cpp). Returns false for a method it does not handle.
  bool RunGraphicsMethod(TMethodId Id, int& Code);
  // The command with its fields from the properties, Data (and Line when not
  // negative) set here; 0 or the failure's code (already finished).
  int SendFields(std::uint16_t Code, const QByteArray& Data, int LineNumber = -1);
  // Properties derived from an answer beyond the table's bindings.
  void AfterAnswer(const tessel::TAnswer& Answer);
  // Sends a block: ECRInput and ECROutput, the link's error as a code. Returns
  // 0 and the answer, or the failure's code (already finished).
  int Send(const std::string& Block, std::string& Answer);
  int FinishCode(int Code);

  tessel::PTransport FTransport;
  // The documents FNReadArchiveItem read since FNBeginReadArchive, for
  // FNSaveArchive (TesselFN.cpp).
  struct TArchiveItem {
    std::uint32_t Number = 0;
    int Type = 0;
    QByteArray Tlv;
  };
  std::optional<std::vector<TArchiveItem>> FArchive;
  int SaveArchive();
  int RunReadFiscalBarcode();
  // The STLV item FNBeginSTLVTag began and FNAddTag fills.
  int FSTLVTag = 0;
  QByteArray FSTLVData;
  tessel::TLinkSettings FLink;                  // the settings FTransport was made for
  std::optional<tessel::TLinkSettings> FProbe;  // the port FindDevice is trying
  bool FReceiptReported = false;                // an open receipt went to the transport
};

// The settings dialog behind ShowProperties: it shows the settings, lets the
// user change them and answers true when the user confirmed them; the
// instance then takes them and stores them for every new instance
// (tessel/DriverSettings.h). The GUI programs register the dialog of
// tessel/ui, tests one of their own; without one ShowProperties answers
// kResultNotSupported. SaveParams stores the instance's settings as they
// are. A new instance starts from the stored settings.
using TPropertiesDialog = std::function<bool(TDriverSettings& Settings)>;
void SetPropertiesDialog(TPropertiesDialog Dialog);

// One field of one row of a device table, as the tables' file and editor
// carry it.
struct TTableCell {
  int Table = 0;
  int Row = 0;
  int Field = 0;
  QString TableName;
  QString FieldName;
  bool IsText = false;
  QString Value;  // a number in decimal
};
// The tables' editor behind ShowTablesDlg: shows the cells of every table,
// lets the user change values and answers true when the user confirmed them;
// the driver then writes the changed ones. The GUI programs register the
// dialog of tessel/ui; without one ShowTablesDlg answers
// kResultNoTablesDialog.
using TTablesDialog = std::function<bool(std::vector<TTableCell>& Cells)>;
void SetTablesDialog(TTablesDialog Dialog);
// The tables' file: one line "table;row;field;value" a cell, text values in
// double quotes (a quote doubled inside). Its reader is TablesFile.h.
QString TablesFileText(const std::vector<TTableCell>& Cells);

// Makes TTessel the driver that CreateDriver creates.
void RegisterTesselDriver();

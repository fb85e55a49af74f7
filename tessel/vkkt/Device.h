#pragma once
// The virtual KKT: a fiscal cash register with real state. It holds its
// identity and model facts, the clock, operators and passwords, the shift,
// the open receipt, the cash and operation registers, the device tables and
// the print tape. Every operation returns the device's error byte (0 on
// success, DeviceErrors.h) and changes nothing when it fails.
//
// Money is in minor units (kopecks), quantities in millionths. Passwords:
// operator n (1..29) is row n of table 2, the system administrator is row 30;
// at the factory the password of row n is n, so 30 is the administrator's.
// A password that no row holds is refused; the first row that holds it wins.
//
// The driver's in-process transport reaches one device per process
// (tessel::InProcessDevice, made by CreateVirtualKkt in VirtualKkt.cpp);
// driver instances come and go without resetting it. Tests and tools make
// devices of their own with the constructor.
// Every public member locks the device, so threads may share it.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tessel/Codec.h"
#include "tessel/KktDevice.h"
#include "tessel/vkkt/Clock.h"
#include "tessel/vkkt/DeviceTables.h"
#include "tessel/vkkt/FiscalStorage.h"
#include "tessel/vkkt/Journal.h"
#include "tessel/vkkt/ModelInfo.h"
#include "tessel/vkkt/Registers.h"

namespace vkkt {

using TMoneyUnits = std::int64_t;

// ECRMode values.
constexpr int kModeShiftOpen = 2;
constexpr int kModeShiftOver24Hours = 3;
constexpr int kModeShiftClosed = 4;
constexpr int kModeReceiptOpen = 8;

constexpr int kAdministrator = 30;  // the operator number (row of table 2) of the administrator
constexpr int kOperatorCount = 30;
constexpr int kDepartmentCount = 16;
constexpr int kPaymentTypeCount = 16;
constexpr int kTaxGroupCount = 6;
constexpr int kStatusRecordSize = 50;

// Receipt types, in the numbering of the receipt-opening command.
enum class TReceiptType { Sale = 0, Buy = 1, ReturnSale = 2, ReturnBuy = 3 };

struct TItem {
  std::int64_t Quantity = 1'000'000;  // millionths
  TMoneyUnits Price = 0;
  int Department = 1;          // 1..16; 0 is the first department
  std::array<int, 4> Taxes{};  // tax groups 0 (none) .. 6; the first non-zero one applies
  QString Text;
  // Non-zero: the line's amount as given (the exact sale), instead of price
  // times quantity.
  TMoneyUnits ExactAmount = 0;
};

// VAT rates as the driver numbers them (Tax1): 1 20%, 2 10%, 3 0%, 4 none,
// 5 20/120, 6 10/110, 7 5%, 8 7%, 9 5/105, 10 7/107. Rates 1..6 are also the
// device's tax groups (rows of table 3). Tag 1199 of a document numbers them
// otherwise (tessel::ffd::FfdVatCode maps them).
constexpr int kVatRateCount = 10;

// An item of a receipt as the fiscal storage keeps it (the value of tag 1059).
struct TFNItem {
  QString Name;
  TMoneyUnits Price = 0;
  std::int64_t Quantity = 1'000'000;  // millionths
  TMoneyUnits Amount = 0;             // what the item costs, discounts included
  int VatRate = 0;                    // 0: none given
  std::optional<TMoneyUnits> VatSum;  // as given; else computed from the rate
  int PaymentTypeSign = 4;            // 4: full settlement
  int PaymentItemSign = 1;            // 1: goods
  int MeasureUnit = -1;               // -1: not given
  int Department = 1;
  std::int64_t Numerator = 0, Denominator = 0;  // a fractional quantity when Denominator > 0
  QByteArray Tags;                              // tags a program sent for the item
};

// An item operation of an FN receipt (FFD 1.05 and 1.2).
struct TFNOperation {
  int CheckType = 1;  // 1 income, 2 return of income, 3 expense, 4 return of expense
  std::int64_t Quantity = 1'000'000;
  TMoneyUnits Price = 0;
  std::optional<TMoneyUnits> Amount;  // the item's sum, when given instead of price x quantity
  std::optional<TMoneyUnits> VatSum;
  int VatRate = 4;
  int Department = 1;
  int PaymentTypeSign = 4;
  int PaymentItemSign = 1;
  int MeasureUnit = 0;
  bool Fractional = false;  // Numerator / Denominator instead of Quantity
  std::int64_t Numerator = 0, Denominator = 0;
  QString Name;
};

struct TCloseParams {
  std::array<TMoneyUnits, kPaymentTypeCount> Payments{};  // type 1 is cash
  int DiscountPercent = 0;                                // hundredths of a per cent, 0..9999
  QString Text;
  int TaxSystem = 0;  // one bit of the registered tax systems; 0: the first registered one
  int Rounding = 0;   // kopecks taken off the total, 0..99
  // VAT sums of the receipt by rate (1..6 as the driver numbers them); a
  // non-zero sum replaces the one computed from the items.
  std::array<TMoneyUnits, kVatRateCount> VatSums{};
};

// The data of a registration report that come with the command; the rest
// comes from the device tables (user, addresses, OFD, FFD version, ...).
struct TRegistrationData {
  QString INN;
  QString RegistrationNumber;
  int TaxSystems = 0;  // bit mask, bit 0 the general system
  int WorkMode = 0;    // bit mask: 0 encryption, 1 autonomous, 2 automatic, 3 services, 4 BSO,
                       // 5 internet, 6 public catering, 7 wholesale
  int ReasonCode = 0;  // of a re-registration
};

// ReportTypeInt of a registration report.
enum class TReportType { Registration = 0, NewFN = 1, Reregistration = 2 };

// A correction receipt built in one command.
struct TCorrectionData {
  int CorrectionType = 0;   // 0 on the user's own decision, 1 by order
  int CalculationSign = 1;  // 1 income, 2 return of income, 3 expense, 4 return of expense
  int TaxSystem = 0;
  TMoneyUnits Total = 0;
  // Cash, electronic, prepayment, postpayment, counter-provision.
  std::array<TMoneyUnits, 5> Payments{};
  // Sums of tags 1102..1107.
  std::array<TMoneyUnits, 6> VatSums{};
};

// A document made in the fiscal storage.
struct TDocumentResult {
  std::uint32_t Number = 0;
  std::uint32_t FiscalSign = 0;
};

class TDevice {
 public:
  TDevice();
  // A new device of the model (the FN model by default).
  explicit TDevice(TModel Model);
  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  // One command block in, one answer block out (CommandHandlers.cpp).
  QByteArray Execute(const QByteArray& Command);

  // ---- State (DeviceState.cpp) --------------------------------------------
  // Everything the device keeps (clock, identity, tables, shift, open
  // receipt, registers, FN and its archive, print tape) as JSON, and a device
  // made from it: nullptr and the reason (translated) when the data do not
  // describe a device this program can be. A reading of a document's TLV in
  // progress and TLV data sent in pieces are not kept. With BlobHashes the
  // firmware image and the SD card's files stand as hashes of their bytes:
  // enough to tell whether the state changed, far cheaper than their text,
  // but no state to load.
  QJsonObject SaveState(bool BlobHashes = false) const;
  static std::unique_ptr<TDevice> LoadState(const QJsonObject& State, QString& Why);

  // ---- Clock --------------------------------------------------------------
  QDateTime Now() const;
  void SetClock(const QDateTime& Value);
  void AdvanceClock(qint64 Seconds);
  void FollowSystemClock(bool On);
  // The administrator sets the date while the shift is closed, then confirms
  // it with the same date; the time can be set whenever no receipt is open.
  std::uint8_t SetDate(std::uint32_t Password, const QDate& Date);
  std::uint8_t ConfirmDate(std::uint32_t Password, const QDate& Date);
  std::uint8_t SetTime(std::uint32_t Password, const QTime& Time);

  // ---- Identity and state -------------------------------------------------
  TIdentity Identity() const;
  TModel Model() const;
  // The electronic journal of the journal model (Journal.cpp).
  TJournal Journal() const;
  std::uint8_t SetSerialNumber(std::uint32_t Password, const QString& Serial);
  // The serial-number command (ServiceFunctions.cpp): as SetSerialNumber, but
  // only while no number other than zeros is entered.
  std::uint8_t EnterSerialNumber(std::uint32_t Password, const QString& Serial);
  // The FN's support of the settlement device's data: 1 supported, 255 not.
  std::uint8_t FNOSUSupportStatus(std::uint32_t Password, int& Status);
  // Text printed in lines of the font's width (WrappedPrint.cpp); a line
  // break starts a new line.
  std::uint8_t PrintStringWithWrap(std::uint32_t Password, const QString& Text, int Font);
  // Operator number (1..30) of a password, or 0.
  int OperatorOf(std::uint32_t Password) const;
  int ECRMode() const;
  int ECRAdvancedMode() const;
  // In mode 8 the type of the open receipt (0..3), else 0.
  int ECRModeStatus() const;
  int DocumentNumber() const;  // number of the last document printed
  int LastClosedShift() const;
  int CurrentShift() const;  // the open shift's number, or 0
  int OperationsInReceipt() const;
  // Operator number of the last command that gave a valid password.
  int LastOperator() const;
  // The mode before the last change of mode.
  int PreviousECRMode() const;
  // The 50-byte status record (Halden's TStatusRec) for this password.
  std::uint8_t StatusRecord(std::uint32_t Password, QByteArray& Record);
  // Device flags of the status answers: bit 0 receipt paper present, bit 4
  // amounts with two decimals, bit 5 FN present.
  static constexpr int kDeviceFlags = 0x0031;

  // ---- Shift --------------------------------------------------------------
  std::uint8_t OpenSession(std::uint32_t Password);
  std::uint8_t PrintReportWithoutCleaning(std::uint32_t Password);
  std::uint8_t PrintReportWithCleaning(std::uint32_t Password);

  // ---- Receipts (Receipts.cpp) --------------------------------------------
  // Opening a receipt, and the first operation or cash movement when the
  // shift is closed, opens the shift first, as the model does.
  std::uint8_t OpenReceipt(std::uint32_t Password, TReceiptType Type);
  // A sale, buy or return: opens a receipt of that type when none is open.
  std::uint8_t Register(std::uint32_t Password, TReceiptType Type, const TItem& Item);
  // Takes back part of what a department holds in the open receipt.
  std::uint8_t Storno(std::uint32_t Password, const TItem& Item);
  std::uint8_t Discount(std::uint32_t Password, TMoneyUnits Amount, const QString& Text);
  std::uint8_t Charge(std::uint32_t Password, TMoneyUnits Amount, const QString& Text);
  std::uint8_t StornoDiscount(std::uint32_t Password, TMoneyUnits Amount, const QString& Text);
  std::uint8_t StornoCharge(std::uint32_t Password, TMoneyUnits Amount, const QString& Text);
  std::uint8_t Subtotal(std::uint32_t Password, TMoneyUnits& Total);
  // On a fiscalised device the receipt becomes a document of the fiscal
  // storage; Document tells its number and sign (zeros otherwise).
  std::uint8_t CloseReceipt(std::uint32_t Password, const TCloseParams& Params, TMoneyUnits& Change,
                            TDocumentResult* Document = nullptr);
  // Any operator may cancel; the administrator's cancel is the same command
  // with the administrator's password.
  std::uint8_t CancelReceipt(std::uint32_t Password);
  std::uint8_t CashIncome(std::uint32_t Password, TMoneyUnits Amount);
  std::uint8_t CashOutcome(std::uint32_t Password, TMoneyUnits Amount);
  // Prints the last finished document again under the title of a copy.
  std::uint8_t RepeatDocument(std::uint32_t Password);
  // Ends an interrupted print and the printer's error state (StateReset.cpp).
  std::uint8_t ResetState(std::uint32_t Password);

  // ---- Printing -----------------------------------------------------------
  std::uint8_t PrintString(std::uint32_t Password, const QString& Text, int Font = 1);
  std::uint8_t FeedDocument(std::uint32_t Password, int Lines);
  std::uint8_t CutCheck(std::uint32_t Password);
  // Every line printed so far, in order.
  QStringList Tape() const;
  // The lines printed so far; the tape is empty afterwards.
  QStringList TakeTape();

  // ---- Registers ----------------------------------------------------------
  std::uint8_t CashRegister(std::uint32_t Password, int Number, TMoneyUnits& Value,
                            QString& Name) const;
  std::uint8_t OperationRegister(std::uint32_t Password, int Number, std::int64_t& Value,
                                 QString& Name) const;

  // ---- Tables (Settings.cpp) ----------------------------------------------
  std::uint8_t GetTableStruct(std::uint32_t Password, int Table, TTableStruct& Struct) const;
  std::uint8_t GetFieldStruct(std::uint32_t Password, int Table, int Field,
                              TFieldStruct& Struct) const;
  std::uint8_t ReadTable(std::uint32_t Password, int Table, int Row, int Field,
                         TFieldValue& Value) const;
  // Needs the administrator; table 10 (service settings) also takes password 0.
  std::uint8_t WriteTable(std::uint32_t Password, int Table, int Row, int Field,
                          const TFieldValue& Value);
  // Factory values of every table; needs the administrator and a closed shift.
  std::uint8_t InitTables(std::uint32_t Password);

  // ---- Exchange parameters of the device's interfaces (Settings.cpp) ------
  // Interface codes 0 RS-232, 1 Bluetooth, 2 USB, 3 WiFi, 128 TCP socket.
  struct TExchangeParams {
    int BaudRate = 6;   // code 0..9; 6 is 115200
    int Timeout = 150;  // ms
    int TCPPort = 7778;
  };
  static constexpr int kInterfaceCount = 5;
  // The place of an interface code in the device's list, or -1.
  static int InterfaceIndex(int Code);
  std::uint8_t GetExchangeParams(std::uint32_t Password, int Port, TExchangeParams& Params) const;
  std::uint8_t SetExchangeParams(std::uint32_t Password, int Port, const TExchangeParams& Params);

  // ---- Fiscal storage (FiscalDevice.cpp) ------------------------------------
  // A new device holds a new FN, ready for its registration. Until then
  // shifts and receipts work without fiscal documents, as a training run;
  // from the registration on, every shift report, receipt and report of the
  // FN is a fiscal document; once its archive is closed the device refuses
  // shifts, receipts and cash movements.
  TFiscalStorage FN() const;
  // Registration: FNBeginRegistration is optional (it lets a program send
  // tags for the report first); the build command decides the report's type
  // from what was begun, else: the registration report registers a new FN,
  // the re-registration report changes the data of a registered one or, on a
  // new FN of a registered device, registers the FN's replacement.
  std::uint8_t FNBeginRegistration(std::uint32_t Password, int ReportType);
  std::uint8_t FNBuildRegistration(std::uint32_t Password, const TRegistrationData& Data,
                                   bool Reregistration, TDocumentResult& Document);
  // Begins a document of the FN (tessel::ffd::current: open or close shift,
  // close the FN, settlement report, correction receipt).
  std::uint8_t FNBegin(std::uint32_t Password, int Current);
  // Drops the begun document and an open receipt; nothing open is no error.
  std::uint8_t FNCancelDocument(std::uint32_t Password);
  // Tags for the document being built, or for the last item of the open receipt.
  std::uint8_t FNSendTags(std::uint32_t Password, const QByteArray& Tlv, bool ToItem);
  std::uint8_t FNOperation(std::uint32_t Password, const TFNOperation& Operation);
  // Opens a correction receipt that items and the extended close complete.
  std::uint8_t FNOpenCorrection(std::uint32_t Password, TReceiptType Type, int CorrectionType);
  std::uint8_t FNBuildCorrection(std::uint32_t Password, const TCorrectionData& Data,
                                 TDocumentResult& Document, int& ReceiptNumber);
  std::uint8_t FNCalculationReport(std::uint32_t Password, TDocumentResult& Document,
                                   int& Unconfirmed, QDateTime& FirstUnconfirmed);
  std::uint8_t FNCloseFiscalMode(std::uint32_t Password, TDocumentResult& Document);
  // The service replacement of the FN by a new one, ready for its
  // registration; the old FN and its archive leave the device. Needs the
  // administrator, a closed shift and no receipt.
  std::uint8_t ReplaceFN(std::uint32_t Password);
  // The number of the shift (1038), of the receipt in it (1042).
  int ReceiptsInShift() const;

  // ---- The OFD's backlog (OfdBacklog.cpp) -----------------------------------
  // Messages that wait for the OFD besides the FN's own documents. They count
  // in the exchange status and leave one per retry interval (table 19, field
  // 4, seconds of the device's clock) while the OFD can be reached (field 7
  // not 1). Not part of the saved state.
  void SetOfdBacklog(int Count);
  int OfdBacklog() const;

  // ---- Marking notifications (MarkingNotifications.cpp) ---------------------
  // A receipt with an item that carries a marking code (tag 2000, or 1162 of
  // FFD 1.05) leaves a notification of the sale of marked goods for the
  // marking system. Notifications wait while the OFD cannot be reached
  // (table 19, field 7 = 1) and are acknowledged with the OFD's exchange
  // otherwise. Not part of the saved state.
  static constexpr int kNotificationCapacity = 100;
  int MarkingNotificationCount() const;
  // The notification storage in use, per cent (rounded up: one is 1 %).
  int MarkingFillPercentage() const;

  // ---- Model facts --------------------------------------------------------
  // Model facts need no password, as on the real model; 93 for a number or
  // an index the model does not have.
  std::uint8_t ReadModelParam(int Number, TModelParam& Param) const;
  std::uint8_t ReadModelParamByIndex(int Index, TModelParam& Param) const;

  // ---- Dumps, firmware, SD card, wares (ServiceMemory.h) -------------------
  // What those commands keep: the dump stream, the firmware upload and image,
  // the SD card's files, the ware base. The image and its status, the SD
  // card's complete files and formats and the ware base are saved with the
  // state; the dump stream, an unfinished upload or SD file are not.
  struct TServiceMemory& ServiceMemory();

  // ---- Slip station, tax officer, attached devices, receipt database -------
  // (BenchDevices.h: Slip.cpp, TaxOfficer.cpp, Peripherals.cpp,
  // ReceiptDatabase.cpp.) The slip station's sheet and buffer, the modem's
  // settings, a database read under way; made on first use.
  struct TBenchDevices& BenchDevices();

 private:
  std::shared_ptr<struct TBenchDevices> FBenchDevices;

 public:
  // ---- Payments, graphics and barcodes, the tape as a picture ----------------
  // The payment terminal (Payments.cpp), the graphics memories and barcodes
  // (Graphics.cpp, Barcodes.cpp) and the picture of the printed paper
  // (PaperTape.cpp). The terminal's payments and the graphics memories are
  // lost at a power-off, as on the real model: not part of the saved state.
  struct TPaymentState& PaymentState();
  struct TGraphicsState& GraphicsState();
  // A command of these groups: 0 having noted the operator, or the error.
  std::uint8_t AcceptOperator(std::uint32_t Password);
  // A line of text on the tape.
  void PrintTapeLine(const QString& Line);
  // A row of dots (bit 0 of byte 0 the leftmost of the paper's 576) on the
  // picture; the text tape shows TapeText for it (nothing when null).
  void PrintDots(const QByteArray& Row, const QString& TapeText);
  // The picture of the paper: off until asked for. Each piece ends with a
  // document (named by its number) or a cut (named by the last document's
  // number and the cut's count after it); pieces without a dot or a
  // character are dropped.
  void KeepPaper(bool On);
  std::vector<tessel::TPrintedDocument> TakePaper();

 private:
  void EndPaperPiece(bool Document);
  std::shared_ptr<struct TPaymentState> FPayments;  // made on first use
  std::shared_ptr<struct TGraphicsState> FGraphics;  // made on first use
  bool FKeepPaper = false;
  std::vector<tessel::TPrintedLine> FPaperPiece;
  std::vector<tessel::TPrintedDocument> FPaperDone;
  int FCutsAfterDocument = 0;

 private:
  struct TReceipt {
    TReceiptType Type = TReceiptType::Sale;
    bool Correction = false;
    int CorrectionType = 0;
    std::vector<TFNItem> Items;
    int Operator = 0;
    TMoneyUnits Total = 0;
    std::array<TMoneyUnits, kDepartmentCount> Departments{};
    std::array<std::int64_t, kDepartmentCount> DepartmentCounts{};
    std::array<TMoneyUnits, kTaxGroupCount> TaxTurnover{};
    TMoneyUnits Discounts = 0, Charges = 0, Stornos = 0;
    int DiscountCount = 0, ChargeCount = 0, StornoCount = 0, Operations = 0;
  };

  using TLock = std::lock_guard<std::recursive_mutex>;
  QByteArray ExecuteLocked(const QByteArray& Command);
  // Handles one decoded request (CommandHandlers.cpp): fills the answer's
  // fields and returns the error byte.
  std::uint8_t Handle(const tessel::TRequest& Request, tessel::TFieldValues& Answer);
  // The FN's commands (FNCommands.cpp): status and facts, registration,
  // documents, the OFD exchange and the stored documents.
  std::uint8_t HandleFNCommand(const tessel::TRequest& Request, tessel::TFieldValues& Answer);
  void FillStatus(int Operator, tessel::TFieldValues& Answer) const;

  std::uint8_t Authenticate(std::uint32_t Password) const;
  std::uint8_t AuthenticateAdministrator(std::uint32_t Password) const;
  void NoteOperator(std::uint32_t Password);
  // May a receipt or cash movement start now? Opens the shift when closed.
  std::uint8_t PrepareTrade(int Operator);
  // May the shift or receipt that makes a document of this type go on, as
  // far as the FN is concerned?
  std::uint8_t CanTrade(int Type) const;
  bool ShiftOver24Hours() const;
  void OpenShiftAndPrint(int Operator);
  void PrintReport(bool Clearing, int Operator);
  void Print(const QString& Line);
  void PrintTwoColumns(const QString& Left, const QString& Right);
  void PrintCentered(const QString& Line);
  void PrintDocumentFooter(int Operator);
  // A document starts: what is printed from here to its footer is the
  // document that RepeatDocument copies.
  void BeginDocument();
  QString OperatorName(int Operator) const;
  void AddCash(int Number, TMoneyUnits Amount);
  void Count(int Number, std::int64_t Amount = 1);
  void CountPair(int Low);
  void NextDocument();
  std::uint8_t ApplyAdjustment(std::uint32_t Password, TMoneyUnits Amount, const QString& Text,
                               bool IsCharge, bool IsStorno);
  // The Ethernet interface's DHCP (Network.cpp): a write that leaves table 16
  // field 1 at 0 starts obtaining an address; field 2 then reads 3 until a
  // few seconds of the device's clock have passed, and 10 from then on.
  void NoteNetworkWrite(int Table, int Row, int Field);
  void ReportNetworkState(int Table, int Row, int Field, TFieldValue& Value) const;

  // ---- Fiscal storage (FiscalDevice.cpp) ----
  using TTagValues = std::vector<tessel::tlv::TItem>;
  // ---- The FN's rules (FnRules.cpp) ----
  // The document type that tags sent now go into, 0 when none is being built.
  int SentTagsDocument() const;
  // Tags a program sends for a document or an item: none the FN forms, only
  // those the document or item takes, once unless repeatable (Already holds
  // what was sent before), INNs with their check digits, a tax system that is
  // registered.
  std::uint8_t CheckSentTags(const tessel::tlv::TItems& Items, const QByteArray& Already,
                             int DocType, bool ToItem) const;
  // The value of a tag in the FN's last registration report, if it holds one.
  std::optional<QByteArray> RegisteredValue(std::uint16_t Tag) const;
  // Is the field one that only a registration report writes, and the FN
  // registered? (The table's other registration data may be written for a
  // re-registration; the documents keep taking them from the registration.)
  bool RegistrationFieldLocked(int Table, int Field) const;
  // The values of an item that a real FN refuses: a cost other than price
  // times quantity (one kopeck of rounding either way), a VAT sum without
  // VAT, a measure unit outside the FFD's list. Amount is the item's cost.
  std::uint8_t CheckItemValues(const TFNOperation& Operation, std::int64_t Quantity,
                               TMoneyUnits Amount) const;
  // A receipt the FN refuses: a total of 0, an advance offset paying a full
  // prepayment, a correction without its basis.
  std::uint8_t CheckReceiptValues(const TReceipt& Receipt, const TCloseParams& Params,
                                  TMoneyUnits Total) const;
  // A correction receipt of FFD 1.2 needs its basis (1174) among the sent tags.
  bool CorrectionBasisMissing() const;
  // The counters of the open shift's receipts (tag 1194 of the shift closing).
  QByteArray ShiftCounters() const;
  // Does the 30-day limit of documents unsent to the OFD refuse this document?
  bool OfdOverdueBlocks(int Type) const;
  bool Fiscal() const;
  // May a document of this type be made now? Checks the FN's phase, validity
  // and begun document.
  std::uint8_t CanMakeDocument(int Type) const;
  // Stores the document: the values in the order its type lists them, the
  // common head (time, number, FN, registration data, FFD version) added.
  const TFNDocument& MakeDocument(int Type, const TTagValues& Values, int Operator);
  void PrintFiscalSign(const TFNDocument& Document);
  // The OFD's tickets due by the device's clock and setting.
  void ServiceOfd();
  int FFDVersion() const;  // tag 1209: 2 FFD 1.05, 4 FFD 1.2
  // FNWarningFlags of the FN status.
  static constexpr int kWarnReplaceNow = 0x01;    // validity ends within 3 days
  static constexpr int kWarnValidityEnds = 0x02;  // validity ends within 30 days
  static constexpr int kWarnMemoryFull = 0x04;    // the archive is 90% full
  static constexpr int kWarnOfdOverdue = 0x08;    // the OFD has not answered for 30 days
  int FNWarningFlags() const;
  bool OfdLinked() const;  // the virtual OFD can be reached (table 19, field 7)
  bool Autonomous() const;
  int RegisteredTaxSystems() const;
  std::uint8_t ReceiptTaxSystem(int Requested, int& TaxSystem) const;
  void MakeOpenShiftDocument(int Operator);
  void MakeCloseShiftDocument(int Operator);
  void MakeReceiptDocument(const TReceipt& Receipt, const TCloseParams& Params, TMoneyUnits Total,
                           TMoneyUnits NetCash, int TaxSystem, TDocumentResult& Document);
  // Adds an item of Amount to the open receipt, opening one of the type when
  // none is open; Fiscal is the item as the fiscal document keeps it.
  std::uint8_t AddItem(std::uint32_t Password, TReceiptType Type, const TItem& Item,
                       TMoneyUnits Amount, const TFNItem& Fiscal);
  // Takes a storno out of the matching item of the open receipt.
  std::uint8_t StornoItem(const TItem& Item, TMoneyUnits Amount);
  // The FN pages' service, notification and printing commands, and the raw
  // service commands (FNService.cpp); kNotSupported for a command they lack.
  std::uint8_t HandleFNService(const tessel::TRequest& Request, tessel::TFieldValues& Answer);
  QByteArray ExecuteService(const QByteArray& Command);
  // The electronic journal's commands (Journal.cpp): the journal model
  // carries them out, the FN model answers "not supported".
  static bool IsJournalCommand(std::uint16_t Code);
  std::uint8_t HandleJournal(const tessel::TRequest& Request, tessel::TFieldValues& Answer);
  // What the journal takes: a closed receipt, a closed shift (before its
  // registers are cleared). A closed archive refuses shifts and receipts.
  void JournalNoteReceipt(const TReceipt& Receipt, TMoneyUnits Total);
  void JournalNoteShiftClosed();
  std::uint8_t JournalRefusesTrade() const;
  std::uint8_t PrintJournalLines(const QStringList& Lines);
  // Text printing beyond a line (PrintCommands.cpp): non-fiscal documents,
  // titles, cliche and advertising text, attributes, the print buffer, the
  // test run, dot lines; the control ribbon and the user font this model
  // lacks.
  std::uint8_t HandlePrinting(const tessel::TRequest& Request, tessel::TFieldValues& Answer);
  struct TPrintState {
    bool NonFiscalOpen = false;
    QStringList Buffer;  // the last lines printed, oldest first
    qint64 Printed = 0;  // lines printed since power-on
  };
  TPrintState FPrinting;  // transient, not part of the saved state
  // The answer fields of a found document (FNCommands.cpp).
  void FillDocumentRecord(const TFNDocument& Document, tessel::TFieldValues& Answer) const;

  mutable std::recursive_mutex FMutex;
  TModel FModel = TModel::FN;
  TJournal FJournal;
  TIdentity FIdentity;
  TClock FClock;
  std::optional<QDate> FPendingDate;
  TDeviceTables FTables;
  QStringList FTape;
  QStringList FDocumentLines;  // the document being printed
  QStringList FLastDocument;   // the last finished one
  std::array<TMoneyUnits, kRegisterCount> FCash{};
  std::array<std::int64_t, kRegisterCount> FOperations{};
  std::uint32_t FDocuments = 0, FReceiptsEver = 0, FShiftReports = 0;
  bool FShiftOpen = false;
  int FShiftNumber = 0;  // the open shift's number, or the last closed one's
  QDateTime FShiftStart;
  std::optional<TReceipt> FReceipt;
  int FLastOperator = 0;
  int FPreviousMode = kModeShiftClosed;
  std::array<TExchangeParams, kInterfaceCount> FExchange{};
  TFiscalStorage FFN;
  int FReceiptsInShift = 0;   // receipts closed in the open shift
  int FDocumentsInShift = 0;  // FN documents made in the open shift
  // Reading a document's TLV (transient, not part of the saved state).
  struct TTlvRead {
    std::uint32_t Document = 0;
    qsizetype Offset = 0;
  };
  std::optional<TTlvRead> FTlvRead;
  // A TLV block a program sends in pieces (transient).
  QByteArray FTlvPieces;
  bool FTlvPiecesToItem = false;
  // When obtaining an address by DHCP began (transient, not part of the saved state).
  std::optional<QDateTime> FDhcpStart;
  // The OFD's backlog (OfdBacklog.cpp; transient): how many, and since when
  // the next one is due.
  int FOfdBacklog = 0;
  QDateTime FOfdBacklogSince;
  void ServiceOfdBacklog();
  // The marking notifications waiting: number, time, size in bytes, and the
  // notification itself (its CRC-16 in bytes 3-4).
  struct TMarkingNotification {
    std::uint32_t Number = 0;
    QDateTime Time;
    int Size = 0;
    QByteArray Data;
  };
  std::vector<TMarkingNotification> FNotifications;
  std::uint32_t FLastNotification = 0;
  void QueueMarkingNotification(const std::vector<TFNItem>& Items);
  void ServiceMarkingNotifications();
  std::uint8_t MarkingNotificationStatus(tessel::TFieldValues& A) const;
  // The FN's documents and the backlog waiting for the OFD.
  int OfdMessageCount() const;
  std::shared_ptr<struct TServiceMemory> FServiceMemory;  // made on first use

  // ---- Marking codes and the reading of notifications (Marking.cpp) ----
  // The code on check, the accepted results a receipt's items take, and the
  // cursor of the notification reading. Transient, as the notifications.
  struct TMarkingWork {
    struct TKept {
      QByteArray Code;
      int ServerStatus = 0;
    };
    static constexpr std::size_t kMaxKept = 100;
    QByteArray Code;       // the code on check
    int CheckStatus = 1;   // MCCheckStatus: 1 none, 2 sent, 3 asked the server, 4 answered
    int ServerStatus = 0;  // KMServerCheckingStatus of the code on check
    std::vector<TKept> Kept;
    bool Reading = false;       // reading of notifications begun
    std::size_t ReadIndex = 0;  // the notification being read
    qsizetype ReadOffset = 0;   // of its next block
  };
  TMarkingWork FMarking;
  friend std::uint8_t HandleMarkingCommand(TDevice& Device, const tessel::TRequest& Request,
                                           tessel::TFieldValues& Answer);
};

// The marking codes, notifications and receipt attributes (Marking.cpp).
std::uint8_t HandleMarkingCommand(TDevice& Device, const tessel::TRequest& Request,
                                  tessel::TFieldValues& Answer);

// "123.45" for 12345 minor units, "-0.05" for -5.
QString MoneyText(TMoneyUnits Amount);

// What an item costs: quantity times price, rounded to kopecks; kBadParameter
// for values out of range, kOverflow for a sum too large.
std::uint8_t ItemAmount(const TItem& Item, TMoneyUnits& Amount);

}  // namespace vkkt

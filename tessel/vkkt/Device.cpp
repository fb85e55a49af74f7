// The device core: its clock, identity and modes, the print tape, the
// registers and the shift with its reports.
#include "tessel/vkkt/Device.h"

#include <algorithm>
#include <numeric>

#include "common/text/Intl.h"
#include "tessel/FfdTags.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/DeviceLimits.h"

namespace vkkt {

namespace ffd = tessel::ffd;

QString MoneyText(TMoneyUnits Amount) {
  const TMoneyUnits Abs = Amount < 0 ? -Amount : Amount;
  return QString("%1%2.%3")
      .arg(Amount < 0 ? "-" : "")
      .arg(Abs / 100)
      .arg(Abs % 100, 2, 10, QChar('0'));
}

TDevice::TDevice() : TDevice(TModel::FN) {}

// The model with a slip station keeps its slip format tables at 10-15.
TDevice::TDevice(TModel Model)
    : FModel(Model), FIdentity(InitialIdentity(Model)), FTables(Model == TModel::Journal) {
  FTables.Set(kTableRegistration, 1, 1, FIdentity.SerialNumber);
  FTables.Set(kTableRegistration, 1, 4, FFN.Serial());
}

// ---- Clock ------------------------------------------------------------------

QDateTime TDevice::Now() const {
  TLock L(FMutex);
  return FClock.Now();
}

void TDevice::SetClock(const QDateTime& Value) {
  TLock L(FMutex);
  FClock.Set(Value);
}

void TDevice::AdvanceClock(qint64 Seconds) {
  TLock L(FMutex);
  FClock.Advance(Seconds);
}

void TDevice::FollowSystemClock(bool On) {
  TLock L(FMutex);
  FClock.FollowSystemClock(On);
}

// Checks run in a fixed order: password, then administrator rights, then the operator is noted
// even if a later check refuses, then the open receipt, then the open shift, then the date. Only a
// date in the years 2000..2099 is accepted, and it is held as pending. The clock does not change
// until ConfirmDate repeats the same date.
std::uint8_t TDevice::SetDate(std::uint32_t Password, const QDate& Date) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  if (!Date.isValid() || Date.year() < 2000 || Date.year() > 2099) return kBadDateTime;
  FPendingDate = Date;
  return kOk;
}

// The pending date is cleared only on success. A mismatching or missing date returns
// kDateNotConfirmed and leaves any pending date in place, so the operator can confirm again.
std::uint8_t TDevice::ConfirmDate(std::uint32_t Password, const QDate& Date) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  if (!FPendingDate || *FPendingDate != Date) return kDateNotConfirmed;
  // Only the calendar date is replaced: the clock's current time of day is kept and the result is
  // taken as UTC.
  FClock.Set(QDateTime(Date, FClock.Now().time(), Qt::UTC));
  FPendingDate.reset();
  return kOk;
}

std::uint8_t TDevice::SetTime(std::uint32_t Password, const QTime& Time) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  // Unlike SetDate, an open shift does not block this. Milliseconds of the given time are dropped
  // on the next line.
  if (!Time.isValid()) return kBadDateTime;
  FClock.Set(
      QDateTime(FClock.Now().date(), QTime(Time.hour(), Time.minute(), Time.second()), Qt::UTC));
  return kOk;
}

// ---- Identity and state -----------------------------------------------------

TIdentity TDevice::Identity() const {
  TLock L(FMutex);
  return FIdentity;
}

std::uint8_t TDevice::SetSerialNumber(std::uint32_t Password, const QString& Serial) {
  TLock L(FMutex);
  if (std::uint8_t E = AuthenticateAdministrator(Password)) return E;
  NoteOperator(Password);
  // The serial must be 1 to 20 characters, all digits. It is checked before the receipt and shift
  // state, so a bad serial reports kBadParameter even while a receipt is open.
  if (Serial.isEmpty() || Serial.size() > 20 ||
      !std::all_of(Serial.begin(), Serial.end(), [](QChar C) { return C.isDigit(); }))
    return kBadParameter;
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  FIdentity.SerialNumber = Serial;
  // Registration table row 1 field 1 is kept equal to the identity's serial, as the constructor
  // first set it.
  FTables.Set(kTableRegistration, 1, 1, Serial);
  return kOk;
}

int TDevice::OperatorOf(std::uint32_t Password) const {
  TLock L(FMutex);
  // Rows are scanned from 1 upward and the first row whose field 1 equals the password wins.
  // Returning 0 means no row holds it, which every authentication check treats as a wrong
  // password.
  for (int Row = 1; Row <= kOperatorCount; ++Row)
    if (FTables.Int(kTableOperators, Row, 1) == static_cast<std::int64_t>(Password)) return Row;
  return 0;
}

std::uint8_t TDevice::Authenticate(std::uint32_t Password) const {
  return OperatorOf(Password) ? kOk : kWrongPassword;
}

std::uint8_t TDevice::AuthenticateAdministrator(std::uint32_t Password) const {
  const int Operator = OperatorOf(Password);
  if (!Operator) return kWrongPassword;
  // A known password that is not row kAdministrator gets kNeedsAdministrator rather than
  // kWrongPassword, so callers can tell the two refusals apart.
  return Operator == kAdministrator ? kOk : kNeedsAdministrator;
}

void TDevice::NoteOperator(std::uint32_t Password) {
  // An unknown password leaves the last operator unchanged.
  if (int Operator = OperatorOf(Password)) FLastOperator = Operator;
}

int TDevice::LastOperator() const {
  TLock L(FMutex);
  return FLastOperator;
}

bool TDevice::ShiftOver24Hours() const {
  // Callers must already hold the lock, since this does not take it. The test is strictly more
  // than 86400 seconds since the shift opened, and it is false whenever the shift is closed.
  return FShiftOpen && FShiftStart.secsTo(FClock.Now()) > 24 * 3600;
}

int TDevice::ECRMode() const {
  TLock L(FMutex);
  // An open receipt decides the mode before the shift state does, so mode 8 hides whether the
  // shift is over 24 hours.
  if (FReceipt) return kModeReceiptOpen;
  if (!FShiftOpen) return kModeShiftClosed;
  return ShiftOver24Hours() ? kModeShiftOver24Hours : kModeShiftOpen;
}

int TDevice::ECRAdvancedMode() const {
  return 0;
}  // paper present, nothing printing

int TDevice::ECRModeStatus() const {
  TLock L(FMutex);
  return FReceipt ? TypeIndex(FReceipt->Type) : 0;
}

int TDevice::DocumentNumber() const {
  TLock L(FMutex);
  return static_cast<int>(FDocuments);
}

int TDevice::LastClosedShift() const {
  TLock L(FMutex);
  // FShiftNumber holds the open shift's number while one is open. With shift 5 open this returns
  // 4; after it closes it returns 5.
  return FShiftOpen ? FShiftNumber - 1 : FShiftNumber;
}

int TDevice::CurrentShift() const {
  TLock L(FMutex);
  return FShiftOpen ? FShiftNumber : 0;
}

int TDevice::OperationsInReceipt() const {
  TLock L(FMutex);
  return FReceipt ? FReceipt->Operations : 0;
}

std::uint8_t TDevice::StatusRecord(std::uint32_t Password, QByteArray& Record) {
  TLock L(FMutex);
  const int Operator = OperatorOf(Password);
  if (!Operator) return kWrongPassword;
  FLastOperator = Operator;
  // The recursive mutex lets FillStatus call ECRMode and other public members that lock again
  // while this lock is held.
  const tessel::TCommandDef& Def = *tessel::FindCommand(tessel::cmd::kStatus);
  tessel::TFieldValues Fields(Def.Answer);
  FillStatus(Operator, Fields);
  const std::string Answer = tessel::EncodeAnswer(Def, kOk, Fields);
  // The encoded answer's first two bytes are dropped, so Record holds only the bytes that follow
  // them.
  Record = QByteArray(Answer.data() + 2, static_cast<qsizetype>(Answer.size()) - 2);
  return kOk;
}

void TDevice::FillStatus(int Operator, tessel::TFieldValues& A) const {
  const QDateTime Now = FClock.Now();
  A.Set("OperatorNumber", Operator);
  A.Set("VersionFR", FIdentity.ECRSoftVersion);
  A.Set("BuildFR", FIdentity.ECRBuild);
  A.Set("DateFR", FIdentity.ECRSoftDate);
  A.Set("LogicalNumber", static_cast<qint64>(FTables.Int(1, 1, 1)));
  // The document counter is cut to 16 bits: 70000 documents report 4464.
  A.Set("DocNumber", FDocuments & 0xFFFF);
  A.Set("FlagsFR", kDeviceFlags);
  // The low nibble is the mode and the high nibble is the receipt type. An open Buy receipt gives
  // 8 | (1 << 4) = 0x18.
  A.Set("ModeFr", (ECRMode() & 0x0F) | ((ECRModeStatus() & 0x0F) << 4));
  A.Set("AdvansedModeFR", ECRAdvancedMode());
  A.Set("PortFR", 0);  // RS-232
  // No fiscal memory on an FN model: its version, build and date stay empty.
  A.Set("Date", Now.date());
  A.Set("Time", QTime(Now.time().hour(), Now.time().minute(), Now.time().second()));
  // FN flags: bit 0 FN present, bit 1 shift open, bit 2 shift over 24 hours.
  A.Set("FlagsFP", 0x01 | (FShiftOpen ? 0x02 : 0) | (ShiftOver24Hours() ? 0x04 : 0));
  // The serial is parsed as an unsigned number and cut to 32 bits. A value that does not fit 64
  // bits parses as 0 in Qt.
  A.Set("SerialNumber",
        static_cast<qulonglong>(FIdentity.SerialNumber.toULongLong() & 0xFFFFFFFFu));
  A.Set("SessionNumber", LastClosedShift() & 0xFFFF);
  // The INN is cut to its low 48 bits.
  A.Set("INN", static_cast<qulonglong>(FIdentity.INN & 0xFFFFFFFFFFFFull));
}

// ---- Printing ---------------------------------------------------------------

void TDevice::Print(const QString& Line) {
  // The picture of the paper, when kept (PaperTape.cpp), bounded as a piece
  // that never ends must not exhaust memory.
  constexpr std::size_t kMaxPaperPieceLines = 100000;
  // Each line goes to up to four places: the paper picture (only when kept, and only up to the
  // cap), the tape, the lines of the current document, and the print buffer.
  if (FKeepPaper && FPaperPiece.size() < kMaxPaperPieceLines)
    FPaperPiece.push_back({Line.toStdString(), {}});
  FTape.append(Line);
  FDocumentLines.append(Line);
  // The print buffer keeps the last lines for reading back.
  constexpr qsizetype kPrintBufferLines = 1000;
  FPrinting.Buffer.append(Line);
  // The oldest line is dropped once the buffer passes 1000, so it never holds more than 1000
  // lines.
  if (FPrinting.Buffer.size() > kPrintBufferLines) FPrinting.Buffer.removeFirst();
  ++FPrinting.Printed;
}

void TDevice::BeginDocument() {
  FDocumentLines.clear();
}

void TDevice::PrintTwoColumns(const QString& Left, const QString& Right) {
  const int Width = LineWidth(1);
  // The gap is at least one space, so an overlong pair is not cut but runs past the width. At a
  // width of 32, "КАССИР" (6) and a 10-character name get 16 spaces between them.
  const int Gap =
      std::max(1, Width - static_cast<int>(Left.size()) - static_cast<int>(Right.size()));
  Print(Left + QString(Gap, ' ') + Right);
}

void TDevice::PrintCentered(const QString& Line) {
  // Half the free width is used, rounded down. A line wider than the paper gets no padding.
  const int Pad = std::max(0, (LineWidth(1) - static_cast<int>(Line.size())) / 2);
  Print(QString(Pad, ' ') + Line);
}

QString TDevice::OperatorName(int Operator) const {
  return FTables.Text(kTableOperators, Operator, 2);
}

void TDevice::NextDocument() {
  ++FDocuments;
  // The 32-bit counter is mirrored into its pair of 16-bit operation registers.
  CountPair(reg::DocumentsLow);
}

void TDevice::PrintDocumentFooter(int Operator) {
  // The document number is raised before printing, so the footer shows the new number. The
  // finished lines are then copied for RepeatDocument and the paper piece is closed as a document.
  NextDocument();
  PrintTwoColumns(_("КАССИР"), OperatorName(Operator));
  PrintTwoColumns(FClock.Now().toString("dd.MM.yy hh:mm"), QString(_("ДОК. %1")).arg(FDocuments));
  PrintTwoColumns(_("ЗН ККТ"), FIdentity.SerialNumber);
  Print(QString(LineWidth(1), '-'));
  FLastDocument = FDocumentLines;
  FDocumentLines.clear();
  EndPaperPiece(true);
}

std::uint8_t TDevice::PrintString(std::uint32_t Password, const QString& Text, int Font) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (!FontMetrics(Font)) return kBadParameter;
  // The font is checked first, and the text is cut to that font's line width.
  Print(Text.left(LineWidth(Font)));
  return kOk;
}

std::uint8_t TDevice::FeedDocument(std::uint32_t Password, int Lines) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  // The line count must be between 1 and 255.
  if (Lines < 1 || Lines > 255) return kBadParameter;
  for (int I = 0; I < Lines; ++I) Print(QString());
  return kOk;
}

std::uint8_t TDevice::CutCheck(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  Print(QString(LineWidth(1), '~'));
  // The tilde line marks the cut on the tape, and the paper piece is closed as a cut rather than
  // as a document.
  EndPaperPiece(false);
  return kOk;
}

QStringList TDevice::Tape() const {
  TLock L(FMutex);
  return FTape;
}

QStringList TDevice::TakeTape() {
  TLock L(FMutex);
  QStringList Lines;
  // Swapping hands over the lines and leaves the tape empty in one step under the lock.
  Lines.swap(FTape);
  return Lines;
}

// ---- Registers --------------------------------------------------------------

void TDevice::AddCash(int Number, TMoneyUnits Amount) {
  FCash[Number] += Amount;
}

void TDevice::Count(int Number, std::int64_t Amount) {
  FOperations[Number] += Amount;
}

// Splits a 32-bit counter across registers Low (low 16 bits) and Low + 1 (high 16 bits). For 70000
// that gives 4464 and 1. A Low that matches none of the three pairs writes zeros to both
// registers.
void TDevice::CountPair(int Low) {
  std::uint32_t Value = 0;
  if (Low == reg::DocumentsLow) Value = FDocuments;
  if (Low == reg::ReceiptsLow) Value = FReceiptsEver;
  if (Low == reg::ShiftReportsLow) Value = FShiftReports;
  FOperations[Low] = Value & 0xFFFF;
  FOperations[Low + 1] = Value >> 16;
}

std::uint8_t TDevice::CashRegister(std::uint32_t Password, int Number, TMoneyUnits& Value,
                                   QString& Name) const {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  // Registers below kRegisterCount return their stored value. The extended range always reads 0
  // but still has a name. Any other number is refused.
  if (Number >= 0 && Number < kRegisterCount) {
    Value = FCash[Number];
  } else if (Number >= kFirstExtendedCashRegister && Number <= kLastExtendedCashRegister) {
    Value = 0;
  } else {
    return kNoSuchRegister;
  }
  Name = CashRegisterName(Number);
  return kOk;
}

std::uint8_t TDevice::OperationRegister(std::uint32_t Password, int Number, std::int64_t& Value,
                                        QString& Name) const {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  if (Number < 0 || Number >= kRegisterCount) return kNoSuchRegister;
  Value = FOperations[Number];
  Name = OperationRegisterName(Number);
  return kOk;
}

// ---- Shift ------------------------------------------------------------------

void TDevice::OpenShiftAndPrint(int Operator) {
  BeginDocument();
  FShiftOpen = true;
  // The shift number and start time are set before anything is printed or stored, so the report
  // and the fiscal document carry the new shift. Empty cliche rows among rows 1..4 are skipped.
  ++FShiftNumber;
  FShiftStart = FClock.Now();
  for (int Row = 1; Row <= 4; ++Row) {
    const QString Line = FTables.Text(kTableCliche, Row, 1);
    if (!Line.isEmpty()) PrintCentered(Line);
  }
  PrintCentered(_("ОТЧЁТ ОБ ОТКРЫТИИ СМЕНЫ"));
  PrintTwoColumns(_("СМЕНА"), QString::number(FShiftNumber));
  // The per-shift counters restart from zero before the fiscal open-shift document is made.
  FReceiptsInShift = 0;
  FDocumentsInShift = 0;
  if (Fiscal()) MakeOpenShiftDocument(Operator);
  PrintDocumentFooter(Operator);
}

std::uint8_t TDevice::OpenSession(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (FShiftOpen) return kShiftOpen;
  // This asks the FN whether an open-shift document may be made, after the device's own receipt
  // and shift checks.
  if (std::uint8_t E = CanTrade(ffd::doc::kOpenShift)) return E;
  OpenShiftAndPrint(OperatorOf(Password));
  return kOk;
}

void TDevice::PrintReport(bool Clearing, int Operator) {
  BeginDocument();
  PrintCentered(Clearing ? _("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ") : _("ОТЧЁТ БЕЗ ГАШЕНИЯ"));
  PrintTwoColumns(_("СМЕНА"), QString::number(FShiftNumber));
  for (TReceiptType Type :
       {TReceiptType::Sale, TReceiptType::Buy, TReceiptType::ReturnSale, TReceiptType::ReturnBuy}) {
    const int T = TypeIndex(Type);
    // The totals are printed for the four receipt types in the order Sale, Buy, ReturnSale,
    // ReturnBuy, each followed by its count of closed receipts.
    PrintTwoColumns(ReceiptTitle(Type), "=" + MoneyText(FCash[reg::ReceiptTotals(T)]));
    PrintTwoColumns(_("  ЧЕКОВ"), QString::number(FOperations[reg::ReceiptsClosed(T)]));
  }
  PrintTwoColumns(_("ВНЕСЕНИЯ"), "=" + MoneyText(FCash[reg::CashIn]));
  PrintTwoColumns(_("ВЫПЛАТЫ"), "=" + MoneyText(FCash[reg::CashOut]));
  PrintTwoColumns(_("НАЛИЧНОСТЬ В КАССЕ"), "=" + MoneyText(FCash[reg::CashInDrawer]));
  PrintTwoColumns(_("НЕОБНУЛЯЕМАЯ СУММА"),
                  "=" + MoneyText(FCash[reg::NonClearable(TypeIndex(TReceiptType::Sale))]));
  // The fiscal close-shift document is made only for the clearing report on a fiscalised device.
  // The report without clearing prints even while the shift is closed.
  if (Clearing && Fiscal()) MakeCloseShiftDocument(Operator);
  PrintDocumentFooter(Operator);
}

std::uint8_t TDevice::PrintReportWithoutCleaning(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  PrintReport(false, OperatorOf(Password));
  return kOk;
}

std::uint8_t TDevice::PrintReportWithCleaning(std::uint32_t Password) {
  TLock L(FMutex);
  if (std::uint8_t E = Authenticate(Password)) return E;
  NoteOperator(Password);
  if (FReceipt) return kReceiptOpen;
  if (!FShiftOpen) return kShiftClosed;
  if (std::uint8_t E = CanTrade(ffd::doc::kCloseShift)) return E;
  // The shift-report counter and its register pair are raised before printing, so the report
  // already includes them.
  ++FShiftReports;
  CountPair(reg::ShiftReportsLow);
  PrintReport(true, OperatorOf(Password));
  // The journal takes the shift before the registers are cleared. Only registers up to the last
  // shift register are zeroed, and higher ones keep their values across shifts.
  JournalNoteShiftClosed();
  for (int N = 0; N <= reg::LastShiftCashRegister; ++N) FCash[N] = 0;
  for (int N = 0; N <= reg::LastShiftOperationRegister; ++N) FOperations[N] = 0;
  // FShiftNumber is left unchanged, so LastClosedShift now reports this shift and the next
  // OpenSession numbers the following one.
  FShiftOpen = false;
  return kOk;
}

}  // namespace vkkt

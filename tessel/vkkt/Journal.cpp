// The electronic control journal (ЭКЛЗ) of the older model: its commands,
// the documents it takes and the lines of its reports. The lines are the
// device's own print, the same on the tape and in a data stream.

#include "tessel/vkkt/Journal.h"

#include <QJsonArray>
#include <algorithm>

#include "common/text/Intl.h"
#include "tessel/CommandTable.h"
#include "tessel/ServiceCommandCodes.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace cmd = tessel::cmd;

namespace {

// The highest shift number a loaded journal document may carry.
constexpr int kMaxJournalShift = 0xFFFF;

// A two-digit year and minutes, as on every journal line that carries a time.
QString Stamp(const QDateTime& Time) {
  return Time.toString(QStringLiteral("dd.MM.yy hh:mm"));
}

QString DayText(const QDate& Day) {
  return Day.toString(QStringLiteral("dd.MM.yy"));
}

// Types 0..3 are the four receipt types, and kJournalShiftClosing is a shift closing. Any other
// value prints as activation.
QString TypeWord(int Type) {
  switch (Type) {
    case 0:
      return QStringLiteral("ПРОДАЖА");
    case 1:
      return QStringLiteral("ПОКУПКА");
    case 2:
      return QStringLiteral("ВОЗВРАТ ПРОДАЖИ");
    case 3:
      return QStringLiteral("ВОЗВРАТ ПОКУПКИ");
    case kJournalShiftClosing:
      return QStringLiteral("ЗАКРЫТИЕ СМЕНЫ");
    default:
      return QStringLiteral("АКТИВИЗАЦИЯ");
  }
}

// KPK numbers are zero-padded to 8 digits: 42 prints as 00000042.
QString KpkText(int KPK) {
  return QStringLiteral("%1").arg(KPK, 8, 10, QLatin1Char('0'));
}

// One line per receipt type, always in order 0..3, including zero sums.
QStringList TotalLines(const std::array<std::int64_t, 4>& Totals) {
  QStringList Lines;
  for (int Type = 0; Type < 4; ++Type)
    Lines << QStringLiteral("%1 =%2").arg(TypeWord(Type), MoneyText(Totals[Type]));
  return Lines;
}

// Every document starts with the journal number, the KPK with time, and the type word. Receipts
// add each non-zero department (number padded to width 2) and the total; a shift closing adds its
// shift number; an activation adds nothing more.
QStringList DocumentLines(const TJournal& J, const TJournalDocument& D) {
  QStringList Lines{QStringLiteral("ЭКЛЗ %1").arg(J.Number),
                    QStringLiteral("КПК %1 %2").arg(KpkText(D.KPK), Stamp(D.Time)),
                    TypeWord(D.Type)};
  if (D.Type < 4) {
    for (int Department = 1; Department <= 16; ++Department)
      if (D.Departments[Department - 1])
        Lines << QStringLiteral("ОТДЕЛ %1 =%2")
                     .arg(Department, 2)
                     .arg(MoneyText(D.Departments[Department - 1]));
    Lines << QStringLiteral("ИТОГ =%1").arg(MoneyText(D.Total));
  } else if (D.Type == kJournalShiftClosing) {
    Lines << QStringLiteral("СМЕНА %1").arg(D.Shift);
  }
  return Lines;
}

// These are the totals stored on the closing document when the shift closed, not totals recomputed
// from receipts.
QStringList ShiftTotalLines(const TJournal& J, const TJournalDocument& Closing) {
  QStringList Lines{QStringLiteral("ИТОГИ СМЕНЫ %1").arg(Closing.Shift),
                    QStringLiteral("ЭКЛЗ %1").arg(J.Number),
                    QStringLiteral("ЗАКРЫТА %1").arg(Stamp(Closing.Time))};
  Lines << TotalLines(Closing.Totals);
  Lines << QStringLiteral("КПК %1").arg(KpkText(Closing.KPK));
  return Lines;
}

// A report over the closed shifts in a range of numbers or dates: short, the
// sums over the range; full, each shift and then the sums. A department
// report sums that department's sales (and returns of sales).
struct TRangeReport {
  bool ByDepartment = false;
  bool Full = false;
  // 1..16, read only when ByDepartment is set.
  int Department = 0;
  // Selects which pair of bounds is used: the dates, or FirstShift..LastShift.
  bool ByDates = false;
  int FirstShift = 0, LastShift = 0;
  QDate FirstDate, LastDate;
};

std::uint8_t RangeLines(const TJournal& J, const TRangeReport& R, QStringList& Lines) {
  // Both ranges include their ends. A shift range must start at 1 or above, and a date range needs
  // two valid dates in order.
  if (R.ByDepartment && (R.Department < 1 || R.Department > 16)) return kBadParameter;
  if (R.ByDates ? (!R.FirstDate.isValid() || !R.LastDate.isValid() || R.FirstDate > R.LastDate)
                : (R.FirstShift < 1 || R.FirstShift > R.LastShift))
    return kBadParameter;
  std::vector<const TJournalDocument*> Shifts;
  // Only shift-closing documents are picked, so a shift still open never appears in a range
  // report.
  for (const TJournalDocument& D : J.Documents) {
    if (D.Type != kJournalShiftClosing) continue;
    const bool In = R.ByDates ? D.Time.date() >= R.FirstDate && D.Time.date() <= R.LastDate
                              : D.Shift >= R.FirstShift && D.Shift <= R.LastShift;
    if (In) Shifts.push_back(&D);
  }
  // A range with no closed shift answers "no data" and produces no lines.
  if (Shifts.empty()) return kEKLZNoData;
  Lines << (R.ByDepartment ? QStringLiteral("ОТЧЕТ ПО ОТДЕЛАМ") : QStringLiteral("ОТЧЕТ ПО СМЕНАМ"))
        << (R.Full ? QStringLiteral("ПОЛНЫЙ") : QStringLiteral("КРАТКИЙ"))
        << QStringLiteral("ЭКЛЗ %1").arg(J.Number)
        << (R.ByDates ? QStringLiteral("С %1 ПО %2").arg(DayText(R.FirstDate), DayText(R.LastDate))
                      : QStringLiteral("СМЕНЫ %1-%2").arg(R.FirstShift).arg(R.LastShift));
  if (R.ByDepartment) Lines << QStringLiteral("ОТДЕЛ %1").arg(R.Department);
  std::array<std::int64_t, 4> Sum{};
  for (const TJournalDocument* Closing : Shifts) {
    std::array<std::int64_t, 4> Totals = Closing->Totals;
    // A department report ignores the stored totals. It re-sums, by type, that department's amount
    // over every receipt of the shift.
    if (R.ByDepartment) {
      Totals = {};
      for (const TJournalDocument& D : J.Documents)
        if (D.Shift == Closing->Shift && D.Type < 4) Totals[D.Type] += D.Departments[R.Department - 1];
    }
    // The grand sum grows over all picked shifts; a full report also prints each shift's date and
    // its own totals.
    for (int T = 0; T < 4; ++T) Sum[T] += Totals[T];
    if (R.Full) {
      Lines << QStringLiteral("СМЕНА %1 %2").arg(Closing->Shift).arg(DayText(Closing->Time.date()));
      Lines << TotalLines(Totals);
    }
  }
  Lines << QStringLiteral("ВСЕГО СМЕН %1").arg(Shifts.size());
  Lines << TotalLines(Sum);
  return kOk;
}

// Time and KPK come from the first activation document; without one, only the four header lines
// are printed. The INN is zero-padded to 12 digits.
QStringList ActivationLines(const TJournal& J, const TIdentity& Identity) {
  const auto It = std::find_if(J.Documents.begin(), J.Documents.end(), [](const TJournalDocument& D) {
    return D.Type == kJournalActivation;
  });
  QStringList Lines{QStringLiteral("ИТОГ АКТИВИЗАЦИИ"), QStringLiteral("ЭКЛЗ %1").arg(J.Number),
                    QStringLiteral("ККТ %1").arg(Identity.SerialNumber),
                    QStringLiteral("ИНН %1").arg(Identity.INN, 12, 10, QLatin1Char('0'))};
  if (It != J.Documents.end())
    Lines << Stamp(It->Time) << QStringLiteral("КПК %1").arg(KpkText(It->KPK));
  return Lines;
}

// These data variants of the report commands fill the journal's stream, read line by line with
// kEKLZData, instead of printing.
bool IsDataRequest(std::uint16_t Code) {
  switch (Code) {
    case cmd::kEKLZActivationResultData:
    case cmd::kEKLZDepartmentDatesData:
    case cmd::kEKLZDepartmentShiftsData:
    case cmd::kEKLZShiftDatesData:
    case cmd::kEKLZShiftShiftsData:
    case cmd::kEKLZShiftTotalData:
    case cmd::kEKLZJournalData:
    case cmd::kEKLZDocumentData:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- The journal's records ----------------------------------------------------

const TJournalDocument* TJournal::Find(int KPK) const {
  // Returns the first document with that KPK, or null.
  for (const TJournalDocument& D : Documents)
    if (D.KPK == KPK) return &D;
  return nullptr;
}

// Returns the first shift-closing document with that shift number, or null.
const TJournalDocument* TJournal::ShiftClosing(int Shift) const {
  for (const TJournalDocument& D : Documents)
    if (D.Type == kJournalShiftClosing && D.Shift == Shift) return &D;
  return nullptr;
}

// Sums the Total of every receipt (type 0..3) recorded under the shift, indexed by receipt type.
std::array<std::int64_t, 4> TJournal::ShiftTotals(int Shift) const {
  std::array<std::int64_t, 4> Totals{};
  for (const TJournalDocument& D : Documents)
    if (D.Shift == Shift && D.Type < 4) Totals[D.Type] += D.Total;
  return Totals;
}

// Writes the flags, result code, last KPK and documents. The stream and its position are not
// written.
QJsonObject TJournal::ToJson() const {
  QJsonArray Docs;
  for (const TJournalDocument& D : Documents) {
    QJsonArray Departments, Totals;
    for (std::int64_t V : D.Departments) Departments.append(qint64{V});
    for (std::int64_t V : D.Totals) Totals.append(qint64{V});
    Docs.append(QJsonObject{{"kpk", D.KPK},
                            {"shift", D.Shift},
                            {"time", D.Time.toString(Qt::ISODate)},
                            {"type", D.Type},
                            {"total", qint64{D.Total}},
                            {"departments", Departments},
                            {"totals", Totals}});
  }
  return QJsonObject{{"activated", Activated}, {"archiveClosed", ArchiveClosed},
                     {"resultCode", ResultCode}, {"lastKpk", LastKPK},
                     {"documents", Docs}};
}

// On failure, Why names the key under "journal.", and fields already assigned (flags, codes,
// documents read so far) keep their new values.
bool TJournal::FromJson(const QJsonObject& Object, QString& Why) {
  const auto Fail = [&Why](const char* Key) {
    Why = QString::fromUtf8(_("неверное значение «%1»")).arg(QStringLiteral("journal.%1").arg(Key));
    return false;
  };
  // Accepts only a JSON number with an integral value inside Min..Max: 2.5 fails, and 1000.0
  // passes as 1000.
  const auto Int = [](const QJsonValue& V, qint64 Min, qint64 Max, qint64& Out) {
    if (!V.isDouble() || V.toDouble() != static_cast<double>(V.toInteger())) return false;
    Out = V.toInteger();
    return Out >= Min && Out <= Max;
  };
  if (!Object.value("activated").isBool()) return Fail("activated");
  if (!Object.value("archiveClosed").isBool()) return Fail("archiveClosed");
  Activated = Object.value("activated").toBool();
  ArchiveClosed = Object.value("archiveClosed").toBool();
  qint64 V = 0;
  if (!Int(Object.value("resultCode"), 0, 255, V)) return Fail("resultCode");
  ResultCode = static_cast<int>(V);
  // lastKpk is read before the documents, because every document's KPK must lie in 1..LastKPK.
  if (!Int(Object.value("lastKpk"), 0, 0x7FFFFFFF, V)) return Fail("lastKpk");
  LastKPK = static_cast<int>(V);
  Documents.clear();
  // A missing or non-array "documents" gives no documents. A non-object entry becomes an empty
  // object and fails on its KPK.
  for (const QJsonValue& Item : Object.value("documents").toArray()) {
    const QJsonObject O = Item.toObject();
    TJournalDocument D;
    if (!Int(O.value("kpk"), 1, LastKPK, V)) return Fail("documents.kpk");
    D.KPK = static_cast<int>(V);
    if (!Int(O.value("shift"), 0, kMaxJournalShift, V)) return Fail("documents.shift");
    D.Shift = static_cast<int>(V);
    if (!Int(O.value("type"), 0, kJournalActivation, V)) return Fail("documents.type");
    D.Type = static_cast<int>(V);
    D.Time = QDateTime::fromString(O.value("time").toString(), Qt::ISODate);
    if (!D.Time.isValid()) return Fail("documents.time");
    // Every money value is bounded by ±2^40.
    constexpr qint64 kMax = qint64{1} << 40;
    if (!Int(O.value("total"), -kMax, kMax, V)) return Fail("documents.total");
    D.Total = V;
    const QJsonArray Departments = O.value("departments").toArray();
    const QJsonArray Totals = O.value("totals").toArray();
    // Exactly 16 department sums and 4 type totals are required, matching what ToJson writes.
    if (Departments.size() != 16) return Fail("documents.departments");
    if (Totals.size() != 4) return Fail("documents.totals");
    for (int I = 0; I < 16; ++I) {
      if (!Int(Departments[I], -kMax, kMax, V)) return Fail("documents.departments");
      D.Departments[I] = V;
    }
    for (int I = 0; I < 4; ++I) {
      if (!Int(Totals[I], -kMax, kMax, V)) return Fail("documents.totals");
      D.Totals[I] = V;
    }
    Documents.push_back(D);
  }
  return true;
}

// ---- The device's side ----------------------------------------------------------

TModel TDevice::Model() const {
  TLock L(FMutex);
  return FModel;
}

// Returns a copy taken under the lock.
TJournal TDevice::Journal() const {
  TLock L(FMutex);
  return FJournal;
}

// Only an activated journal model with an open archive records receipts, and corrections are never
// recorded. Each record takes the next KPK and the current shift number.
void TDevice::JournalNoteReceipt(const TReceipt& Receipt, TMoneyUnits Total) {
  if (FModel != TModel::Journal || !FJournal.Activated || FJournal.ArchiveClosed) return;
  if (Receipt.Correction) return;
  TJournalDocument D;
  D.KPK = ++FJournal.LastKPK;
  D.Shift = FShiftNumber;
  D.Time = FClock.Now();
  D.Type = static_cast<int>(Receipt.Type);
  D.Total = Total;
  for (int I = 0; I < kDepartmentCount; ++I) D.Departments[I] = Receipt.Departments[I];
  FJournal.Documents.push_back(D);
}

// The totals sum the receipts recorded under FShiftNumber, so this must run while FShiftNumber
// still names the shift being closed.
void TDevice::JournalNoteShiftClosed() {
  if (FModel != TModel::Journal || !FJournal.Activated || FJournal.ArchiveClosed) return;
  TJournalDocument D;
  D.KPK = ++FJournal.LastKPK;
  D.Shift = FShiftNumber;
  D.Time = FClock.Now();
  D.Type = kJournalShiftClosing;
  D.Totals = FJournal.ShiftTotals(FShiftNumber);
  FJournal.Documents.push_back(D);
}

// After the archive is closed, the journal model refuses trade; other models never do.
std::uint8_t TDevice::JournalRefusesTrade() const {
  return FModel == TModel::Journal && FJournal.ArchiveClosed ? kEKLZArchiveClosed : kOk;
}

// Refused while a receipt is open. Each line is cut to the width of a font-1 line, and the footer
// names the last operator.
std::uint8_t TDevice::PrintJournalLines(const QStringList& Lines) {
  if (FReceipt) return kReceiptOpen;
  BeginDocument();
  for (const QString& Line : Lines) Print(Line.left(LineWidth(1)));
  PrintDocumentFooter(FLastOperator);
  return kOk;
}

// Every code from Code1Report through DocumentData counts as a journal command, plus the version
// query.
bool TDevice::IsJournalCommand(std::uint16_t Code) {
  return Code == cmd::kEKLZVersion || (Code >= cmd::kEKLZCode1Report && Code <= cmd::kEKLZDocumentData);
}

// The model is checked before authentication, so an FN model answers "not supported" without a
// password check. The operator is noted once authentication succeeds.
std::uint8_t TDevice::HandleJournal(const tessel::TRequest& Request, tessel::TFieldValues& A) {
  const tessel::TFieldValues& R = Request.Fields;
  const auto Pw = static_cast<std::uint32_t>(Request.Password);
  const std::uint16_t Code = Request.Command->Code;
  if (FModel != TModel::Journal) return kNotSupported;  // an FN model has no journal
  if (std::uint8_t E = Authenticate(Pw)) return E;
  NoteOperator(Pw);
  TJournal& J = FJournal;
  // The lines of a report: printed, or kept as the stream of a data request.
  const auto Deliver = [&](const QStringList& Lines) -> std::uint8_t {
    if (IsDataRequest(Code)) {
      J.Stream = Lines;
      J.StreamAt = 0;
      return kOk;
    }
    return PrintJournalLines(Lines);
  };
  // Every range report needs an activated journal. The command's fields fill a TRangeReport, and
  // RangeLines checks and builds it.
  const auto Range = [&](bool ByDepartment, bool ByDates) -> std::uint8_t {
    if (!J.Activated) return kEKLZNotActivated;
    TRangeReport Report;
    Report.ByDepartment = ByDepartment;
    Report.ByDates = ByDates;
    // Any non-zero ReportType gives the full report.
    Report.Full = R.UInt("ReportType") != 0;
    if (ByDepartment) Report.Department = static_cast<int>(R.UInt("Department"));
    if (ByDates) {
      Report.FirstDate = R.Date("FirstDate");
      Report.LastDate = R.Date("LastDate");
    } else {
      Report.FirstShift = static_cast<int>(R.UInt("FirstShift"));
      Report.LastShift = static_cast<int>(R.UInt("LastShift"));
    }
    QStringList Lines;
    if (std::uint8_t E = RangeLines(J, Report, Lines)) return E;
    return Deliver(Lines);
  };
  // A new request or the interrupt ends the stream before.
  if (IsDataRequest(Code) || Code == cmd::kEKLZInterrupt) J.Stream.reset();

  switch (Code) {
    case cmd::kEKLZVersion:
      A.Set("Version", J.Version);
      return kOk;
    case cmd::kEKLZSerialNumber:
      A.Set("Number", J.Number);
      return kOk;
    case cmd::kEKLZCode1Report: {
      const TJournalDocument* Last = J.Documents.empty() ? nullptr : &J.Documents.back();
      int Flags = 0;
      // Bits 0..1 hold the last document's type only when it is a receipt; the other bits are
      // independent flags.
      if (Last && Last->Type < 4) Flags |= Last->Type;
      if (J.Activated && !J.ArchiveClosed) Flags |= 0x04;
      if (J.Activated) Flags |= 0x08;
      if (J.Stream) Flags |= 0x10;
      if (FReceipt) Flags |= 0x20;
      if (FShiftOpen) Flags |= 0x40;
      if (J.ResultCode) Flags |= 0x80;
      if (Last) {
        A.Set("Date", Last->Time.date());
        A.Set("Time", Last->Time.time());
        // Journal sums count hundredths, so multiplying by kScale / 100 turns them into TMoney
        // units.
        A.Set("Total", QVariant::fromValue(TMoney::FromUnits(Last->Total * (TMoney::kScale / 100))));
        A.Set("KPK", Last->KPK);
      }
      A.Set("Flags", Flags);
      A.Set("Number", J.Number);
      return kOk;
    }
    case cmd::kEKLZCode2Report: {
      const int Shift = FShiftNumber;
      // The totals of the current shift number, from receipts recorded so far, even while the
      // shift is still open.
      const std::array<std::int64_t, 4> Totals = J.ShiftTotals(Shift);
      const char* Names[] = {"Sale", "Buy", "ReturnSale", "ReturnBuy"};
      A.Set("Shift", Shift);
      for (int T = 0; T < 4; ++T)
        A.Set(Names[T], QVariant::fromValue(TMoney::FromUnits(Totals[T] * (TMoney::kScale / 100))));
      return kOk;
    }
    case cmd::kEKLZCode3Report: {
      // Everything the journal holds counts as handed on: nothing waits.
      int LastClosed = 0;
      for (const TJournalDocument& D : J.Documents)
        if (D.Type == kJournalShiftClosing) LastClosed = D.Shift;
      A.Set("Status", 0);
      A.Set("Queue", 0);
      A.Set("Shift", LastClosed);
      A.Set("Document", J.LastKPK);
      return kOk;
    }
    // Only an administrator, and only before activation: clears every document and restarts KPK
    // numbering.
    case cmd::kEKLZInitArchive:
      if (std::uint8_t E = AuthenticateAdministrator(Pw)) return E;
      if (J.Activated) return kWrongMode;  // an activated journal keeps its archive
      J.Documents.clear();
      J.LastKPK = 0;
      return kOk;
    // Needs an administrator, no earlier activation, and no open receipt or shift. The activation
    // document takes the next KPK and is printed at once.
    case cmd::kEKLZActivate: {
      if (std::uint8_t E = AuthenticateAdministrator(Pw)) return E;
      if (J.Activated) return kWrongMode;
      if (FReceipt) return kReceiptOpen;
      if (FShiftOpen) return kShiftOpen;
      TJournalDocument D;
      D.KPK = ++J.LastKPK;
      D.Time = FClock.Now();
      D.Type = kJournalActivation;
      J.Documents.push_back(D);
      J.Activated = true;
      return PrintJournalLines(ActivationLines(J, FIdentity));
    }
    case cmd::kEKLZPrintActivationResult:
    case cmd::kEKLZActivationResultData:
      if (!J.Activated) return kEKLZNotActivated;
      return Deliver(ActivationLines(J, FIdentity));
    // Once closed, JournalNoteReceipt and JournalNoteShiftClosed record nothing, and trade is
    // refused.
    case cmd::kEKLZCloseArchive:
      if (std::uint8_t E = AuthenticateAdministrator(Pw)) return E;
      if (!J.Activated) return kEKLZNotActivated;
      if (J.ArchiveClosed) return kEKLZArchiveClosed;
      if (FReceipt) return kReceiptOpen;
      if (FShiftOpen) return kShiftOpen;
      J.ArchiveClosed = true;
      return PrintJournalLines({QStringLiteral("ЗАКРЫТИЕ АРХИВА ЭКЛЗ"),
                                QStringLiteral("ЭКЛЗ %1").arg(J.Number), Stamp(FClock.Now())});
    // Prints the document count and a fixed "no errors" line.
    case cmd::kEKLZTestArchive:
      if (!J.Activated) return kEKLZNotActivated;
      return PrintJournalLines({QStringLiteral("ПРОВЕРКА АРХИВА ЭКЛЗ"),
                                QStringLiteral("ДОКУМЕНТОВ %1").arg(J.Documents.size()),
                                QStringLiteral("ОШИБОК НЕТ")});
    case cmd::kEKLZInterrupt:
    case cmd::kEKLZStopPrinting:
      return kOk;  // the stream ends; printing here is over when its command answers
    // Any non-zero code sets bit 0x80 of the Code1 report flags.
    case cmd::kEKLZSetResultCode:
      J.ResultCode = static_cast<int>(R.UInt("Code"));
      return kOk;
    // Each call returns the next stream line and advances. Past the end it answers "end of data";
    // with no stream, "wrong mode".
    case cmd::kEKLZData:
      if (!J.Stream) return kWrongMode;
      if (J.StreamAt >= J.Stream->size()) return kEKLZEndOfData;
      A.Set("Line", J.Stream->at(J.StreamAt++));
      return kOk;
    // The four range reports differ only in the (ByDepartment, ByDates) pair passed to Range.
    case cmd::kEKLZDepartmentDates:
    case cmd::kEKLZDepartmentDatesData:
      return Range(true, true);
    case cmd::kEKLZDepartmentShifts:
    case cmd::kEKLZDepartmentShiftsData:
      return Range(true, false);
    case cmd::kEKLZShiftDates:
    case cmd::kEKLZShiftDatesData:
      return Range(false, true);
    case cmd::kEKLZShiftShifts:
    case cmd::kEKLZShiftShiftsData:
      return Range(false, false);
    case cmd::kEKLZPrintShiftTotal:
    case cmd::kEKLZShiftTotalData: {
      if (!J.Activated) return kEKLZNotActivated;
      // Uses the closing document's stored totals, so an open shift answers "no data".
      const TJournalDocument* Closing = J.ShiftClosing(static_cast<int>(R.UInt("Shift")));
      if (!Closing) return kEKLZNoData;
      return Deliver(ShiftTotalLines(J, *Closing));
    }
    case cmd::kEKLZPrintJournal:
    case cmd::kEKLZJournalData: {
      if (!J.Activated) return kEKLZNotActivated;
      const int Shift = static_cast<int>(R.UInt("Shift"));
      QStringList Lines;
      // Lists every document of the shift except activations; the shift's closing is included.
      for (const TJournalDocument& D : J.Documents)
        if (D.Shift == Shift && D.Type != kJournalActivation) Lines << DocumentLines(J, D);
      if (Lines.isEmpty()) return kEKLZNoData;
      Lines.prepend(QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА СМЕНЫ %1").arg(Shift));
      return Deliver(Lines);
    }
    case cmd::kEKLZPrintDocument:
    case cmd::kEKLZDocumentData: {
      if (!J.Activated) return kEKLZNotActivated;
      // Any single document, activation included, looked up by its KPK.
      const TJournalDocument* D = J.Find(static_cast<int>(R.UInt("KPK")));
      if (!D) return kEKLZNoData;
      return Deliver(DocumentLines(J, *D));
    }
    default:
      return kNotSupported;
  }
}

}  // namespace vkkt

/*
 * Runs the driver-level steps of the fiscal jobs: the shift and clock status check, registration
 * and re-registration, reading back results, the calculation report, closing the FN and the X5
 * reads. Each public entry takes the driver's lock, and most disconnect when done, either through
 * TDisconnectAfter or in catch blocks. Driver codes go through CheckResult. TKKTRegistration
 * records a pending step in the fiscal guard before building the report; when a failed attempt's
 * outcome cannot be known, it asks the device's last registration number before trying again.
 * TStatusCheck lifts the OFD exchange suspension for its checks, and Leave restores the saved
 * state.
 */
#include "kestrel/pages/FiscalFlow.h"

#include <algorithm>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegRules.h"

namespace {

QString ClockText(const QDateTime& Value) {
  // Day-first format for the two clocks shown side by side.
  return Value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A bit set of TRegParams as the device takes it: nothing chosen is no bit.
int BitsOf(int Value) {
  // An unchosen value is written as no bits, so for example an unset WorkMode makes the
  // automatic-mode test false.
  return Value == kUnset ? 0 : Value;
}

// The WorkMode bit that makes the automaton number be written.
constexpr int kWorkModeAutomatic = 0x04;
// Lowest timeout used during registration; a longer timeout already set is kept.
constexpr int kRegistrationTimeoutMs = 10000;

// Negative codes are the driver's and the link's own failures: the device
// may have done what it was asked without its answer arriving.
bool OutcomeUnknownAfter(int Code) {
  return Code < 0;
}

// Timeout raised for a sequence and restored after it, also on failure.
class TTimeoutAtLeast {
 public:
  // The old timeout is read before raising: for example 3000 becomes 10000 and 15000 stays. The
  // destructor puts back the value that was read.
  TTimeoutAtLeast(IDriver& Driver, int Minimum) : FDriver(Driver), FPrevious(Driver.Timeout()) {
    FDriver.SetTimeout(std::max(FPrevious, Minimum));
  }
  ~TTimeoutAtLeast() { FDriver.SetTimeout(FPrevious); }
  TTimeoutAtLeast(const TTimeoutAtLeast&) = delete;
  TTimeoutAtLeast& operator=(const TTimeoutAtLeast&) = delete;

 private:
  IDriver& FDriver;
  int FPrevious;
};

// Disconnects the driver when the scope ends, however it ends.
class TDisconnectAfter {
 public:
  explicit TDisconnectAfter(IDriver& Driver) : FDriver(Driver) {}
  ~TDisconnectAfter() { FDriver.Disconnect(); }
  TDisconnectAfter(const TDisconnectAfter&) = delete;
  TDisconnectAfter& operator=(const TDisconnectAfter&) = delete;

 private:
  IDriver& FDriver;
};

}  // namespace

// The sign is dropped, so it does not matter which clock is ahead. For example -125 gives minutes
// 2 and seconds 5; 45 gives only seconds, with a leading space.
QString ClockDifferenceText(qint64 Seconds) {
  const qint64 D = Seconds < 0 ? -Seconds : Seconds;
  if (D == 0) return Text(_("время совпадает"));
  QString Result;
  if (D >= 60) Result = Text(_("%1 мин.")).arg(D / 60);
  return Result + u' ' + Text(_("%1 сек.")).arg(D % 60);
}

TStatusDecision DecideStatus(const TStatusInput& In) {
  TStatusDecision D;
  D.KKTClock = ClockText(In.KKTClock);
  D.PCClock = ClockText(In.PCClock);
  // Positive when the PC clock is ahead of the KKT's.
  const qint64 Seconds = In.KKTClock.secsTo(In.PCClock);
  D.ClockDifference = ClockDifferenceText(Seconds);
  D.ClocksMatch = Seconds == 0;
  const bool Closed = In.ECRMode == kECRModeShiftClosed;
  D.CloseShiftEnabled = !Closed;
  D.RefreshEnabled = In.MessageCount != 0;
  // Going on needs a closed shift and no unsent message. For example, a closed shift with 3
  // messages shows the red count and the skip control but leaves Next off.
  D.NextEnabled = Closed && In.MessageCount == 0;
  if (Closed && In.MessageCount <= 0) {
    D.Status = Text(_("Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения"));
  } else if (Closed) {
    D.Status = Text(_("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\nПродолжение невозможно"))
                   .arg(In.MessageCount);
    D.StatusRed = true;
    D.SkipVisible = true;
  } else {
    D.Status = Text(_("Внимание! Смена не закрыта.\nПродолжение невозможно"));
    D.StatusRed = true;
  }
  // The link is dropped once nothing is left to send; while messages remain it stays connected.
  D.Disconnect = In.MessageCount == 0;
  return D;
}

// ---- Status check -----------------------------------------------------------------

TStatusCheck::TStatusCheck(IDriver& Driver, std::function<QDateTime()> Now)
    : FDriver(Driver), FNow(std::move(Now)) {}

TStatusDecision TStatusCheck::Update() {
  // The lock is held for the whole check, and any failure disconnects before rethrowing.
  auto L = FDriver.Lock();
  try {
    return UpdateLocked();
  } catch (...) {
    FDriver.Disconnect();
    throw;
  }
}

TStatusDecision TStatusCheck::UpdateLocked() {
  CheckResult(FDriver, FDriver.GetECRStatus());
  TStatusInput In;
  In.ECRMode = FDriver.ECRMode();
  In.KKTClock = QDateTime(FDriver.Date(), FDriver.Time());
  In.PCClock = FNow();
  // The suspension state is saved only on the first update, so later updates cannot overwrite the
  // value that Leave restores with the false set below.
  if (!FExchangeTouched) {
    FSuspendedBefore = FDriver.OFDExchangeSuspended();
    FExchangeTouched = true;
  }
  // Suspension is lifted before the exchange status is read.
  FDriver.SetOFDExchangeSuspended(false);
  CheckResult(FDriver, FDriver.FNGetInfoExchangeStatus());
  In.MessageCount = FDriver.MessageCount();
  const TStatusDecision D = DecideStatus(In);
  if (D.Disconnect) FDriver.Disconnect();
  return D;
}

TStatusDecision TStatusCheck::CloseShift() {
  auto L = FDriver.Lock();
  try {
    CheckResult(FDriver, FDriver.GetECRStatus());
    // An open document is cancelled and its printing awaited before the report with cleaning.
    if (FDriver.ECRMode() == kECRModeDocumentOpen) {
      CheckResult(FDriver, FDriver.SysAdminCancelCheck());
      CheckResult(FDriver, FDriver.WaitForPrinting());
    }
    CheckResult(FDriver, FDriver.PrintReportWithCleaning());
    CheckResult(FDriver, FDriver.WaitForPrinting());
    FDriver.Disconnect();
  } catch (...) {
    FDriver.Disconnect();
    throw;
  }
  // The new status after closing comes from a full Update.
  return Update();
}

TStatusDecision TStatusCheck::SyncClock() {
  auto L = FDriver.Lock();
  const QDateTime Now = FNow();
  try {
    // The values are set on the driver first; then the three commands send the date, confirm it
    // and send the time, in that order.
    FDriver.SetDate(Now.date());
    FDriver.SetTime(Now.time());
    CheckResult(FDriver, FDriver.SetDate());
    CheckResult(FDriver, FDriver.ConfirmDate());
    CheckResult(FDriver, FDriver.SetTime());
    TStatusDecision D = UpdateLocked();
    if (!D.Disconnect) FDriver.Disconnect();  // the update disconnected already otherwise
    return D;
  } catch (...) {
    FDriver.Disconnect();
    throw;
  }
}

// Does nothing unless an update saved the suspension state. Otherwise it restores that state once
// and disconnects, so a second call does nothing.
void TStatusCheck::Leave() {
  if (!FExchangeTouched) return;
  FDriver.SetOFDExchangeSuspended(FSuspendedBefore);
  FExchangeTouched = false;
  FDriver.Disconnect();
}

// ---- Registration -----------------------------------------------------------------

int ReportTypeOf(const TRegParams& P) {
  // 0 for a first registration, 1 when the FN is replaced, 2 for any other re-registration.
  if (P.FirstTime) return 0;
  return P.NewFN ? 1 : 2;
}

TKKTRegistration::TKKTRegistration(IDriver& Driver, const TRegParams& Params)
    : FDriver(Driver), FParams(Params) {}

// Limit and pause passed to RepeatWhileBusy for both the begin and the build commands.
void TKKTRegistration::SetBusyRetry(int Limit, int PauseMs) {
  FBusyLimit = Limit;
  FBusyPauseMs = PauseMs;
}

// The guard is only referenced. With none set, no pending step is recorded or resolved.
void TKKTRegistration::SetGuard(const TFiscalGuard* Guard, const QString& JobRunId) {
  FGuard = Guard;
  FJobRunId = JobRunId;
}

void TKKTRegistration::SetProgress(std::function<void(const QString&)> Progress) {
  FProgress = std::move(Progress);
}

void TKKTRegistration::Tell(const QString& Text) const {
  if (FProgress) FProgress(Text);
}

void TKKTRegistration::ClearGuard() const {
  // Removes the pending record for this KKT and FN; a guard error propagates to the caller.
  if (FGuard) FGuard->Clear(FParams.KKTSerial, FParams.FNSerial);
}

void TKKTRegistration::ClearGuardQuietly() const {
  try {
    ClearGuard();
  } catch (const EKestrelError&) {
    // The record stays and is resolved on the device before the next attempt.
  }
}

int TKKTRegistration::LastRegistration(int& Code) {
  // Gives the last registration's document number, or 0 when the query does not succeed. Code
  // keeps the query's result, so callers can tell a negative link failure from a device answer.
  Code = FDriver.FNGetFiscalizationResult();
  return Code == kResultOk ? FDriver.DocumentNumber() : 0;
}

void TKKTRegistration::WriteTables(bool Alt) {
  const TRegParams& P = FParams;
  // In the alternative layout, one more field is written before the others.
  if (Alt) WriteTableInt(FDriver, 10, 1, 32, 1);
  WriteFFDVersion(FDriver, P.FFD);
  // Field numbers paired with the text values, all written to row 1 of the same table.
  const std::pair<int, const QString*> Texts[] = {
      {7, &P.User},         {8, &P.Cashier},  {9, &P.Address},
      {10, &P.OFDName},     {11, &P.OFDUrl},  {12, &P.OFDINN},
      {13, &P.TaxOfficeURL}, {14, &P.PayPlace}, {15, &P.SenderEmail}};
  for (const auto& [Field, Value] : Texts) WriteTableStr(FDriver, 18, 1, Field, *Value);
  const bool Automatic = (BitsOf(P.WorkMode) & kWorkModeAutomatic) != 0;
  // The two layouts keep the extended mode and the automaton number in different tables. The agent
  // field is written only in the standard layout and only for FFD code 2.
  if (!Alt) {
    if (P.FFD == 2) WriteTableInt(FDriver, 18, 1, 16, BitsOf(P.Agent));
    WriteTableInt(FDriver, 18, 1, 21, BitsOf(P.WorkModeEx));
    if (Automatic) WriteTableStr(FDriver, 24, 1, 1, P.AutomatNumber);
  } else {
    WriteTableInt(FDriver, 13, 1, 21, BitsOf(P.WorkModeEx));
    if (Automatic) WriteTableStr(FDriver, 16, 1, 1, P.AutomatNumber);
  }
  // The OFD server and port are written only when the job uses the OFD.
  if (P.OFDEnabled) {
    WriteTableStr(FDriver, 19, 1, 1, P.OFDServer);
    WriteTableInt(FDriver, 19, 1, 2, P.OFDPort);
  }
  // ServerKM and PortKM are written only for FFD code 4.
  if (P.FFD == 4) {
    WriteTableStr(FDriver, 19, 1, 5, P.ServerKM);
    WriteTableInt(FDriver, 19, 1, 6, P.PortKM);
  }
}

void TKKTRegistration::BuildReport(bool Alt, int& BuildCode) {
  const TRegParams& P = FParams;
  if (!P.CashierINN.isEmpty()) SendTagStr(FDriver, 1203, P.CashierINN);
  // In the alternative layout, the agent bits are sent as a tag instead of a table field.
  if (P.FFD == 2 && BitsOf(P.Agent) != 0 && Alt) SendTagByte(FDriver, 1057, P.Agent);
  if (!P.FirstTime && P.FFD > 2) WriteTableIntRow1(FDriver, Alt ? 13 : 18, 22, P.ReasonCodesEx);
  FDriver.SetINN(P.INN);
  FDriver.SetKKTRegistrationNumber(P.RNM);
  FDriver.SetTaxType(P.TaxSystem);
  FDriver.SetWorkMode(P.WorkMode);
  // Re-registration with a new FN always sends reason code 1; every other case sends the chosen
  // code.
  FDriver.SetRegistrationReasonCode(!P.FirstTime && P.NewFN ? 1 : P.ReasonCode);
  FDriver.WaitForPrinting();
  // Example: a first registration builds a registration report, and a re-registration with the
  // same FN builds a re-registration report. A new FN builds a registration report in the standard
  // layout and a re-registration report in the alternative one.
  const bool Reregistration =
      !P.FirstTime && (!P.NewFN || Alt);  // a new FN in the standard layout: a registration report
  RepeatWhileBusy(
      FDriver,
      [this, Reregistration, &BuildCode] {
        // The last command result stays in BuildCode, so after a throw the caller can tell whether
        // the device answered.
        return BuildCode = Reregistration ? FDriver.FNBuildReregistrationReport()
                                          : FDriver.FNBuildRegistrationReport();
      },
      FBusyLimit, FBusyPauseMs);
}

// The lock, the disconnect and the timeout restore hold on every exit. The order of steps is:
// settle an earlier unknown outcome, settle a guard record, write the tables, note the last
// registration, record the step, then begin and build the report.
TRegistrationOutcome TKKTRegistration::RegisterKKT() {
  auto L = FDriver.Lock();
  TDisconnectAfter Disconnect(FDriver);
  TTimeoutAtLeast Timeout(FDriver, kRegistrationTimeoutMs);

  if (FUnknownSince) {
    // The last attempt may have registered: ask before registering again.
    // While the device cannot be asked, nothing is registered.
    int Code = 0;
    const int Last = LastRegistration(Code);
    // A failed link throws here, before FUnknownSince is reset, so the next attempt asks again.
    if (OutcomeUnknownAfter(Code)) CheckResult(FDriver, Code);
    const int Since = *FUnknownSince;
    FUnknownSince.reset();
    // A changed number means the earlier attempt registered. For example, Since 41 and Last 42
    // return FoundRegistered without a new report.
    if (Last != Since) return TRegistrationOutcome::FoundRegistered;
  }
  if (FGuard) {
    if (const std::optional<TPendingFiscalStep> Pending = FGuard->Find(FParams.KKTSerial, FParams.FNSerial)) {
      Tell(Text(_("Запрос последней регистрации ККТ...")));
      const TPendingOutcome Outcome = ResolvePendingStep(FDriver, *Pending);
      // Only a record from this same job run counts as this job done. A registration found from
      // another run clears the record and throws, so a second Next registers anew.
      if (Outcome.Registered && Pending->JobRunId == FJobRunId) return TRegistrationOutcome::FoundRegistered;
      ClearGuard();
      if (Outcome.Registered)
        throw EKestrelError(Outcome.Text + u'\n' +
                            Text(_("Если нужна еще одна регистрация, нажмите \"Далее\" снова.")));
    }
  }

  Tell(Text(_("Запись параметров регистрации в ККТ...")));
  // The layout is decided once and used for both the tables and the report.
  const bool Alt = UsesAltTableLayout(FDriver);
  WriteTables(Alt);
  FDriver.SetReportTypeInt(ReportTypeOf(FParams));
  int Code = 0;
  const int Before = LastRegistration(Code);
  // A failed link stops before anything is recorded; a device refusal goes on with Before at 0.
  if (OutcomeUnknownAfter(Code)) CheckResult(FDriver, Code);
  // The record is written before the report begins, so an attempt cut short during the report
  // leaves a step for a later run to resolve.
  if (FGuard) {
    TPendingFiscalStep Step;
    Step.KKTSerial = FParams.KKTSerial.trimmed();
    Step.FNSerial = FParams.FNSerial.trimmed();
    Step.JobRunId = FJobRunId;
    Step.ReportType = ReportTypeOf(FParams);
    Step.LastRegistration = Before;
    Step.Started = QDateTime::currentDateTime();
    FGuard->Write(Step);
  }

  Tell(FParams.FirstTime ? Text(_("Формирование отчета о регистрации..."))
                         : Text(_("Формирование отчета о перерегистрации...")));
  int BuildCode = 0;
  try {
    // A begin that fails may have opened the document all the same: it is
    // cancelled as after any later failure.
    RepeatWhileBusy(
        FDriver, [this] { return FDriver.FNBeginRegistrationReport(); }, FBusyLimit, FBusyPauseMs);
    BuildReport(Alt, BuildCode);
  } catch (...) {
    // Any document left open by the begin or the build is cancelled first.
    FDriver.FNCancelDocument();
    // Only a negative build code leaves the outcome open. For example, with Before 41, a lost link
    // during the build followed by a query reading 42 returns FoundRegistered instead of
    // rethrowing; a reading of 41 clears the record and rethrows.
    if (OutcomeUnknownAfter(BuildCode)) {
      int AskCode = 0;
      const int Now = LastRegistration(AskCode);
      if (OutcomeUnknownAfter(AskCode))
        FUnknownSince = Before;  // asked again before the next attempt
      else if (Now != Before)
        return TRegistrationOutcome::FoundRegistered;
      else
        ClearGuardQuietly();
    } else {
      // This branch covers a begin failure, where BuildCode is still 0, as well as a refusal.
      ClearGuardQuietly();  // the device refused: nothing was made
    }
    throw;
  }
  return TRegistrationOutcome::Registered;
}

// ---- Read-back ----------------------------------------------------------------------

void WriteOFDLink(IDriver& Driver, const QString& Server, int Port) {
  // Writes only the OFD server and port, under the lock, and disconnects afterwards.
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  WriteTableStr(Driver, 19, 1, 1, Server);
  WriteTableInt(Driver, 19, 1, 2, Port);
}

void ReadSerials(IDriver& Driver, TRegParams& Params) {
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  CheckResult(Driver, Driver.ReadSerialNumber());
  // Both serials come from SerialNumber, so each is taken right after its own query.
  Params.KKTSerial = Driver.SerialNumber();
  CheckResult(Driver, Driver.FNGetSerial());
  Params.FNSerial = Driver.SerialNumber();
}

void ReadRegistrationResult(IDriver& Driver, TRegParams& Params) {
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  // Values are read into a copy and assigned at the end, so a failed read leaves Params unchanged.
  TRegParams P = Params;
  CheckResult(Driver, Driver.WaitForPrinting());
  CheckResult(Driver, Driver.FNGetSerial());
  P.FNSerial = Driver.SerialNumber();
  CheckResult(Driver, Driver.FNGetFiscalizationResult());
  P.DateTime = QDateTime(Driver.Date(), Driver.Time());
  P.INN = Driver.INN().trimmed();
  P.RNM = Driver.KKTRegistrationNumber().trimmed();
  P.TaxSystem = static_cast<uint8_t>(Driver.TaxType());
  P.WorkMode = static_cast<uint8_t>(Driver.WorkMode());
  P.ReasonCode = Driver.RegistrationReasonCode();
  P.DocNumber = Driver.DocumentNumber();
  P.FiscalSign = Driver.FiscalSignAsString();
  P.KKTSerial = ReadTableStr(Driver, 18, 1, 1).trimmed();
  P.Cashier = ReadTableStr(Driver, 18, 1, 8).trimmed();
  P.User = ReadTableStr(Driver, 18, 1, 7).trimmed();
  P.Address = ReadTableStr(Driver, 18, 1, 9).trimmed();
  P.OFDName = ReadTableStr(Driver, 18, 1, 10).trimmed();
  P.OFDUrl = ReadTableStr(Driver, 18, 1, 11).trimmed();
  P.OFDINN = ReadTableStr(Driver, 18, 1, 12).trimmed();
  P.VersionKKT = QStringLiteral("001");
  // DocType follows FirstTime from the incoming parameters, which the device reads do not change.
  P.DocType = P.FirstTime ? kX5Registration : kX5Reregistration;
  Params = P;
}

// ---- Reports and closing --------------------------------------------------------------

QString PrintCalculationStateReport(IDriver& Driver) {
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  CheckResult(Driver, Driver.FNBuildCalculationStateReport());
  return Text(_("Отчет успешно распечатан"));
}

// AllSent may be null; when given, it is true only for a count of 0.
QString OFDExchangeStateText(IDriver& Driver, bool* AllSent) {
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  CheckResult(Driver, Driver.FNGetInfoExchangeStatus());
  const int Count = Driver.MessageCount();
  if (AllSent) *AllSent = Count == 0;
  if (Count != 0)
    return Text(_("Кол-во неотправленных документов в ОФД: %1")).arg(Count) +
           QStringLiteral("\n") + Text(_("Проверьте настройки соединения с Интернет"));
  return Text(_("Все документы успешно отправлены в ОФД\nНажмите \"Далее\""));
}

void WriteCloseFNCashier(IDriver& Driver, const QString& Cashier) {
  // Blanks alone name nobody; the blanks around a name are not written.
  const QString Name = Cashier.trimmed();
  if (Name.isEmpty()) throw EKestrelError(Text(_("Введите имя и должность кассира")));
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  WriteTableStr(Driver, 2, 30, 2, Name);
}

// Forgets a finished close so that the next Close runs again.
void TFNCloser::Reset() {
  FRan = false;
  FResult = {};
  FX5 = {};
}

TCloseFNResult TFNCloser::Close(IDriver& Driver, bool X5Mode) {
  // A close that succeeded is not repeated and its stored result is returned; a failed one runs
  // again.
  if (FRan && FResult.Closed) return FResult;
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  FRan = true;
  FResult = {};
  FX5 = {};
  const int Code = Driver.FNCloseFiscalMode();
  // A refusal does not throw: the code and its description become a red status.
  if (Code != kResultOk) {
    FResult.Status = Text(_("Ошибка при закрытии архива ФН: ")) + QString::number(Driver.ResultCode()) +
                     QStringLiteral(", ") + Driver.ResultCodeDescription();
    FResult.StatusRed = true;
    return FResult;
  }
  FX5.DocNumber = Driver.DocumentNumber();
  FX5.FiscalSign = Driver.FiscalSignAsString();
  FResult.Closed = true;
  FResult.Status = Text(_("Архив ФН успешно закрыт "));
  // X5 data is gathered only in X5 mode, after the close. A failure there lands in X5Error and
  // leaves Closed true.
  if (X5Mode) {
    try {
      GatherX5(Driver);
      FResult.X5Ready = true;
    } catch (const EKestrelError& E) {
      FResult.X5Error = E.Message();
    }
  }
  return FResult;
}

void TFNCloser::GatherX5(IDriver& Driver) {
  FX5.UserName = ReadTableStr(Driver, 18, 1, 7).trimmed();
  FX5.Address = ReadTableStr(Driver, 18, 1, 9).trimmed();
  FX5.PayPlace = ReadTableStr(Driver, 18, 1, 14).trimmed();
  FX5.INN = ReadTableStr(Driver, 18, 1, 2).trimmed();
  FX5.RNM = ReadTableStr(Driver, 18, 1, 3).trimmed();
  FX5.KKTSerial = ReadTableStr(Driver, 18, 1, 1).trimmed();
  FX5.FFD = ReadFFDVersion(Driver);
  CheckResult(Driver, Driver.FNGetCurrentSessionParams());
  FX5.SessionNumber = Driver.SessionNumber();
  FX5.Cashier = ReadTableStr(Driver, 18, 1, 8).trimmed();
  FX5.CashierINN.clear();
  FX5.FNSerial = ReadTableStr(Driver, 18, 1, 4).trimmed();
  CheckResult(Driver, Driver.FNGetStatus());
  CheckResult(Driver, Driver.FNFindDocument());
  FX5.DateTime = QDateTime(Driver.Date(), Driver.Time());
}

// ---- X5 ------------------------------------------------------------------------------

TX5KKTParamsRec ReadX5KKTParams(IDriver& Driver, const QString& FactoryCode,
                                const QString& AutomatNumber, int FNModelIndex,
                                TRegParams& Params) {
  // The factory code is checked before the driver is locked, so a bad code never reaches the
  // device.
  CheckX5FactoryCode(FactoryCode);
  TX5KKTParamsRec Rec;
  Rec.FactoryCode = FactoryCode;
  Rec.AutomatNumber = AutomatNumber;
  // Params takes the automaton number before any device read, while X5FactoryCode is set only
  // after all reads succeed.
  Params.AutomatNumber = AutomatNumber;
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  CheckResult(Driver, Driver.ReadSerialNumber());
  Rec.KKTSerial = Driver.SerialNumber();
  CheckResult(Driver, Driver.GetDeviceMetrics());
  Rec.KKTModel = Driver.UDescription();
  Rec.KKTModelNumber = QString::number(Driver.UModel());
  CheckResult(Driver, Driver.FNGetSerial());
  Rec.FNSerial = Driver.SerialNumber();
  Params.X5FactoryCode = FactoryCode;
  Rec.FNModel = X5FNModelName(FNModelIndex);
  return Rec;
}

void ReadX5RegFile(IDriver& Driver, const QByteArray& Data, TRegParams& Params) {
  // The file's values become the job's only when the whole file is taken.
  TRegParams P = Params;
  // The file is parsed into the copy before the device is asked for the serials.
  ReadX5RegParams(Data, P);
  {
    auto L = Driver.Lock();
    TDisconnectAfter Disconnect(Driver);
    CheckResult(Driver, Driver.FNGetSerial());
    P.FNSerial = Driver.SerialNumber();
    CheckResult(Driver, Driver.ReadSerialNumber());
    P.KKTSerial = Driver.SerialNumber();
  }
  // A file prepared for another KKT carries an RNM made of another serial.
  const QString Serial = P.KKTSerial.trimmed();
  // The RNM is checked against the serial read from the device, not against any serial in the
  // file.
  if (!IsRNMCorrect(P.RNM.trimmed(), P.INN.trimmed(), Serial))
    throw EKestrelError(Text(_("Введен некорректный РНМ для данной ККТ")) + u'\n' +
                        Text(_("РНМ %1 из файла не подходит к ИНН %2 и заводскому номеру ККТ %3"))
                            .arg(P.RNM.trimmed(), P.INN.trimmed(), Serial));
  Params = P;
}

int ReadMaxFFDCode(IDriver& Driver) {
  auto L = Driver.Lock();
  TDisconnectAfter Disconnect(Driver);
  const bool Alt = UsesAltTableLayout(Driver);
  // The layout picks the table and the field. The field's structure is read, not its value.
  Driver.SetTableNumber(Alt ? 10 : 17);
  Driver.SetRowNumber(1);
  Driver.SetFieldNumber(Alt ? 29 : 17);
  CheckResult(Driver, Driver.GetFieldStruct());
  // Capped at 255; for example, a maximum of 1000 yields 255.
  return static_cast<int>(std::min<qint64>(Driver.MAXValueOfField(), 255));
}

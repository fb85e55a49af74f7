#pragma once
// The fiscal work of the wizard as driver call sequences, free of widgets:
// the status check before a job, the registration (RegisterKKT) and its
// read-back, the settlement report, the closing of the FN archive and the
// state of the OFD exchange. The pages show what these return; a refusal is
// an EKestrelError whose text the page shows.
//
// Each sequence holds the driver's lock for its whole run and disconnects
// the driver when its access ends, also after a failure, except where a
// function says otherwise.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "driver/IDriver.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/FiscalGuard.h"
#include "kestrel/pages/X5Files.h"

// ECRMode values the flow looks at.
inline constexpr int kECRModeShiftClosed = 4;
inline constexpr int kECRModeDocumentOpen = 8;

// The clock difference: "время совпадает" for 0 seconds, else the minutes
// (from 60 seconds on) and the seconds: 125 reads "2 мин. 5 сек.", 5 reads
// " 5 сек.". Seconds are counted either way.
QString ClockDifferenceText(qint64 Seconds);

// What the status check page shows and allows, decided from the KKT's mode,
// the documents waiting for the OFD and the two clocks.
struct TStatusInput {
  int ECRMode = 0;
  int MessageCount = 0;
  QDateTime KKTClock;
  QDateTime PCClock;
};

struct TStatusDecision {
  QString Status;
  bool StatusRed = false;
  QString KKTClock;  // "dd.MM.yyyy hh:mm:ss"
  QString PCClock;
  QString ClockDifference;
  bool ClocksMatch = false;  // green; else red
  bool CloseShiftEnabled = false;
  bool RefreshEnabled = false;
  bool NextEnabled = false;
  bool SkipVisible = false;
  // The connection is ended only when nothing waits for the OFD; while
  // documents wait it stays open so that the driver sends them.
  bool Disconnect = false;
};

TStatusDecision DecideStatus(const TStatusInput& Input);

// The status check on the device. The clock of the computer is read once
// per use (Now), so that a check across midnight cannot mix two days.
class TStatusCheck {
 public:
  explicit TStatusCheck(IDriver& Driver,
                        std::function<QDateTime()> Now = &QDateTime::currentDateTime);
  // Reads the state and decides. The driver's OFD exchange runs while the
  // page is shown (its previous setting is kept for Leave). A failure
  // disconnects the driver and goes on to the caller; Next must then stay
  // disabled.
  TStatusDecision Update();
  // "Закрыть смену": cancels an open document first, prints the closing
  // report, waits for the printer; then Update.
  TStatusDecision CloseShift();
  // "Синхронизировать дату и время": the device's date and time from one
  // reading of the computer's clock; then Update.
  TStatusDecision SyncClock();
  // Leaving the page: the driver's OFD exchange is suspended again as it was
  // before the page ran it.
  void Leave();

 private:
  TStatusDecision UpdateLocked();
  IDriver& FDriver;
  std::function<QDateTime()> FNow;
  bool FExchangeTouched = false;
  bool FSuspendedBefore = true;
};

// RegisterKKT: writes the registration data into the KKT's tables and builds
// the registration or re-registration report.
enum class TRegistrationOutcome {
  Registered,
  // An earlier attempt lost its answer, but the device had registered: no
  // new report was made, the result page shows the registration found.
  FoundRegistered,
};

class TKKTRegistration {
 public:
  TKKTRegistration(IDriver& Driver, const TRegParams& Params);
  // Busy retries of the begin and build calls (80 and 75).
  void SetBusyRetry(int Limit, int PauseMs);
  // The record of the step on the disk (see FiscalGuard.h), keyed by the
  // KKT's and the FN's serial numbers of Params, for the job run named;
  // without it the attempt is remembered in memory only.
  void SetGuard(const TFiscalGuard* Guard, const QString& JobRunId);
  // The step in progress, told from the thread that registers.
  void SetProgress(std::function<void(const QString&)> Progress);

  // The registration. Timeout is at least 10 s meanwhile and then restored,
  // also after a failure. Once the report was begun, a failure cancels it
  // once (FNCancelDocument) before it goes on. A link failure of the build
  // leaves the device's state unknown: the device's last registration is
  // asked for (now, and else before the next attempt), and a registration
  // made meanwhile is taken as this one's (FoundRegistered) instead of
  // registering twice. The driver is disconnected at the end.
  //
  // With a guard, the record is written before the report is begun (a
  // failure to write it fails before anything is begun) and cleared when the
  // device refused the report; it stays while the outcome is unknown and
  // after a registration, until the page has read the result back. A record
  // found for this KKT and FN is resolved on the device first: a
  // registration of this job run found is this run's outcome; one of an
  // earlier run is told (an EKestrelError with what happened) and not
  // repeated; nothing found clears the record and registers.
  TRegistrationOutcome RegisterKKT();
  // A previous attempt ended with its outcome unknown.
  bool OutcomeUnknown() const { return FUnknownSince.has_value(); }

 private:
  // The number of the device's last registration report, 0 when none; the
  // driver's code in Code.
  int LastRegistration(int& Code);
  void WriteTables(bool Alt);
  void BuildReport(bool Alt, int& BuildCode);
  IDriver& FDriver;
  const TRegParams& FParams;
  void Tell(const QString& Text) const;
  void ClearGuard() const;
  void ClearGuardQuietly() const;
  int FBusyLimit = kBusyRetryLimit;
  int FBusyPauseMs = kBusyPauseMs;
  const TFiscalGuard* FGuard = nullptr;
  QString FJobRunId;
  std::function<void(const QString&)> FProgress;
  // The last registration's number before the attempt whose outcome is unknown.
  std::optional<int> FUnknownSince;
};

// The report type of a job: 0 registration, 1 re-registration with FN
// replacement, 2 without.
int ReportTypeOf(const TRegParams& Params);

// The OFD link job: the OFD's server and port into table 19 (fields 1 and
// 2), where the KKT's exchange with the OFD takes them from. Nothing else of
// the registration changes. The driver is disconnected afterwards.
void WriteOFDLink(IDriver& Driver, const QString& Server, int Port);

// The confirmation page: the KKT's and the FN's serial numbers.
void ReadSerials(IDriver& Driver, TRegParams& Params);

// The result page: what the KKT registered, into Params. Params changes only
// when the whole read-back succeeded.
void ReadRegistrationResult(IDriver& Driver, TRegParams& Params);

// The settlement-state report: "Отчет успешно распечатан", or the error.
QString PrintCalculationStateReport(IDriver& Driver);

// The OFD exchange page's text; AllSent when nothing waits.
QString OFDExchangeStateText(IDriver& Driver, bool* AllSent = nullptr);

// The page before closing: the cashier's name and position into table 2,
// row 30; an empty one fails with "Введите имя и должность кассира".
void WriteCloseFNCashier(IDriver& Driver, const QString& Cashier);

// Closing the FN archive. The archive is closed once per job: showing the
// closing page again repeats the first run's result without a new call.
struct TCloseFNResult {
  bool Closed = false;
  QString Status;
  bool StatusRed = false;
  // X5 mode: the closing file's data were all read (else X5Error tells why).
  bool X5Ready = false;
  QString X5Error;
};

class TFNCloser {
 public:
  TCloseFNResult Close(IDriver& Driver, bool X5Mode);
  // A new closing job.
  void Reset();
  bool Closed() const { return FResult.Closed; }
  // The data of the closing file; the document's number and fiscal sign are
  // taken right after the closing, before anything else can fail.
  const TX5CloseFNRec& X5Params() const { return FX5; }

 private:
  void GatherX5(IDriver& Driver);
  bool FRan = false;
  TCloseFNResult FResult;
  TX5CloseFNRec FX5;
};

// The X5 KKT parameters page: the factory code (checked for a file name),
// the automatic-device number and the FN model chosen, with the KKT's serial,
// model and model number and the FN's serial read from the device. Also
// stores the factory code and the automatic-device number in Params.
TX5KKTParamsRec ReadX5KKTParams(IDriver& Driver, const QString& FactoryCode,
                                const QString& AutomatNumber, int FNModelIndex, TRegParams& Params);

// The X5 registration file page: the file's parameters, then the FN's and
// the KKT's serial numbers from the device. A file whose RNM does not belong
// to its INN and this KKT's serial (MakeRNM) is refused with
// "Введен некорректный РНМ для данной ККТ"; Params changes only when the
// whole file was taken.
void ReadX5RegFile(IDriver& Driver, const QByteArray& Data, TRegParams& Params);

// The highest FFD code the KKT supports: the largest value its FFD field
// takes (GetFieldStruct of table 17, field 17; table 10, field 29 in the
// alternative layout). The driver is disconnected afterwards.
int ReadMaxFFDCode(IDriver& Driver);

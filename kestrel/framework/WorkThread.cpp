/*
 * TTaskState is the mutex-guarded state that a task's worker thread and the UI thread share:
 * counters, texts, the stop flag and the outcome. TWorkThread::Execute prepares the state, runs
 * DoExecute on a TNotifyThread, and reports completion through a queued call on the object's own
 * thread. That call is tagged with a generation, so a replaced thread's late finish is ignored.
 * Stop requests a stop through the state, lets the subclass Cancel, and waits for the thread.
 * TCheckLANWorkTask copies link settings from the controller, reads the device's network address,
 * then tries a private driver over TCP.
 */
#include "kestrel/framework/WorkThread.h"

#include <QDateTime>
#include <QElapsedTimer>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"

qint64 SystemTickCount() {
  // The timer starts at the first call, so ticks count from first use, not from program start.
  static QElapsedTimer Timer = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Timer.elapsed();
}

// TTaskState

void TTaskState::Start(int ItemCount) {
  std::lock_guard<std::mutex> L(FLock);
  FDataSize = FDataSpeed = FItemNumber = FErrorCount = 0;
  FStartTime = QDateTime::currentMSecsSinceEpoch();
  FItemCount = ItemCount;
  // A stop requested between Prepare and the body's Start stands: the body's
  // first check of the flag ends it.
  const bool StoppedEarly = FPrepared && FStopFlag;
  FPrepared = false;
  if (StoppedEarly) return;
  FStopFlag = false;
  FCompleted = FSucceeded = FUserCancelled = false;
  // FTickCount is the base for GetTimeElapsed and for the data speed.
  FTickCount = FTicks();
  FIsRunning = true;
  FItemCount = ItemCount;
  FFailedInfo.clear();
}

void TTaskState::Prepare() {
  std::lock_guard<std::mutex> L(FLock);
  FStopFlag = false;
  FCompleted = FSucceeded = FUserCancelled = false;
  FIsRunning = true;
  FPrepared = true;
}

void TTaskState::CheckStopFlag() const {
  // A stop takes effect only where a body calls this.
  if (FStopFlag) throw EKestrelAbort(Text(_("Операция отменена")));
}

void TTaskState::StopLocked(const QString& Value, bool Succeeded) {
  FText.SetValue(Value);
  // Every stop, successful ones included, sets the flag, so a later CheckStopFlag in the same run
  // throws.
  FStopFlag = true;
  FCompleted = true;
  FSucceeded = Succeeded;
  FIsRunning = false;
  // On failure the shown text doubles as the failure info. Fail and UserCancel then overwrite it
  // with their own text.
  if (!Succeeded) FFailedInfo = Value;
}

void TTaskState::Stop(const QString& Value, bool Succeeded) {
  std::lock_guard<std::mutex> L(FLock);
  StopLocked(Value, Succeeded);
}

void TTaskState::Success() {
  std::lock_guard<std::mutex> L(FLock);
  StopLocked(FSuccessText, true);
}

void TTaskState::Fail(const QString& ErrorText) {
  std::lock_guard<std::mutex> L(FLock);
  StopLocked(Text(_("Ошибка")), false);
  FFailedInfo = ErrorText;
}

void TTaskState::UserCancel() {
  std::lock_guard<std::mutex> L(FLock);
  StopLocked(Text(_("Операция отменена")), false);
  FUserCancelled = true;
  FFailedInfo = Text(_("Операция отменена пользователем"));
}

bool TTaskState::RequestStop(const QString& Value) {
  std::lock_guard<std::mutex> L(FLock);
  // Refuses once completed, so a stop that arrives after the body ended cannot turn a success into
  // a failure.
  if (FCompleted) return false;
  StopLocked(Value, false);
  return true;
}

void TTaskState::StepProgress(int N) {
  std::lock_guard<std::mutex> L(FLock);
  FItemNumber += N;
}

void TTaskState::UpdateItemNumber(int N) {
  std::lock_guard<std::mutex> L(FLock);
  FItemNumber = N;
}

void TTaskState::UpdateErrorCount(int N) {
  std::lock_guard<std::mutex> L(FLock);
  FErrorCount = N;
}

void TTaskState::UpdateTickCount(qint64 T) {
  std::lock_guard<std::mutex> L(FLock);
  FTickCount = T;
}

void TTaskState::IncErrorCount(int N) {
  std::lock_guard<std::mutex> L(FLock);
  FErrorCount += N;
}

void TTaskState::UpdateDataSize(int N) {
  std::lock_guard<std::mutex> L(FLock);
  FDataSize += N;
  const qint64 Seconds = (FTicks() - FTickCount) / 1000;
  // Counts whole seconds only: 5000 after 2.5 s gives Seconds 2 and speed 2500. Under one second
  // the old speed stays.
  if (Seconds != 0) FDataSpeed = static_cast<int>(FDataSize / Seconds);
}

int TTaskState::GetPercents() const {
  std::lock_guard<std::mutex> L(FLock);
  if (FItemCount <= 0) return 0;
  // Widened to qint64 so the multiplication by 100 cannot overflow int. For example, 3 of 8 items
  // gives 37.
  return static_cast<int>(static_cast<qint64>(FItemNumber) * 100 / FItemCount);
}

qint64 TTaskState::GetTimeElapsed() const {
  std::lock_guard<std::mutex> L(FLock);
  return FTicks() - FTickCount;
}

qint64 TTaskState::GetTimeRemain() const {
  // Read before locking, because both getters take FLock themselves and std::mutex is not
  // recursive.
  const int Percents = GetPercents();
  const qint64 Elapsed = GetTimeElapsed();
  std::lock_guard<std::mutex> L(FLock);
  if (!FIsRunning || FItemCount <= 0 || Percents <= 0) return 0;
  // For example, 30 percent after 6000 ticks gives 6000*100/30 - 6000 = 14000 remaining.
  return Elapsed * 100 / Percents - Elapsed;
}

#define TASK_STATE_GETTER(Type, Name, Field) \
  Type TTaskState::Name() const {            \
    std::lock_guard<std::mutex> L(FLock);    \
    return Field;                            \
  }
TASK_STATE_GETTER(bool, Completed, FCompleted)
TASK_STATE_GETTER(bool, Succeeded, FSucceeded)
TASK_STATE_GETTER(bool, IsRunning, FIsRunning)
TASK_STATE_GETTER(bool, UserCancelled, FUserCancelled)
TASK_STATE_GETTER(QString, FailedInfo, FFailedInfo)
TASK_STATE_GETTER(QString, SuccessText, FSuccessText)
TASK_STATE_GETTER(int, ItemNumber, FItemNumber)
TASK_STATE_GETTER(int, ItemCount, FItemCount)
TASK_STATE_GETTER(int, ErrorCount, FErrorCount)
TASK_STATE_GETTER(int, DataSize, FDataSize)
TASK_STATE_GETTER(int, DataSpeed, FDataSpeed)
#undef TASK_STATE_GETTER

void TTaskState::SetSuccessText(const QString& Value) {
  std::lock_guard<std::mutex> L(FLock);
  FSuccessText = Value;
}

// TWorkThread

TWorkThread::TWorkThread(QObject* Parent)
    : QObject(Parent), FState(std::make_unique<TTaskState>()) {}

TWorkThread::~TWorkThread() {
  FThread.reset();
}

void TWorkThread::WaitForThread() {
  if (FThread) FThread->wait();
}

void TWorkThread::Execute() {
  FThread.reset();
  // A new run starts without the stop of the last one; a stop from here on
  // is kept until the body looks at it.
  FState->Prepare();
  // Each run gets a new generation. A finish signal from an older thread compares unequal in
  // ThreadEnded and is dropped.
  const int Generation = ++FGeneration;
  // Started from here on, so that a stop right after Execute is not lost.
  FStarted = true;
  // Failures escaping DoExecute become a failed state instead of leaving the thread.
  FThread = std::make_unique<TNotifyThread>([this](TNotifyThread&) {
    try {
      DoExecute();
    } catch (const EKestrelError& E) {
      FState->Stop(E.Message(), false);
    } catch (const std::exception& E) {
      FState->Stop(QString::fromUtf8(E.what()), false);
    }
  });
  // Queued, so ThreadEnded and OnCompleted run in this object's event loop, not on the worker.
  connect(
      FThread.get(), &QThread::finished, this, [this, Generation] { ThreadEnded(Generation); },
      Qt::QueuedConnection);
  FThread->start();
}

void TWorkThread::ThreadEnded(int Generation) {
  if (Generation != FGeneration) return;
  FStarted = false;
  if (FOnCompleted) FOnCompleted(*this);
}

void TWorkThread::Stop() {
  // There is nothing to stop before Execute, or after completion has been delivered.
  if (!FStarted) return;
  // A task that already ended keeps its outcome.
  if (!FState->RequestStop(Text(_("Операция прервана")))) {
    // The task already ended, so Stop only waits for the thread to finish.
    WaitForThread();
    return;
  }
  Cancel();
  WaitForThread();
}

void TWorkThread::Cancel() {
  FState->SetText(Text(_("Операция отменяется...")));
  WaitForThread();
}

// TCheckLANWorkTask

TCheckLANWorkTask::TCheckLANWorkTask(QObject* Parent) : TWorkThread(Parent) {
  // The defaults are a real sleep and the program's driver factory.
  FSleep = [](int Ms) { QThread::msleep(Ms); };
  FCreateDriver = [] { return CreateDriver(); };
}

void TCheckLANWorkTask::Execute() {
  TController& C = Controller();
  // Copied here, before the worker starts, so Check does not read the controller from the worker
  // thread.
  FShared = C.Driver.get();
  FIsRNDIS = C.IsRNDIS;
  FIP = C.IP;
  FTCPPort = C.TCPPort;
  TWorkThread::Execute();
}

void TCheckLANWorkTask::Cancel() {
  // Replaces the stop text that RequestStop set with the user-cancel outcome and marks the state
  // as user-cancelled.
  FState->UserCancel();
  TWorkThread::Cancel();
}

void TCheckLANWorkTask::DoExecute() {
  try {
    Check();
    // Shows the text that Check stored with SetSuccessText at its end.
    FState->Success();
  } catch (const EKestrelError& E) {
    FState->Stop(E.Message(), false);
  } catch (const std::exception& E) {
    FState->Stop(QString::fromUtf8(E.what()), false);
  }
}

void TCheckLANWorkTask::Check() {
  TTaskState& S = *FState;
  // Two progress items: reading the address, then connecting.
  S.Start(2);
  S.CheckStopFlag();
  if (!FShared) throw EKestrelError(Text(_("Драйвер ФР не установлен")));
  IDriver& D = *FShared;
  QString Address;
  int Port = 0;
  try {
    if (FIsRNDIS) {
      Address = FIP;
      Port = FTCPPort;
    } else {
      // When table 16, row 1, field 1 reads 0, field 2 is polled every 50 ms until it reads 10 or
      // 60000 ticks pass.
      if (ReadTableInt(D, 16, 1, 1) == 0) {
        S.SetText(Text(_("Ожидание получения IP адреса...")));
        const qint64 Begin = FTicks();
        qint64 Status = 0;
        for (;;) {
          Status = ReadTableInt(D, 16, 1, 2);
          S.CheckStopFlag();
          // The stop flag is checked after each read, so a stop ends the wait within one read plus
          // one sleep.
          if (Status == 10 || FTicks() - Begin > 60000) break;
          FSleep(50);
        }
        // After the time runs out, the last value read goes into the error message.
        if (Status != 10)
          throw EKestrelError(Text(_("Не удается получить IP по DHCP %1")).arg(Status));
      }
      S.StepProgress(1);
      QStringList Parts;
      for (int Field = 3; Field <= 6; ++Field)
        Parts << QString::number(ReadTableInt(D, 16, 1, Field));
      Address = Parts.join(QLatin1Char('.'));
      Port = static_cast<int>(ReadTableInt(D, 21, 1, 4));
    }
  } catch (...) {
    // Any failure while reading disconnects the shared driver before the error propagates.
    D.Disconnect();
    throw;
  }
  S.SetText(Text(_("Подключение по сети... %1: %2")).arg(Address).arg(Port));
  int Password = 0;
  int SysAdminPassword = 0;
  {
    // Under the shared driver's lock, the driver is disconnected and its passwords are copied for
    // the private instance.
    auto L = D.Lock();
    D.Disconnect();
    Password = D.Password();
    SysAdminPassword = D.SysAdminPassword();
  }
  // The private driver is owned by this task. Guard's destructor disconnects it on every exit from
  // Check, throws included.
  std::unique_ptr<IDriver> Private = FCreateDriver ? FCreateDriver() : nullptr;
  if (!Private) throw EKestrelError(Text(_("Драйвер ФР не установлен")));
  struct TDisconnect {
    IDriver& Driver;
    ~TDisconnect() { Driver.Disconnect(); }
  } Guard{*Private};
  // The private instance authenticates as the shared one was set up to.
  Private->SetPassword(Password);
  Private->SetSysAdminPassword(SysAdminPassword);
  Private->SetConnectionType(6);
  Private->SetComputerName(Address);
  Private->SetTCPPort(Port);
  Private->SetTCPConnectionTimeout(10000);
  // Any nonzero status fails, with the driver's own description of the result.
  if (Private->GetECRStatus() != 0)
    throw EKestrelError(Text(_("Ошибка подключения к : %1:%2, %3 \nПроверьте настройки сети"))
                            .arg(Address)
                            .arg(Port)
                            .arg(Private->ResultCodeDescription()));
  S.StepProgress(1);
  // A stop requested while the device answered wins over the success.
  S.CheckStopFlag();
  // The success text is set only after the last stop check; DoExecute then shows it through
  // Success.
  S.SetSuccessText(
      Text(_("Связь успешно установлена: %1:%2\nНажмите \"Далее\"")).arg(Address).arg(Port));
}

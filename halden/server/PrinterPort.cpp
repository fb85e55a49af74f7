#include <atomic>

#include "halden/server/PrinterPorts.h"

namespace {

std::atomic<int> gPortCounter{0};

// The command timeout of the port's own commands, ms.
constexpr int kOwnCommandTimeout = 10000;
constexpr char kStatusCommand = 0x11;
constexpr char kCancelReceiptCommand = static_cast<char>(0x88);
// The answer block of a status request reaches ModeFr: command code, error
// byte, then the status data up to and including ModeFr.
constexpr size_t kStatusAnswerWithMode = 2 + 16;
constexpr int kModeReceiptOpen = 8;

// The operator password as the 4 bytes of a command, least significant first.
std::string PasswordBytes(int Password) {
  const auto value = static_cast<uint32_t>(Password);
  std::string result(4, '\0');
  for (int i = 0; i < 4; ++i) result[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return result;
}

}  // namespace

TPrinterPort::TPrinterPort(const PPrinterPorts& AOwner, int PortNumber, int AProtocolType)
    : FOwner(AOwner), FPortNumber(PortNumber), FID(++gPortCounter) {
  FParams = std::make_shared<TConnectionParams>();
  FParams->ComNumber = PortNumber;
  FParams->ProtocolType = AProtocolType;
  TPortDevices devices = FOwner->Creator()(FParams);
  FPort = std::move(devices.Port);
  FProtocol = std::move(devices.Protocol);
  if (!FPort || !FProtocol) RaiseError(E_PORTNOTAVAILABLE, S_PORTNOTAVAILABLE);
  FTimer = std::make_unique<TTimer>();
}

PPrinterPort TPrinterPort::CreatePort(const PPrinterPorts& AOwner, int PortNumber,
                                      int AProtocolType) {
  PPrinterPort port(new TPrinterPort(AOwner, PortNumber, AProtocolType));
  // The handler holds the port only while it runs, so that the timer never
  // keeps its own port alive.
  std::weak_ptr<TPrinterPort> weak = port;
  port->FTimer->SetOnTimer([weak] {
    if (PPrinterPort held = weak.lock()) held->TimerExpired();
  });
  port->ArmTimer();
  AOwner->Insert(port.get());
  return port;
}

TPrinterPort::~TPrinterPort() {
  // The watcher still sees the whole port while it learns of its removal.
  FOwner->Remove(this);
  try {
    FPort->Close();
  } catch (const std::exception& E) {
    FLogger.Error("Close failed", E);
  }
  FTimer.reset();
  FProtocol.reset();
  FPort.reset();
  FParams.reset();
}

bool TPrinterPort::Opened() const {
  return FPort->GetOpened();
}

// The time-out runs while it has something to guard: an open port, a lock,
// or a receipt left open that it is to cancel. A lock and an open receipt keep
// it running when the port is closed, so that a holder that vanishes is
// unlocked and its receipt cancelled whoever closed the port meanwhile.
bool TPrinterPort::TimerWanted() const {
  const TLockSettings settings = FOwner->Settings();
  return settings.AutoPortClose &&
         (Opened() || FLocked || (FCheckOpened && settings.AutoRecCancel));
}

void TPrinterPort::ArmTimer() {
  FTimer->SetEnabled(TimerWanted());
  FTimer->SetInterval(FOwner->Settings().CloseTimeout);
}

// A timer that runs already with the right interval only records the
// restart: SendData calls this twice a command, on the connection's thread,
// and waking the main thread for it would cost every exchange two thread
// switches.
void TPrinterPort::RestartTimeout() {
  if (TimerWanted() && FTimer->Active() && FTimer->Interval() == FOwner->Settings().CloseTimeout) {
    FTimer->Restart();
    return;
  }
  FTimer->SetEnabled(false);
  ArmTimer();
}

bool TPrinterPort::IsHolder(int ClientID) const {
  return !FLocked || ClientID == FLockerID;
}

// Only the lock holder's own calls count as its activity: another client
// working on the port must not keep a vanished holder's lock alive.
void TPrinterPort::OpenPort(int ClientID) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  RefuseDuringRawSession(ClientID);
  if (FLocked && ClientID == FLockerID) RestartTimeout();
  FPort->Open();
  FTimer->SetEnabled(TimerWanted());
}

// Closes the serial port for every client (they share it); the holder's
// time-out goes on, and its cancel reopens the port when it must.
void TPrinterPort::ClosePort(int ClientID) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  RefuseDuringRawSession(ClientID);
  if (FLocked && ClientID == FLockerID) RestartTimeout();
  FPort->Close();
  FTimer->SetEnabled(TimerWanted());
}

bool TPrinterPort::LockPort(const TLockerRec& ALocker) {
  if (FLocked && ALocker.ID != FLockerID) return false;
  FLocked = true;
  FLockerID = ALocker.ID;
  FAppPID = ALocker.AppPID;
  FAppName = ALocker.AppName;
  FCompName = ALocker.CompName;
  RestartTimeout();
  FOwner->Notify(this, ctChange);
  return true;
}

bool TPrinterPort::UnlockPort(int ClientID) {
  if (FLocked && ClientID != 0 && ClientID != FLockerID) return false;
  const bool wasLocked = FLocked;
  FLockerID = 0;
  FLocked = false;
  FTimer->SetEnabled(TimerWanted());
  FOwner->Notify(this, ctChange);
  if (wasLocked && FRawHolder != 0) {
    std::lock_guard<std::mutex> guard(FRawLock);
    if (FOnRawUnlock) FOnRawUnlock();
  }
  return true;
}

void TPrinterPort::OpenCheck(int APassword) {
  FCheckOpened = true;
  FPassword = APassword;
  FTimer->SetEnabled(TimerWanted());
}

void TPrinterPort::CloseCheck() {
  FCheckOpened = false;
}

void TPrinterPort::SendData(int ClientID, int CmdTimeout, const std::string& Data) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  RefuseDuringRawSession(ClientID);
  const bool holder = IsHolder(ClientID);
  if (holder) RestartTimeout();
  FCommand.Timeout = CmdTimeout;
  FCommand.Command = Data;
  try {
    FProtocol->Send(FCommand);
  } catch (...) {
    if (holder) RestartTimeout();
    throw;
  }
  // The client was busy for the whole command, which may have taken longer
  // than the time-out: count its idle time from the end of the command, or
  // the lock of a working client would fall the moment the command returns.
  if (holder) RestartTimeout();
}

bool TPrinterPort::SendOwnCommand(const std::string& Block) {
  FCommand.Command = Block;
  FCommand.Timeout = kOwnCommandTimeout;
  FProtocol->Send(FCommand);

  const std::string& answer = FCommand.Answer;
  if (answer.size() <= 1) return false;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(answer[i]); };
  int error = 0;
  if (byte(0) == 0xFF) {
    FCommand.Code = static_cast<unsigned short>(byte(0) | (byte(1) << 8));
    // A two-byte code with nothing after it carries no error byte.
    if (answer.size() < 3) return false;
    error = byte(2);
  } else {
    FCommand.Code = byte(0);
    error = byte(1);
  }
  if (error == 0 && FCommand.Code == static_cast<unsigned char>(kStatusCommand))
    FStatus.Update(std::string_view(answer).substr(2));
  return error == 0;
}

void TPrinterPort::CancelOpenReceipt() {
  if (!FCheckOpened || !FOwner->Settings().AutoRecCancel) return;
  std::lock_guard<std::recursive_mutex> guard(FCS);
  // The line belongs to the session's client, whose bytes Halden does not
  // read: a command of its own could land in the middle of theirs.
  if (FRawHolder != 0) return;
  // Another client may have closed the shared port since the receipt was
  // opened: the cancel opens it for itself and closes it again after.
  const bool reopened = !Opened();
  try {
    if (reopened) FPort->Open();
    CancelOnOpenPort();
  } catch (const std::exception& E) {
    FLogger.Error("Receipt cancel failed", E);
  }
  if (reopened) {
    try {
      FPort->Close();
    } catch (const std::exception& E) {
      FLogger.Error("Close failed", E);
    }
  }
}

void TPrinterPort::CancelOnOpenPort() {
  const std::string password = PasswordBytes(FPassword);
  if (!SendOwnCommand(std::string(1, kStatusCommand) + password)) return;
  // Decide on this answer's mode only: an answer that is no status or stops
  // short of the mode would leave the mode of an older status in place.
  if (FCommand.Code != static_cast<unsigned char>(kStatusCommand) ||
      FCommand.Answer.size() < kStatusAnswerWithMode)
    return;
  if ((FStatus.ModeFr & 0x0F) != kModeReceiptOpen) return;
  // A cancel lost on the link leaves the receipt open on the device: the
  // flag stays, and the next firing tries again.
  SendOwnCommand(std::string(1, kCancelReceiptCommand) + password);
  FCheckOpened = false;
}

void TPrinterPort::TimerExpired() {
  // The timer fires on the main thread: it never waits for a command that
  // runs on the port now (a working port is no vanished holder's); the
  // next firing looks again.
  std::unique_lock<std::recursive_mutex> busy(FCS, std::try_to_lock);
  if (!busy.owns_lock()) return;
  // A session keeps its own idle time (its bytes never pass SendData).
  if (FRawHolder != 0) return;
  CancelOpenReceipt();
  if (FOwner->Settings().AutoPortClose && FLocked) UnlockPort(0);
  // Nothing left to guard on a closed port: the timer rests until the next
  // open, lock or receipt.
  FTimer->SetEnabled(TimerWanted());
}

std::string TPrinterPort::LockedText() const {
  // The holder's computer, process and application: " %s.%d.'%s'".
  return std::string(_(S_PORTLOCKED)) + " " + FCompName + "." +
         std::to_string(static_cast<int32_t>(FAppPID)) + ".'" + FAppName + "'";
}

void TPrinterPort::RefuseDuringRawSession(int ClientID) const {
  if (FRawHolder != 0 && ClientID != FRawHolder) RaiseErrorText(E_PORTLOCKED, LockedText());
}

PSerialPort TPrinterPort::BeginRawSession(int ClientID, std::function<void()> OnUnlock) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  RefuseDuringRawSession(ClientID);
  FPort->Open();
  {
    std::lock_guard<std::mutex> raw(FRawLock);
    FOnRawUnlock = std::move(OnUnlock);
  }
  FRawHolder = ClientID;
  return FPort;
}

void TPrinterPort::EndRawSession(int ClientID) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  if (FRawHolder != ClientID) return;
  FRawHolder = 0;
  std::lock_guard<std::mutex> raw(FRawLock);
  FOnRawUnlock = nullptr;
}

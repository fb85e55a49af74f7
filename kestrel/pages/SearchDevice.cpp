/*
 * Probes one serial port for a KKT on a background thread, trying the rates of FBaudrates in that
 * order until the driver answers. Search resets the shared state and starts a TNotifyThread that
 * runs Probe, and Probe calls ProbeRate once per rate. Probe turns each kind of exception into an
 * outcome: an unavailable port ends the search at once, a cancellation ends it, and any other
 * failure moves on to the next rate. Progress and results go into FState, FName, FSerial and
 * FParams under FLock, and the getters copy them out. FCancel is atomic and is read without the
 * lock.
 */
#include "kestrel/pages/SearchDevice.h"

#include <unistd.h>

#include <cerrno>

#include "common/config/Paths.h"

#include "common/logging/Logger.h"
#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

namespace {

const TLogger Log("TTesselSearchDevice");

// The index of a rate is the driver's code for it: 2400 is code 0 and 115200 is code 6, the
// fallback used in both directions below.
constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// A failed step of a probe; the text is only logged.
class EProbeFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The port cannot be opened at any rate: the probe ends with the reason.
class EPortUnavailable : public std::runtime_error {
 public:
  // FReason keeps the user-facing reason as a QString, which Probe copies into PortError.
  explicit EPortUnavailable(const QString& Reason)
      : std::runtime_error(Reason.toStdString()), FReason(Reason) {}
  QString FReason;
};

class ECancelled : public std::runtime_error {
 public:
  ECancelled() : std::runtime_error("cancelled") {}
};

// "%d, %s" with the code and the driver's description unless Code is 0.
void Check(IDriver& Driver, int Code) {
  // A zero code passes. A nonzero code becomes an EProbeFailed, which Probe catches as a plain
  // std::exception: it logs it and tries the next rate.
  if (Code != 0)
    throw EProbeFailed(QStringLiteral("%1, %2")
                           .arg(QString::number(Code), Driver.ResultCodeDescription())
                           .toStdString());
}

}  // namespace

// This is a linear search of kRates. For example, 19200 gives 3, and a rate missing from the
// table, such as 14400, gives 6.
int BaudrateToCode(int Baudrate) {
  for (int Code = 0; Code < 10; ++Code)
    if (kRates[Code] == Baudrate) return Code;
  return 6;
}

int CodeToBaudrate(int Code) {
  // Any out-of-range code, such as -1 or 10, maps to the same 115200 as code 6.
  return Code >= 0 && Code < 10 ? kRates[Code] : 115200;
}

// This order is the probe order, so 115200 is tried first; GetBaudrates returns the list in the
// same order.
TTesselSearchDevice::TTesselSearchDevice(const TDriverFactory& Factory)
    : FBaudrates{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400} {
  // With no driver, FDriverError keeps any text CreateDriver left in it, and otherwise gets the
  // "not installed" message that Search later reports.
  FDevice = Factory ? Factory() : CreateDriver(&FDriverError);
  if (FDevice)
    FDevice->SetOFDExchangeSuspended(true);
  else if (FDriverError.isEmpty())
    FDriverError = Text(_("Драйвер ФР не установлен"));
}

TTesselSearchDevice::~TTesselSearchDevice() {
  FCancel = true;
  FThread.reset();  // waits for the probe
  if (FDevice) FDevice->Disconnect();
}

void TTesselSearchDevice::SetParams(const TSearchParamsRec& Params) {
  {
    // FLock is released before the driver's lock is taken, so this method never holds both.
    // ProbeRate takes them in the opposite order, driver lock first and then FLock.
    std::lock_guard<std::mutex> L(FLock);
    FParams = Params;
  }
  if (!FDevice) return;
  auto L = FDevice->Lock();
  FDevice->Disconnect();
  FDevice->SetPortNumber(Params.PortNumber);
  FDevice->SetTimeout(Params.Timeout);
  FDevice->SetConnectionType(0);
  FDevice->SetProtocolType(0);
}

void TTesselSearchDevice::Search() {
  // The previous probe is waited for before the state is cleared, so an old probe cannot overwrite
  // the new search's result.
  FThread.reset();
  // Reset here, on the caller's thread: a Stop right after Search is kept.
  FCancel = false;
  {
    std::lock_guard<std::mutex> L(FLock);
    FState = TSearchState();
    FName.clear();
    FSerial.clear();
  }
  // Without a driver the search fails at once with the driver error, and no thread is started.
  if (!FDevice) {
    Finish(false, FDriverError);
    return;
  }
  FThread = std::make_unique<TNotifyThread>([this](TNotifyThread&) { Probe(); });
  FThread->start();
}

void TTesselSearchDevice::Stop() {
  FCancel = true;
}

void TTesselSearchDevice::Added() {
  std::lock_guard<std::mutex> L(FLock);
  FState.Added = true;
}

QString TTesselSearchDevice::GetName() const {
  std::lock_guard<std::mutex> L(FLock);
  return FName;
}

QString TTesselSearchDevice::GetSerial() const {
  std::lock_guard<std::mutex> L(FLock);
  return FSerial;
}

TSearchState TTesselSearchDevice::GetState() const {
  std::lock_guard<std::mutex> L(FLock);
  return FState;
}

TSearchParamsRec TTesselSearchDevice::GetParams() const {
  std::lock_guard<std::mutex> L(FLock);
  return FParams;
}

void TTesselSearchDevice::SetText(const QString& Value) {
  std::lock_guard<std::mutex> L(FLock);
  FState.Text = Value;
}

void TTesselSearchDevice::Finish(bool Succeeded, const QString& Value) {
  // All three fields change under one lock, so GetState never returns Finished without the
  // matching text.
  std::lock_guard<std::mutex> L(FLock);
  FState.Finished = true;
  FState.Succeded = Succeeded;
  FState.Text = Value;
}

void TTesselSearchDevice::Probe() {
  // The port is read once, so a SetParams call during a probe does not change the port being
  // probed.
  const int Port = GetParams().PortNumber;
  for (std::size_t K = 0; K < FBaudrates.size(); ++K) {
    const int Rate = FBaudrates[K];
    try {
      // Cancellation is checked only before each rate, so a Stop takes effect once the rate under
      // way is done.
      if (FCancel) throw ECancelled();
      if (ProbeRate(Port, Rate)) return;
    } catch (const EPortUnavailable& E) {
      FDevice->Disconnect();
      const QString Path = QString::fromStdString(DevicePathOf(Port));
      Log.Info("COM" + std::to_string(Port) + " " + Path.toStdString() + ": " + E.what());
      std::lock_guard<std::mutex> L(FLock);
      FState.Finished = true;
      FState.Succeded = false;
      FState.PortError = E.FReason;
      FState.Text = QStringLiteral("COM%1 (%2): %3").arg(QString::number(Port), Path, E.FReason);
      return;
    } catch (const ECancelled&) {
      FDevice->Disconnect();
      Finish(false, Text(_("Поиск отменен")));
      return;
    } catch (const std::exception& E) {
      FDevice->Disconnect();
      Log.Debug("COM" + std::to_string(Port) + " " + std::to_string(Rate) + ": " + E.what());
    }
  }
  Finish(false, Text(_("Не найдено")));
}

// Returns true or throws; it never returns false. One send and one read per command, with short
// timeouts, make a rate with no answer fail after a single attempt.
bool TTesselSearchDevice::ProbeRate(int Port, int Rate) {
  IDriver& D = *FDevice;
  SetText(Text(_("Поиск: %1")).arg(Rate));
  auto Hold = D.Lock();
  D.Disconnect();
  D.SetConnectionType(0);
  D.SetProtocolType(0);
  D.SetComNumber(Port);
  D.SetTimeout(1000);
  D.SetSearchTimeout(600);
  D.SetMaxCommandSendCount(1);
  D.SetMaxAnswerReadCount(1);
  D.SetBaudRate(BaudrateToCode(Rate));
  // Code -2 becomes "нет доступа" only when access() confirms EACCES. Otherwise Check throws
  // EProbeFailed and the next rate is tried.
  const int LockCode = D.LockPort();
  // Held by another program or by Halden: no rate will do.
  if (LockCode == -3) throw EPortUnavailable(Text(_("занят другой программой")));
  // The driver does not tell permission denied from other failures to open.
  if (LockCode == -2 && access(DevicePathOf(Port).c_str(), R_OK | W_OK) != 0 && errno == EACCES)
    throw EPortUnavailable(Text(_("нет доступа")));
  Check(D, LockCode);
  int Code = 0;
  QString Description, Model, SerialText;
  int DeviceID = 0;
  bool SerialRead = false;
  // The port is unlocked on any failure before the exception is rethrown to Probe.
  try {
    Code = D.GetDeviceMetrics();
    // A negative code fails the rate. A positive code means the device answered, so it is kept and
    // shown at the end of the line as ": <code>, <description>".
    if (Code < 0) Check(D, Code);
    Description = D.ResultCodeDescription();
    DeviceID = D.UModel();
    Model = D.UDescription().trimmed();
    // When reading the serial number fails, SerialText holds the driver's description of the
    // failure, shown after "ЗН:".
    SerialRead = D.ReadSerialNumber() == 0;
    SerialText = (SerialRead ? D.SerialNumber() : D.ResultCodeDescription()).trimmed();
  } catch (...) {
    D.UnlockPort();
    throw;
  }
  D.UnlockPort();
  // The port number is read before Disconnect.
  const int PortNumber = D.PortNumber();
  D.Disconnect();
  // The whole result at once, after the port is free again for the wizard.
  QString Line = Text(_("%1, COM%2, %3, ЗН: %4"))
                     .arg(Model, QString::number(PortNumber), QString::number(Rate), SerialText);
  if (Code > 0) Line += QStringLiteral(": %1, %2").arg(QString::number(Code), Description);
  // This runs while Hold still holds the driver lock. FParams.Baudrate records the rate that
  // answered.
  std::lock_guard<std::mutex> L(FLock);
  FName = Model;
  // A serial number that could not be read stays empty (the line shows why).
  FSerial = SerialRead ? SerialText : QString();
  FParams.Baudrate = Rate;
  FState.Finished = true;
  FState.Succeded = true;
  FState.DeviceID = DeviceID;
  FState.Text = Line;
  return true;
}

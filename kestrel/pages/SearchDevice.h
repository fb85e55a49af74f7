#pragma once
// One search job per serial port: a background thread with its own driver
// instance probes the port at every baud rate until a KKT answers.

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "driver/DriverFactory.h"
#include "kestrel/framework/WorkThread.h"

struct TSearchParamsRec {
  int PortNumber = 0;
  int Baudrate = 0;  // bit/s; after a successful search the rate the KKT answered at
  int Timeout = 600;
};

struct TSearchState {
  bool Finished = false;
  bool Succeded = false;
  QString Text;
  int DeviceID = 0;  // UModel of the KKT found
  bool Added = false;
  // Why the port could not be opened ("занят другой программой", "нет
  // доступа"); empty when it could, or when the reason is not known. Text then
  // names the port and the reason.
  QString PortError;
};

// The driver's BaudRate codes: 0 2400 .. 9 921600. A rate not in the table is
// code 6; a code not in the table is 115200.
int BaudrateToCode(int Baudrate);
int CodeToBaudrate(int Code);

class ISearchDevice {
 public:
  virtual ~ISearchDevice() = default;
  // Starts a probe from the first rate (waiting for the previous one first).
  virtual void Search() = 0;
  // Asks the probe to end; takes effect after the step under way.
  virtual void Stop() = 0;
  virtual void Added() = 0;
  virtual QString GetName() const = 0;
  virtual QString GetSerial() const = 0;
  virtual TSearchState GetState() const = 0;
  virtual TSearchParamsRec GetParams() const = 0;
  virtual void SetParams(const TSearchParamsRec& Params) = 0;
  virtual std::vector<int> GetBaudrates() const = 0;
};
using PSearchDevice = std::shared_ptr<ISearchDevice>;

class TTesselSearchDevice : public ISearchDevice {
 public:
  // The private driver instance comes from the factory (the installed driver
  // by default).
  explicit TTesselSearchDevice(const TDriverFactory& Factory = {});
  // Waits for the probe (asking it to end first), then disconnects.
  ~TTesselSearchDevice() override;

  void Search() override;
  void Stop() override;
  void Added() override;
  QString GetName() const override;
  QString GetSerial() const override;
  TSearchState GetState() const override;
  TSearchParamsRec GetParams() const override;
  void SetParams(const TSearchParamsRec& Params) override;
  std::vector<int> GetBaudrates() const override { return FBaudrates; }

 private:
  void Probe();
  // One rate: true when a KKT answered (the result is then published).
  bool ProbeRate(int Port, int Rate);
  void SetText(const QString& Text);
  void Finish(bool Succeeded, const QString& Text);

  const std::vector<int> FBaudrates;
  std::unique_ptr<IDriver> FDevice;
  QString FDriverError;
  std::unique_ptr<TNotifyThread> FThread;
  std::atomic<bool> FCancel{false};
  mutable std::mutex FLock;  // guards everything below
  TSearchParamsRec FParams;
  TSearchState FState;
  QString FName;
  QString FSerial;
};

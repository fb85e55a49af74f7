#pragma once
// The serial search page: every serial port of the computer probed at every
// baud rate at the same time, one job per port; the KKTs found are listed.

#include <QTimer>
#include <functional>
#include <vector>

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/SearchDevice.h"
#include "kestrel/pages/SerialPorts.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class TfmSearchDevice : public TParamPage {
  Q_OBJECT

 public:
  using TJobFactory = std::function<PSearchDevice()>;

  explicit TfmSearchDevice(QWidget* Parent = nullptr);
  ~TfmSearchDevice() override;

  void Activate() override;
  void CloseEvent() override;
  void Next() override;
  void Prev() override;
  void Home() override;

  // Enumerates the ports and starts a job on every port to probe.
  void Start();
  // Asks every job to end.
  void StopAll();
  // Shows the jobs' progress and lists the KKTs found.
  void Refresh();

  // Tests: where the ports come from and how jobs are made.
  void SetPortSources(TPortSources Sources) { FSources = std::move(Sources); }
  void SetJobFactory(TJobFactory Factory) { FJobFactory = std::move(Factory); }
  const std::vector<PSearchDevice>& Jobs() const { return FJobs; }

  QProgressBar* pbAnimation = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblPorts = nullptr;
  QListWidget* lvDevices = nullptr;
  QPushButton* btnRepeat = nullptr;
  QPushButton* btnStop = nullptr;
  QTimer* Timer = nullptr;

 private:
  // Stops every job and waits for it.
  void ReleaseJobs();
  PSearchDevice JobOfPort(int Port) const;
  // The notes of the enumeration, the ports that could not be opened (in the
  // order of the jobs) and, after a search that found nothing, the word about
  // Halden.
  void ShowNotes(const QStringList& Unopened, bool Finished);

  TPortSources FSources;
  QStringList FPortNotes;
  // The numbers this search gave to devices the port map does not name.
  std::map<int, QString> FTemporary;
  // Search number -> the number the port map gave the device the user chose.
  std::map<int, int> FEntered;
  TJobFactory FJobFactory;
  std::vector<PSearchDevice> FJobs;
};

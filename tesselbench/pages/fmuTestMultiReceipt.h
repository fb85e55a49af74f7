#pragma once
// TfmTestMultiReceipt ("Тестовые чеки"): the receipt generator with its
// settings, "Начать" and "Прервать", and the counters of the run.

#include <functional>
#include <memory>

#include "tesselbench/pages/ReceiptGenerator.h"
#include "tesselbench/shell/PageEngine.h"

class TfmTestMultiReceipt : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTestMultiReceipt(QWidget* Parent = nullptr);

  // The page's settings as the generator takes them (may raise EUserError).
  TTestReceiptParams ReadParams() const;
  bool Running() const { return JobRunning(); }

  // "Начать" inside the protocol (a job of the engine, "Прервать" its stop),
  // and the release of the port lock after it.
  void Start();
  void Unlock();
  void Stop() { RequestStop(); }

  // Where each run's random draws come from (tests put a scripted one in);
  // null restores the system's.
  using TRandomFactory = std::function<std::unique_ptr<IRandomSource>()>;
  static void SetRandomFactory(TRandomFactory Factory);

 private:
  void ShowCounters(const TReceiptTestState& State);

  std::unique_ptr<TPortLock> FLock;
};

#pragma once
// The endurance test of the "Тест" page: receipts printed, cut, registers
// read and a receipt opened and cancelled, again and again, on a worker
// thread. The random source is injected; the stop flag may be set from any
// thread, and a receipt the run opened is always cancelled before it ends.

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class IDriver;

class TEnduranceTest {
 public:
  // A number from 0 to Bound - 1.
  using TRandom = std::function<int(int Bound)>;

  TEnduranceTest(IDriver& Driver, TRandom Random);

  // Zeroes the counters and the stop flag before a run (UI thread).
  void Prepare(int Total, bool StopOnError);
  // The run itself (worker thread): repetitions until the total is reached
  // (at least one; a total of 0 or less ends after the first), the stop
  // flag, or with stop-on-error a failing cut, open or cancel.
  void Run();
  void Stop() { FStop = true; }
  bool Stopped() const { return FStop; }

  int Done() const { return FDone; }
  int Errors() const { return FErrors; }
  int LastCode() const;
  QString LastDescription() const;
  // What the error label shows at the end: "Ошибка: <code>, <text>" when the
  // last code kept is not 0 and stop-on-error was set, else nothing.
  QString ErrorText() const;

  // A text of Length characters with codes 192..211 of the Cyrillic code
  // page ("А".."У").
  static QString RandomText(const TRandom& Random);

 private:
  // Records a non-zero code; true when the code was 0.
  bool Ok(int Code);

  IDriver& FDriver;
  TRandom FRandom;
  int FTotal = 0;
  bool FStopOnError = false;
  std::atomic<bool> FStop{false};
  std::atomic<int> FDone{0};
  std::atomic<int> FErrors{0};
  mutable std::mutex FMutex;
  int FLastCode = 0;
  QString FLastDescription;
};

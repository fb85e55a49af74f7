#pragma once
// TfmConnectionTest ("Проверка связи"): an endless status loop on a worker
// thread, read by a 300 ms timer, and a print test of 100 lines.

#include <vector>

#include "tesselbench/shell/PageEngine.h"

// The loop's figures from its counters: speed in commands per second and the
// error rate in percent, 0 while nothing is counted (no division by zero).
struct TLoopFigures {
  qint64 Speed = 0;
  double ErrorRate = 0;
  qint64 Seconds = 0;
  qint64 CommandMs = 0;
};
TLoopFigures LoopFigures(qint64 Repetitions, qint64 Errors, qint64 ElapsedMs);

// The output fields of a loop's figures, from "Количество повторов:" to
// "Время команды, мс.:", in their order; and the figures shown in them.
std::vector<TControlSpec> LoopFigureFields();
void ShowLoopFigures(TEnginePage& Page, qint64 Repetitions, qint64 Errors, qint64 ElapsedMs);

class TfmConnectionTest : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmConnectionTest(QWidget* Parent = nullptr);
};

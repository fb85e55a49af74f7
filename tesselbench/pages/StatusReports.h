#pragma once
// The status reports that "Запросы" and "Полное состояние" share: the long
// status, the short status and the device parameters as report lines, and the
// facts about the model their conditions read.

#include <vector>

#include "tesselbench/shell/PageEngine.h"
#include "tesselbench/shell/Report.h"

// Facts the status lines depend on, read from the model once per button,
// each report reading only those its lines need: "FN" (CapFN), "CashCore"
// (CapCashCore), "SKNO" (CapSKNO), "Model254" (GetModelID is 254),
// "LastPrintResult" (CapLastPrintResult). A parameter the model lacks (93)
// is a fact that does not hold, not a failure.
enum class TStatusFact { FN, CashCore, SKNO, Model254, LastPrintResult };
TStep ReadStatusFacts(std::vector<TStatusFact> Facts);

// Steps 1-5 of the long status: title, mode, versions, the device's state
// and its flags block.
std::vector<TReportLine> LongStatusHead();
// The device flags block: "ФлагиKKT" and its Boolean lines.
std::vector<TReportLine> DeviceFlagLines();
// The long status as "Длинный запрос" shows it.
std::vector<TReportLine> LongStatusLines();
// The short status as "Краткий запрос" shows it.
std::vector<TReportLine> ShortStatusLines();
// The device parameters of GetDeviceMetrics.
std::vector<TReportLine> DeviceMetricsLines();
// The mode line "  %d, %s" with ECRMode and its description.
TReportLine ModeLine();
// "Подрежим" and "Статус режима".
std::vector<TReportLine> SubModeLines();

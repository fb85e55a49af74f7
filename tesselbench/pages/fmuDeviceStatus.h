#pragma once
// TfmDeviceStatus ("Запросы"): the long and short status, device and model
// parameters, the driver's version, the device's error texts, the serial
// number and the reset, laid out in a report memo.

#include "tesselbench/shell/PageEngine.h"

class TfmDeviceStatus : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmDeviceStatus(QWidget* Parent = nullptr);
};

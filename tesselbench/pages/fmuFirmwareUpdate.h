#pragma once
// TfmFirmwareUpdate ("Прошивка"): the firmware update with the warnings
// before it and its status polled afterwards; TfmSDCard ("SD-карта"): loader
// and firmware files written to the KKT's SD card block by block, and the
// card formatted.

#include "tesselbench/shell/PageEngine.h"

class QTimer;

class TfmFirmwareUpdate : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFirmwareUpdate(QWidget* Parent = nullptr);
  // Polls UpdateFirmwareStatus every 300 ms while it is 1 (in progress).
  QTimer* StatusTimer() const { return FTimer; }

 private:
  QTimer* FTimer = nullptr;
};

class TfmSDCard : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmSDCard(QWidget* Parent = nullptr);
};

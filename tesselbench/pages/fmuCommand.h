#pragma once
// TfmCommand ("Команда"): a raw command typed in hexadecimal, the scan for
// the commands the device does not support, and the modem's ping.

#include "tesselbench/shell/PageEngine.h"

class TfmCommand : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmCommand(QWidget* Parent = nullptr);
};

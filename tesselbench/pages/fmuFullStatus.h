#pragma once
// TfmFullStatus ("Полное состояние"): one long report of the device's state,
// its tables and registers; "Прервать" stops it, "Сохранить" writes it to a
// file.

#include "tesselbench/shell/PageEngine.h"

class TfmFullStatus : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFullStatus(QWidget* Parent = nullptr);
};

#pragma once
// TfmPrintTest ("Тесты"): printing under a port lock, the print speed and every font.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintTest : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintTest(QWidget* Parent = nullptr);
};

#pragma once
// The page "Состояние ФН": the FN's status, serial number, validity and
// version, its documents found by number, shifts, closing the fiscal mode,
// the report on the state of settlements, the FN's resources, and the key
// update of the marking-code checking service.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNSpec();

class TfmFN : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFN(QWidget* Parent = nullptr) : TEnginePage(FNSpec(), Parent) {}
};

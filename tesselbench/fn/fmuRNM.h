#pragma once
// The page "РНМ": the KKT registration number computed from the KKT's
// number, the taxpayer number and the serial number read from the device.

#include "tesselbench/shell/PageEngine.h"

TPageSpec RNMSpec();

class TfmRNM : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmRNM(QWidget* Parent = nullptr) : TEnginePage(RNMSpec(), Parent) {}
};

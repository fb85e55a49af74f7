#pragma once
// TfmPrintHeader ("Клише"): the document title, the cliche, the advertising text and the document
// end.

#include "tesselbench/shell/PageEngine.h"

class TfmPrintHeader : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintHeader(QWidget* Parent = nullptr);
};

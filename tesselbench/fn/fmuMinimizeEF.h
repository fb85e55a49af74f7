#pragma once
// The page "Минимизация ЭФ": the tags left out of (or added to) the
// electronic form of documents, table 17, row 1, field 28, as check boxes.
// Writing keeps the bits the page has no box for as the device holds them.

#include "tesselbench/shell/PageEngine.h"

TPageSpec MinimizeEFSpec();

class TfmMinimizeEF : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmMinimizeEF(QWidget* Parent = nullptr) : TEnginePage(MinimizeEFSpec(), Parent) {}
};

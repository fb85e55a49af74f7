#pragma once
// The page "Архив ФН": a range of documents read out of the FN archive one
// by one (stoppable, with progress) and saved by the driver into a report
// file for the marking system or as text; and the notifications of the sale
// of marked goods exported into the marking operator's report file, then
// confirmed to the FN.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNArchiveSpec();

class TfmFNArchive : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNArchive(QWidget* Parent = nullptr) : TEnginePage(FNArchiveSpec(), Parent) {}
};

#pragma once
// The page "Архив ФН", its archive half: a range of documents read out of the
// FN archive one by one (stoppable, with progress) and saved by the driver
// into a report file for the marking system or as text.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNArchiveSpec();

class TfmFNArchive : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNArchive(QWidget* Parent = nullptr) : TEnginePage(FNArchiveSpec(), Parent) {}
};

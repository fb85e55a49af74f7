#pragma once
// The page "Знак ID": the marking-code scanner on a serial port of its own:
// finding it, checking the link, reading its key, the key agreement by a QR
// code the device prints, and the status of the last code it checked.

#include "tesselbench/shell/PageEngine.h"

TPageSpec ServiceZnakIDSpec();

class TfmServiceZnakID : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmServiceZnakID(QWidget* Parent = nullptr)
      : TEnginePage(ServiceZnakIDSpec(), Parent) {}
};

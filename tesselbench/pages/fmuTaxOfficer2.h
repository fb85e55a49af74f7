#pragma once
// TfmTaxOfficer2 ("НИ 2"): the tax inspector's short reports and the
// journal's activation parameters.

#include "tesselbench/shell/PageEngine.h"

class TfmTaxOfficer2 : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTaxOfficer2(QWidget* Parent = nullptr);
};

// The confirmation step of the tax officer pages: ConfirmNI asked through
// the program's dialogs; No ends the button silently, a lock that cannot be
// read is reported (never passed over in silence).
TStep ConfirmNIStep(bool TestLock);

#pragma once
// The page "Операции ФН": receipts the FN way. An item operation (FFD 1.05
// and 1.2, with the agent's data of the Agent page when asked), the
// extended close with all payment types and tax sums, opening a receipt or
// a correction receipt, cash in and out, and the device's non-clearable
// sums. It lives beside the additional-payment dialog it opens.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNOperationSpec();

class TfmFNOperation : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNOperation(QWidget* Parent = nullptr) : TEnginePage(FNOperationSpec(), Parent) {}
};

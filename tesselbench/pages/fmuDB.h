#pragma once
// TfmDB ("БД чеков"): a document of the receipt database, found or printed.

#include "tesselbench/shell/PageEngine.h"

class TfmDB : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmDB(QWidget* Parent = nullptr);
};

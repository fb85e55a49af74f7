#pragma once
// TfmTable ("Таблицы"): the KKT's settings tables, their structure, one field
// read and written.

#include "tesselbench/shell/PageEngine.h"

class TfmTable : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTable(QWidget* Parent = nullptr);
};

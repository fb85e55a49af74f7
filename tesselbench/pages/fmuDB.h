#pragma once
// TfmDB ("БД чеков"): a document of the receipt database, found or printed.

#include "tesselbench/shell/PageEngine.h"

class TfmDB : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmDB(QWidget* Parent = nullptr);
};

// The two pages' shared inputs: "ЗН ФН*:" (edtSerialNumber) and "Путь к
// файлам БД*:" (edtDBFilePath) into the driver, and the note on them.
std::vector<TStep> DatabaseFileInputs();
TControlSpec DatabaseNote();

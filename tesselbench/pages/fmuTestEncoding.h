#pragma once
// TfmTestEncoding ("Кодировки"): code-page tables and sample texts in a memo, printed line by line
// in a font.

#include "tesselbench/shell/PageEngine.h"

class TfmTestEncoding : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmTestEncoding(QWidget* Parent = nullptr);
};

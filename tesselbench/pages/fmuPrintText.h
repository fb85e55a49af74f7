#pragma once
// TfmPrintText ("Текст"): lines printed with the ribbon boxes, a wide line, a line in a font,
// wrapped text, non-fiscal documents, and a memo printed line by line until "Прервать".

#include "tesselbench/shell/PageEngine.h"

class TfmPrintText : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmPrintText(QWidget* Parent = nullptr);
};

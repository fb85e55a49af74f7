#pragma once
// TfmFont ("Шрифты"): font sizes, a sample of a font, and the user font.

#include "tesselbench/shell/PageEngine.h"

class TfmFont : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFont(QWidget* Parent = nullptr);
};

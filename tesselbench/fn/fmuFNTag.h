#pragma once
// The page "Теги ОФД": one typed tag sent to the FN (alone or bound to the
// current item operation), and the driver's description of a tag. The value
// fields follow the tag type; a value that does not fit its type is refused
// before anything reaches the driver.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNTagSpec();

class TfmFNTag : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNTag(QWidget* Parent = nullptr) : TEnginePage(FNTagSpec(), Parent) {}
};

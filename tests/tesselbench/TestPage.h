#pragma once
// A page of the engine made for a test: its controls and buttons under a
// fixed object name and caption.

#include <utility>
#include <vector>

#include "tesselbench/shell/PageEngine.h"

inline TPageSpec TestPageSpec(std::vector<TControlSpec> Controls,
                              std::vector<TButtonSpec> Buttons) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmEngineTest");
  Spec.Caption = "Проба";
  Spec.Controls = std::move(Controls);
  Spec.Buttons = std::move(Buttons);
  return Spec;
}

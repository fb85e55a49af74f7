#pragma once
// The message of the Kestrel error an action throws, or "<no error>" when it
// ends normally: lets a test compare the text the operator would see.

#include <QString>
#include <functional>

#include "kestrel/framework/KestrelError.h"

inline QString ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EKestrelError& E) {
    return E.Message();
  }
  return QStringLiteral("<no error>");
}

#pragma once
// The script of `kktctl driver`: words read left to right,
//
//   set NAME VALUE   sets a property, VALUE read by the catalogue's type of
//                    NAME (ValueFromText: 12.34 for money, true/false, ...)
//   call METHOD      calls a method and prints "METHOD: <code> <description>"
//   get NAME         prints "NAME=<value>" (ValueToText)
//   sleep MS         waits, for scripts that give a device or a person time
//
// The whole script is read before anything runs, so a misspelt name or a
// value that does not fit stops it before the first call. Running stops at
// the first method with a non-zero code.

#include <QVariant>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/IDriver.h"

// A word of the script that cannot be used; the message (translated) says
// which and why.
class EScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TScriptStep {
  enum class TKind { Set, Call, Get, Sleep };
  TKind Kind = TKind::Call;
  TPropertyId Property{};
  TMethodId Method{};
  QVariant Value;  // Set: already of the property's type
  int Ms = 0;      // Sleep
};

std::vector<TScriptStep> ParseScript(const std::vector<std::string>& Words);

// Runs the steps, printing lines (without "\n") through Print. Returns 0
// when every method succeeded, else the first non-zero code.
int RunScript(IDriver& Driver, const std::vector<TScriptStep>& Steps,
              const std::function<void(const std::string&)>& Print);

#pragma once
// What the page engine's own files share: message texts, strict number
// parsing, the fitting of a value to its property, and the end of a loop by
// one of its end codes. Not for pages.

#include <QLocale>
#include <QString>
#include <QVariant>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ValueType.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/EngineSteps.h"
#include "tesselbench/shell/TextValues.h"

namespace engine {

inline QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

inline int StrictInt(const QString& Text) {
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
  return Value;
}

inline double StrictDouble(const QString& Text) {
  bool Ok = false;
  double Value = QLocale::system().toDouble(Text.trimmed(), &Ok);
  if (!Ok) Value = QLocale::c().toDouble(Text.trimmed(), &Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является числом").arg(Text));
  return Value;
}

inline qint64 StrictInt64(const QString& Text) {
  bool Ok = false;
  const qint64 Value = Text.trimmed().toLongLong(&Ok);
  if (!Ok) throw EUserError(Tr("\"%1\" не является целым числом").arg(Text));
  return Value;
}

// A checked call inside a loop answered one of the loop's end codes.
struct TLoopEnd {
  const void* Loop;
};

// A value the property does not take fails before the first driver call.
inline QVariant FitToProperty(const char* Property, const QVariant& Value) {
  const TPropertyId Id = PropertyIdByName(QString::fromLatin1(Property));
  const auto Converted = ConvertValue(PropertyType(Id), Value);
  if (!Converted) throw EDriverAccessError(ValueMismatchMessage(Id, Value));
  return *Converted;
}

inline TStep MakeStep(TStep::TKind Kind, const char* Name = nullptr) {
  TStep S{Kind};
  S.Name = Name;
  return S;
}

}  // namespace engine

using namespace engine;  // NOLINT: the engine's files share these names

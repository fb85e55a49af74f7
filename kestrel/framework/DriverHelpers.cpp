/*
 * Turns the driver's pattern of setting properties and then making a call into single calls. Table
 * cells are addressed through SetCell, every result code goes through CheckResult, and busy
 * answers are retried after a pause. Each multi-step sequence holds Driver.Lock() from its first
 * setter to its last read.
 */
#include "kestrel/framework/DriverHelpers.h"

#include <QThread>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"

IDriver& SharedDriver() {
  IDriver* D = Controller().Driver.get();
  if (!D) throw EKestrelError(Text(_("Драйвер ФР не установлен")));
  return *D;
}

// The driver is disconnected on both paths, and the caught exception is rethrown unchanged after
// the disconnect.
void WithDriver(IDriver& Driver, const std::function<void()>& Access) {
  try {
    Access();
  } catch (...) {
    Driver.Disconnect();
    throw;
  }
  Driver.Disconnect();
}

QString ResultErrorText(int Code, const QString& Description) {
  return Text(_("Ошибка %1, %2")).arg(Code).arg(Description);
}

void CheckResult(IDriver& Driver, int Code) {
  if (Code != kResultOk) throw EKestrelError(ResultErrorText(Code, Driver.ResultCodeDescription()));
}

// Only tables 18, 19 and 24 touch the driver, and their number becomes the model parameter's
// value. Any other table is returned as given, without taking the lock.
int TableNumberOf(IDriver& Driver, int Table) {
  int Param = 0;
  switch (Table) {
    case 18:
      Param = 72;
      break;
    case 19:
      Param = 73;
      break;
    case 24:
      Param = 75;
      break;
    default:
      return Table;
  }
  auto L = Driver.Lock();
  Driver.SetModelParamNumber(Param);
  CheckResult(Driver, Driver.ReadModelParamValue());
  return Driver.ModelParamValue().toInt();
}

namespace {

void SetCell(IDriver& Driver, int Table, int Row, int Field) {
  Driver.SetTableNumber(TableNumberOf(Driver, Table));
  Driver.SetRowNumber(Row);
  Driver.SetFieldNumber(Field);
}

}  // namespace

void WriteTableStr(IDriver& Driver, int Table, int Row, int Field, const QString& Value) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  Driver.SetValueOfFieldString(Value);
  CheckResult(Driver, Driver.WriteTable());
}

void WriteTableInt(IDriver& Driver, int Table, int Row, int Field, qint64 Value) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  CheckResult(Driver, Driver.GetFieldStruct());
  // A non-zero field type takes the value as text (42 is sent as "42"); a zero type takes it as an
  // integer.
  if (Driver.FieldType())
    Driver.SetValueOfFieldString(QString::number(Value));
  else
    Driver.SetValueOfFieldInteger(Value);
  CheckResult(Driver, Driver.WriteTable());
}

void WriteTableIntRow1(IDriver& Driver, int Table, int Field, qint64 Value) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, 1, Field);
  Driver.SetValueOfFieldInteger(Value);
  CheckResult(Driver, Driver.WriteTable());
}

QString ReadTableStr(IDriver& Driver, int Table, int Row, int Field) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  CheckResult(Driver, Driver.ReadTable());
  return Driver.ValueOfFieldString();
}

qint64 ReadTableInt(IDriver& Driver, int Table, int Row, int Field) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  CheckResult(Driver, Driver.ReadTable());
  return Driver.ValueOfFieldInteger();
}

QString ReadTableStrDef(IDriver& Driver, int Table, int Row, int Field) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  const int Code = Driver.ReadTable();
  // Only kResultFieldMissing gives the default; any other failure still throws.
  if (Code == kResultFieldMissing) return {};
  CheckResult(Driver, Code);
  return Driver.ValueOfFieldString();
}

qint64 ReadTableIntDef(IDriver& Driver, int Table, int Row, int Field) {
  auto L = Driver.Lock();
  SetCell(Driver, Table, Row, Field);
  const int Code = Driver.ReadTable();
  if (Code == kResultFieldMissing) return 0;
  CheckResult(Driver, Code);
  return Driver.ValueOfFieldInteger();
}

void RepeatWhileBusy(IDriver& Driver, const std::function<int()>& Call, int Limit, int PauseMs) {
  int Code = Call();
  // The first call counts as one. With Limit 300 and PauseMs 100 there are at most 300 calls and
  // 299 pauses, about 30 s. A Limit of 1 or less means a single call.
  for (int Count = 1; IsPrintingBusy(Code) && Count < Limit; ++Count) {
    if (PauseMs > 0) QThread::msleep(PauseMs);
    Code = Call();
  }
  CheckResult(Driver, Code);
}

int TryWhileBusy(const std::function<int()>& Call, int Tries, int PauseMs) {
  int Code = Call();
  // Same loop as RepeatWhileBusy: the defaults allow 5 calls with 4 pauses of 50 ms, and the
  // caller judges the returned code.
  for (int Count = 1; IsPrintingBusy(Code) && Count < Tries; ++Count) {
    if (PauseMs > 0) QThread::msleep(PauseMs);
    Code = Call();
  }
  return Code;
}

void SendTag(IDriver& Driver) {
  RepeatWhileBusy(Driver, [&Driver] { return Driver.FNSendTag(); });
}

void SendTagStr(IDriver& Driver, int Tag, const QString& Value) {
  auto L = Driver.Lock();
  Driver.SetTagNumber(Tag);
  Driver.SetTagValueStr(Value);
  // Type 7 goes with the string value here, and type 0 with the integer value in SendTagByte.
  Driver.SetTagType(7);
  SendTag(Driver);
}

void SendTagByte(IDriver& Driver, int Tag, int Value) {
  auto L = Driver.Lock();
  Driver.SetTagNumber(Tag);
  Driver.SetTagValueInt(Value);
  Driver.SetTagType(0);
  SendTag(Driver);
}

bool UsesAltTableLayout(IDriver& Driver) {
  auto L = Driver.Lock();
  CheckResult(Driver, Driver.GetDeviceMetrics());
  Driver.SetModelParamNumber(28);
  // A failed metrics call throws, but a failed parameter read means the standard layout. Only a
  // true value of Bool type selects table 10, so an integer 1 does not.
  if (Driver.ReadModelParamValue() != kResultOk) return false;
  const QVariant Value = Driver.ModelParamValue();
  return Value.typeId() == QMetaType::Bool && Value.toBool();
}

bool IsModel19(IDriver& Driver) {
  auto L = Driver.Lock();
  CheckResult(Driver, Driver.GetDeviceMetrics());
  return Driver.UModel() == 19;
}

int ReadFFDVersion(IDriver& Driver) {
  if (UsesAltTableLayout(Driver)) return static_cast<int>(ReadTableInt(Driver, 10, 1, 4));
  return static_cast<int>(ReadTableInt(Driver, 17, 1, 17));
}

void WriteFFDVersion(IDriver& Driver, int Version) {
  if (UsesAltTableLayout(Driver)) {
    // In this layout version 1 is written as 0 and other versions as given (2 stays 2). The
    // standard layout also writes 2 into field 3 for any version above 0.
    WriteTableInt(Driver, 10, 1, 29, Version == 1 ? 0 : Version);
    return;
  }
  WriteTableInt(Driver, 17, 1, 17, Version);
  if (Version > 0) WriteTableInt(Driver, 17, 1, 3, 2);
}

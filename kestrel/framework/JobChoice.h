#pragma once
// What the work-type page learns from the KKT, free of widgets: whether the
// model has an OFD parameter table (the sixth job), and the outcome of a
// fiscal step an earlier start of the program left unknown.

#include <QString>
#include <QStringList>

#include "driver/IDriver.h"

class TFiscalGuard;

struct TJobChoice {
  bool OFDEnabled = false;  // model parameter 73 is above 0
  QStringList Told;         // what happened to steps left unknown, for the operator
};

// Reads model parameter 73 (CheckResult on failure), then resolves the
// records of unknown steps of the connected KKT (see FiscalGuard.h). The
// driver is disconnected afterwards, also after a failure.
TJobChoice ReadJobChoice(IDriver& Driver, const TFiscalGuard& Guard);

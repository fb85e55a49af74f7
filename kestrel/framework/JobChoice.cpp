/*
 * Reads, within one WithDriver session, whether the KKT offers the OFD job and what became of
 * fiscal steps left unknown.
 */
#include "kestrel/framework/JobChoice.h"

#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/FiscalGuard.h"

TJobChoice ReadJobChoice(IDriver& Driver, const TFiscalGuard& Guard) {
  TJobChoice Choice;
  WithDriver(Driver, [&] {
    auto L = Driver.Lock();
    Driver.SetModelParamNumber(73);
    CheckResult(Driver, Driver.ReadModelParamValue());
    Choice.OFDEnabled = Driver.ModelParamValue().toInt() > 0;
    Choice.Told = ResolvePendingStepsOfKKT(Driver, Guard);
  });
  return Choice;
}

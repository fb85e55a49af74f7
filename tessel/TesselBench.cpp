// The methods of the slip station and the receipt database that need more
// of the driver than a command and its bindings.

#include "driver/ResultCodes.h"
#include "tessel/CommandTable.h"
#include "tessel/DeviceErrors.h"
#include "tessel/PeripheralCommandCodes.h"
#include "tessel/SlipCommandCodes.h"
#include "tessel/Tessel.h"

using namespace tessel;
using P = TPropertyId;
using M = TMethodId;

namespace {

constexpr int kIntervalCount = 199;

}  // namespace

bool TTessel::RunBenchMethod(TMethodId Id, int& Code) {
  switch (Id) {
    case M::ConfigureSlipDocument: {
      // SlipStringIntervals holds interval k as the code of character k: each
      // a byte, never passed through a code page.
      const QString Text = Stored(P::SlipStringIntervals).toString();
      Code = RunCommand(*FindCommand(cmd::kSlipConfigure), Stored(P::Password).toInt(),
                        [&Text](TFieldValues& Request) {
                          if (Text.size() > kIntervalCount) return false;
                          QByteArray Bytes(kIntervalCount, '\0');
                          for (qsizetype I = 0; I < Text.size(); ++I) {
                            if (Text[I].unicode() > 0xFF) return false;
                            Bytes[I] = static_cast<char>(Text[I].unicode());
                          }
                          Request.Set("Intervals", Bytes);
                          return true;
                        });
      return true;
    }
    case M::DBPrintNextDocument:
    case M::DBGetNextDocument: {
      Code = RunCommand(*CommandOfMethod(Id), Stored(P::Password).toInt());
      if (Code == err::kEndOfData) Code = FinishCode(kResultNoMoreDocuments);
      return true;
    }
    default:
      return false;
  }
}

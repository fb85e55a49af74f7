// The X5 registration parameter file on arbitrary input: it is read whole or
// refused with the wizard's error, and what is read keeps the ranges the
// registration relies on.
#include <cstdint>
#include <cstdlib>

#include "kestrel/framework/KestrelError.h"
#include "kestrel/pages/RegRules.h"
#include "kestrel/pages/X5Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray In(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TRegParams P;
  try {
    ReadX5RegParams(In, P);
  } catch (const EKestrelError& E) {
    if (E.Message().isEmpty()) std::abort();
    return 0;
  }
  const auto SingleBit = [](int V) { return V != 0 && (V & (V - 1)) == 0; };
  if (!SingleBit(P.TaxSystem) || P.TaxSystem > 32) std::abort();
  if (P.OFDPort < 1 || P.OFDPort > 65535) std::abort();
  if (P.Agent > 0x0F || P.WorkMode > 0x3F || P.WorkModeEx > 0x0F || P.ReasonCodesEx != 0)
    std::abort();
  if (!IsValidINN(P.INN) || !IsValidINN(P.OFDINN) || P.RNM.isEmpty()) std::abort();
  // What was read can be written.
  X5FileBytes(X5RegistrationLines(P));
  return 0;
}

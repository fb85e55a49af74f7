// The slip parameter file and its lists on arbitrary bytes: a file is either
// refused whole or read; a list is applied to its grid only when it fits it,
// and a grid that took a list stores it back line for line.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "tesselbench/shell/TestParams.h"
#include "tesselbench/slip/SlipParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray Bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TTestParams Params;
  QString Why;
  if (!Params.Parse(Bytes, &Why)) {
    if (Why.isEmpty() || Params.ParamsLoaded) std::abort();
    return 0;
  }
  const struct {
    TSlipPage Page;
    QStringList* List;
  } Pages[] = {{TSlipPage::Open, &Params.SlipOpen},
               {TSlipPage::Registration, &Params.SlipRegistration},
               {TSlipPage::DiscountCharge, &Params.SlipDiscountCharge},
               {TSlipPage::Close, &Params.SlipClose},
               {TSlipPage::Configure, &Params.SlipConfigure}};
  for (const auto& P : Pages) {
    TSlipParams Slip(P.Page);
    const QStringList Before = *P.List;
    const QStringList Defaults = Slip.Grid().ToStored();
    if (Slip.Initialize(*P.List, true)) {
      if (Slip.Grid().ToStored().size() != Before.size()) std::abort();
    } else if (Slip.Grid().ToStored() != Defaults || *P.List != Before) {
      std::abort();
    }
  }
  return 0;
}

#include "kestrel/pages/Pages.h"

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuTCPParams.h"

void RegisterKestrelPages() {
  RegisterPageClass(QStringLiteral("TfmSearchDevice"), [] { return new TfmSearchDevice; });
  RegisterPageClass(QStringLiteral("TfmTCPParams"), [] { return new TfmTCPParams; });
}

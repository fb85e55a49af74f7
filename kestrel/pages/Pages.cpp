#include "kestrel/pages/Pages.h"

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/fmuSearchDevice.h"

void RegisterKestrelPages() {
  RegisterPageClass(QStringLiteral("TfmSearchDevice"), [] { return new TfmSearchDevice; });
}

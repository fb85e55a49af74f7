#include "kestrel/pages/Pages.h"

#include <QProgressBar>

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/fmuNetParams.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuSelectPortType.h"
#include "kestrel/pages/fmuTCPParams.h"

void RegisterKestrelPages() {
  RegisterPageClass(QStringLiteral("TfmSearchDevice"), [] { return new TfmSearchDevice; });
  RegisterPageClass(QStringLiteral("TfmTCPParams"), [] { return new TfmTCPParams; });
  RegisterPageClass(QStringLiteral("TfmSelectPortType"), [] { return new TfmSelectPortType; });
  RegisterPageClass(QStringLiteral("TfmSelectNetType"), [] { return new TfmSelectNetType; });
  RegisterPageClass(QStringLiteral("TfmEthernetParams"), [] { return new TfmEthernetParams; });
  RegisterPageClass(QStringLiteral("TfmRNDISParams"), [] { return new TfmRNDISParams; });
  RegisterPageClass(QStringLiteral("TfmWiFiParams"), [] { return new TfmWiFiParams; });
}

QProgressBar* NewBusyBar(QWidget* Parent) {
  auto* Bar = new QProgressBar(Parent);
  Bar->setObjectName(QStringLiteral("pbAnimation"));
  Bar->setRange(0, 0);
  Bar->setTextVisible(false);
  Bar->setMaximumHeight(12);
  Bar->hide();
  return Bar;
}

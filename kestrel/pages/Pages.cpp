/*
 * Registers a factory for each wizard page class of this folder under its class name, then the
 * fiscalization pages, and builds the busy bar the pages share. Each factory returns a new page
 * object on every call.
 */
#include "kestrel/pages/Pages.h"

#include <QProgressBar>

#include "kestrel/framework/ParamPage.h"
#include "kestrel/pages/fmuFiscalization.h"
#include "kestrel/pages/fmuNetParams.h"
#include "kestrel/pages/fmuOFDParams.h"
#include "kestrel/pages/fmuRegParams.h"
#include "kestrel/pages/fmuSearchDevice.h"
#include "kestrel/pages/fmuSelectPortType.h"
#include "kestrel/pages/fmuTCPParams.h"

// Each page is registered under the string of its class name, paired with a lambda that creates
// it; RegisterFiscalPages adds the pages of fmuFiscalization.h after these.
void RegisterKestrelPages() {
  RegisterPageClass(QStringLiteral("TfmSearchDevice"), [] { return new TfmSearchDevice; });
  RegisterPageClass(QStringLiteral("TfmTCPParams"), [] { return new TfmTCPParams; });
  RegisterPageClass(QStringLiteral("TfmSelectPortType"), [] { return new TfmSelectPortType; });
  RegisterPageClass(QStringLiteral("TfmSelectNetType"), [] { return new TfmSelectNetType; });
  RegisterPageClass(QStringLiteral("TfmEthernetParams"), [] { return new TfmEthernetParams; });
  RegisterPageClass(QStringLiteral("TfmRNDISParams"), [] { return new TfmRNDISParams; });
  RegisterPageClass(QStringLiteral("TfmWiFiParams"), [] { return new TfmWiFiParams; });
  RegisterPageClass(QStringLiteral("TfmSelectClientType"), [] { return new TfmSelectClientType; });
  RegisterPageClass(QStringLiteral("TfmEnterSerial"), [] { return new TfmEnterSerial; });
  RegisterPageClass(QStringLiteral("TfmFFD"), [] { return new TfmFFD; });
  RegisterPageClass(QStringLiteral("TfmOFDParams"), [] { return new TfmOFDParams; });
  RegisterPageClass(QStringLiteral("TfmUserParams"), [] { return new TfmUserParams; });
  RegisterPageClass(QStringLiteral("TfmINN"), [] { return new TfmINN; });
  RegisterPageClass(QStringLiteral("TfmWorkMode"), [] { return new TfmWorkMode; });
  RegisterFiscalPages();
}

// A range of 0 to 0 makes QProgressBar show an endless busy animation instead of a percentage, so
// the text is turned off; the height is capped at 12 to keep the bar thin.
QProgressBar* NewBusyBar(QWidget* Parent) {
  auto* Bar = new QProgressBar(Parent);
  Bar->setObjectName(QStringLiteral("pbAnimation"));
  Bar->setRange(0, 0);
  Bar->setTextVisible(false);
  Bar->setMaximumHeight(12);
  Bar->hide();
  return Bar;
}

// TesselBench: the driver test bench. Only this entry creates the driver
// implementation (it registers the stand-in's factory); everything else
// reaches the driver through the shell's Driver().

#include <QApplication>

#include "common/logging/LogFile.h"
#include "common/text/Intl.h"
#include "tessel/Tessel.h"
#include "tessel/ui/fmuDriverProperties.h"
#include "tesselbench/pages/Registration.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/shell/fmuMain.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  App.setApplicationName(QStringLiteral("Varkon: Driver test"));
  ConfigureLogFromEnvironment();
  varkon::InitCatalogue("TesselBench");
  RegisterTesselDriver();
  RegisterTesselPropertiesDialog();
  int Code = 0;
  {
    TfmMain Window(BenchPageTable());
    // The payment dialogs live as long as the window and keep their fields.
    ExPayments();
    ExPayments2();
    Window.show();
    Code = App.exec();
    FreeExPaymentsDialogs();
  }
  return Code;
}

// TesselBench: the driver test bench. Only this entry creates the driver
// implementation (it registers the stand-in's factory); everything else
// reaches the driver through the shell's Driver().

#include <QApplication>

#include <cstdio>
#include <string>

#include "Version.h"

#include "common/icons/ProgramIcon.h"
#include "common/logging/LogFile.h"
#include "common/text/Intl.h"
#include "common/text/QtTranslations.h"
#include "tessel/Tessel.h"
#include "tessel/ui/fmuDriverProperties.h"
#include "tessel/ui/fmuTablesEditor.h"
#include "tesselbench/pages/Registration.h"
#include "tesselbench/pages/fmuExPayments.h"
#include "tesselbench/shell/fmuMain.h"

namespace {

// --help and --version answer on standard output without opening a window;
// returns true when the argument was one of them.
bool AnswerInformationSwitch(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  if (arg == "--version") {
    std::printf("tesselbench %s\n", VARKON_FILE_VERSION);
    return true;
  }
  if (arg == "--help" || arg == "-h") {
    varkon::InitCatalogue("TesselBench");
    std::fputs(_("Использование: tesselbench [--help] [--version]\n"
                 "Тестовая программа драйвера ККТ: страницы проверки методов драйвера\n"
                 "на подключённой или виртуальной ККТ.\n"
                 "  --help     показать эту справку\n"
                 "  --version  показать версию программы\n"),
               stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInformationSwitch(argc, argv)) return 0;
  QApplication App(argc, argv);
  App.setApplicationName(QStringLiteral("Varkon: Driver test"));
  QApplication::setDesktopFileName(QStringLiteral("tesselbench"));
  QApplication::setWindowIcon(varkon::ProgramIcon(QStringLiteral("tesselbench")));
  ConfigureLogFromEnvironment();
  varkon::InitCatalogue("TesselBench");
  RegisterTesselDriver();
  RegisterTesselPropertiesDialog();
  RegisterTesselTablesDialog();
  int Code = 0;
  {
    TfmMain Window(BenchPageTable());
    // The window chose the language of its texts; Qt's own follow it.
    varkon::LoadQtTranslations();
    // The payment dialogs live as long as the window and keep their fields.
    ExPayments();
    ExPayments2();
    Window.show();
    Code = App.exec();
    FreeExPaymentsDialogs();
  }
  return Code;
}

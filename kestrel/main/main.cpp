// Kestrel, the fiscalization wizard: one window that finds a KKT and
// registers, re-registers or closes its fiscal storage.

#include <QApplication>

#include <cstdio>
#include <string>

#include "Version.h"

#include "common/icons/ProgramIcon.h"
#include "common/logging/LogFile.h"
#include "common/text/Intl.h"
#include "common/text/QtTranslations.h"
#include "kestrel/framework/ParamPage.h"
#include "kestrel/framework/fmuMain.h"
#include "kestrel/pages/Pages.h"
#include "tessel/Tessel.h"
#include "tessel/ui/fmuDriverProperties.h"

namespace {

// --help and --version answer on standard output without opening a window;
// returns true when the argument was one of them.
bool AnswerInformationSwitch(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  if (arg == "--version") {
    std::printf("kestrel %s\n", VARKON_FILE_VERSION);
    return true;
  }
  if (arg == "--help" || arg == "-h") {
    std::fputs(_("Использование: kestrel [--help] [--version]\n"
                 "Мастер фискализации ККТ: находит ККТ и регистрирует, перерегистрирует\n"
                 "или закрывает её фискальный накопитель через драйвер ККТ.\n"
                 "  --help     показать эту справку\n"
                 "  --version  показать версию программы\n"
                 "Файл X5.ini рядом с программой включает режим обмена файлами X5.\n"),
               stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  varkon::InitCatalogue("kestrel");
  if (AnswerInformationSwitch(argc, argv)) return 0;
  ConfigureLogFromEnvironment();
  QApplication App(argc, argv);
  // The window class the desktop's launcher matches (StartupWMClass).
  QApplication::setApplicationName(QStringLiteral("Kestrel"));
  QApplication::setDesktopFileName(QStringLiteral("kestrel"));
  QApplication::setWindowIcon(varkon::ProgramIcon(QStringLiteral("kestrel")));
  varkon::LoadQtTranslations();
  // The program entry alone decides which driver is installed: the stand-in.
  RegisterTesselDriver();
  RegisterTesselPropertiesDialog();
  RegisterFrameworkPages();
  RegisterKestrelPages();
  int Code = 0;
  {
    TfmMain Main(QString::fromStdString(varkon::ExecutableDir()));
    Main.RegisterPages();
    Main.show();
    Main.Start();
    Code = App.exec();
  }
  return Code;
}

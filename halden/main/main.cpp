// Halden, the KKT server: shares the serial ports with KKTs among clients on
// this and other computers, over TCP.
//
//   halden [/a] [/r] [/p<seconds>] [/t<port>] [/b<address>] [/l<networks>]
//   halden --help | --version
//
// An argument that is no switch is refused with the usage (status 2) before
// anything is read or stored.
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY) it runs without a
// window on Qt's offscreen platform, prints its messages and the errors of
// its diagnostic log on standard error and ends cleanly on SIGTERM and SIGINT.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Version.h"
#include "common/logging/LogFile.h"
#include "common/text/Intl.h"
#include "common/text/QtTranslations.h"
#include "halden/main/Dialogs.h"
#include "halden/main/MainView.h"
#include "halden/main/TcpListener.h"
#include "halden/main/fmuMain.h"
#include "common/config/PortMap.h"
#include "halden/server/Rfc2217Server.h"
#include "halden/server/Rfc2217Settings.h"
#include "halden/server/Settings.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(gSignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the message loop, so that everything is released
// as at a normal end: connections closed, objects released, ports unlocked
// and closed.
void CatchEndSignals(QObject* Parent) {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, Parent);
  QObject::connect(notifier, &QSocketNotifier::activated, Parent, [] {
    char byte;
    while (read(gSignalPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void PrintLines(const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) std::fprintf(stderr, "Halden: %s\n", line.c_str());
  std::fflush(stderr);
}

// The listeners of the stored RFC 2217 settings, or none while they are
// off; what cannot be served is said where the other messages go.
std::unique_ptr<TRfc2217Server> StartRfc2217(const TSettingsStore& Store, const TStartSettings& Start,
                                             bool Headless) {
  std::vector<std::string> problems;
  const TRfc2217Settings settings = ReadRfc2217(Store, &problems);
  std::unique_ptr<TRfc2217Server> server;
  if (settings.Enabled) {
    std::map<int, std::string> map;
    try {
      map = ReadPortMap();
    } catch (const std::exception& E) {
      problems.push_back(E.what());
    }
    TRfc2217Options options;
    options.Ports = ServedRfc2217Ports(settings, map, &problems);
    options.Access = Start.Access;
    options.AllowWithSecret = settings.AllowWithSecret;
    if (options.Ports.empty())
      problems.push_back(_("RFC 2217 включен, но ни один COM порт не назначен (Rfc2217\\BasePort, "
                           "Rfc2217\\COMn)"));
    server = std::make_unique<TRfc2217Server>(options);
    problems.insert(problems.end(), server->Problems().begin(), server->Problems().end());
    if (Headless) {
      for (const auto& entry : options.Ports)
        if (const int port = server->LocalPort(entry.first))
          std::fprintf(stderr, "Halden: RFC 2217: COM%d %s %d\n", entry.first, _("слушает порт"), port);
    }
  }
  PrintLines(problems);
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  varkon::InitCatalogue("halden");

  // Before the application and the settings: asking for help, or a mistyped
  // argument, must not start a server nor change what is stored.
  const TCommandLine commandLine = ExamineArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (commandLine.Action) {
    case TCommandLine::Help:
      std::fputs(HaldenUsage().c_str(), stdout);
      return 0;
    case TCommandLine::Version:
      std::printf("halden %s\n", VARKON_FILE_VERSION);
      return 0;
    case TCommandLine::Refused:
      std::fprintf(stderr, "Halden: %s: %s\n", _("неизвестный аргумент"),
                   commandLine.Argument.c_str());
      std::fputs(HaldenUsage().c_str(), stderr);
      return 2;
    case TCommandLine::Run:
      break;
  }
  ConfigureLogFromEnvironment();

  const bool display = HasDisplay();
  if (!display) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Nobody sees a window: the errors of the ports and the protocol (a
    // device file it may not open, a damaged answer of a KKT) go where its
    // other messages go, into the journal of the service.
    GlobalLogger().SetErrorEcho("Halden: ");
    std::fprintf(stderr, "Halden: %s\n",
                 _("нет дисплея (DISPLAY, WAYLAND_DISPLAY): работаю без окна на платформе "
                   "offscreen, сообщения выводятся "
                   "сюда"));
    std::fflush(stderr);
  }

  QApplication app(argc, argv);
  // The application name is the window class the desktop's launcher matches
  // (StartupWMClass); no display name, which Qt would append to every title.
  QApplication::setApplicationName("Halden");
  QApplication::setDesktopFileName("halden");
  QApplication::setOrganizationName("Varkon");
  QApplication::setQuitOnLastWindowClosed(false);
  varkon::LoadQtTranslations();
  CatchEndSignals(&app);

  const TWindowBehaviour behaviour =
      BehaviourFor(display, display && QSystemTrayIcon::isSystemTrayAvailable());
  TWidgetDialogs widgetDialogs;
  TConsoleDialogs consoleDialogs;
  IDialogs& dialogs = behaviour.Headless ? static_cast<IDialogs&>(consoleDialogs) : widgetDialogs;

  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

  int status = 0;
  try {
    const TSettingsStore store;
    const TStartSettings start = ReadStartSettings(args, store);
    PrintLines(start.Problems);

    TDispatcherOptions options;
    options.Access = start.Access;
    THaldenListener listener(
        [&](const std::string& Question) { return dialogs.AskYesNo("Halden", Question); },
        options);
    {
      TfmMain window(dialogs, listener, store, behaviour);
      widgetDialogs.SetParent(&window);
      const TApplyResult result = window.Start(start);
      if (behaviour.Headless) {
        if (result.TCPFailed) return 1;  // nothing could reach this Halden
        const THaldenSettings& s = window.Settings().Settings();
        if (s.TCPEnabled) {
          std::fprintf(stderr, "Halden: %s %d\n", _("TCP сервер слушает порт"), s.TCPPort);
        } else {
          std::fprintf(stderr, "Halden: %s\n", _("TCP выключен: клиенты не смогут подключиться"));
        }
        std::fflush(stderr);
      }
      // The COM port control listeners, from the settings of this start;
      // they end before the window, their sessions' objects with them.
      std::unique_ptr<TRfc2217Server> rfc2217 = StartRfc2217(store, start, behaviour.Headless);
      status = app.exec();
      rfc2217.reset();
      widgetDialogs.SetParent(nullptr);
    }
    // The listener ends after the window: its connections release their
    // objects, which unlocks and closes their ports.
  } catch (const std::exception& E) {
    dialogs.ShowError("Halden", E.what());
    status = 1;
  }
  return status;
}

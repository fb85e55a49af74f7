// kktsim: the virtual KKT as a device that programs find the way they find a
// real one.
//
//   kktsim [--serial COMn [--protocol 0|1] [--baud RATE]]
//          [--tcp PORT [--announce [--announce-port P] [--broadcast]]]
//          [--state FILE] [--tape FILE] [--fixed-clock] [--ofd-pending N]
//          [--model fn|eklz] [--tape-images DIR]
//
// --serial registers a pseudo-terminal as COMn in the port map until kktsim
// ends; --tcp serves the standard protocol on 127.0.0.1:PORT (0: a free
// port, which is printed); --announce sends the network search announcement
// every second; --state keeps the device's state (FN, documents, tables,
// counters, wares, the installed firmware, the SD card's files) in FILE,
// written after every change, so that a fiscalised device stays
// fiscalised; a damaged FILE is refused and left as it is; --model
// makes a new device the older model with an electronic journal and a slip
// station ("eklz") instead of the FN model ("fn"), and a state file of the other model is
// refused. The print
// tape goes to standard output (or --tape FILE). Messages go
// to standard error. SIGINT and SIGTERM end it cleanly, with the port map as
// it was. Exit status: 0 after a signal, 1 when it cannot start, 2 for bad
// arguments.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <memory>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "common/logging/LogFile.h"
#include "common/text/Intl.h"
#include "common/text/QtTranslations.h"
#include "tessel/KktDevice.h"
#include "tessel/vkkt/ModelInfo.h"
#include "tools/kktsim/Simulator.h"

namespace {

int StopPipe[2] = {-1, -1};

void OnSignal(int) {
  const char c = 1;
  const ssize_t ignored = write(StopPipe[1], &c, 1);
  (void)ignored;
}

// On standard output when asked for (--help), on standard error after bad
// arguments.
void PrintUsage(std::FILE* Out = stderr) {
  std::fputs(_("Использование:\n"
               "  kktsim [--serial COMn [--protocol 0|1] [--baud СКОРОСТЬ]]\n"
               "         [--tcp ПОРТ [--announce [--announce-port ПОРТ] [--broadcast]]]\n"
               "         [--state ФАЙЛ] [--tape ФАЙЛ] [--fixed-clock] [--ofd-pending N]\n"
               "         [--model fn|eklz] [--tape-images ПАПКА]\n"
               "Виртуальная ККТ на псевдотерминале и (или) по TCP.\n"
               "  --serial COMn        псевдотерминал, записанный в карту портов как COMn\n"
               "  --protocol 0|1       протокол обмена на псевдотерминале (по умолчанию 0)\n"
               "  --baud СКОРОСТЬ      отвечать только на этой скорости, бит/с\n"
               "  --tcp ПОРТ           стандартный протокол по TCP на 127.0.0.1:ПОРТ\n"
               "                       (0 - любой свободный порт)\n"
               "  --announce           объявлять себя по UDP каждую секунду\n"
               "  --announce-port ПОРТ порт UDP объявлений (по умолчанию 16327)\n"
               "  --broadcast          объявлять также на широковещательный адрес\n"
               "  --state ФАЙЛ         хранить состояние ККТ в файле (ФН, документы, таблицы,\n"
               "                       товары, прошивка, файлы SD-карты)\n"
               "  --tape ФАЙЛ          печатать ленту в файл (по умолчанию на стандартный вывод)\n"
               "  --fixed-clock        часы новой ККТ стоят на 15.01.2026 10:00 (для повторяемых\n"
               "                       проверок); иначе идут вместе с часами компьютера\n"
               "  --ofd-pending N      N сообщений ждут отправки в ОФД (уходят по одному за\n"
               "                       интервал повтора таблицы 19, пока ОФД доступен)\n"
               "  --model fn|eklz      модель новой ККТ: fn - с ФН (по умолчанию), eklz - старая\n"
               "                       модель с ЭКЛЗ, отвечающая на команды ЭКЛЗ, и со станцией\n"
               "                       подкладных документов (ПД)\n"
               "  --tape-images ПАПКА  каждый законченный документ также картинкой PNG в ПАПКЕ\n"
               "                       (576 точек в ширину, имя - номер документа)\n"),
             Out);
}

std::optional<int> ParseInt(const std::string& Text) {
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(Text);
}

bool KnownRate(int Rate) {
  for (int r : {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
    if (r == Rate) return true;
  return false;
}

struct TArgs {
  TSimOptions Sim;
  std::string Tape;
  std::string State;
  bool FixedClock = false;
  int OfdPending = 0;
  std::string Model;
};

// Reads the arguments; prints what is wrong and returns nothing on a bad one.
std::optional<TArgs> Parse(const std::vector<std::string>& Args) {
  TArgs Out;
  const auto Bad = [](const char* Format, const std::string& What) {
    std::fprintf(stderr, Format, What.c_str());
    return std::nullopt;
  };
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& A = Args[i];
    const bool HasValue = i + 1 < Args.size();
    const auto Number = [&](int& Field, int Min, int Max) {
      if (!HasValue) return false;
      const auto V = ParseInt(Args[++i]);
      if (!V || *V < Min || *V > Max) return false;
      Field = *V;
      return true;
    };
    if (A == "--serial") {
      if (!HasValue) return Bad(_("kktsim: у %s нет значения\n"), A);
      std::string Port = Args[++i];
      if (Port.size() > 3 && strncasecmp(Port.c_str(), "COM", 3) == 0) Port = Port.substr(3);
      const auto N = ParseInt(Port);
      if (!N || *N < 1) return Bad(_("kktsim: --serial: нужен номер порта COMn: %s\n"), Args[i]);
      Out.Sim.ComNumber = *N;
    } else if (A == "--protocol") {
      if (!Number(Out.Sim.ProtocolType, 0, 1)) return Bad(_("kktsim: %s: допустимы 0 и 1\n"), A);
    } else if (A == "--baud") {
      if (!Number(Out.Sim.BaudRate, 1, 921600) || !KnownRate(Out.Sim.BaudRate))
        return Bad(_("kktsim: %s: скорость от 2400 до 921600 бит/с из ряда ККТ\n"), A);
    } else if (A == "--tcp") {
      if (!Number(Out.Sim.TcpPort, 0, 65535))
        return Bad(_("kktsim: %s: нужен порт от 0 до 65535\n"), A);
    } else if (A == "--announce") {
      Out.Sim.Announce = true;
    } else if (A == "--announce-port") {
      if (!Number(Out.Sim.AnnouncePort, 1, 65535))
        return Bad(_("kktsim: %s: нужен порт от 1 до 65535\n"), A);
    } else if (A == "--broadcast") {
      Out.Sim.Broadcast = true;
    } else if (A == "--tape-images") {
      if (!HasValue) return Bad(_("kktsim: у %s нет значения\n"), A);
      Out.Sim.TapeImages = Args[++i];
    } else if (A == "--tape") {
      if (!HasValue) return Bad(_("kktsim: у %s нет значения\n"), A);
      Out.Tape = Args[++i];
    } else if (A == "--state") {
      if (!HasValue) return Bad(_("kktsim: у %s нет значения\n"), A);
      Out.State = Args[++i];
    } else if (A == "--fixed-clock") {
      Out.FixedClock = true;
    } else if (A == "--ofd-pending") {
      if (!Number(Out.OfdPending, 0, 65535))
        return Bad(_("kktsim: %s: нужно число сообщений от 0 до 65535\n"), A);
    } else if (A == "--model") {
      if (!HasValue) return Bad(_("kktsim: у %s нет значения\n"), A);
      Out.Model = Args[++i];
      if (!vkkt::ModelOfName(QString::fromStdString(Out.Model)))
        return Bad(_("kktsim: --model: нет такой модели: %s (есть fn и eklz)\n"), Out.Model);
    } else {
      return Bad(_("kktsim: неизвестный аргумент: %s\n"), A);
    }
  }
  if (Out.Sim.ComNumber == 0 && Out.Sim.TcpPort < 0) {
    std::fputs(_("kktsim: нужен --serial или --tcp\n"), stderr);
    return std::nullopt;
  }
  if (Out.Sim.Announce && Out.Sim.TcpPort < 0) {
    std::fputs(_("kktsim: --announce объявляет порт TCP: нужен --tcp\n"), stderr);
    return std::nullopt;
  }
  return Out;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object carries Qt's translations, so that Qt's own texts
  // (the reason a state file is refused) come in the program's language.
  // The tape's pictures draw text, which needs the GUI application; kktsim
  // shows no window, so it needs no display either.
  const bool Pictures = std::any_of(argv + 1, argv + argc, [](const char* A) {
    return std::strcmp(A, "--tape-images") == 0;
  });
  if (Pictures && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> App;
  if (Pictures) {
    App = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    App = std::make_unique<QCoreApplication>(argc, argv);
  }
  varkon::InitCatalogue("kktsim");
  varkon::LoadQtTranslations();
  ConfigureLogFromEnvironment();
  const std::vector<std::string> Raw(argv + 1, argv + argc);
  if (!Raw.empty() && Raw[0] == "--version") {
    std::printf("kktsim %s\n", VARKON_FILE_VERSION);
    return 0;
  }
  if (!Raw.empty() && (Raw[0] == "--help" || Raw[0] == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  const auto Args = Parse(Raw);
  if (!Args) {
    PrintUsage();
    return 2;
  }

  // A reader of the tape that goes away must not end the device.
  signal(SIGPIPE, SIG_IGN);
  if (pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGHUP, &Action, nullptr);

  if (!Args->Sim.TapeImages.empty() && !QDir().mkpath(QString::fromStdString(Args->Sim.TapeImages))) {
    std::fprintf(stderr, _("kktsim: не удается открыть %s: %s\n"), Args->Sim.TapeImages.c_str(),
                 std::strerror(errno));
    return 1;
  }
  int TapeFd = STDOUT_FILENO;
  if (!Args->Tape.empty()) {
    TapeFd = open(Args->Tape.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (TapeFd < 0) {
      std::fprintf(stderr, _("kktsim: не удается открыть %s: %s\n"), Args->Tape.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  try {
    // A state file that cannot be read is refused before anything is served.
    // A new device's clock runs with the computer's, as a real KKT's does,
    // unless the run must repeat.
    tessel::PKktDevice Device =
        tessel::CreateVirtualKkt(Args->State, !Args->FixedClock, Args->OfdPending, Args->Model);
    TSimulator Simulator(Args->Sim, Device, TapeFd);
    if (!Simulator.SlavePath().empty()) {
      std::fprintf(stderr, _("kktsim: COM%d = %s, протокол %d"), Args->Sim.ComNumber,
                   Simulator.SlavePath().c_str(), Args->Sim.ProtocolType);
      if (Args->Sim.BaudRate != 0)
        std::fprintf(stderr, _(", отвечает только на %d бит/с"), Args->Sim.BaudRate);
      std::fputc('\n', stderr);
    }
    if (Simulator.TcpPort() != 0)
      std::fprintf(stderr, _("kktsim: TCP 127.0.0.1:%d\n"), Simulator.TcpPort());
    if (Args->Sim.Announce)
      std::fprintf(stderr, _("kktsim: объявления UDP на порт %d\n"), Args->Sim.AnnouncePort);
    if (!Args->State.empty())
      std::fprintf(stderr, _("kktsim: состояние в %s\n"), Args->State.c_str());
    std::fputs(_("kktsim: работает; выход - Ctrl+C\n"), stderr);
    Simulator.Run(StopPipe[0]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kktsim: %s\n", E.what());
    return 1;
  }
  std::fputs(_("kktsim: остановлен\n"), stderr);
  return 0;
}

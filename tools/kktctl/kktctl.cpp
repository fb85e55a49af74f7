// kktctl: a command-line tool for people who service KKTs.
//
//   kktctl send [--server HOST[:PORT]] --port N [--baud CODE] [--timeout MS]
//               [--protocol 0|1] [--cmd-timeout MS] [--raw] HEX
//   kktctl status [--server HOST[:PORT]] --port N [the same options]
//                 [--password N]
//   kktctl driver [--type N] [--port N] [--baud CODE] [--protocol P]
//                 [--server HOST[:PORT]] [--ip ADDR] [--tcp-port P]
//                 [--timeout MS] [--state FILE] [--fixed-clock] SCRIPT...
//   kktctl marking CODE|-
//
// send: one command block to COMN through the link layer, printing the
// answer block and the device's error byte. With --server the same command
// goes through a running Halden (its TCP dispatcher, port 211 by default),
// which serves COMN on its own computer. status: the status request (0x11)
// the same way, printing the decoded status record. driver: the fiscal
// register driver from the shell (DriverScript.h). marking: a scanned
// marking code through the program's GS1 parsers (Marking.h).
//
// Exit status: 0 for a completed exchange (whatever the device's error byte;
// for status a device error is a failure) or script, 1 for a failure with a
// code, 2 for bad arguments; marking: 0 for status 0, 1 for another status.

#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "common/logging/LogFile.h"
#include "common/text/Hex.h"
#include "common/text/Intl.h"
#include "common/text/QtTranslations.h"
#include "halden/client/HaldenClient.h"
#include "halden/client/TcpConnect.h"
#include "halden/link/ComPort.h"
#include "halden/link/Link.h"
#include "halden/link/ProtocolFactory.h"
#include "halden/server/PrinterPorts.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tools/kktctl/DriverScript.h"
#include "tools/kktctl/Marking.h"

namespace {

struct TLinkArgs {
  int Port = 0;
  int Baud = 6;
  int Timeout = 1000;
  int Protocol = 0;
  int CmdTimeout = 10000;
  bool ProtocolGiven = false;
  std::string Server;  // HOST[:PORT] as given; empty: the local link
  std::string ServerHost;
  int ServerPort = THaldenClient::kDefaultPort;
};

// On standard output when asked for (--help), on standard error after bad
// arguments.
void PrintUsage(std::FILE* Out = stderr) {
  std::fputs(_("Использование:\n"
               "  kktctl send --port N [--baud КОД] [--timeout МС] [--protocol 0|1]\n"
               "              [--cmd-timeout МС] [--raw] HEX\n"
               "  kktctl send --server ХОСТ[:ПОРТ] --port N [те же ключи] HEX\n"
               "Отправляет блок команды (HEX, две цифры на байт) на порт COMN и печатает ответ.\n"
               "  --server ХОСТ[:ПОРТ]  через сервер Halden на компьютере ХОСТ\n"
               "                    (порт TCP по умолчанию 211); COMN - его порт\n"
               "  --port N          номер порта COM (обязателен)\n"
               "  --baud КОД        код скорости 0..9 (по умолчанию 6, 115200 бит/с)\n"
               "  --timeout МС      тайм-аут байта, мс (по умолчанию 1000)\n"
               "  --protocol 0|1    протокол обмена (по умолчанию 0)\n"
               "  --cmd-timeout МС  время выполнения команды, мс (по умолчанию 10000)\n"
               "  --raw             печатать также байты на линии (tx, rx)\n"),
             Out);
  std::fputs(_("  kktctl status [--server ХОСТ[:ПОРТ]] --port N [те же ключи] [--password N]\n"
               "Запрашивает состояние ККТ (команда 11h) и печатает режим, заводской номер,\n"
               "номер смены, дату и время. --password: пароль оператора (по умолчанию 30).\n"
               "  kktctl driver [ключи подключения] СЦЕНАРИЙ...\n"
               "Драйвер ККТ из командной строки. Ключи: --type N (ConnectionType), --port N,\n"
               "--baud КОД, --protocol P, --server ХОСТ[:ПОРТ], --ip АДРЕС, --tcp-port P,\n"
               "--timeout МС, --state ФАЙЛ (состояние виртуальной ККТ, тип 7),\n"
               "--fixed-clock (часы новой виртуальной ККТ стоят на 15.01.2026 10:00).\n"
               "Сценарий читается слева направо:\n"
               "  set ИМЯ ЗНАЧЕНИЕ   записать свойство\n"
               "  call МЕТОД         вызвать метод, напечатать «МЕТОД: <код> <описание>»\n"
               "  get ИМЯ            напечатать «ИМЯ=<значение>»\n"
               "  sleep МС           подождать\n"
               "Сценарий останавливается на первом методе с ненулевым кодом (статус 1).\n"),
             Out);
  std::fputs(_("  kktctl marking КОД\n"
               "Разбирает код маркировки (GS1) и печатает строки braces: (код со скобками),\n"
               "status: (0 - код разобран), type: (тип кода и его название) и gtin:.\n"
               "<0x1D> (в любом регистре) в КОДЕ - разделитель групп; КОД \"-\" читается\n"
               "со стандартного ввода как есть (без перевода строки в конце).\n"
               "Статус выхода 0 при status 0, иначе 1.\n"),
             Out);
}

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  try {
    const int value = std::stoi(text, &used, 10);
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Reads options one at a time: each knows whether a word is its own.
class TOptionReader {
 public:
  explicit TOptionReader(const std::vector<std::string>& Args) : FArgs(Args) {}
  bool Done() const { return FAt >= FArgs.size(); }
  const std::string& Word() const { return FArgs[FAt]; }
  void Skip() { ++FAt; }
  std::size_t Position() const { return FAt; }

  // The option's value; false (and a message) when there is none.
  bool Text(std::string& Field) {
    const std::string& name = FArgs[FAt];
    if (FAt + 1 >= FArgs.size()) {
      std::fprintf(stderr, _("kktctl: у %s нет значения\n"), name.c_str());
      return false;
    }
    Field = FArgs[FAt + 1];
    FAt += 2;
    return true;
  }
  bool Number(int& Field) {
    const std::string name = FArgs[FAt];
    std::string text;
    if (!Text(text)) return false;
    const auto v = ParseInt(text);
    if (!v) {
      std::fprintf(stderr, _("kktctl: %s: не целое число: %s\n"), name.c_str(), text.c_str());
      return false;
    }
    Field = *v;
    return true;
  }

 private:
  const std::vector<std::string>& FArgs;
  std::size_t FAt = 0;
};

enum class TOption { Taken, NotMine, Bad };

// The options shared by send and status.
TOption ReadLinkOption(TOptionReader& In, TLinkArgs& Out) {
  const std::string& a = In.Word();
  if (a == "--port") return In.Number(Out.Port) ? TOption::Taken : TOption::Bad;
  if (a == "--baud") return In.Number(Out.Baud) ? TOption::Taken : TOption::Bad;
  if (a == "--timeout") return In.Number(Out.Timeout) ? TOption::Taken : TOption::Bad;
  if (a == "--cmd-timeout") return In.Number(Out.CmdTimeout) ? TOption::Taken : TOption::Bad;
  if (a == "--protocol") {
    if (!In.Number(Out.Protocol)) return TOption::Bad;
    Out.ProtocolGiven = true;
    if (Out.Protocol != 0 && Out.Protocol != 1) {
      std::fputs(_("kktctl: --protocol: допустимы 0 и 1\n"), stderr);
      return TOption::Bad;
    }
    return TOption::Taken;
  }
  if (a == "--server") {
    if (!In.Text(Out.Server)) return TOption::Bad;
    if (!ParseHostPort(Out.Server, Out.ServerHost, Out.ServerPort)) {
      std::fprintf(stderr,
                   _("kktctl: --server: нужно ХОСТ или ХОСТ:ПОРТ (ПОРТ от 1 до 65535): %s\n"),
                   Out.Server.c_str());
      return TOption::Bad;
    }
    return TOption::Taken;
  }
  return TOption::NotMine;
}

bool IsOption(const std::string& Word) {
  return Word.size() > 1 && Word[0] == '-' && Word[1] == '-';
}

// Reads the words of send and status: the link's options, and through Own
// the command's own words (Own says what is wrong before it answers Bad).
// False, after saying why, for a word that nobody takes or a missing port.
bool ReadOptions(const std::vector<std::string>& Words, TLinkArgs& Args,
                 const std::function<TOption(TOptionReader&)>& Own) {
  TOptionReader in(Words);
  while (!in.Done()) {
    TOption taken = ReadLinkOption(in, Args);
    if (taken == TOption::NotMine) taken = Own(in);
    if (taken == TOption::Bad) return false;
    if (taken == TOption::NotMine) {
      const std::string& a = in.Word();
      std::fprintf(
          stderr,
          IsOption(a) ? _("kktctl: неизвестный ключ: %s\n") : _("kktctl: лишний аргумент: %s\n"),
          a.c_str());
      return false;
    }
  }
  if (Args.Port > 0) return true;
  std::fputs(_("kktctl: нужен номер порта (--port N, N > 0)\n"), stderr);
  return false;
}

int Fail(int code, const std::string& text) {
  std::fprintf(stderr, "error %d: %s\n", code, text.c_str());
  return 1;
}

// A failure that ends the command: its code and text are already printed.
struct TFailed {
  int Code;
};

// One exchange's outcome, with the bytes on the line where they are known.
struct TExchanged {
  std::string Answer;  // the answer block
  int Result = 0;      // the device's error byte
  std::string Tx, Rx;  // hexadecimal, for --raw
};

TExchanged ExchangeLocal(const TLinkArgs& args, const std::string& block) {
  auto params = std::make_shared<TConnectionParams>();
  params->ComNumber = args.Port;
  params->BaudRate = args.Baud;
  params->Timeout = args.Timeout;
  params->ProtocolType = args.Protocol;
  try {
    auto port = std::make_shared<TComPort>(params);
    auto protocol = ProtocolFactoryOf(args.Protocol).Instance(port, params);
    port->Open();
    TCommandRec command;
    command.Command = block;
    command.Timeout = args.CmdTimeout;
    protocol->Send(command);
    return {command.Answer, AnswerResultCode(command.Answer), varkon::HexLower(command.TxData),
            varkon::HexLower(command.RxData)};
  } catch (const EDriverError& e) {
    throw TFailed{Fail(e.ErrorCode(), e.what())};
  } catch (const std::exception& e) {
    throw TFailed{Fail(E_UNKNOWN, e.what())};
  }
}

// The same command through Halden: a server object of our own that connects,
// opens and locks the port, sends, and unlocks, closes and goes again.
TExchanged ExchangeThroughServer(const TLinkArgs& args, const std::string& block) {
  const auto noServer = [&](const std::string& reason) {
    char text[1024];
    std::snprintf(text, sizeof(text), _("Нет связи с сервером %s: %s"), args.Server.c_str(),
                  reason.c_str());
    return TFailed{Fail(E_NOCONNECTION, text)};
  };
  try {
    THaldenClient halden(args.ServerHost, args.ServerPort);
    // A command may take its time and its retries on the line; a server that
    // stays silent far longer is gone.
    halden.SetTimeout(static_cast<int>(std::min<long long>(
        INT_MAX, std::max(args.CmdTimeout, 0) + 4LL * std::max(args.Timeout, 0) + 60000)));
    // A member that returns a code: a failure ends the command with it and
    // the object's ResultDescription (releasing the object unlocks and
    // closes what it still holds).
    const auto check = [&](int code) {
      if (code != 0) throw TFailed{Fail(code, halden.ResultDescription())};
    };
    check(halden.Connect(static_cast<int>(getpid()), "kktctl", LocalComputerName()));
    if (args.ProtocolGiven) halden.SetProtocolType(args.Protocol);
    check(halden.OpenPort(args.Port, args.Baud, args.Timeout));
    check(halden.LockPort(args.Port));
    const auto sent = halden.SendData(args.CmdTimeout, varkon::HexLower(block));
    // Below 0 the command failed; otherwise it is the device's error byte.
    if (sent.ResultCode < 0) check(sent.ResultCode);
    TExchanged out;
    const auto answer = varkon::HexDecodePairs(sent.Answer);
    out.Answer = answer ? *answer : std::string();
    out.Result = sent.ResultCode;
    out.Tx = halden.RawTxData();
    out.Rx = halden.RawAnswer();
    check(halden.UnlockPort());
    check(halden.ClosePort());
    halden.Release();
    return out;
  } catch (const EJsonRpcError& e) {
    throw TFailed{Fail(e.Code(), e.what())};
  } catch (const EJsonRpcConnection& e) {
    throw noServer(e.what());
  }
}

TExchanged Exchange(const TLinkArgs& args, const std::string& block) {
  return args.Server.empty() ? ExchangeLocal(args, block) : ExchangeThroughServer(args, block);
}

// ---- send --------------------------------------------------------------

int Send(const std::vector<std::string>& words) {
  TLinkArgs args;
  bool raw = false;
  std::optional<std::string> hex;
  const bool read = ReadOptions(words, args, [&](TOptionReader& in) {
    const std::string& a = in.Word();
    if (a == "--raw") {
      raw = true;
    } else if (IsOption(a) || hex) {
      return TOption::NotMine;
    } else {
      hex = a;
    }
    in.Skip();
    return TOption::Taken;
  });
  if (!read) return 2;
  if (!hex) {
    std::fputs(_("kktctl: нет блока команды (HEX)\n"), stderr);
    return 2;
  }
  const auto block = varkon::HexDecodePairs(*hex);
  if (!block) return Fail(E_UNKNOWN, _(S_BADDATAFORMAT));
  try {
    const TExchanged out = Exchange(args, *block);
    if (raw) {
      std::printf("tx: %s\n", out.Tx.c_str());
      std::printf("rx: %s\n", out.Rx.c_str());
    }
    std::printf("answer: %s\n", varkon::HexLower(out.Answer).c_str());
    std::printf("result: %d\n", out.Result);
    return 0;
  } catch (const TFailed&) {
    return 1;
  }
}

// ---- status ------------------------------------------------------------

int Status(const std::vector<std::string>& words) {
  TLinkArgs args;
  int password = 30;
  const bool read = ReadOptions(words, args, [&](TOptionReader& in) {
    if (in.Word() != "--password") return TOption::NotMine;
    return in.Number(password) ? TOption::Taken : TOption::Bad;
  });
  if (!read) return 2;
  std::string block(1, '\x11');
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((password >> (8 * i)) & 0xFF));
  try {
    const TExchanged out = Exchange(args, block);
    if (out.Result != 0) return Fail(out.Result, TesselResultDescription(out.Result).toStdString());
    if (out.Answer.size() < 2 + TStatusRec::Size || out.Answer[0] != '\x11')
      return Fail(kResultBadAnswer, TesselResultDescription(kResultBadAnswer).toStdString());
    const TStatusRec s = TStatusRec::Decode(std::string_view(out.Answer).substr(2));
    const int mode = s.ModeFr & 0x0F;
    std::printf("mode: %d %s\n", mode, TesselModeDescription(mode).toUtf8().constData());
    std::printf("serial: %u\n", s.SerialNumber);
    std::printf("shift: %u\n", s.SessionNumber);
    std::printf("date: 20%02u-%02u-%02u\n", s.Year, s.Month, s.Day);
    std::printf("time: %02u:%02u:%02u\n", s.Hour, s.Minute, s.Second);
    std::printf("operator: %u\n", s.OperatorNumber);
    return 0;
  } catch (const TFailed&) {
    return 1;
  }
}

// ---- driver ------------------------------------------------------------

// A script that cannot run: status 2, with the message alone (the usage
// would only hide it).
constexpr int kBadScript = -2;

int Driver(const std::vector<std::string>& words) {
  TTessel driver;
  std::string state;
  bool fixedClock = false;
  TOptionReader in(words);
  // Options first; the script starts at the first word that is not one.
  while (!in.Done() && IsOption(in.Word())) {
    const std::string a = in.Word();
    int number = 0;
    std::string text;
    const auto numberOf = [&](void (IDriver::*Set)(const int&)) {
      if (!in.Number(number)) return false;
      (driver.*Set)(number);
      return true;
    };
    bool ok = true;
    if (a == "--type") {
      ok = numberOf(&IDriver::SetConnectionType);
    } else if (a == "--port") {
      ok = numberOf(&IDriver::SetComNumber);
    } else if (a == "--baud") {
      ok = numberOf(&IDriver::SetBaudRate);
    } else if (a == "--protocol") {
      ok = numberOf(&IDriver::SetProtocolType);
    } else if (a == "--timeout") {
      ok = numberOf(&IDriver::SetTimeout);
    } else if (a == "--tcp-port") {
      ok = numberOf(&IDriver::SetTCPPort);
    } else if (a == "--server") {
      ok = in.Text(text);
      driver.SetComputerName(QString::fromStdString(text));
      driver.SetUseIPAddress(false);
    } else if (a == "--state") {
      ok = in.Text(state);
    } else if (a == "--fixed-clock") {
      fixedClock = true;
      in.Skip();
    } else if (a == "--ip") {
      ok = in.Text(text);
      driver.SetIPAddress(QString::fromStdString(text));
      driver.SetUseIPAddress(true);
    } else {
      std::fprintf(stderr, _("kktctl: неизвестный ключ: %s\n"), a.c_str());
      return 2;
    }
    if (!ok) return 2;
  }
  const std::vector<std::string> script(words.begin() + static_cast<long>(in.Position()),
                                        words.end());
  std::vector<TScriptStep> steps;
  try {
    steps = ParseScript(script);
  } catch (const EScriptError& e) {
    std::fprintf(stderr, "kktctl: %s\n", e.what());
    return kBadScript;
  }
  // The in-process virtual KKT keeps its state in the file; a file that
  // cannot be read is refused before the script runs. Its clock runs with the
  // computer's unless --fixed-clock stops it.
  if (!state.empty() || fixedClock) {
    try {
      tessel::PKktDevice device = tessel::CreateVirtualKkt(state, !fixedClock);
      tessel::SetInProcessDeviceFactory([device] { return device; });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kktctl: %s\n", e.what());
      return 1;
    }
  }
  const int code = RunScript(driver, steps, [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);  // a person or a program follows the script as it runs
  });
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object carries Qt's translations, so that Qt's own texts
  // (the reason a state file is refused) come in the program's language.
  QCoreApplication App(argc, argv);
  varkon::InitCatalogue("kktctl");
  varkon::LoadQtTranslations();
  ConfigureLogFromEnvironment();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::printf("kktctl %s\n", VARKON_FILE_VERSION);
    return 0;
  }
  // Help is asked for before or after the command ("kktctl send --help").
  if (std::any_of(args.begin(), args.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    PrintUsage(stdout);
    return 0;
  }
  const std::string command = args.empty() ? std::string() : args[0];
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  int status = 2;
  if (command == "send") {
    status = Send(rest);
  } else if (command == "status") {
    status = Status(rest);
  } else if (command == "driver") {
    status = Driver(rest);
  } else if (command == "marking") {
    status = MarkingCommand(rest);
  }
  if (status == kBadScript) return 2;
  if (status == 2) PrintUsage();
  return status;
}

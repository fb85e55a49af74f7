/*
 * Turns the command line, the settings file and the settings page into Halden's settings, and
 * writes them back. At start ReadStartSettings takes either the switches (ParseSwitches, after
 * ExamineArguments has screened them) or the A4/Params group (TSettingsStore::Read). In both cases
 * it also reads the A4/Access group through ReadAccess, with /b and /l laid over it for that run.
 * Later TSettingsApplier, seeded by SetSettings and LoadRfc2217, checks each form from the
 * settings page, updates the TCP listener through Apply and stores what was accepted. ReadNumber
 * and InRange are the number checks that switches, file and form share.
 */
#include "halden/server/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/config/Paths.h"
#include "common/text/Format.h"
#include "common/text/Intl.h"
#include "halden/server/Rfc2217Settings.h"

namespace {

// The group of the main settings: Key prefixes a name with it for reads, while Save opens it with
// beginGroup.
constexpr const char* Group = "A4/Params";

using varkon::Format;

// A whole number written in decimal, with an optional sign. A number too
// large for 64 bits counts as a number out of every range.
struct TNumber {
  bool IsNumber = false;
  long long Value = 0;
};

TNumber ReadNumber(std::string_view Text) {
  TNumber result;
  std::size_t i = 0;
  bool negative = false;
  // One leading sign is allowed; a lone sign or an empty text is not a number. "-5" gives -5,
  // which every range used here refuses.
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  if (i == Text.size()) return result;
  long long value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c < '0' || c > '9') return result;
    // Once value reaches 10^15, further digits are dropped, so it stays below 10^16 and cannot
    // overflow long long. The widest range here ends at 64 MiB, so such a value is always refused.
    if (value < 1000000000000000LL)
      value = value * 10 + (c - '0');  // saturates far above any range
  }
  result.IsNumber = true;
  result.Value = negative ? -value : value;
  return result;
}

// Both ends are included: InRange(0, 0, 65535) is true.
bool InRange(long long Value, long long Min, long long Max) {
  return Value >= Min && Value <= Max;
}

// Key("TCPPort") gives "A4/Params/TCPPort".
QString Key(const char* Name) {
  return QString(Group) + "/" + Name;
}

// A stored Boolean as QSettings writes it ("true", "false"); 1 and 0 are
// read too.
std::optional<bool> ReadBool(const QString& Text) {
  const QString t = Text.trimmed().toLower();
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  return std::nullopt;
}

// The networks of this computer alone.
std::vector<TNetwork> LoopbackOnly() {
  // The fallback when a given allow-list cannot be read, so an unreadable list narrows access to
  // this computer instead of widening it.
  return {*TNetwork::Parse("127.0.0.0/8"), *TNetwork::Parse("::1")};
}

}  // namespace

TCommandLine ExamineArguments(const std::vector<std::string>& Args) {
  TCommandLine result;
  // Help and version are looked for first, anywhere in the arguments, so "/x --help" shows the
  // help instead of refusing /x.
  for (const std::string& arg : Args) {
    if (arg == "--help" || arg == "-h" || arg == "/?" || arg == "-?") return {TCommandLine::Help, {}};
    if (arg == "--version" || arg == "-v") return {TCommandLine::Version, {}};
  }
  for (const std::string& arg : Args) {
    // A switch is known by its second character alone, as ParseSwitches
    // reads it; the first one (/ or -) plays no part.
    const char letter = arg.size() >= 2 ? arg[1] : '\0';
    // Only a, r, p, t, b and l pass. Any other argument is returned as refused, including one
    // shorter than two characters and "--verbose", whose second character is '-'.
    if (std::string_view("arptbl").find(letter) == std::string_view::npos || letter == '\0')
      return {TCommandLine::Refused, arg};
  }
  return result;
}

std::string HaldenUsage() {
  return std::string(_("Использование: halden [/a] [/r] [/p<секунды>] [/t<порт>] [/b<адрес>] [/l<сети>]\n"
                       "       halden --help | --version\n"
                       "\n"
                       "Сервер ККТ: делит последовательные порты с ККТ между клиентами по TCP.\n"
                       "\n"
                       "  /a           снимать блокировку порта по таймауту\n"
                       "  /r           отменять открытый чек по таймауту (вместе с /a)\n"
                       "  /p<секунды>  таймаут блокировки, от 0 до 32767 с (10 с без числа)\n"
                       "  /t<порт>     TCP сервер на порту от 1 до 65535 (211 без числа),\n"
                       "               /t0 выключает TCP\n"
                       "  /b<адрес>    адрес TCP сервера (127.0.0.1 - только этот компьютер);\n"
                       "               без адреса - все адреса\n"
                       "  /l<сети>     разрешенные сети клиентов через запятую (CIDR, IPv4 и\n"
                       "               IPv6), например /l192.168.1.0/24,127.0.0.1; без сетей - все\n"
                       "  --help       показать эту справку и выйти\n"
                       "  --version    показать версию и выйти\n"
                       "\n"
                       "Ключи /a /r /p /t заменяют сохраненные настройки и сохраняются; без\n"
                       "ключей действуют сохраненные настройки ($XDG_CONFIG_HOME/Varkon/Tessel.conf).\n"
                       "/b и /l действуют только в этом запуске поверх группы [A4] Access файла\n"
                       "(BindAddress, AllowList, Secret и ограничения; см. README).\n"));
}

TSwitchSettings ParseSwitches(const std::vector<std::string>& Args) {
  TSwitchSettings result;
  THaldenSettings& s = result.Settings;
  for (const std::string& arg : Args) {
    // An argument shorter than two characters has no letter and is skipped; the text after the
    // letter is the switch's value.
    if (arg.size() < 2) continue;
    const std::string_view number = std::string_view(arg).substr(2);
    switch (arg[1]) {
      case 'a':
        s.AutoPortClose = true;
        break;
      case 'r':
        s.AutoRecCancel = true;
        break;
      case 'p': {
        const TNumber n = ReadNumber(number);
        // Without digits the time-out is 10 s, and so is a text that is not a number such as
        // "/p5x", with no problem line. "/p5" gives 5000 ms; a number out of range is reported and
        // replaced by 10 s.
        long long seconds = n.IsNumber ? n.Value : 10;
        if (!InRange(seconds, 0, MaxCloseTimeoutSeconds)) {
          result.Problems.push_back(
              Format(_("Ключ %s: таймаут блокировки должен быть от 0 до %d с; используется 10 с"),
                     arg.c_str(), MaxCloseTimeoutSeconds));
          seconds = 10;
        }
        // Stored in milliseconds, as the file's CloseTimeout and FormOf expect.
        s.CloseTimeout = static_cast<int>(seconds) * 1000;
        break;
      }
      case 't': {
        const TNumber n = ReadNumber(number);
        // "/t" alone gives port 211 and "/t8080" gives 8080. An out-of-range number is reported
        // and replaced by 211.
        long long port = n.IsNumber ? n.Value : 211;
        if (!InRange(port, 0, MaxTCPPort)) {
          result.Problems.push_back(
              Format(_("Ключ %s: порт TCP должен быть от %d до %d (0 выключает TCP); "
                       "используется порт 211"),
                     arg.c_str(), MinTCPPort, MaxTCPPort));
          port = 211;
        }
        s.TCPPort = static_cast<int>(port);
        // "/t0" keeps port 0 and turns TCP off, the one case where a stored port of 0 is accepted.
        s.TCPEnabled = s.TCPPort != 0;
        break;
      }
      case 'b':
        // Taken as written, with no check here; ReadStartSettings lays it over the file's bind
        // address for this run only.
        result.BindAddress = std::string(number);
        break;
      case 'l': {
        std::string bad;
        if (std::optional<std::vector<TNetwork>> networks = ParseNetworks(number, &bad)) {
          result.AllowList = std::move(*networks);
        } else {
          result.Problems.push_back(
              Format(_("Ключ %s: %s не является сетью (CIDR); TCP принимает только клиентов "
                       "этого компьютера"),
                     arg.c_str(), bad.c_str()));
          // An unreadable list leaves only this computer's clients, as the problem line says.
          result.AllowList = LoopbackOnly();
        }
        break;
      }
      default:
        break;
    }
  }
  return result;
}

// The default store is Tessel.conf in SettingsDir().
TSettingsStore::TSettingsStore() : FFileName(DefaultFileName()) {}

TSettingsStore::TSettingsStore(std::string FileName) : FFileName(std::move(FileName)) {}

std::string TSettingsStore::DefaultFileName() {
  return SettingsDir() + "/Tessel.conf";
}

TStoredSettings TSettingsStore::Read() const {
  TStoredSettings result;
  const QString name = QString::fromStdString(FFileName);
  const QFileInfo info(name);
  // A missing file is not a problem: the defaults come back with an empty problem list.
  if (!info.exists()) return result;

  auto damaged = [&](std::string Problem) {
    result.State = TSettingsFileState::Damaged;
    result.Problems.push_back(std::move(Problem));
  };
  // Opening the file first catches a path that is a directory or cannot be read before QSettings
  // parses it. Such a file is marked Damaged and the defaults are used.
  QFile probe(name);
  if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
    damaged(Format(_("Файл настроек %s не удаётся прочитать; используются настройки по "
                     "умолчанию, файл не изменяется"),
                   FFileName.c_str()));
    return result;
  }
  probe.close();

  QSettings store(name, QSettings::IniFormat);
  if (store.status() != QSettings::NoError) {
    damaged(Format(_("Файл настроек %s повреждён; используются настройки по умолчанию, файл "
                     "не изменяется"),
                   FFileName.c_str()));
    return result;
  }
  // From here each bad value adds a problem and sets Damaged again, but the values already read
  // stay.
  result.State = TSettingsFileState::Read;
  THaldenSettings& s = result.Settings;

  auto wrongValue = [&](const char* Name, const QString& Text) {
    damaged(Format(_("Файл настроек %s: неверное значение %s=%s; используется значение по "
                     "умолчанию, файл не изменяется"),
                   FFileName.c_str(), Name, Text.toStdString().c_str()));
  };
  // A missing key keeps the default. An unreadable or out-of-range value also keeps it, but marks
  // the file Damaged, so that the first accepted apply leaves the file alone.
  auto readInt = [&](const char* Name, int& Field, long long Min, long long Max) {
    const QVariant v = store.value(Key(Name));
    if (!v.isValid()) return;
    const QString text = v.toString();
    const TNumber n = ReadNumber(text.trimmed().toStdString());
    if (!n.IsNumber || !InRange(n.Value, Min, Max)) return wrongValue(Name, text);
    Field = static_cast<int>(n.Value);
  };
  auto readBool = [&](const char* Name, bool& Field) {
    const QVariant v = store.value(Key(Name));
    if (!v.isValid()) return;
    const QString text = v.toString();
    const std::optional<bool> b = ReadBool(text);
    if (!b) return wrongValue(Name, text);
    Field = *b;
  };
  readInt("TCPPort", s.TCPPort, 0, MaxTCPPort);
  readBool("TCPEnabled", s.TCPEnabled);
  readBool("AutoPortClose", s.AutoPortClose);
  readBool("AutoRecCancel", s.AutoRecCancel);
  // The file holds milliseconds, so the upper end is the seconds limit times 1000.
  readInt("CloseTimeout", s.CloseTimeout, 0, static_cast<long long>(MaxCloseTimeoutSeconds) * 1000);
  if (s.TCPEnabled && s.TCPPort == 0) {
    // Port 0 only ever means "off" (the switch /t0); listening on it would
    // take a port chosen by the system.
    damaged(Format(_("Файл настроек %s: TCP включён на порту 0; TCP выключен, файл не "
                     "изменяется"),
                   FFileName.c_str()));
    s.TCPEnabled = false;
  }
  return result;
}

bool TSettingsStore::Save(const THaldenSettings& Value) const {
  std::error_code ec;
  // An error creating the directory is not reported here; the QSettings status after sync decides
  // the result.
  std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), ec);
  QSettings store(QString::fromStdString(FFileName), QSettings::IniFormat);
  store.beginGroup(Group);
  // Each save writes all five values, including a TCP port of 0 when TCP is off.
  store.setValue("TCPPort", Value.TCPPort);
  store.setValue("TCPEnabled", Value.TCPEnabled);
  store.setValue("AutoPortClose", Value.AutoPortClose);
  store.setValue("AutoRecCancel", Value.AutoRecCancel);
  store.setValue("CloseTimeout", Value.CloseTimeout);
  store.endGroup();
  store.sync();
  return store.status() == QSettings::NoError;
}

TStartSettings ReadStartSettings(const std::vector<std::string>& Args,
                                 const TSettingsStore& Store) {
  TStartSettings result;
  // Any argument at all selects the switches. The stored A4/Params values are then not read, and
  // each setting no switch names keeps its default.
  if (!Args.empty()) {
    TSwitchSettings switches = ParseSwitches(Args);
    result.Settings = switches.Settings;
    result.FromSwitches = true;
    result.Problems = std::move(switches.Problems);
    result.Access = Store.ReadAccess(&result.Problems);
    // Bind address and allow-list from the switches replace the file's values for this run;
    // nothing here saves them.
    if (switches.BindAddress) result.Access.BindAddress = *switches.BindAddress;
    if (switches.AllowList) result.Access.AllowList = std::move(*switches.AllowList);
    return result;
  }
  TStoredSettings stored = Store.Read();
  result.Settings = stored.Settings;
  // A damaged file sets KeepFile, which TSettingsApplier uses to skip its first save.
  result.KeepFile = stored.State == TSettingsFileState::Damaged;
  result.Problems = std::move(stored.Problems);
  result.Access = Store.ReadAccess(&result.Problems);
  return result;
}

std::pair<std::string, TAccessField> CheckAccessForm(const TAccessForm& Form) {
  const std::string address = QString::fromStdString(Form.BindAddress).trimmed().toStdString();
  if (!address.empty() &&
      (address.find('/') != std::string::npos || !TNetwork::Parse(address).has_value()))
    return {Format(_("Адрес TCP сервера '%s' не является адресом IPv4 или IPv6 (например "
                     "127.0.0.1, ::1 или 192.168.1.10); пустое поле - все адреса"),
                   address.c_str()),
            TAccessField::BindAddress};
  std::string bad;
  // The first text that is not a network comes back in bad and is named to the user.
  if (!ParseNetworks(Form.AllowList, &bad))
    return {Format(_("Разрешенные сети: '%s' не является сетью CIDR (например 192.168.1.0/24 "
                     "или fd00::/8); сети разделяются запятыми, пустое поле - все клиенты"),
                   bad.c_str()),
            TAccessField::AllowList};
  return {};
}

TAccessForm TSettingsStore::ReadAccessForm() const {
  TAccessForm result;
  const QString name = QString::fromStdString(FFileName);
  // The raw texts for the settings page, unchecked, so a wrong stored value is shown as it is for
  // the user to correct.
  if (!QFileInfo(name).isFile()) return result;
  QSettings store(name, QSettings::IniFormat);
  auto text = [&](const char* Key) -> std::string {
    const QVariant v = store.value(QString("A4/Access/") + Key);
    if (!v.isValid()) return {};
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(",").toStdString();
    return v.toString().toStdString();
  };
  result.BindAddress = text("BindAddress");
  result.AllowList = text("AllowList");
  result.Secret = text("Secret");
  return result;
}

bool TSettingsStore::SaveAccess(const TAccessForm& Value) const {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), ec);
  QSettings store(QString::fromStdString(FFileName), QSettings::IniFormat);
  store.beginGroup("A4/Access");
  // Bind address and allow-list are trimmed; the secret is stored exactly as typed.
  store.setValue("BindAddress", QString::fromStdString(Value.BindAddress).trimmed());
  store.setValue("AllowList", QString::fromStdString(Value.AllowList).trimmed());
  store.setValue("Secret", QString::fromStdString(Value.Secret));
  store.endGroup();
  store.sync();
  if (store.status() != QSettings::NoError) return false;
  // A file that holds the secret is for its owner alone; later saves keep
  // the mode, since the file is replaced with its permissions.
  if (!Value.Secret.empty()) {
    std::filesystem::permissions(
        FFileName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
    // The values are already written when this fails, yet the call returns false.
    if (ec) return false;
  }
  return true;
}

TAccessSettings TSettingsStore::ReadAccess(std::vector<std::string>* Problems) const {
  TAccessSettings result;
  const QString name = QString::fromStdString(FFileName);
  // With no file, every access setting keeps its default.
  if (!QFileInfo(name).isFile()) return result;
  QSettings store(name, QSettings::IniFormat);
  const QString group = "A4/Access/";
  auto problem = [&](const char* Key, const QString& Text) {
    if (Problems)
      Problems->push_back(Format(_("Файл настроек %s: неверное значение %s=%s; используется "
                                   "значение по умолчанию"),
                                 FFileName.c_str(), Key, Text.toStdString().c_str()));
  };
  auto text = [&](const char* Key) -> std::optional<QString> {
    const QVariant v = store.value(group + Key);
    if (!v.isValid()) return std::nullopt;
    // A list written without quotes comes back as a list of its parts.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(",");
    return v.toString();
  };
  // Field is taken by auto& so that one lambda serves fields of any integer type; the value is
  // cast to that type only after the range check.
  auto number = [&](const char* Key, long long Min, long long Max, auto& Field) {
    const std::optional<QString> t = text(Key);
    if (!t) return;
    const TNumber n = ReadNumber(t->trimmed().toStdString());
    if (!n.IsNumber || !InRange(n.Value, Min, Max)) return problem(Key, *t);
    Field = static_cast<std::remove_reference_t<decltype(Field)>>(n.Value);
  };
  if (const std::optional<QString> t = text("BindAddress")) {
    const std::string address = t->trimmed().toStdString();
    // An empty text means all addresses and is accepted. Otherwise the text must parse as a single
    // address without '/', as in CheckAccessForm.
    if (address.empty() ||
        (address.find('/') == std::string::npos && TNetwork::Parse(address).has_value()))
      result.BindAddress = address;
    else
      problem("BindAddress", *t);
  }
  if (const std::optional<QString> t = text("AllowList")) {
    if (std::optional<std::vector<TNetwork>> networks = ParseNetworks(t->toStdString())) {
      result.AllowList = std::move(*networks);
    } else {
      if (Problems)
        Problems->push_back(Format(_("Файл настроек %s: неверное значение AllowList=%s; TCP "
                                     "принимает только клиентов этого компьютера"),
                                   FFileName.c_str(), t->toStdString().c_str()));
      // The same narrowing to this computer as for the /l switch.
      result.AllowList = LoopbackOnly();
    }
  }
  // The secret is read untrimmed, matching SaveAccess.
  if (const std::optional<QString> t = text("Secret")) result.Secret = t->toStdString();
  TServerLimits& limits = result.Limits;
  number("MaxConnections", 1, 100000, limits.MaxConnections);
  number("MaxConnectionsPerAddress", 1, 100000, limits.MaxConnectionsPerAddress);
  number("MaxObjectsPerConnection", 1, 100000, limits.MaxObjectsPerConnection);
  number("MaxLineBytes", 1024, 64LL * 1024 * 1024, limits.MaxLineBytes);
  // LineTimeout is a duration, so it is read through a long long that starts at its current count
  // and is written back; a missing or wrong value leaves it unchanged.
  long long lineTimeout = limits.LineTimeout.count();
  number("LineTimeout", 100, 3600000, lineTimeout);
  limits.LineTimeout = std::chrono::milliseconds(lineTimeout);
  return result;
}

TSettingsForm FormOf(const THaldenSettings& Value) {
  TSettingsForm form;
  form.TCPPort = std::to_string(Value.TCPPort);
  form.TCPEnabled = Value.TCPEnabled;
  // Integer division: 2500 ms shows as 2 s.
  form.CloseTimeoutSeconds = Value.CloseTimeout / 1000;
  form.AutoPortClose = Value.AutoPortClose;
  form.AutoRecCancel = Value.AutoRecCancel;
  return form;
}

// Store and Listener are held by reference, so both must outlive the applier.
TSettingsApplier::TSettingsApplier(const TSettingsStore& Store, ITCPListener& Listener,
                                   std::function<void(const THaldenSettings&)> ApplyTimers)
    : FStore(Store), FListener(Listener), FApplyTimers(std::move(ApplyTimers)) {}

// Sets the settings a refused Apply falls back to, and whether the next accepted Apply skips
// saving.
void TSettingsApplier::SetSettings(const THaldenSettings& Value, bool KeepFile) {
  FSettings = Value;
  FKeepFile = KeepFile;
}

TApplyResult TSettingsApplier::Apply(const TSettingsForm& Form) {
  TApplyResult result;

  // The checks go in this order: port text, port range, time-out, access, RFC 2217. The first
  // failure returns, naming the field to mark, and nothing is applied or saved.
  const TNumber port = ReadNumber(Form.TCPPort);
  if (!port.IsNumber) {
    result.Status = TApplyResult::Invalid;
    result.Error = Format(_("'%s' не является целым числом"), Form.TCPPort.c_str());
    result.Field = TApplyResult::PortField;
    return result;
  }
  // 0 is kept for a port field with TCP off (the switch /t0 stores it).
  if (!InRange(port.Value, Form.TCPEnabled ? MinTCPPort : 0, MaxTCPPort)) {
    result.Status = TApplyResult::Invalid;
    result.Error = Format(_("Порт TCP должен быть от %d до %d"), MinTCPPort, MaxTCPPort);
    result.Field = TApplyResult::PortField;
    return result;
  }
  if (!InRange(Form.CloseTimeoutSeconds, 0, MaxCloseTimeoutSeconds)) {
    result.Status = TApplyResult::Invalid;
    result.Error = Format(_("Таймаут блокировки должен быть от 0 до %d с"), MaxCloseTimeoutSeconds);
    result.Field = TApplyResult::TimeoutField;
    return result;
  }
  // Access and RFC 2217 are checked only when their texts differ from those last applied, so an
  // unchanged stored value that fails the check does not block other changes.
  const bool accessChanged = Form.Access != FAccess;
  if (accessChanged) {
    const auto [error, field] = CheckAccessForm(Form.Access);
    if (!error.empty()) {
      result.Status = TApplyResult::Invalid;
      result.Error = error;
      result.Field = field == TAccessField::BindAddress ? TApplyResult::BindAddressField
                                                        : TApplyResult::AllowListField;
      return result;
    }
  }
  const bool rfc2217Changed = Form.Rfc2217 != FRfc2217;
  TRfc2217Settings rfc2217;
  if (rfc2217Changed) {
    const auto [error, field] = ParseRfc2217Form(Form.Rfc2217, rfc2217);
    if (!error.empty()) {
      result.Status = TApplyResult::Invalid;
      result.Error = error;
      result.Field = field == TRfc2217Field::BasePort ? TApplyResult::Rfc2217BasePortField
                                                      : TApplyResult::Rfc2217PortsField;
      return result;
    }
  }
  THaldenSettings wanted;
  wanted.TCPPort = static_cast<int>(port.Value);
  wanted.TCPEnabled = Form.TCPEnabled;
  // Seconds become milliseconds, the unit the file stores.
  wanted.CloseTimeout = Form.CloseTimeoutSeconds * 1000;
  wanted.AutoPortClose = Form.AutoPortClose;
  wanted.AutoRecCancel = Form.AutoRecCancel;
  result = Apply(wanted);
  // Access and RFC 2217 texts are saved unless the listener refused the TCP change; a TCP start
  // failure does not stop them.
  if (accessChanged && result.Status != TApplyResult::Refused) {
    FStore.SaveAccess(Form.Access);
    FAccess = Form.Access;
  }
  if (rfc2217Changed && result.Status != TApplyResult::Refused) {
    SaveRfc2217(FStore, rfc2217);
    // The form text is kept, so the next Apply compares against what the user entered; the RFC
    // 2217 settings are only stored here, not applied to running listeners.
    FRfc2217 = Form.Rfc2217;
  }
  return result;
}

TApplyResult TSettingsApplier::Apply(const THaldenSettings& Wanted) {
  TApplyResult result;
  const THaldenSettings previous = FSettings;
  const THaldenSettings& wanted = Wanted;
  bool accepted = true;
  try {
    // Update returning false means the listener refused the change, and an exception means it
    // could not start; the two cases are handled apart below.
    accepted = FListener.Update(wanted.TCPEnabled, wanted.TCPPort);
  } catch (const std::exception& E) {
    // The listener could not start: TCP is off for this run, while the
    // stored choice stays, so that the next start tries again.
    result.TCPFailed = true;
    result.Error =
        Format(_("Не удалось запустить TCP сервер на порту %d: %s"), wanted.TCPPort, E.what());
  }
  if (accepted) {
    FSettings = wanted;
    // After a damaged read the first accepted apply skips this save, leaving the file as found,
    // and later applies save again. After a start failure the file keeps TCPEnabled on while this
    // run goes on with TCP off.
    if (!FKeepFile) FStore.Save(wanted);
    FKeepFile = false;
    if (result.TCPFailed) FSettings.TCPEnabled = false;
  } else {
    // On refusal the previous settings come back and the listener is asked to return to them.
    FSettings = previous;
    result.Status = TApplyResult::Refused;
    try {
      FListener.Update(previous.TCPEnabled, previous.TCPPort);
    } catch (const std::exception&) {
      // The listener is as it was; it had no other state to return to.
    }
  }
  // The timers get the settings in force in every outcome, a refusal included.
  if (FApplyTimers) FApplyTimers(FSettings);
  return result;
}

void TSettingsApplier::LoadRfc2217() {
  // Problems are not collected here. The form text this makes is what Apply compares the page's
  // RFC 2217 part against, so a form that only reformats the same ports still counts as changed.
  FRfc2217 = Rfc2217FormOf(ReadRfc2217(FStore, nullptr));
}

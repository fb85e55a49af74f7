#pragma once
// Halden's five settings: where they are stored, their defaults, the
// command-line switches that replace them, and the rules by which the
// settings page applies them.
//
// The settings live in $XDG_CONFIG_HOME/Varkon/Tessel.conf (QSettings, INI),
// group A4/Params, under the value names of the record's fields. A start with
// arguments takes the defaults and the switches and does not read the file; a
// start without arguments takes the defaults and every stored value that is
// there. A stored file that cannot be read, or that holds a value that is not
// one, is kept untouched: the start-up apply does not write the defaults over
// it (a later apply by the user does write).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "halden/server/Access.h"

struct THaldenSettings {
  int TCPPort = 211;           // TCP port of the dispatcher
  bool TCPEnabled = false;     // run the TCP dispatcher
  bool AutoPortClose = false;  // unlock a port at its lock time-out; also runs the timer at all
  bool AutoRecCancel = false;  // cancel a receipt reported open at the lock time-out
  int CloseTimeout = 10000;    // lock time-out, ms (shown and edited in whole seconds)

  bool operator==(const THaldenSettings&) const = default;
};

// The ranges the window can show and the listener can use.
constexpr int MaxCloseTimeoutSeconds = 32767;
constexpr int MinTCPPort = 1;
constexpr int MaxTCPPort = 65535;

// The settings from the command-line switches, with a text for every switch
// whose number was out of range (it then took its default).
struct TSwitchSettings {
  THaldenSettings Settings;
  std::vector<std::string> Problems;
  // /b<address> and /l<networks>: they replace the stored access settings
  // for this run (they are not stored).
  std::optional<std::string> BindAddress;
  std::optional<std::vector<TNetwork>> AllowList;
};

// Each argument of two or more characters is examined by its second
// character: a (AutoPortClose on), r (AutoRecCancel on), p<seconds>
// (CloseTimeout; 10 s when no number), t<port> (TCPPort, 211 when no number;
// TCPEnabled when the port is not 0), b<address> (the bind address of the
// TCP server; nothing after the letter: every address), l<networks> (the
// allowed client networks, separated by commas; nothing: every client).
// Other arguments have no effect.
TSwitchSettings ParseSwitches(const std::vector<std::string>& Args);

// What the command line asks for.
struct TCommandLine {
  enum TAction {
    Run,      // serve, with the switches (or the stored settings when there are none)
    Help,     // print the usage and end
    Version,  // print the version and end
    Refused,  // an argument is no switch: print the usage and end with status 2
  };
  TAction Action = Run;
  std::string Argument;  // the argument that was refused
};

// --help (-h, /?) and --version (-v) win wherever they stand; otherwise every
// argument must be a switch: two or more characters, the second one of a, r,
// p, t (see ParseSwitches). Nothing here reads or writes the settings.
TCommandLine ExamineArguments(const std::vector<std::string>& Args);
// The usage text, several lines, each ended by "\n".
std::string HaldenUsage();

// The access settings the settings page edits, as texts: the bind address
// (empty: every address), the allowed client networks (empty: every client)
// and the shared secret (empty: none).
struct TAccessForm {
  std::string BindAddress;
  std::string AllowList;
  std::string Secret;

  bool operator==(const TAccessForm&) const = default;
};

enum class TAccessField { None, BindAddress, AllowList };

// Why the form cannot be stored, and which field is wrong; an empty text
// when it can. The bind address must be one literal IPv4 or IPv6 address,
// each network an address or a CIDR network.
std::pair<std::string, TAccessField> CheckAccessForm(const TAccessForm& Form);

enum class TSettingsFileState {
  Missing,  // no file: the defaults, and the first apply creates it
  Read,     // every stored value was taken
  Damaged,  // unreadable, or a stored value is not one: keep the file as it is
};

struct TStoredSettings {
  THaldenSettings Settings;
  TSettingsFileState State = TSettingsFileState::Missing;
  std::vector<std::string> Problems;  // what was wrong with the file, for the user
};

// The settings file.
class TSettingsStore {
 public:
  // The file in the settings folder of the user.
  TSettingsStore();
  explicit TSettingsStore(std::string FileName);

  static std::string DefaultFileName();
  const std::string& FileName() const { return FFileName; }

  // The defaults, replaced by each stored value that exists and is valid.
  TStoredSettings Read() const;
  // Writes all five values (creating the file and its folder); false when
  // that failed, which the program otherwise ignores.
  bool Save(const THaldenSettings& Value) const;

  // The access settings and caps of group A4/Access: BindAddress, AllowList
  // (networks separated by commas), Secret, MaxConnections,
  // MaxConnectionsPerAddress, MaxObjectsPerConnection, MaxLineBytes,
  // LineTimeout (ms). Each missing value keeps its default; a wrong value is
  // reported and keeps its default, except a wrong AllowList, which allows
  // only this computer (loopback) rather than everyone.
  TAccessSettings ReadAccess(std::vector<std::string>* Problems) const;
  // The texts of BindAddress, AllowList and Secret as they are stored, for
  // the settings page (empty where a value is missing).
  TAccessForm ReadAccessForm() const;
  // Writes BindAddress, AllowList and Secret (the caps are left as they
  // are); false when that failed.
  bool SaveAccess(const TAccessForm& Value) const;

 private:
  std::string FFileName;
};

// The settings a start begins with.
struct TStartSettings {
  THaldenSettings Settings;
  // Read from the file at every start; the switches /b and /l replace parts.
  TAccessSettings Access;
  bool FromSwitches = false;
  // The stored file is damaged: the start-up apply must not save over it.
  bool KeepFile = false;
  std::vector<std::string> Problems;
};

// With arguments: the switches (the five settings are not read from the
// file); otherwise the file. The access settings always come from the file,
// with /b and /l over them.
TStartSettings ReadStartSettings(const std::vector<std::string>& Args, const TSettingsStore& Store);

// The COM port control settings (Rfc2217Settings.h) as the page shows them:
// the ports given one by one as a text "COM1=4001, COM3=5003".
struct TRfc2217Form {
  bool Enabled = false;
  std::string BasePort;  // empty: none
  std::string Ports;
  bool AllowWithSecret = false;

  bool operator==(const TRfc2217Form&) const = default;
};

enum class TRfc2217Field { None, BasePort, Ports };

// What the settings page shows and the user edits.
struct TSettingsForm {
  std::string TCPPort;  // the text of the port field
  bool TCPEnabled = false;
  int CloseTimeoutSeconds = 10;
  bool AutoPortClose = false;
  bool AutoRecCancel = false;
  // Stored when it differs from the applier's Access(); in force from the
  // next start of Halden.
  TAccessForm Access;
  // Stored when it differs from the applier's Rfc2217(); in force from the
  // next start of Halden.
  TRfc2217Form Rfc2217;

  bool operator==(const TSettingsForm&) const = default;
};

TSettingsForm FormOf(const THaldenSettings& Value);

// What applying the settings needs of the TCP dispatcher.
class ITCPListener {
 public:
  virtual ~ITCPListener() = default;
  // Brings the listener to the wanted state. False when the user refused to
  // disconnect connected clients (nothing changed); throws std::exception
  // with the reason when the listener cannot start.
  virtual bool Update(bool Enabled, int Port) = 0;
};

struct TApplyResult {
  enum TStatus {
    Applied,  // in force, saved; the Apply button goes off
    Refused,  // the user kept the clients: the previous settings stay
    Invalid,  // a field was wrong: nothing changed
  };
  TStatus Status = Applied;
  // The listener could not start: TCP is off for this run (the stored value
  // stays as the user chose it) and the check box is cleared.
  bool TCPFailed = false;
  std::string Error;  // the text to show, when not empty
  // The field that was wrong, for Invalid.
  enum TField {
    NoField,
    PortField,
    TimeoutField,
    BindAddressField,
    AllowListField,
    Rfc2217BasePortField,
    Rfc2217PortsField
  };
  TField Field = NoField;
};

// The settings in force in this run, and their apply.
class TSettingsApplier {
 public:
  // ApplyTimers hands AutoPortClose, AutoRecCancel and CloseTimeout to the
  // port registry and re-arms the timers of every port.
  TSettingsApplier(const TSettingsStore& Store, ITCPListener& Listener,
                   std::function<void(const THaldenSettings&)> ApplyTimers);

  const THaldenSettings& Settings() const { return FSettings; }
  // The settings read at start; with KeepFile the next apply does not save.
  void SetSettings(const THaldenSettings& Value, bool KeepFile = false);
  // The access texts as stored, which the form is compared with.
  const TAccessForm& Access() const { return FAccess; }
  void SetAccess(const TAccessForm& Value) { FAccess = Value; }
  // Takes the access texts from the file.
  void LoadAccess() { FAccess = FStore.ReadAccessForm(); }
  // The COM port control settings as stored, which the form is compared with.
  const TRfc2217Form& Rfc2217() const { return FRfc2217; }
  void SetRfc2217(const TRfc2217Form& Value) { FRfc2217 = Value; }
  // Takes them from the file.
  void LoadRfc2217();

  // Takes the form's values, hands the TCP part to the listener, saves on
  // success (or restores the previous settings when the user refused) and
  // re-arms the port timers. Access texts that changed are checked with the
  // rest before anything is applied, and stored with the rest; the running
  // listener keeps the access it started with.
  TApplyResult Apply(const TSettingsForm& Form);
  // The same for settings that need no conversion (the apply at start-up,
  // which so keeps a stored time-out that is not whole seconds).
  TApplyResult Apply(const THaldenSettings& Wanted);

 private:
  const TSettingsStore& FStore;
  ITCPListener& FListener;
  std::function<void(const THaldenSettings&)> FApplyTimers;
  THaldenSettings FSettings;
  TAccessForm FAccess;
  TRfc2217Form FRfc2217;
  bool FKeepFile = false;
};

/*
 * Builds the port list that the device search offers by giving Linux device files COM numbers.
 * EnumPorts merges the devices the system reports with the present devices the port map names,
 * matching them by canonical path. Each device then gets a number: its map entry, else ttyS index
 * + 1, else a first free temporary number recorded in FTemporary. The results pass through
 * AddReported as a friendly name and hardware ID, which MakeSerialPortRec parses back into a COM
 * number. EnterPortNumber later writes a temporary number into the map, and IsProbedPort filters
 * ports with the same parsers.
 */
#include "kestrel/pages/SerialPorts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <set>

#include "common/config/PortMap.h"
#include "common/logging/Logger.h"
#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

namespace {

const TLogger Log("TSerialPorts");

// Only trailing blanks are dropped, so " a " becomes " a".
QString RightTrimmed(const QString& Value) {
  int End = Value.size();
  while (End > 0 && Value[End - 1].isSpace()) --End;
  return Value.left(End);
}

// Four hexadecimal digits after Key in the lower-cased text, or -1 when the
// key is missing; 0 for a malformed number.
int HexAfter(const QString& Lower, const QString& Key) {
  // Exactly four hex characters must follow the key. For example, key "pid_" in
  // "usb\vid_0403&pid_6001" gives 0x6001, while "vid_04" or "vid_zz12" gives 0.
  const int At = Lower.indexOf(Key);
  if (At < 0) return -1;
  bool Ok = false;
  const int Value = Lower.mid(At + Key.size(), 4).toInt(&Ok, 16);
  return Ok && Lower.mid(At + Key.size(), 4).size() == 4 ? Value : 0;
}

// Zero-padded to four digits and upper-cased, so 0x403 becomes "0403".
QString Hex4(int Value) {
  return QStringLiteral("%1").arg(Value, 4, 16, QLatin1Char('0')).toUpper();
}

// The file a device name leads to (symbolic links resolved), or the name
// itself when it leads nowhere.
QString CanonicalPath(const QString& Path) {
  // canonicalFilePath is empty for a file that does not exist.
  const QString Canonical = QFileInfo(Path).canonicalFilePath();
  return Canonical.isEmpty() ? Path : Canonical;
}

// The port map's entries of this user.
std::map<int, QString> UserPortMap() {
  std::map<int, QString> Map;
  for (const auto& [Number, Path] : ReadPortMap()) Map[Number] = QString::fromStdString(Path);
  return Map;
}

// "USB\VID_0403&PID_6001" for a USB device, "TTY\ttyS0" for any other.
QString HardwareId(const TSystemPort& Port) {
  // The USB form needs both ids. Devices added only from the map carry -1 for both and always get
  // the TTY form.
  if (Port.Vendor >= 0 && Port.Product >= 0)
    return QStringLiteral("USB\\VID_%1&PID_%2").arg(Hex4(Port.Vendor), Hex4(Port.Product));
  QString Name = Port.Path;
  if (Name.startsWith(QLatin1String("/dev/"))) Name.remove(0, 5);
  return QStringLiteral("TTY\\") + Name;
}

QString FriendlyNameOf(const TSystemPort& Port, int ComNumber) {
  // A blank description gives "/dev/ttyUSB0 (COM5)"; otherwise the result is "FT232R USB UART,
  // /dev/ttyUSB0 (COM5)". ComNumberOfFriendlyName reads the number back from "(COM".
  const QString Description = Port.Description.trimmed().isEmpty()
                                  ? Port.Path
                                  : Port.Description.trimmed() + QStringLiteral(", ") + Port.Path;
  return QStringLiteral("%1 (COM%2)").arg(Description, QString::number(ComNumber));
}

}  // namespace

int ComNumberOfFriendlyName(const QString& FriendlyName) {
  // Any "(LPT" rejects the name, even one that also holds "(COM". Otherwise the number lies
  // between "(COM" and the next ")", so "Port (COM12)" gives 12 and "(COMx)" gives -1.
  if (FriendlyName.contains(QLatin1String("(LPT"))) return -1;
  const int At = FriendlyName.indexOf(QLatin1String("(COM"));
  if (At < 0) return -1;
  const int Begin = At + 4;
  const int End = FriendlyName.indexOf(QLatin1Char(')'), Begin);
  if (End < 0) return -1;
  bool Ok = false;
  const int Number = FriendlyName.mid(Begin, End - Begin).toInt(&Ok);
  return Ok && Number >= 0 ? Number : -1;
}

int VendorOf(const QString& HWStr) {
  // std::max turns the -1 for a missing key into 0.
  return std::max(0, HexAfter(HWStr.toLower(), QStringLiteral("vid_")));
}

int ProductOf(const QString& HWStr) {
  const QString Lower = HWStr.toLower();
  // A "pid_" without any "vid_" gives 0.
  if (HexAfter(Lower, QStringLiteral("vid_")) < 0) return 0;
  return std::max(0, HexAfter(Lower, QStringLiteral("pid_")));
}

TSerialPortRec MakeSerialPortRec(const QString& FriendlyName, const QString& HWStr) {
  TSerialPortRec R;
  R.FriendlyName = RightTrimmed(FriendlyName);
  R.HWStr = RightTrimmed(HWStr);
  R.ComNumber = ComNumberOfFriendlyName(R.FriendlyName);
  R.Name = QStringLiteral("COM") + QString::number(R.ComNumber);
  return R;
}

bool IsProbedPort(const TSerialPortRec& Port) {
  // The product test is independent of the vendor value.
  if (VendorOf(Port.HWStr) == 0x0E8D) return false;
  if (ProductOf(Port.HWStr) == 0x2012) return false;
  return Port.ComNumber >= 0;
}

std::vector<TSystemPort> SystemSerialPorts() {
  std::vector<TSystemPort> Ports;
  for (const QSerialPortInfo& Info : QSerialPortInfo::availablePorts()) {
    TSystemPort P;
    P.Path = Info.systemLocation();
    P.Description = Info.description();
    if (Info.hasVendorIdentifier() && Info.hasProductIdentifier()) {
      P.Vendor = Info.vendorIdentifier();
      P.Product = Info.productIdentifier();
    }
    Ports.push_back(P);
  }
  return Ports;
}

TPortSources TPortSources::System() {
  TPortSources S;
  S.SystemPorts = SystemSerialPorts;
  S.ReadMap = UserPortMap;
  // The map is written atomically under its lock; EPortMapError tells why not.
  S.Assign = [](int Number, const QString& Path) { SetPortMapEntry(Number, Path.toStdString()); };
  S.Exists = [](const QString& Path) { return QFileInfo::exists(Path); };
  return S;
}

void TSerialPorts::EnumPorts(const TPortSources& Sources) {
  Log.Debug("EnumPorts");
  // All three collections are cleared, so each call replaces the previous list.
  FItems.clear();
  FNotes.clear();
  FTemporary.clear();
  std::vector<TSystemPort> Ports;
  if (Sources.SystemPorts) Ports = Sources.SystemPorts();
  const std::map<int, QString> Map = Sources.ReadMap ? Sources.ReadMap() : std::map<int, QString>();

  // The present devices the port map names join those the system reports.
  std::set<QString> Known;
  // Canonical paths are used so that a map entry that is a link to a reported device does not list
  // the device twice. Devices found only in the map carry no description and unknown ids.
  for (const TSystemPort& P : Ports) Known.insert(CanonicalPath(P.Path));
  for (const auto& [Number, Path] : Map) {
    // An entry whose file is missing is skipped; an empty Exists keeps every entry.
    if (Sources.Exists && !Sources.Exists(Path)) continue;
    if (Known.insert(CanonicalPath(Path)).second) Ports.push_back({Path, {}, -1, -1});
  }

  // A number from the map (the lowest entry naming the device), else from the
  // device name /dev/ttyS<n-1> while the map leaves n to it.
  std::vector<int> Numbers(Ports.size(), -1);
  std::set<int> Used;
  for (const auto& Entry : Map) Used.insert(Entry.first);
  static const QRegularExpression TtyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
  // The map is walked in ascending order, so the lowest number naming the device wins. A ttyS
  // device is matched by its own path, so "/dev/ttyS0" gets 1 only while the map has no key 1.
  for (std::size_t I = 0; I < Ports.size(); ++I) {
    const QString Canonical = CanonicalPath(Ports[I].Path);
    for (const auto& [Number, Path] : Map) {
      if (CanonicalPath(Path) == Canonical) {
        Numbers[I] = Number;
        break;
      }
    }
    if (Numbers[I] >= 0) continue;
    const QRegularExpressionMatch M = TtyS.match(Ports[I].Path);
    bool Ok = false;
    const int Number = M.hasMatch() ? M.captured(1).toInt(&Ok) + 1 : 0;
    if (Ok && !Map.count(Number)) {
      Numbers[I] = Number;
      Used.insert(Number);
    }
  }

  // Every other device gets the first free number for this search only.
  for (std::size_t I = 0; I < Ports.size(); ++I) {
    if (Numbers[I] >= 0) continue;
    int Number = 1;
    while (Used.count(Number)) ++Number;
    Numbers[I] = Number;
    Used.insert(Number);
    FTemporary[Number] = Ports[I].Path;
    Log.Debug("Search number COM" + std::to_string(Number) + "=" + Ports[I].Path.toStdString());
  }

  // AddReported still drops a port whose names come out empty.
  for (std::size_t I = 0; I < Ports.size(); ++I)
    if (Numbers[I] >= 0) AddReported(FriendlyNameOf(Ports[I], Numbers[I]), HardwareId(Ports[I]));
}

// The map is read afresh. A device the map already names by canonical path keeps that number.
// Otherwise Number is raised past taken keys, so Number 4 with keys {4, 5} becomes 6. A failure in
// Assign is logged and rethrown as EKestrelError with its text.
int EnterPortNumber(const TPortSources& Sources, int Number, const QString& Path) {
  const std::map<int, QString> Map = Sources.ReadMap ? Sources.ReadMap() : std::map<int, QString>();
  const QString Canonical = CanonicalPath(Path);
  for (const auto& [N, P] : Map)
    if (CanonicalPath(P) == Canonical) return N;  // entered meanwhile
  if (!Sources.Assign)
    throw EKestrelError(Text(_("Устройство %1 не имеет номера COM-порта в карте портов")).arg(Path));
  // Another program may have taken the number since the search began.
  while (Map.count(Number)) ++Number;
  try {
    Sources.Assign(Number, Path);
  } catch (const std::exception& E) {
    Log.Error("Port map: " + Path.toStdString() + " not entered", E);
    throw EKestrelError(Text(_("Устройству %1 не удалось дать номер COM-порта: %2"))
                            .arg(Path, QString::fromUtf8(E.what())));
  }
  Log.Info("Port map: COM" + std::to_string(Number) + "=" + Path.toStdString());
  return Number;
}

void TSerialPorts::AddReported(const QString& FriendlyName, const QString& HWStr) {
  TSerialPortRec R = MakeSerialPortRec(FriendlyName, HWStr);
  // A record is dropped when its trimmed friendly name or hardware ID is empty, or when it has no
  // COM number, as with "(LPT1)".
  if (R.FriendlyName.isEmpty() || R.HWStr.isEmpty() || R.ComNumber < 0) return;
  Log.Debug("  " + R.Name.toStdString());
  Log.Debug("  " + R.FriendlyName.toStdString());
  Log.Debug("  " + R.HWStr.toStdString());
  Log.Debug("  vid=" + Hex4(VendorOf(R.HWStr)).toStdString() +
            " pid=" + Hex4(ProductOf(R.HWStr)).toStdString());
  Log.Debug("----------------");
  FItems.push_back(std::move(R));
}

int TSerialPorts::IndexOfComNumber(int Number) const {
  // Returns the first item with that number, or -1 when none has it.
  for (int I = 0; I < Count(); ++I)
    if (FItems[I].ComNumber == Number) return I;
  return -1;
}

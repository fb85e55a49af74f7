#pragma once
// The serial ports of the computer as the device search sees them: a friendly
// name "<description> (COMn)" and a hardware ID "USB\VID_xxxx&PID_xxxx", and
// the rules that choose the ports to probe.
//
// On Linux a port is a device file; the driver and Halden reach it by its COM
// number through the port map (common/config). The enumeration lists the
// serial devices the system reports and every present device the port map
// names. A device's number is the map's entry that names it, else n for
// /dev/ttyS<n-1>; a device with neither (an unmapped /dev/ttyUSB0) gets the
// first free number for the search only (Temporary()): the port map is not
// touched by a search. The number is entered into the map when the user goes
// on with a KKT found on such a device (EnterPortNumber), so that every
// program reaches it by that number from then on.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

struct TSerialPortRec {
  QString Name;          // "COM" + ComNumber
  QString FriendlyName;  // right-trimmed
  QString HWStr;         // right-trimmed
  int ComNumber = -1;
};

// -1 for "(LPT" or without a number in "(COM...)".
int ComNumberOfFriendlyName(const QString& FriendlyName);
// "vid_" and "pid_" of the lower-cased hardware ID as four hexadecimal digits;
// 0 when missing or malformed (the product only when the vendor key is there).
int VendorOf(const QString& HWStr);
int ProductOf(const QString& HWStr);
// A record from what the system reports.
TSerialPortRec MakeSerialPortRec(const QString& FriendlyName, const QString& HWStr);
// The search probes a port unless its vendor is 0E8D, its product is 2012 or
// it has no COM number.
bool IsProbedPort(const TSerialPortRec& Port);

// A serial device as the system reports it.
struct TSystemPort {
  QString Path;         // "/dev/ttyUSB0"
  QString Description;  // "FT232R USB UART"; may be empty
  int Vendor = -1;      // USB vendor and product; -1 when not known
  int Product = -1;
};

// Where the enumeration learns about the computer; tests give their own.
struct TPortSources {
  // The serial devices the system reports, in its order.
  std::function<std::vector<TSystemPort>()> SystemPorts;
  // The port map's entries: COM number -> device file.
  std::function<std::map<int, QString>()> ReadMap;
  // Enters COMn -> device file into the port map; raises std::exception with
  // a text for the user when it cannot. Empty: numbers cannot be given.
  std::function<void(int, const QString&)> Assign;
  // Whether a device file is present.
  std::function<bool(const QString&)> Exists;

  // The computer's ports and the port map of this user.
  static TPortSources System();
};

// The serial devices QSerialPortInfo reports.
std::vector<TSystemPort> SystemSerialPorts();

// Enters the device Path, found under the search's number Number, into the
// port map and returns the number it has there: Number while the map still
// leaves it free (or already names the device), else the first free one.
// Raises EKestrelError with the reason when the map cannot be written.
int EnterPortNumber(const TPortSources& Sources, int Number, const QString& Path);

class TSerialPorts {
 public:
  // Fills the list from the computer (logged); lines for the user about
  // devices left out are in Notes() afterwards.
  void EnumPorts(const TPortSources& Sources = TPortSources::System());
  // Adds a port reported by the system; ports without a COM number are left out.
  void AddReported(const QString& FriendlyName, const QString& HWStr);
  int IndexOfComNumber(int Number) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const TSerialPortRec& Item(int Index) const { return FItems[Index]; }
  const QStringList& Notes() const { return FNotes; }
  // The numbers given for the search to devices the port map does not name:
  // COM number -> device file.
  const std::map<int, QString>& Temporary() const { return FTemporary; }

 private:
  std::vector<TSerialPortRec> FItems;
  QStringList FNotes;
  std::map<int, QString> FTemporary;
};

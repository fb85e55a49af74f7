#pragma once
// The driver's logical devices: named sets of connection settings (port,
// baud rate, computer, time-out) that a program picks by number. The list
// belongs to the user, not to one driver instance or process: it lives in
// $XDG_CONFIG_HOME/Varkon/TesselDevices.conf (group LogicalDevices) and is
// read and written at every change, so that every instance sees one list.

#include <QString>
#include <optional>
#include <vector>

namespace tessel {

struct TLogicalDevice {
  int Number = 0;  // from 1, never reused while the device exists
  QString Name;
  int ComNumber = 1;
  int BaudRate = 6;  // code 0..9, as the driver's BaudRate
  QString ComputerName;
  int Timeout = 100;  // ms
};

class TLogicalDevices {
 public:
  static QString DefaultFileName();
  // The list kept in the file; an empty list when there is none. Entries
  // that cannot be read are left out.
  static TLogicalDevices Load(const QString& FileName);
  // False when the file could not be written (it is replaced as a whole).
  bool Save(const QString& FileName) const;

  const std::vector<TLogicalDevice>& Items() const { return FItems; }
  const TLogicalDevice* Find(int Number) const;
  // Adds the device under the next free number and returns that number.
  int Add(TLogicalDevice Device);
  bool Remove(int Number);
  bool Update(const TLogicalDevice& Device);  // by its Number
  int Active() const { return FActive; }      // 0: none
  bool SetActive(int Number);

 private:
  std::vector<TLogicalDevice> FItems;
  int FActive = 0;
};

}  // namespace tessel

/*
 * Reads and writes the list of logical devices in an INI file and edits it in memory. Load builds
 * the list from the subgroups of LogicalDevices, and Save rewrites that whole group. The editing
 * methods keep FActive either 0 or the number of a listed entry.
 */
#include "tessel/LogicalDevices.h"

#include <QSettings>
#include <algorithm>

#include "common/config/Paths.h"

namespace tessel {

namespace {

constexpr const char* kGroup = "LogicalDevices";

}  // namespace

QString TLogicalDevices::DefaultFileName() {
  return QString::fromStdString(SettingsDir()) + QStringLiteral("/TesselDevices.conf");
}

TLogicalDevices TLogicalDevices::Load(const QString& FileName) {
  TLogicalDevices List;
  QSettings S(FileName, QSettings::IniFormat);
  S.beginGroup(QString::fromLatin1(kGroup));
  for (const QString& Key : S.childGroups()) {
    bool Ok = false;
    TLogicalDevice D;
    D.Number = Key.toInt(&Ok);
    // Skips keys that are not numbers, numbers below 1, and a second group with a number already
    // read (such as "01" after "1").
    if (!Ok || D.Number < 1 || List.Find(D.Number)) continue;
    S.beginGroup(Key);
    bool OkCom = false, OkBaud = false, OkTimeout = false;
    D.Name = S.value(QStringLiteral("Name")).toString();
    // Each value is read as a string and converted, so an entry with a missing or non-numeric
    // field is dropped rather than given zero.
    D.ComNumber = S.value(QStringLiteral("ComNumber")).toString().toInt(&OkCom);
    D.BaudRate = S.value(QStringLiteral("BaudRate")).toString().toInt(&OkBaud);
    D.ComputerName = S.value(QStringLiteral("ComputerName")).toString();
    D.Timeout = S.value(QStringLiteral("Timeout")).toString().toInt(&OkTimeout);
    S.endGroup();
    if (OkCom && OkBaud && OkTimeout) List.FItems.push_back(D);
  }
  // The list is sorted by number, whatever order the groups came in.
  std::sort(List.FItems.begin(), List.FItems.end(),
            [](const TLogicalDevice& A, const TLogicalDevice& B) { return A.Number < B.Number; });
  // An Active value that names no loaded entry, or is absent, leaves FActive at 0.
  const int Active = S.value(QStringLiteral("Active")).toString().toInt();
  if (List.Find(Active)) List.FActive = Active;
  return List;
}

bool TLogicalDevices::Save(const QString& FileName) const {
  QSettings S(FileName, QSettings::IniFormat);
  // Removing the group first drops entries deleted since the last load.
  S.remove(QString::fromLatin1(kGroup));
  S.beginGroup(QString::fromLatin1(kGroup));
  S.setValue(QStringLiteral("Active"), FActive);
  for (const TLogicalDevice& D : FItems) {
    S.beginGroup(QString::number(D.Number));
    S.setValue(QStringLiteral("Name"), D.Name);
    S.setValue(QStringLiteral("ComNumber"), D.ComNumber);
    S.setValue(QStringLiteral("BaudRate"), D.BaudRate);
    S.setValue(QStringLiteral("ComputerName"), D.ComputerName);
    S.setValue(QStringLiteral("Timeout"), D.Timeout);
    S.endGroup();
  }
  S.endGroup();
  S.sync();
  return S.status() == QSettings::NoError;
}

const TLogicalDevice* TLogicalDevices::Find(int Number) const {
  for (const TLogicalDevice& D : FItems) {
    if (D.Number == Number) return &D;
  }
  return nullptr;
}

int TLogicalDevices::Add(TLogicalDevice Device) {
  int Number = 1;
  // The new number is one above the highest in use: entries 1 and 4 give 5, and an empty list
  // gives 1.
  for (const TLogicalDevice& D : FItems) Number = std::max(Number, D.Number + 1);
  Device.Number = Number;
  FItems.push_back(std::move(Device));
  return Number;
}

bool TLogicalDevices::Remove(int Number) {
  const auto It = std::find_if(FItems.begin(), FItems.end(),
                               [Number](const TLogicalDevice& D) { return D.Number == Number; });
  if (It == FItems.end()) return false;
  FItems.erase(It);
  // Removing the active entry leaves none active.
  if (FActive == Number) FActive = 0;
  return true;
}

bool TLogicalDevices::Update(const TLogicalDevice& Device) {
  for (TLogicalDevice& D : FItems) {
    if (D.Number == Device.Number) {
      D = Device;
      return true;
    }
  }
  return false;
}

bool TLogicalDevices::SetActive(int Number) {
  if (!Find(Number)) return false;
  FActive = Number;
  return true;
}

}  // namespace tessel

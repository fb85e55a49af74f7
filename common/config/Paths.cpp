/*
 * Derives the settings folder and port map file from the environment, and resolves a COM number to
 * a device path: first the process-wide temporary table guarded by TemporaryLock, then the map
 * file, then a default serial device name.
 */
#include "common/config/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "common/config/IniFile.h"

std::string SettingsDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when absolute; without HOME or a passwd entry the base is empty,
  // giving "/.config/Varkon".
  if (xdg && *xdg == '/') return std::string(xdg) + "/Varkon";
  const char* home = std::getenv("HOME");
  std::string base;
  if (home && *home) {
    base = home;
  } else if (const passwd* pw = getpwuid(getuid())) {
    base = pw->pw_dir;
  }
  return base + "/.config/Varkon";
}

std::string PortMapFileName() {
  const char* file = std::getenv("VARKON_PORTS");
  if (file && *file) return file;
  return SettingsDir() + "/ports.ini";
}

namespace {

std::mutex TemporaryLock;
std::map<int, std::string>& Temporary() {
  static std::map<int, std::string> Paths;
  return Paths;
}

}  // namespace

void SetTemporaryPortPaths(const std::map<int, std::string>& Paths) {
  std::lock_guard<std::mutex> L(TemporaryLock);
  Temporary() = Paths;
}

std::map<int, std::string> TemporaryPortPaths() {
  std::lock_guard<std::mutex> L(TemporaryLock);
  return Temporary();
}

std::string DevicePathOf(int ComNumber) {
  {
    std::lock_guard<std::mutex> L(TemporaryLock);
    const auto It = Temporary().find(ComNumber);
    if (It != Temporary().end()) return It->second;
  }
  // The lock is already released here; an empty mapped value falls through, so COM3 unmapped gives
  // /dev/ttyS2.
  const std::string mapped = TIniFile::Load(PortMapFileName()).Read("Ports", std::to_string(ComNumber));
  if (!mapped.empty()) return mapped;
  return "/dev/ttyS" + std::to_string(ComNumber - 1);
}

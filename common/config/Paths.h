#pragma once
// Where the programs keep their settings, and the serial port map.

#include <map>
#include <string>

// $XDG_CONFIG_HOME/Varkon, or ~/.config/Varkon.
std::string SettingsDir();

// The port map file: $VARKON_PORTS, or SettingsDir()/ports.ini.
std::string PortMapFileName();

// The device file of COMn: key n of section [Ports] of the port map, read
// anew at every call, or /dev/ttyS<n-1> without an entry.
std::string DevicePathOf(int ComNumber);

// Numbers this process gives for a while to devices the port map does not
// name (Kestrel's search probes such devices under numbers that are written
// into the map only for the device the user goes on with). DevicePathOf
// answers them before the map; an empty set ends them.
void SetTemporaryPortPaths(const std::map<int, std::string>& Paths);
std::map<int, std::string> TemporaryPortPaths();

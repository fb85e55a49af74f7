#pragma once
// The settings of Halden's COM port control listeners (RFC 2217), in the
// settings file beside the others: group A4/Rfc2217, that is the lines
//
//   [A4]
//   Rfc2217\Enabled=true          ; off by default
//   Rfc2217\BasePort=4001         ; COMn of the port map on 4001 + n - 1
//   Rfc2217\COM3=5003             ; COM3 on 5003 (over the base port's choice)
//   Rfc2217\AllowWithSecret=false ; other computers too while a secret is set
//
// They are read at every start, whatever the switches, and the settings
// page stores them for the next start.

#include <map>
#include <string>
#include <vector>

#include "halden/server/Settings.h"

struct TRfc2217Settings {
  bool Enabled = false;
  int BasePort = 0;            // 0: none
  std::map<int, int> Ports;    // COM number -> TCP port, given one by one
  bool AllowWithSecret = false;

  bool operator==(const TRfc2217Settings&) const = default;
};

// COM number -> TCP port of the listeners: with a base port every COM number
// the port map names (PortMap, as ReadPortMap gives it) at base + n - 1, and
// the ports given one by one over them. A number whose port would pass
// 65535 is left out and named in Problems.
std::map<int, int> ServedRfc2217Ports(const TRfc2217Settings& Settings,
                                      const std::map<int, std::string>& PortMap,
                                      std::vector<std::string>* Problems = nullptr);

// The stored settings; a value that is not one is reported and ignored.
TRfc2217Settings ReadRfc2217(const TSettingsStore& Store, std::vector<std::string>* Problems);
// Writes them all (a port no longer given is removed); false when that failed.
bool SaveRfc2217(const TSettingsStore& Store, const TRfc2217Settings& Value);

TRfc2217Form Rfc2217FormOf(const TRfc2217Settings& Value);
// Reads the form into Value; the user's text of what is wrong and the field,
// or an empty text when it is right.
std::pair<std::string, TRfc2217Field> ParseRfc2217Form(const TRfc2217Form& Form,
                                                       TRfc2217Settings& Value);

/*
 * Parses INI text into one flat ordered map whose keys are the lower-cased section and key joined
 * by a newline, so Has, Read and Section all look up through KeyOf with the same case folding.
 * Load reads the whole file in binary mode and hands it to Parse; a file that cannot be opened
 * gives an empty reader.
 */
#include "common/config/IniFile.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Strips spaces, tabs and carriage returns, so CRLF files parse like LF ones; an all-blank line
// becomes empty.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyOf(const std::string& Section, const std::string& Key) {
  return Lower(Section) + '\n' + Lower(Key);
}

}  // namespace

TIniFile TIniFile::Load(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return {};
  return Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TIniFile TIniFile::Parse(const std::string& Text) {
  TIniFile ini;
  std::istringstream lines(Text);
  std::string line, section;
  while (std::getline(lines, line)) {
    line = Trim(line);
    // Only a whole line can be a comment: in "a=1 ;x" the value is "1 ;x".
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // A header without ']' is ignored and the previous section stays current.
      if (close != std::string::npos) section = Trim(line.substr(1, close - 1));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The split is at the first '=', so values may hold '='; a repeated key keeps its last value,
    // and keys before any header go under the empty section.
    ini.FValues[KeyOf(section, Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return ini;
}

bool TIniFile::Has(const std::string& Section, const std::string& Key) const {
  return FValues.count(KeyOf(Section, Key)) != 0;
}

std::string TIniFile::Read(const std::string& Section, const std::string& Key,
                           const std::string& Default) const {
  const auto it = FValues.find(KeyOf(Section, Key));
  return it == FValues.end() ? Default : it->second;
}

std::map<std::string, std::string> TIniFile::Section(const std::string& Name) const {
  std::map<std::string, std::string> result;
  const std::string prefix = KeyOf(Name, {});
  // For Name "Ports" the prefix is "ports\n"; lower_bound reaches its first key, and the loop
  // stops at the first key without that prefix.
  for (auto it = FValues.lower_bound(prefix); it != FValues.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    result[it->first.substr(prefix.size())] = it->second;
  }
  return result;
}

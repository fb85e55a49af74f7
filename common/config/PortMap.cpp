#include "common/config/PortMap.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "common/config/IniFile.h"
#include "common/config/Paths.h"
#include "common/text/Intl.h"

namespace {

constexpr const char* kSection = "Ports";
// Who owns an entry while it runs (kktsim): "path=process id".
constexpr const char* kOwnersSection = "PortOwners";

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(A[i])) !=
        std::tolower(static_cast<unsigned char>(B[i])))
      return false;
  }
  return true;
}

// A key as readers look it up: the number in decimal, no sign, no leading 0.
std::optional<int> NumberOfKey(const std::string& Key) {
  if (Key.empty() || Key.size() > 9 || Key[0] == '0') return std::nullopt;
  for (char c : Key)
    if (c < '0' || c > '9') return std::nullopt;
  return std::atoi(Key.c_str());
}

[[noreturn]] void Fail(const std::string& File, int Error) {
  char text[1024];
  std::snprintf(text, sizeof text, _("Не удается изменить карту портов %s: %s"), File.c_str(),
                std::strerror(Error));
  throw EPortMapError(text);
}

// The lines of the map as the INI reader sees them (Paths.h, IniFile.h):
// "[name]" opens a section, "key=value" is an entry, ";" and "#" start
// comments. Lines are kept as written; only the changed entry is rewritten.
class TMapText {
 public:
  explicit TMapText(const std::string& Text, const char* Section = kSection) : FSection(Section) {
    std::size_t start = 0;
    while (start < Text.size()) {
      const std::size_t end = Text.find('\n', start);
      if (end == std::string::npos) {
        FLines.push_back(Text.substr(start));
        break;
      }
      FLines.push_back(Text.substr(start, end - start));
      start = end + 1;
    }
  }

  std::string Text() const {
    std::string text;
    for (const std::string& line : FLines) text += line + '\n';
    return text;
  }

  // The value of the key's last entry in [Ports], or nothing.
  std::optional<std::string> Entry(const std::string& Key) const {
    std::optional<std::string> value;
    Scan([&](std::size_t, const std::string& k, const std::string& v) {
      if (k == Key) value = v;
    });
    if (value && value->empty()) value.reset();  // an empty value maps nothing
    return value;
  }

  void Remove(const std::string& Key) {
    std::vector<std::size_t> found;
    Scan([&](std::size_t i, const std::string& k, const std::string&) {
      if (k == Key) found.push_back(i);
    });
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(*it));
  }

  // Replaces every entry of the key by one, at the end of the first [Ports]
  // section (a new section at the end of the file when there is none).
  void Set(const std::string& Key, const std::string& Value) {
    Remove(Key);
    const std::string line = Key + "=" + Value;
    std::optional<std::size_t> section;
    std::size_t last = 0;  // the section's last line that is not blank
    for (std::size_t i = 0; i < FLines.size(); ++i) {
      const std::string t = Trim(FLines[i]);
      if (IsHeader(t)) {
        if (section) break;
        if (SameName(HeaderName(t), FSection)) section = last = i;
      } else if (section && !t.empty()) {
        last = i;
      }
    }
    if (section) {
      FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(last) + 1, line);
      return;
    }
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back(std::string("[") + FSection + "]");
    FLines.push_back(line);
  }

  // Removes the section when nothing but blank lines is left in it (with the
  // blank line before its header), so that an owner leaves the map as it was.
  void DropIfEmpty() {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
      const std::string t = Trim(FLines[i]);
      if (!IsHeader(t) || !SameName(HeaderName(t), FSection)) continue;
      std::size_t end = i + 1;
      while (end < FLines.size() && !IsHeader(Trim(FLines[end]))) {
        if (!Trim(FLines[end]).empty()) return;
        ++end;
      }
      std::size_t begin = i;
      if (begin > 0 && Trim(FLines[begin - 1]).empty()) --begin;
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(begin),
                   FLines.begin() + static_cast<std::ptrdiff_t>(end));
      return;
    }
  }

 private:
  static bool IsHeader(const std::string& T) {
    return !T.empty() && T[0] == '[' && T.find(']') != std::string::npos;
  }
  static std::string HeaderName(const std::string& T) { return Trim(T.substr(1, T.find(']') - 1)); }

  // Calls F(index, key, value) for every entry of a [Ports] section.
  void Scan(
      const std::function<void(std::size_t, const std::string&, const std::string&)>& F) const {
    bool inPorts = false;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
      const std::string t = Trim(FLines[i]);
      if (t.empty() || t[0] == ';' || t[0] == '#') continue;
      if (t[0] == '[') {
        if (IsHeader(t)) inPorts = SameName(HeaderName(t), FSection);
        continue;
      }
      const std::size_t eq = t.find('=');
      if (!inPorts || eq == std::string::npos) continue;
      F(i, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
  }

  std::string FSection;
  std::vector<std::string> FLines;
};

// The map file to change: a symbolic link is followed, so that the link
// stays and its target changes.
std::string MapFile() {
  std::string file = PortMapFileName();
  struct stat st {};
  if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved)) file = resolved;
  }
  return file;
}

std::string FolderOf(const std::string& File) {
  const std::size_t slash = File.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return File.substr(0, slash);
}

// Holds the advisory lock on the map's folder.
class TFolderLock {
 public:
  TFolderLock(const std::string& Folder, const std::string& File) {
    if (mkdir(Folder.c_str(), 0755) != 0 && errno != EEXIST) Fail(File, errno);
    FFd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0) Fail(File, errno);
    while (flock(FFd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int error = errno;
        close(FFd);
        Fail(File, error);
      }
    }
  }
  ~TFolderLock() { close(FFd); }  // closing releases the lock
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  int Fd() const { return FFd; }

 private:
  int FFd = -1;
};

std::string ReadWhole(const std::string& File) {
  const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    Fail(File, errno);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      Fail(File, error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

void WriteAtomically(const std::string& File, const std::string& Text, int FolderFd) {
  std::string temp = File + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Fail(File, errno);
  int error = 0;
  // The new file keeps the old one's permissions; a new map gets the usual ones.
  struct stat st {};
  mode_t mode = 0644;
  if (stat(File.c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (fchmod(fd, mode) != 0) error = errno;
  for (std::size_t done = 0; error == 0 && done < Text.size();) {
    const ssize_t n = write(fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      done += static_cast<std::size_t>(n);
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), File.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    Fail(File, error);
  }
  fsync(FolderFd);  // the rename itself reaches the disk
}

// Runs Edit on the map under the lock and writes the result when it changed.
// Returns the key's entry as it was before.
std::optional<std::string> Change(int ComNumber, const std::function<void(TMapText&)>& Edit) {
  const std::string file = MapFile();
  TFolderLock lock(FolderOf(file), file);
  const std::string before = ReadWhole(file);
  TMapText map(before);
  const std::optional<std::string> previous = map.Entry(std::to_string(ComNumber));
  Edit(map);
  const std::string after = map.Text();
  if (after != before) WriteAtomically(file, after, lock.Fd());
  return previous;
}

// Runs Edit on the whole text of the map under the lock and writes the
// result when it changed.
void ChangeText(const std::function<void(std::string&)>& Edit) {
  const std::string file = MapFile();
  TFolderLock lock(FolderOf(file), file);
  const std::string before = ReadWhole(file);
  std::string after = before;
  Edit(after);
  if (after != before) WriteAtomically(file, after, lock.Fd());
}

bool ProcessRuns(int Pid) {
  return Pid > 0 && (kill(Pid, 0) == 0 || errno == EPERM);
}

// Whether an entry is still in use: it is not the path being entered now,
// the process recorded as its owner (if any) runs, and its device exists --
// or, for a device that can come back (a USB adapter unplugged for the
// moment), is not a pseudo-terminal and has no owner: a pseudo-terminal that
// is gone never returns.
bool EntryLive(const std::string& Entry, const std::string& NewPath, const TMapText& Owners) {
  if (Entry == NewPath) return false;
  const std::optional<std::string> owner = Owners.Entry(Entry);
  struct stat st {};
  if (stat(Entry.c_str(), &st) != 0) return !owner && Entry.rfind("/dev/pts/", 0) != 0;
  if (!owner) return true;
  const long pid = std::strtol(owner->c_str(), nullptr, 10);
  return ProcessRuns(static_cast<int>(pid));
}

void CheckNumber(int ComNumber) {
  if (ComNumber < 1) Fail(PortMapFileName(), EINVAL);
}

}  // namespace

std::map<int, std::string> ReadPortMap() {
  std::map<int, std::string> result;
  for (const auto& [key, value] : TIniFile::Load(PortMapFileName()).Section(kSection)) {
    const auto number = NumberOfKey(key);
    if (number && !value.empty()) result[*number] = value;
  }
  return result;
}

std::optional<std::string> PortMapEntry(int ComNumber) {
  const auto map = ReadPortMap();
  const auto it = map.find(ComNumber);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SetPortMapEntry(int ComNumber, const std::string& Path) {
  CheckNumber(ComNumber);
  // The reader trims values and reads lines: such a path could not come back.
  if (Path.empty() || Path != Trim(Path) || Path.find('\n') != std::string::npos)
    Fail(PortMapFileName(), EINVAL);
  const std::string key = std::to_string(ComNumber);
  return Change(ComNumber, [&](TMapText& Map) { Map.Set(key, Path); });
}

std::optional<std::string> RemovePortMapEntry(int ComNumber) {
  CheckNumber(ComNumber);
  const std::string key = std::to_string(ComNumber);
  return Change(ComNumber, [&](TMapText& Map) { Map.Remove(key); });
}

bool RestorePortMapEntry(int ComNumber, const std::optional<std::string>& Previous,
                         const std::optional<std::string>& Current) {
  CheckNumber(ComNumber);
  const std::string key = std::to_string(ComNumber);
  bool restored = false;
  Change(ComNumber, [&](TMapText& Map) {
    if (Current && Map.Entry(key) != Current) return;
    if (Previous)
      Map.Set(key, *Previous);
    else
      Map.Remove(key);
    restored = true;
  });
  return restored;
}

std::optional<std::string> ClaimPortMapEntry(int ComNumber, const std::string& Path, int OwnerPid) {
  CheckNumber(ComNumber);
  if (Path.empty() || Path != Trim(Path) || Path.find('\n') != std::string::npos ||
      Path.find('=') != std::string::npos)
    Fail(PortMapFileName(), EINVAL);
  const std::string key = std::to_string(ComNumber);
  std::optional<std::string> previous;
  ChangeText([&](std::string& Text) {
    TMapText ports(Text);
    previous = ports.Entry(key);
    TMapText owners(Text, kOwnersSection);
    if (previous && !EntryLive(*previous, Path, owners)) {
      // A stale entry is no one's to have back: its owner records go with it.
      owners.Remove(*previous);
      previous.reset();
    }
    owners.Set(Path, std::to_string(OwnerPid));
    TMapText edited(owners.Text());
    edited.Set(key, Path);
    Text = edited.Text();
  });
  return previous;
}

bool ReleasePortMapEntry(int ComNumber, const std::optional<std::string>& Previous,
                         const std::string& Path) {
  CheckNumber(ComNumber);
  const std::string key = std::to_string(ComNumber);
  bool restored = false;
  ChangeText([&](std::string& Text) {
    TMapText ports(Text);
    if (ports.Entry(key) == Path) {
      if (Previous)
        ports.Set(key, *Previous);
      else
        ports.Remove(key);
      restored = true;
    }
    TMapText owners(ports.Text(), kOwnersSection);
    owners.Remove(Path);
    owners.DropIfEmpty();
    Text = owners.Text();
  });
  return restored;
}

int ComNumberOfDevice(const std::string& Path) {
  struct stat wanted {};
  const bool exists = stat(Path.c_str(), &wanted) == 0;
  for (const auto& [number, path] : ReadPortMap()) {
    if (path == Path) return number;
    struct stat st {};
    if (exists && stat(path.c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
        st.st_ino == wanted.st_ino)
      return number;
  }
  return 0;
}

int FirstFreeComNumber(int From) {
  const auto map = ReadPortMap();
  int number = std::max(From, 1);
  while (map.count(number)) ++number;
  return number;
}

#pragma once
// Changing the serial port map that every program reads (Paths.h: the map is
// the INI file PortMapFileName() names, section [Ports], one key per COM
// number, "3=/dev/ttyUSB0"; DevicePathOf reads it at every open).
//
// Who writes it:
//   - kktsim enters its pseudo-terminal under a number while it runs, as its
//     owner, and puts the number's old entry back when it ends (an old entry
//     left by a kktsim that was killed is stale and is not put back):
//
//       const auto Old = ClaimPortMapEntry(5, "/dev/pts/7", getpid());
//       ...
//       ReleasePortMapEntry(5, Old, "/dev/pts/7");  // only if still ours
//
//   - Kestrel gives a USB serial device that has no number yet the first free
//     one:
//
//       if (ComNumberOfDevice("/dev/ttyUSB0") == 0)
//         SetPortMapEntry(FirstFreeComNumber(), "/dev/ttyUSB0");
//
// Every change rewrites the map atomically: the new text goes into a
// temporary file in the map's folder, is flushed to disk and renamed over the
// map, so a reader sees either the old map or the new one, never a part. The
// change runs under an advisory lock (flock) on the map's folder, so two
// programs changing the map at the same time never lose each other's entries.
// Everything else in the file -- other entries, other sections, comments --
// stays as it stands. A map that does not exist yet is created, with its
// folder (the last level only, as for the other settings files).
//
// A failure raises EPortMapError with a message for the user (translated);
// the map is unchanged then.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

class EPortMapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every entry of [Ports] whose key is a whole number above 0, by number.
// Where a number has several entries the last one counts, as for readers.
std::map<int, std::string> ReadPortMap();

// The entry of COMn, or nothing when the map has none.
std::optional<std::string> PortMapEntry(int ComNumber);

// Enters COMn -> Path (ComNumber above 0, Path not empty). Returns the entry
// the number had before, or nothing when it had none.
std::optional<std::string> SetPortMapEntry(int ComNumber, const std::string& Path);

// Removes the entry of COMn (COMn then means /dev/ttyS<n-1> again). Returns
// the entry it had. Removing an entry that is not there changes nothing.
std::optional<std::string> RemovePortMapEntry(int ComNumber);

// Puts back what SetPortMapEntry returned: the previous path, or no entry.
// With Current given, only while the entry still names Current: an entry that
// someone else has changed since is left alone. Returns whether it was put
// back.
bool RestorePortMapEntry(int ComNumber, const std::optional<std::string>& Previous,
                         const std::optional<std::string>& Current = std::nullopt);

// Enters COMn -> Path for a program that owns the device while it runs
// (kktsim), recording OwnerPid as its owner in the section [PortOwners]
// ("path=process id"). Returns the entry to put back at the end: the number's
// previous entry while that is live, nothing when there was none or it was
// stale -- a pseudo-terminal or an owned device that is gone, Path itself (a
// device file reused after its owner was killed), or an entry whose recorded
// owner no longer runs. A missing device of another kind (a USB adapter
// unplugged for the moment) is kept: it comes back.
std::optional<std::string> ClaimPortMapEntry(int ComNumber, const std::string& Path,
                                             int OwnerPid);
// The owner's end: while COMn still names Path, puts Previous back (or
// removes the entry); drops the owner record of Path in any case. Returns
// whether the entry was put back.
bool ReleasePortMapEntry(int ComNumber, const std::optional<std::string>& Previous,
                         const std::string& Path);

// The lowest COM number whose entry names the device Path: the same text, or
// another name of the same file (a symbolic link such as
// /dev/serial/by-id/...). 0 when no entry names it.
int ComNumberOfDevice(const std::string& Path);

// The lowest number from From (at least 1) up that has no entry.
int FirstFreeComNumber(int From = 1);

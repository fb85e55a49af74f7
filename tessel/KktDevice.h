#pragma once
// The device behind the in-process transport (ConnectionType 7), and the one
// instance of it that every driver instance of the process reaches.
//
// The virtual KKT (tessel/vkkt) implements IKktDevice and defines
// CreateVirtualKkt; when that library is part of the build the in-process
// device is created with it. Tests may put a device of their own in its
// place with SetInProcessDeviceFactory.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

// A printed line of paper: a line of text, or a row of dots (bit 0 of byte
// 0 the leftmost dot) when Dots is not empty.
struct TPrintedLine {
  std::string Text;  // UTF-8
  std::string Dots;
};
// A piece of paper as it left the printer: a finished document, or what a
// cut separated. Name: the document's number, or after the last document's
// number "-" and the cut's count.
struct TPrintedDocument {
  std::string Name;
  std::vector<TPrintedLine> Lines;
};

class IKktDevice {
 public:
  virtual ~IKktDevice() = default;
  // One command block in, its answer block out. A block the device cannot
  // read is answered with an error byte, never with an exception. Calls
  // through ExecuteInProcess are serialised; the device needs no lock of its
  // own for them.
  virtual std::string Execute(const std::string& Command) = 0;
  // The lines printed since the last call, in order, in UTF-8: the paper
  // tape as it comes out (kktsim shows it). None for a device without one.
  virtual std::vector<std::string> TakePrinted() { return {}; }
  // The paper as pictures: KeepDocuments(true) starts keeping every piece
  // printed from then on; TakeDocuments hands over the finished ones.
  virtual void KeepDocuments(bool) {}
  virtual std::vector<TPrintedDocument> TakeDocuments() { return {}; }
};
using PKktDevice = std::shared_ptr<IKktDevice>;
using TKktDeviceFactory = std::function<PKktDevice()>;

// Defined by the virtual KKT library: a new device in its initial state,
// its clock running with the computer's.
PKktDevice CreateVirtualKkt();
// Defined by the virtual KKT library: a device that keeps its state in a
// file. It starts from the file when the file exists (a file that cannot be
// read or is damaged raises std::runtime_error with a message for the user,
// translated, and stays untouched), else as a new device, whose state is
// written at once; after every command that changed the state it is written
// again, atomically. A write that fails is reported on standard error and
// tried again after the next command; the device goes on. A new device's
// clock runs with the computer's.
PKktDevice CreateVirtualKkt(const std::string& StateFile);
// As above (an empty StateFile keeps no file); a new device's clock runs
// with the computer's when RunningClock, as a real device's clock does, else
// it stands still at 2026-01-15 10:00 for runs that must repeat. A device
// from a state file keeps the clock it had.
PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock);
// As above, with OfdBacklog messages waiting for the OFD besides the FN's
// own documents (vkkt::TDevice::SetOfdBacklog), so that the state in which a
// program must not go on can be shown.
PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock, int OfdBacklog);
// As above, a new device being of the named model ("fn", "eklz": the
// journal model; empty: the FN model). A state file keeps its own model; a
// name that differs from it raises std::runtime_error, as does an unknown name.
PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock, int OfdBacklog,
                            const std::string& Model);

// Replaces the factory of the in-process device and drops the current device,
// so that the next command meets a new one. An empty factory restores the
// default (the virtual KKT when it is built, else no device).
void SetInProcessDeviceFactory(TKktDeviceFactory Factory);

// The process's device, created on first use; null when there is none.
// Creating and freeing driver instances never replaces it.
PKktDevice InProcessDevice();

// Runs one block on the process's device under the process-wide lock.
// Without a device raises EDriverError -2 ("СOM порт недоступен").
std::string ExecuteInProcess(const std::string& Command);

}  // namespace tessel

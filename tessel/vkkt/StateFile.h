#pragma once
// The virtual KKT's state in a file, so that a device that was fiscalised
// stays fiscalised across restarts of the program that serves it.
//
// The file is JSON (TDevice::SaveState). It is written atomically: a
// temporary file beside it, flushed to disk and renamed over the old one, so
// a crash leaves either the old state or the new one, never half of one. A
// file that cannot be read or does not describe a device is refused with a
// message that says why and is left as it is, never replaced.

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

#include "tessel/vkkt/Device.h"

namespace vkkt {

// Raised with a message for the user (translated, UTF-8).
class EStateFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text the file holds for this device.
QByteArray StateFileText(const TDevice& Device);
// Changes exactly when StateFileText would, but costs little however large
// the firmware image and the SD card's files are: what tells a program that
// saves after every command whether there is anything to write.
QByteArray StateFingerprint(const TDevice& Device);
// Writes Text to Path as described above, making the folder when missing.
void WriteStateFile(const QString& Path, const QByteArray& Text);
void SaveStateFile(const TDevice& Device, const QString& Path);
std::unique_ptr<TDevice> LoadStateFile(const QString& Path);

}  // namespace vkkt

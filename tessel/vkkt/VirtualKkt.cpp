// The virtual KKT as the in-process device of the stand-in driver: every
// driver instance of the process reaches the one device that
// tessel::InProcessDevice() creates with this function.

#include <QDateTime>
#include <QFileInfo>
#include <iostream>
#include <memory>
#include <optional>

#include "common/text/Intl.h"

#include "tessel/KktDevice.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/StateFile.h"

namespace tessel {

namespace {

// A printed line as the terminal shows it: the control codes a line may
// carry (a font test prints every byte) appear as their pictures, so that
// none reaches the terminal as a control sequence.
QString Printable(QString Line) {
  // Bytes below 0x20 become the matching Control Pictures character U+2400+U (0x0A becomes
  // U+240A), DEL becomes U+2421, and 0x80..0x9F become U+FFFD.
  for (QChar& C : Line) {
    const char16_t U = C.unicode();
    if (U < 0x20) {
      C = QChar(static_cast<char16_t>(0x2400 + U));
    } else if (U == 0x7F) {
      C = QChar(static_cast<char16_t>(0x2421));
    } else if (U >= 0x80 && U < 0xA0) {
      C = QChar(static_cast<char16_t>(0xFFFD));
    }
  }
  return Line;
}

class TVirtualKkt : public IKktDevice {
 public:
  // An unknown model name throws before the file is touched. An existing state file is loaded
  // (RunningClock is then not used) and must describe the named model. Otherwise a new device is
  // made, by default of the FN model.
  TVirtualKkt(const std::string& StateFile, bool RunningClock, const std::string& ModelName = {})
      : FPath(QString::fromStdString(StateFile)) {
    std::optional<vkkt::TModel> Model;
    if (!ModelName.empty()) {
      Model = vkkt::ModelOfName(QString::fromStdString(ModelName));
      if (!Model)
        throw vkkt::EStateFile(
            QString::fromUtf8(_("Неизвестная модель виртуальной ККТ «%1»"))
                .arg(QString::fromStdString(ModelName))
                .toStdString());
    }
    if (!FPath.isEmpty() && QFileInfo::exists(FPath)) {
      FDevice = vkkt::LoadStateFile(FPath);
      if (Model && FDevice->Model() != *Model)
        throw vkkt::EStateFile(
            QString::fromUtf8(_("Файл состояния «%1» описывает ККТ модели «%2», а не «%3»"))
                .arg(FPath, QString::fromLatin1(vkkt::ModelName(FDevice->Model())),
                     QString::fromStdString(ModelName))
                .toStdString());
      // Starting from the loaded state's fingerprint, Save writes nothing until a command changes
      // the state.
      FSaved = vkkt::StateFingerprint(*FDevice);
      return;
    }
    FDevice = std::make_unique<vkkt::TDevice>(Model.value_or(vkkt::TModel::FN));
    // Only a new device gets the current time and follows the system clock.
    if (RunningClock) {
      FDevice->SetClock(QDateTime::currentDateTime());
      FDevice->FollowSystemClock(true);
    }
    // A new device with a path is written at once, so the file exists before the first command.
    if (!FPath.isEmpty()) Save();
  }

  std::string Execute(const std::string& Command) override {
    const QByteArray Answer =
        FDevice->Execute(QByteArray(Command.data(), static_cast<qsizetype>(Command.size())));
    // Save runs after every command whatever the answer; the fingerprint check in Save skips
    // commands that changed nothing.
    if (!FPath.isEmpty()) Save();
    return std::string(Answer.constData(), static_cast<std::size_t>(Answer.size()));
  }
  void SetOfdBacklog(int Count) { FDevice->SetOfdBacklog(Count); }

  void KeepDocuments(bool On) override { FDevice->KeepPaper(On); }
  std::vector<TPrintedDocument> TakeDocuments() override { return FDevice->TakePaper(); }

  std::vector<std::string> TakePrinted() override {
    std::vector<std::string> Lines;
    for (const QString& Line : FDevice->TakeTape()) Lines.push_back(Printable(Line).toStdString());
    return Lines;
  }

 private:
  // When the write fails, the message goes to stderr and FSaved keeps its old value, so the next
  // command tries again.
  void Save() {
    const QByteArray Print = vkkt::StateFingerprint(*FDevice);
    if (Print == FSaved) return;
    try {
      vkkt::WriteStateFile(FPath, vkkt::StateFileText(*FDevice));
      FSaved = Print;
    } catch (const vkkt::EStateFile& E) {
      std::cerr << E.what() << std::endl;
    }
  }

  std::unique_ptr<vkkt::TDevice> FDevice;
  QString FPath;
  QByteArray FSaved;  // the fingerprint of the state last written
};

}  // namespace

// No path: no state file is read or written, and the clock runs.
PKktDevice CreateVirtualKkt() {
  return std::make_shared<TVirtualKkt>(std::string(), true);
}

PKktDevice CreateVirtualKkt(const std::string& StateFile) {
  return std::make_shared<TVirtualKkt>(StateFile, true);
}

PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock) {
  return std::make_shared<TVirtualKkt>(StateFile, RunningClock);
}

PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock, int OfdBacklog) {
  // The backlog is set after the device is built or loaded, and is applied to either.
  auto Device = std::make_shared<TVirtualKkt>(StateFile, RunningClock);
  Device->SetOfdBacklog(OfdBacklog);
  return Device;
}

PKktDevice CreateVirtualKkt(const std::string& StateFile, bool RunningClock, int OfdBacklog,
                            const std::string& Model) {
  auto Device = std::make_shared<TVirtualKkt>(StateFile, RunningClock, Model);
  Device->SetOfdBacklog(OfdBacklog);
  return Device;
}

}  // namespace tessel

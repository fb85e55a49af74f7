/*
 * Loads, checks and saves the five slip parameter lists as one JSON object, and keeps one
 * process-wide instance of them. The kLists table pairs each JSON key with its member pointer, so
 * Parse and Save walk the same five keys in the same order. Load opens the file and hands its
 * bytes to Parse. Instance creates and loads the shared object on its first call. FreeInstance
 * moves a refused file aside, saves the lists back and frees the object.
 */
#include "tesselbench/shell/TestParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <iterator>
#include <memory>

#include "common/text/Intl.h"

namespace {

// A JSON key and the TTestParams list that is filled from it or written into it.
struct TListRef {
  const char* Name;
  QStringList TTestParams::*List;
};

constexpr TListRef kLists[] = {
    {"SlipOpen", &TTestParams::SlipOpen},
    {"SlipClose", &TTestParams::SlipClose},
    {"SlipConfigure", &TTestParams::SlipConfigure},
    {"SlipDiscountCharge", &TTestParams::SlipDiscountCharge},
    {"SlipRegistration", &TTestParams::SlipRegistration},
};

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// A function-local static: the pointer stays null until Instance creates the object, and is null
// again after FreeInstance.
std::unique_ptr<TTestParams>& Shared() {
  static std::unique_ptr<TTestParams> Instance;
  return Instance;
}

}  // namespace

void TTestParams::Load(const QString& FileName) {
  // Cleared first, so a missing file gives ParamsLoaded false and an empty LoadError while the
  // lists keep their values.
  ParamsLoaded = false;
  LoadError.clear();
  QFile File(FileName);
  if (!File.exists()) return;
  if (!File.open(QIODevice::ReadOnly)) {
    LoadError = Tr("Не удаётся прочитать файл параметров \"%1\": %2")
                    .arg(FileName, File.errorString());
    return;
  }
  QString Why;
  if (!Parse(File.readAll(), &Why))
    LoadError = Tr("Файл параметров \"%1\" не прочитан: %2").arg(FileName, Why);
}

bool TTestParams::Parse(const QByteArray& Data, QString* Why) {
  const auto Fail = [this, Why](const QString& Text) {
    ParamsLoaded = false;
    if (Why) *Why = Text;
    return false;
  };
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(Data, &Error);
  if (Error.error != QJsonParseError::NoError) return Fail(Error.errorString());
  if (!Doc.isObject()) return Fail(Tr("нет объекта со списками параметров"));
  const QJsonObject Root = Doc.object();
  // The lists are gathered locally and copied into the members only after every key has passed, so
  // a failure half-way leaves the members untouched.
  QStringList Lists[std::size(kLists)];
  bool AllFilled = true;
  for (std::size_t I = 0; I < std::size(kLists); ++I) {
    const QLatin1String Name(kLists[I].Name);
    const QJsonValue Value = Root.value(Name);
    // A missing key is allowed: its list is stored empty and only ParamsLoaded ends false.
    if (Value.isUndefined()) {
      AllFilled = false;
      continue;
    }
    if (!Value.isArray()) return Fail(Tr("\"%1\" не является списком строк").arg(Name));
    for (const QJsonValue& Line : Value.toArray()) {
      // One element that is not a string refuses the whole file, not just that line.
      if (!Line.isString()) return Fail(Tr("\"%1\" не является списком строк").arg(Name));
      Lists[I].append(Line.toString());
    }
    if (Lists[I].isEmpty()) AllFilled = false;
  }
  for (std::size_t I = 0; I < std::size(kLists); ++I) this->*kLists[I].List = Lists[I];
  // ParamsLoaded is recomputed from the lists; the "ParamsLoaded" key written by Save is never
  // read back.
  ParamsLoaded = AllFilled;
  return true;
}

bool TTestParams::Save(const QString& FileName) const {
  QJsonObject Root;
  Root.insert(QStringLiteral("ParamsLoaded"), ParamsLoaded);
  for (const auto& Ref : kLists) {
    Root.insert(QLatin1String(Ref.Name), QJsonArray::fromStringList(this->*Ref.List));
  }
  // The folder is made first, since QSaveFile cannot open a file in a folder that does not exist.
  QDir().mkpath(QFileInfo(FileName).path());
  QSaveFile File(FileName);  // a temporary file, renamed over the old one on commit
  if (!File.open(QIODevice::WriteOnly)) return false;
  File.write(QJsonDocument(Root).toJson());
  // The old file is replaced only when commit succeeds.
  return File.commit();
}

QString TTestParams::DefaultFileName() {
  // An unset or empty XDG_DATA_HOME falls back to ~/.local/share.
  QString Data = qEnvironmentVariable("XDG_DATA_HOME");
  if (Data.isEmpty()) Data = QDir::homePath() + QStringLiteral("/.local/share");
  return Data + QStringLiteral("/Varkon/tesselbench.dat");
}

TTestParams& TTestParams::Instance() {
  auto& Instance = Shared();
  if (!Instance) {
    Instance = std::make_unique<TTestParams>();
    Instance->Load(DefaultFileName());
  }
  return *Instance;
}

void TTestParams::FreeInstance() {
  auto& Instance = Shared();
  if (!Instance) return;
  // A file that was refused is kept beside the new one for the user to mend.
  const QString Name = DefaultFileName();
  // An existing ".bad" file is removed first, because QFile::rename does not overwrite a target.
  if (!Instance->LoadError.isEmpty()) {
    QFile::remove(Name + QStringLiteral(".bad"));
    QFile::rename(Name, Name + QStringLiteral(".bad"));
  }
  // The lists are saved whether or not loading failed, so the next start reads whatever the
  // program holds now.
  Instance->Save(Name);
  Instance.reset();
}

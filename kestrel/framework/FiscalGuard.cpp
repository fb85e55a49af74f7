/*
 * Keeps one JSON record per KKT and FN serial pair for a fiscal step, written before the step
 * begins. Find and All read the records back through ParsePendingStep, and Clear removes one.
 * ResolvePendingStep treats a change in the KKT's last registration number as proof that the step
 * took place. ResolvePendingStepsOfKKT settles and removes the records that match the connected
 * device.
 */
#include "kestrel/framework/FiscalGuard.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "kestrel/framework/DriverHelpers.h"
#include "kestrel/framework/KestrelError.h"

namespace {

const QString kSuffix = QStringLiteral(".json");

// A serial as part of a file name: letters, digits and "-" stay.
QString NamePart(const QString& Value) {
  // Trims the value, then replaces every other character with "_": " 12/34 " becomes "12_34", and
  // an empty or all-blank serial gives "_".
  QString Part = Value.trimmed();
  Part.replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z-]")), QStringLiteral("_"));
  return Part.isEmpty() ? QStringLiteral("_") : Part;
}

QString DateTimeText(const QDateTime& Value) {
  return Value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

}  // namespace

TFiscalGuard::TFiscalGuard(QString Folder) : FFolder(std::move(Folder)) {}

QString TFiscalGuard::DefaultFolder() {
  // XDG_DATA_HOME, or ~/.local/share when that is unset or empty, with the fixed subfolder
  // appended.
  QString Base = qEnvironmentVariable("XDG_DATA_HOME");
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.local/share");
  return Base + QStringLiteral("/Varkon/Kestrel/pending");
}

QString TFiscalGuard::Folder() const {
  return FFolder.isEmpty() ? DefaultFolder() : FFolder;
}

QString TFiscalGuard::FileOf(const QString& KKTSerial, const QString& FNSerial) const {
  // KKT "123" and FN "456" give "<folder>/123_456.json". There is one file per pair, so a new
  // record replaces the old one.
  return QDir(Folder()).filePath(NamePart(KKTSerial) + u'_' + NamePart(FNSerial) + kSuffix);
}

QByteArray PendingStepBytes(const TPendingFiscalStep& Step) {
  QJsonObject O;
  O[QStringLiteral("kktSerial")] = Step.KKTSerial.trimmed();
  O[QStringLiteral("fnSerial")] = Step.FNSerial.trimmed();
  O[QStringLiteral("jobRun")] = Step.JobRunId;
  O[QStringLiteral("reportType")] = Step.ReportType;
  O[QStringLiteral("lastRegistration")] = Step.LastRegistration;
  O[QStringLiteral("started")] = Step.Started.toString(Qt::ISODate);
  return QJsonDocument(O).toJson(QJsonDocument::Indented);
}

TPendingFiscalStep ParsePendingStep(const QByteArray& Data) {
  QJsonParseError Error{};
  const QJsonDocument Doc = QJsonDocument::fromJson(Data, &Error);
  if (Error.error != QJsonParseError::NoError) throw EKestrelError(Error.errorString());
  if (!Doc.isObject()) throw EKestrelError(Text(_("нет записи о шаге")));
  const QJsonObject O = Doc.object();
  const auto TextOf = [&O](const char* Key) {
    const QJsonValue V = O.value(QLatin1String(Key));
    if (!V.isString()) throw EKestrelError(Text(_("нет значения \"%1\"")).arg(QLatin1String(Key)));
    return V.toString();
  };
  const auto NumberOf = [&O](const char* Key, int Max) {
    const QJsonValue V = O.value(QLatin1String(Key));
    // A missing key or a non-number reads as -1 and fails, as do a fraction such as 1.5 and any
    // value above Max. So reportType must be 0, 1 or 2.
    const double D = V.toDouble(-1);
    if (!V.isDouble() || D < 0 || D > Max || D != static_cast<int>(D))
      throw EKestrelError(Text(_("нет значения \"%1\"")).arg(QLatin1String(Key)));
    return static_cast<int>(D);
  };
  TPendingFiscalStep S;
  S.KKTSerial = TextOf("kktSerial");
  S.FNSerial = TextOf("fnSerial");
  S.JobRunId = TextOf("jobRun");
  S.ReportType = NumberOf("reportType", 2);
  S.LastRegistration = NumberOf("lastRegistration", 0x7FFFFFFF);
  // Started must parse as an ISO date-time and the KKT serial must not be empty; an empty FN
  // serial is accepted.
  S.Started = QDateTime::fromString(TextOf("started"), Qt::ISODate);
  if (!S.Started.isValid()) throw EKestrelError(Text(_("нет значения \"%1\"")).arg(QStringLiteral("started")));
  if (S.KKTSerial.isEmpty()) throw EKestrelError(Text(_("нет значения \"%1\"")).arg(QStringLiteral("kktSerial")));
  return S;
}

void TFiscalGuard::Write(const TPendingFiscalStep& Step) const {
  const QString Name = FileOf(Step.KKTSerial, Step.FNSerial);
  const auto Fail = [&Name](const QString& Reason) {
    throw EKestrelError(Text(_("Не удается записать файл незавершенной регистрации %1: %2\n"
                               "Регистрация не начата."))
                            .arg(Name, Reason));
  };
  // Fail throws, so each failed check ends the write. QSaveFile writes to a temporary file and
  // only commit replaces the target, so a failed write leaves any earlier file as it was.
  if (!QDir().mkpath(Folder())) Fail(Text(_("не удается создать папку")));
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly)) Fail(File.errorString());
  const QByteArray Data = PendingStepBytes(Step);
  if (File.write(Data) != Data.size()) Fail(File.errorString());
  if (!File.commit()) Fail(File.errorString());
}

namespace {

TPendingFiscalStep ReadStepFile(const QString& Name) {
  QFile File(Name);
  if (!File.open(QIODevice::ReadOnly))
    throw EKestrelError(Text(_("Не удается прочитать файл незавершенной регистрации %1: %2"))
                            .arg(Name, File.errorString()));
  try {
    // At most 64 KiB is read, and a parse error is rethrown with the file's name added.
    return ParsePendingStep(File.read(64 * 1024));
  } catch (const EKestrelError& E) {
    throw EKestrelError(Text(_("Файл незавершенной регистрации %1 поврежден: %2")).arg(Name, E.Message()));
  }
}

}  // namespace

std::optional<TPendingFiscalStep> TFiscalGuard::Find(const QString& KKTSerial,
                                                     const QString& FNSerial) const {
  const QString Name = FileOf(KKTSerial, FNSerial);
  // No file means no pending step; a file that exists but cannot be read or parsed throws rather
  // than being ignored.
  if (!QFile::exists(Name)) return std::nullopt;
  return ReadStepFile(Name);
}

std::vector<TPendingFiscalStep> TFiscalGuard::All(QStringList* Errors) const {
  std::vector<TPendingFiscalStep> Steps;
  const QDir Dir(Folder());
  for (const QString& Entry : Dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name)) {
    try {
      Steps.push_back(ReadStepFile(Dir.filePath(Entry)));
    } catch (const EKestrelError& E) {
      // A damaged file is skipped, and its message is added when Errors is given; files are read
      // in name order.
      if (Errors) *Errors << E.Message();
    }
  }
  return Steps;
}

void TFiscalGuard::Clear(const QString& KKTSerial, const QString& FNSerial) const {
  QFile File(FileOf(KKTSerial, FNSerial));
  if (File.exists() && !File.remove())
    throw EKestrelError(Text(_("Не удается удалить файл незавершенной регистрации %1: %2"))
                            .arg(File.fileName(), File.errorString()));
}

namespace {
TFiscalGuard& ProgramGuard() {
  // SetFiscalGuardFolder replaces this guard by assignment, and an empty folder there means
  // DefaultFolder.
  static TFiscalGuard Guard;
  return Guard;
}
}  // namespace

const TFiscalGuard& FiscalGuard() {
  return ProgramGuard();
}

void SetFiscalGuardFolder(const QString& Folder) {
  ProgramGuard() = TFiscalGuard(Folder);
}

int LastRegistrationNumber(IDriver& Driver) {
  auto L = Driver.Lock();
  const int Code = Driver.FNGetFiscalizationResult();
  // Only a negative code throws. Code 0 gives the document number (for example 5), and any other
  // positive code counts as no registration and gives 0.
  if (Code < 0) CheckResult(Driver, Code);
  return Code == kResultOk ? Driver.DocumentNumber() : 0;
}

TPendingOutcome ResolvePendingStep(IDriver& Driver, const TPendingFiscalStep& Step) {
  auto L = Driver.Lock();
  TPendingOutcome O;
  const int Last = LastRegistrationNumber(Driver);
  const QString Started = DateTimeText(Step.Started);
  const bool First = Step.ReportType == 0;
  // A recorded 3 with 4 now means the report was made with number 4; 3 still means it was not.
  // Date and time are the driver's, read after the result call.
  if (Last != Step.LastRegistration) {
    O.Registered = true;
    O.DocumentNumber = Last;
    O.DateTime = QDateTime(Driver.Date(), Driver.Time());
    O.Text = (First ? Text(_("Регистрация ККТ, начатая %1, была выполнена: отчет о регистрации № %2 от %3. "
                             "Повторять ее не нужно."))
                    : Text(_("Перерегистрация ККТ, начатая %1, была выполнена: отчет № %2 от %3. "
                             "Повторять ее не нужно.")))
                 .arg(Started)
                 .arg(Last)
                 .arg(DateTimeText(O.DateTime));
  } else {
    O.Text = (First ? Text(_("Регистрация ККТ, начатая %1, не была выполнена: ККТ не сформировала отчет."))
                    : Text(_("Перерегистрация ККТ, начатая %1, не была выполнена: ККТ не сформировала отчет.")))
                 .arg(Started);
  }
  return O;
}

QStringList ResolvePendingStepsOfKKT(IDriver& Driver, const TFiscalGuard& Guard) {
  QStringList Texts;
  std::vector<TPendingFiscalStep> Steps = Guard.All(&Texts);
  // With no pending records the driver is not touched, and records that could not be read still
  // come back as texts.
  if (Steps.empty()) return Texts;
  auto L = Driver.Lock();
  try {
    CheckResult(Driver, Driver.ReadSerialNumber());
    const QString KKT = Driver.SerialNumber().trimmed();
    // SerialNumber is read right after each call because FNGetSerial puts the FN serial into the
    // same property.
    CheckResult(Driver, Driver.FNGetSerial());
    const QString FN = Driver.SerialNumber().trimmed();
    for (const TPendingFiscalStep& S : Steps) {
      if (S.KKTSerial != KKT || S.FNSerial.trimmed() != FN) continue;
      Texts << ResolvePendingStep(Driver, S).Text;
      // The file is removed only after the outcome text is built, so a failure there keeps it. Any
      // failure ends the loop with one message and leaves the later records.
      Guard.Clear(S.KKTSerial, S.FNSerial);
    }
  } catch (const EKestrelError& E) {
    Texts << Text(_("Не удалось узнать у ККТ исход незавершенной регистрации: %1")).arg(E.Message());
  }
  return Texts;
}

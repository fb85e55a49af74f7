/*
 * Stateless helpers of the FN archive export: range checks that raise EUserError, the suggested
 * file name, the save-dialog filters and their extensions, whole-file writing through QSaveFile
 * and the reading progress. The filter helpers and ArchiveKindOfFilter share the translated
 * ArchiveFilter text, so a chosen filter maps back to its index.
 */
#include "tesselbench/fn/FnArchive.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

#include "common/text/Intl.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

}  // namespace

void CheckFNHasDocuments(qint64 Last) {
  if (Last < 1) throw EUserError(Tr(N_("В ФН нет документов")));
}

void CheckDocumentRange(qint64 First, qint64 Last) {
  if (Last < First) {
    throw EUserError(
        Tr(N_("Номер последнего документа не может быть меньше номера первого документа")));
  }
}

QString ArchiveFileName(const QString& Serial, qint64 First, qint64 Last) {
  bool Ok = false;
  qlonglong Number = Serial.trimmed().toLongLong(&Ok);
  if (!Ok) Number = 0;
  // The widths are minimums: serial "123", First 5 and Last 120 give
  // "Arc_0000000000000123_05_120".
  return QStringLiteral("Arc_%1_%2_%3")
      .arg(Number, 16, 10, QLatin1Char('0'))
      .arg(First, 2, 10, QLatin1Char('0'))
      .arg(Last, 2, 10, QLatin1Char('0'));
}

QString ArchiveFilter() {
  return Tr(N_("Отчет о считывании ФД (*.crpt)")) + QStringLiteral(";;") +
         Tr(N_("Отчет о считывании ФД (*.txt)"));
}

QString ArchiveExtension(int FilterIndex) {
  return FilterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".crpt");
}

QString HexFileFilter() {
  return Tr(N_("Hex files (*.hex)")) + QStringLiteral(";;") + Tr(N_("Все файлы (*)"));
}

QString TextFileFilter() {
  return QStringLiteral("*.txt (*.txt);;*.* (*)");
}

QString WithExtension(const QString& Path, const QString& Extension) {
  if (Path.endsWith(Extension, Qt::CaseInsensitive)) return Path;
  return Path + Extension;
}

int ArchiveKindOfFilter(const QString& ChosenFilter) {
  const QStringList Filters = ArchiveFilter().split(QStringLiteral(";;"));
  // A filter not in the list gives indexOf -1, which max turns into 0, the crpt kind.
  return std::max<int>(0, static_cast<int>(Filters.indexOf(ChosenFilter)));
}

QString SaveName(const QString& Chosen, const QString& Extension) {
  // The suffix comes from the file name only: "report" becomes "report.crpt", while "report.txt"
  // stays as it is even with ".crpt" given.
  if (!QFileInfo(Chosen).suffix().isEmpty()) return Chosen;
  return WithExtension(Chosen, Extension);
}

void WriteWholeFile(const QString& Name, const QByteArray& Bytes) {
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    throw EUserError(
        Tr(N_("Не удалось записать файл \"%1\": %2")).arg(Name, File.errorString()));
  }
}

int ProgressPercent(qint64 Done, qint64 Total) {
  if (Total <= 0) return 0;
  const qint64 Scaled = Done * 100;
  qint64 Whole = Scaled / Total;
  const qint64 Rest = Scaled % Total;
  // Halves round to even: 1 of 8 is 12.5 and stays 12, 3 of 8 is 37.5 and becomes 38, and 1 of 3
  // gives 33.
  if (Rest * 2 > Total || (Rest * 2 == Total && Whole % 2 != 0)) ++Whole;
  return static_cast<int>(Whole);
}

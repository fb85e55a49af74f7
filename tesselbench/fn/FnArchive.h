#pragma once
// The rules of the FN archive export and of the document ranges: the range
// check, the file names and filters, the progress figure.

#include <QByteArray>
#include <QString>
#include <cstdint>

// Raises EUserError when the FN holds no document (its last number is 0).
void CheckFNHasDocuments(qint64 Last);
// Raises EUserError "Номер последнего документа не может быть меньше номера
// первого документа" when Last < First.
void CheckDocumentRange(qint64 First, qint64 Last);

// "Arc_%.16d_%.2d_%.2d": the FN's serial number (trimmed, read as a 64-bit
// number; 0 when it is none), the first and the last document number.
QString ArchiveFileName(const QString& Serial, qint64 First, qint64 Last);

// The filters of the archive export: 0 a crpt report, 1 a text report.
QString ArchiveFilter();
// The extension of a filter (".crpt", ".txt").
QString ArchiveExtension(int FilterIndex);
// The filter of a saved hex document.
QString HexFileFilter();
// The filter of a saved report memo.
QString TextFileFilter();

// The path with the extension appended, unless it ends with it already
// (whatever the case).
QString WithExtension(const QString& Path, const QString& Extension);

// The archive's kind (the filter's index: 0 crpt, 1 text) by the filter the
// user chose in the save dialog, whatever the name ends with.
int ArchiveKindOfFilter(const QString& ChosenFilter);

// The name a save button writes: the chosen one as it stands when it has an
// extension of its own ("doc.bin"), else with Extension appended.
QString SaveName(const QString& Chosen, const QString& Extension);
// Writes the bytes to the file through a temporary one that replaces it
// only when everything was written; raises EUserError "Не удалось записать
// файл \"%1\": %2" when the file cannot be written, leaving any older file as
// it was.
void WriteWholeFile(const QString& Name, const QByteArray& Bytes);

// Done of Total as a whole per cent, halves to even; 64-bit throughout, so a
// range up to 2^31-1 documents does not overflow. 0 for Total <= 0.
int ProgressPercent(qint64 Done, qint64 Total);

#pragma once
// The protected electronic control journal (ЭКЛЗ) of the older model. Once
// activated it takes every receipt and every shift closing as a document
// with its own number (КПК); its archive can be closed, after which the
// device opens no shift. Reports over ranges of shifts or dates, a shift's
// totals, its control tape and single documents are printed on the tape, or
// read by a program as a stream of lines: a data request starts the stream,
// each data command gives the next line, error 169 tells its end, and the
// interrupt command ends it at any time.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vkkt {

// Document types of the journal: the receipt types 0..3 (sale, buy, return
// of sale, return of buy), the shift closing and the activation.
constexpr int kJournalShiftClosing = 4;
constexpr int kJournalActivation = 5;

struct TJournalDocument {
  int KPK = 0;
  int Shift = 0;  // the shift it belongs to; 0 for the activation
  QDateTime Time;
  int Type = 0;
  std::int64_t Total = 0;  // kopecks (receipts)
  std::array<std::int64_t, 16> Departments{};  // kopecks by department (receipts)
  // A shift closing: the shift's totals by receipt type.
  std::array<std::int64_t, 4> Totals{};
};

struct TJournal {
  QString Number = QStringLiteral("0012345678");  // the journal's own registration number
  QString Version = QStringLiteral("ЭКЛЗ-В 01.05");
  bool Activated = false;
  bool ArchiveClosed = false;
  int ResultCode = 0;  // the error code a program set (SetEKLZResultCode)
  int LastKPK = 0;
  std::vector<TJournalDocument> Documents;
  // The stream a data request started (not part of the saved state).
  std::optional<QStringList> Stream;
  qsizetype StreamAt = 0;

  const TJournalDocument* Find(int KPK) const;
  // The closing record of a shift, or null while it is open or unknown.
  const TJournalDocument* ShiftClosing(int Shift) const;
  // The totals by receipt type of a shift's receipts.
  std::array<std::int64_t, 4> ShiftTotals(int Shift) const;

  QJsonObject ToJson() const;
  // False and the reason (translated) for data that are not a journal.
  bool FromJson(const QJsonObject& Object, QString& Why);
};

}  // namespace vkkt

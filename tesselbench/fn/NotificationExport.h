#pragma once
// Reading notifications of the sale of marked goods out of the FN and
// exporting them to the marking operator's report file, as driver call
// sequences without widgets. The FN is told that a notification was read
// only after the file holding it has been written.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TDriver;

// One whole notification.
struct TReadNotification {
  std::uint32_t Number = 0;
  QByteArray Data;
};

// Reads the next notification block by block (FNReadNotificationBlock).
// Nothing when the FN has none left (result 8) or when the first block does
// not start at offset 0. Any other failing call ends through Check. A block
// that is empty, starts at another offset than the bytes read so far,
// belongs to another notification, or runs past the notification's size,
// and a size below 4 or above 65535 bytes, are refused with EUserError: the
// loop always ends.
std::optional<TReadNotification> ReadNotification(TDriver& Driver);

// The FFD version for the report file: model 19 keeps it in table 10, row
// 1, field 4; the other models of the second type but 37 in table 10, row
// 1, field 29; all others in table 17, row 1, field 17.
int GetFFDVersion(TDriver& Driver);

// What the export page asked for.
struct TNotificationRequest {
  bool All = false;  // "Выгрузить все уведомления"
  qint64 First = 1;  // "Номер первого увед.:"
  qint64 Count = 1;  // "Кол-во уведомлений:"
};

// How the export talks to its page; a member left empty does nothing.
struct TNotificationExportUi {
  std::function<void(int Position, int Maximum)> Progress;
  std::function<void(int Percent)> Percent;
  std::function<void()> ProcessEvents;
  std::function<bool()> StopRequested;
  // The save dialog with the proposed name (the default extension is
  // "crpt2"); nothing when the user cancels.
  std::function<std::optional<QString>(const QString& Proposed)> SaveFileName;
};

enum class TExportResult { NothingRead, Cancelled, Saved };

// The export: reads the notifications asked for (stopping at a number the
// FN serves a second time), checks each one's CRC, writes the file and then
// confirms each notification to the FN. Stopping raises EUserError
// "Прервано пользователем": while reading, nothing is written and nothing
// confirmed; while confirming, the file stays and only the notifications
// confirmed so far are confirmed.
TExportResult ExportNotifications(TDriver& Driver, const TNotificationRequest& Request,
                                  const TNotificationExportUi& Ui);

// The proposed file name: the FN serial (trimmed), the first and the last
// number, joined by "_".
QString NotificationFileName(const QString& FNSerial, std::uint32_t First, std::uint32_t Last);

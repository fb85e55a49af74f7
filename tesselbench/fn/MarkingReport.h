#pragma once
// The result lines of the marking page ("КТ 2") without widgets: what the
// FN and the marking server said of a code, the marking work status, and
// the notification reading's single steps.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The local-check block (empty when the local check did not run, -1) and
// the server block (empty when no server check ran, -1).
QStringList LocalCheckLines(int LocalResult, int LocalError, int MarkingType2);
QStringList ServerCheckLines(int ServerCode, int ServerStatus, const QString& TlvHex);
// "Сохраненный результат проверки КМ: " and the status's five lines.
QStringList SavedResultLines(int ServerStatus);

struct TMarkingWorkStatus {
  int CheckStatus = 0, NotificationStatus = 0, CommandFlags = 0, SavedCount = 0,
      RealizationCount = 0, StorageSize = 0, MessageCount = 0;
};
QStringList WorkStatusLines(const TMarkingWorkStatus& S);

// "Начать чтение уведомлений", "Прочитать блок уведомления" and
// "Прочитать уведомление".
QStringList NotificationBeginLines(int Count, qint64 Number, int Size);
QStringList NotificationBlockLines(qint64 Number, int Offset, int Size, const QByteArray& Block);
QStringList NotificationLines(std::uint32_t Number, std::uint16_t Crc, const QByteArray& Data);

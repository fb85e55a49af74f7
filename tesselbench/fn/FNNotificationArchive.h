#pragma once
// The report of sold marked goods for the marking operator: the
// notifications read from the FN, checked one by one, and the ".crpt2" file
// they are written to.
//
// File layout (numbers little-endian):
//   0    66  the title, CP866, padded with blanks
//   66  256  the program's identification, CP866, padded or cut
//   322  20  the KKT's registration number, padded or cut
//   342  16  the FN's serial number, padded or cut
//   358   1  the FFD version
//   359   4  the number of the first notification in the file
//   363   4  the number of the last one
//   367   4  the count of notifications
//   371   4  CRC-32 (zlib's) of the file, see FileCrc
//   375      the records (TNotification::GetData), in the order read
// Text is converted to CP866 first and then padded or cut by bytes, so that
// every field keeps its size whatever characters it holds.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "tesselbench/fn/Notifications.h"

class TFNNotificationArchive {
 public:
  TFNNotificationArchive(QString ProgName, int FFDVersion, QString FNSerial, QString RNM);

  // Checks the notification and adds it. Raises EUserError "Notification N:
  // Invalid CRC" when bytes 3-4 do not hold its CRC, and a length error for
  // data shorter than 4 bytes or longer than 65535; a refused notification
  // is not added.
  void Add(std::uint32_t Number, const QByteArray& Data);
  const TNotifications& Notifications() const { return FNotifications; }
  int Count() const { return FNotifications.Count(); }

  // The whole file as SaveToFile writes it. Raises EUserError "Нет ни одного
  // уведомления" when there is none.
  QByteArray FileBytes() const;
  // Writes the file (overwriting) in one step: a failure leaves no file
  // half-written and raises EUserError with the reason.
  void SaveToFile(const QString& FileName) const;

  static constexpr int kHeaderSize = 375;
  static constexpr int kCrcOffset = 371;
  // CRC-32 of a file whose CRC field holds zeros: offsets 0 to 369 and 374
  // to the end. The range leaves out 370..373 (the last byte of the count
  // and three of the CRC field) and takes the CRC field's last byte, which
  // is zero while the sum is made; the receiving side computes it so.
  static std::uint32_t FileCrc(const QByteArray& File);

  // "Varkon: Tessel " and the program's file version.
  static QString ProgramIdentification();

 private:
  QString FProgName;
  QString FRNM;
  QString FFNSerial;
  int FFFDVersion;
  TNotifications FNotifications;
};

/*
 * Builds the marked-goods report file. Add checks each notification's size and stored CRC before
 * TNotifications keeps it. FileBytes lays out the fixed header, the records and the file CRC, and
 * SaveToFile writes the result through QSaveFile. The header fields come from the constructor and
 * stay fixed; only the notification list grows.
 */
#include "tesselbench/fn/FNNotificationArchive.h"

#include <QSaveFile>

#include "Version.h"
#include "common/text/CodePage.h"
#include "common/text/Crc.h"
#include "common/text/Intl.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The text in CP866, padded with blanks or cut to Size bytes.
QByteArray Field(const QString& Text, int Size) {
  // left(Size) cuts the CP866 bytes, so Size - Out.size() is never negative; a text of 3 CP866
  // bytes with Size 16 gets 13 blanks.
  const std::string Oem = varkon::Utf8ToCp866(Text.toStdString());
  QByteArray Out = QByteArray::fromStdString(Oem).left(Size);
  Out.append(QByteArray(Size - Out.size(), ' '));
  return Out;
}

}  // namespace

TFNNotificationArchive::TFNNotificationArchive(QString ProgName, int FFDVersion, QString FNSerial,
                                               QString RNM)
    : FProgName(std::move(ProgName)),
      FRNM(std::move(RNM)),
      FFNSerial(std::move(FNSerial)),
      FFFDVersion(FFDVersion) {}

void TFNNotificationArchive::Add(std::uint32_t Number, const QByteArray& Data) {
  if (Data.size() < TNotification::kMinSize || Data.size() > TNotification::kMaxSize) {
    throw EUserError(Tr(N_("Уведомление %1: неверный размер %2")).arg(Number).arg(Data.size()));
  }
  // The candidate is built only to compare the CRC it stores with the one it computes; nothing is
  // kept unless both match.
  const TNotification Candidate(Number, Data);
  if (Candidate.StoredCRC() != Candidate.GetCRC())
    throw EUserError(Tr(N_("Notification %1: Invalid CRC")).arg(Number));
  FNotifications.Add(Number, Data);
}

QString TFNNotificationArchive::ProgramIdentification() {
  return QStringLiteral("Varkon: Tessel ") + QStringLiteral(VARKON_FILE_VERSION);
}

std::uint32_t TFNNotificationArchive::FileCrc(const QByteArray& File) {
  const std::string_view Bytes(File.constData(), static_cast<std::size_t>(File.size()));
  // The second Crc32 call continues from the first result, so the two ranges sum as one stream; a
  // 380-byte file sums bytes 0..369 and then 374..379.
  std::uint32_t Crc = varkon::Crc32(Bytes.substr(0, std::min<std::size_t>(370, Bytes.size())));
  if (Bytes.size() > 374) Crc = varkon::Crc32(Bytes.substr(374), Crc);
  return Crc;
}

QByteArray TFNNotificationArchive::FileBytes() const {
  const int Count = FNotifications.Count();
  if (Count == 0) throw EUserError(Tr(N_("Нет ни одного уведомления")));
  QByteArray File;
  File += Field(QStringLiteral("Отчет о реализации маркированного товара"), 66);
  File += Field(FProgName, 256);
  File += Field(FRNM, 20);
  File += Field(FFNSerial, 16);
  File += Int2ValueTLV(1, static_cast<std::uint64_t>(FFFDVersion));
  File += Int2ValueTLV(4, FNotifications.Items(0).Number());
  File += Int2ValueTLV(4, FNotifications.Items(Count - 1).Number());
  File += Int2ValueTLV(4, static_cast<std::uint64_t>(Count));
  // A zero placeholder at kCrcOffset, so the sum made below sees a zeroed field; appending in this
  // order brings the header to kHeaderSize before the records.
  File += Int2ValueTLV(4, 0);
  for (int I = 0; I < Count; ++I) File += FNotifications.Items(I).GetData();
  File.replace(kCrcOffset, 4, Int2ValueTLV(4, FileCrc(File)));
  return File;
}

void TFNNotificationArchive::SaveToFile(const QString& FileName) const {
  const QByteArray Bytes = FileBytes();
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    throw EUserError(Tr(N_("Не удалось записать файл \"%1\": %2")).arg(FileName, File.errorString()));
  }
}

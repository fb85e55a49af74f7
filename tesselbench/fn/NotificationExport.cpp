/*
 * Reads marked-goods notifications from the FN block by block and collects them in a report
 * archive. Only after that archive is saved to the chosen file is each one confirmed to the FN by
 * number and CRC. ReadNotification assembles one notification and refuses inconsistent blocks.
 * ExportNotifications runs it in a loop after FNBeginReadNotifications, reports progress over
 * twice the requested count, and checks for a stop after each step. Failures reach the page as
 * exceptions from Check or as EUserError.
 */
#include "tesselbench/fn/NotificationExport.h"

#include <climits>
#include <set>

#include "common/text/Intl.h"
#include "driver/ResultCodes.h"
#include "tesselbench/fn/FNNotificationArchive.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

[[noreturn]] void Interrupted() {
  throw EUserError(Tr(N_("Прервано пользователем")));
}

bool Stopped(const TNotificationExportUi& Ui) {
  // An unset StopRequested counts as no stop.
  return Ui.StopRequested && Ui.StopRequested();
}

}  // namespace

std::optional<TReadNotification> ReadNotification(TDriver& Driver) {
  TReadNotification Out;
  qint64 Size = 0;
  // Every block brings at least one byte of at most 65535.
  for (int Blocks = 0; Blocks <= TNotification::kMaxSize; ++Blocks) {
    const int Code = Driver->FNReadNotificationBlock();
    // End of data ends the reading with nothing, even part-way through a notification, whose bytes
    // read so far are dropped.
    if (Code == kResultEndOfData) return std::nullopt;
    Check(Code);
    const qint64 Offset = Driver->DataOffset();
    const QByteArray Block = Driver->DataBlock();
    const auto Number = static_cast<std::uint32_t>(Driver->NotificationNumber());
    // The first block fixes the number and the size that every later block is checked against.
    if (Out.Data.isEmpty()) {
      // A notification starts at offset 0.
      if (Offset != 0) return std::nullopt;
      Size = Driver->NotificationSize();
      Out.Number = Number;
      if (Size < TNotification::kMinSize || Size > TNotification::kMaxSize) {
        throw EUserError(Tr(N_("Уведомление %1: неверный размер %2")).arg(Number).arg(Size));
      }
    } else if (Number != Out.Number) {
      throw EUserError(Tr(N_("Уведомление %1: блок другого уведомления (%2)"))
                           .arg(Out.Number)
                           .arg(Number));
    } else if (Offset != Out.Data.size()) {
      throw EUserError(Tr(N_("Уведомление %1: блок со смещением %2 вместо %3"))
                           .arg(Out.Number)
                           .arg(Offset)
                           .arg(Out.Data.size()));
    }
    if (Block.isEmpty())
      throw EUserError(Tr(N_("Уведомление %1: пустой блок данных")).arg(Out.Number));
    // For example, with size 100 and 80 bytes held, a 30-byte block is refused, and a 20-byte one
    // completes the notification.
    if (Out.Data.size() + Block.size() > Size) {
      throw EUserError(
          Tr(N_("Уведомление %1: данные длиннее его размера %2")).arg(Out.Number).arg(Size));
    }
    Out.Data += Block;
    if (Out.Data.size() == Size) return Out;
  }
  throw EUserError(Tr(N_("Уведомление %1: неверный размер %2")).arg(Out.Number).arg(Size));
}

int GetFFDVersion(TDriver& Driver) {
  const int Model = Driver.GetModelID();
  if (Model == 19) return Driver.ReadTableInt(10, 1, 4);
  if (TDriver::IsModelType2Id(Model) && Model != 37) return Driver.ReadTableInt(10, 1, 29);
  return Driver.ReadTableInt(17, 1, 17);
}

QString NotificationFileName(const QString& FNSerial, std::uint32_t First, std::uint32_t Last) {
  return FNSerial.trimmed() + QLatin1Char('_') + QString::number(First) + QLatin1Char('_') +
         QString::number(Last);
}

TExportResult ExportNotifications(TDriver& Driver, const TNotificationRequest& Request,
                                  const TNotificationExportUi& Ui) {
  const QString Serial = Driver.ReadTableStr(18, 1, 4);
  const QString Rnm = Driver.ReadTableStr(18, 1, 3);
  TFNNotificationArchive Archive(TFNNotificationArchive::ProgramIdentification(),
                                 GetFFDVersion(Driver), Serial, Rnm);

  const auto Progress = [&Ui](int Position, int Maximum) {
    if (Ui.Progress) Ui.Progress(Position, Maximum);
  };
  const auto Percent = [&Ui](int Value) {
    if (Ui.Percent) Ui.Percent(Value);
  };
  Progress(0, 0);
  Percent(0);
  Check(Driver->FNBeginReadNotifications());
  const qint64 FirstAvailable = Driver->NotificationNumber();
  const qint64 Available = Driver->NotificationCount();
  // With All, the count is all the FN reports as available; otherwise the requested count,
  // shortened by the numbers below the first one still available.
  qint64 Count = Request.All ? Available : Request.Count;
  // For example, First 5, Count 10 and a first available of 8: numbers 5 to 7 are gone, so 7 are
  // asked for.
  if (!Request.All && Request.First < FirstAvailable) Count -= FirstAvailable - Request.First;
  // Nothing to read is nothing to export; more than the FN holds ends when
  // it has none left.
  if (Count <= 0) return TExportResult::NothingRead;
  // Half the bar is for reading and half for confirming; both values passed to Progress are capped
  // at INT_MAX.
  const qint64 Steps = Count * 2;  // reading and confirming
  const auto Step = [&](qint64 Done) {
    Progress(static_cast<int>(std::min<qint64>(Done, INT_MAX)),
             static_cast<int>(std::min<qint64>(Steps, INT_MAX)));
    Percent(ProgressPercent(Done, Steps));
  };
  Step(0);

  std::set<std::uint32_t> Seen;
  // The loop also ends when ReadNotification has nothing more, so fewer than Count may be
  // archived.
  while (Archive.Count() < Count) {
    const std::optional<TReadNotification> Read = ReadNotification(Driver);
    if (!Read) break;
    // The FN serves each notification once per reading; one seen again means
    // it has gone round them all.
    if (!Seen.insert(Read->Number).second) break;
    // Numbers below First are read and marked seen but not archived, so they do not count toward
    // Count.
    if (Request.All || Read->Number >= Request.First) {
      Archive.Add(Read->Number, Read->Data);
      Step(Archive.Count());
    }
    // A stop here throws before anything is written or confirmed.
    if (Stopped(Ui)) Interrupted();
    if (Ui.ProcessEvents) Ui.ProcessEvents();
  }
  if (Archive.Count() == 0) return TExportResult::NothingRead;

  const TNotifications& List = Archive.Notifications();
  const QString Proposed =
      NotificationFileName(Serial, List.Items(0).Number(), List.Items(List.Count() - 1).Number());
  const std::optional<QString> FileName =
      Ui.SaveFileName ? Ui.SaveFileName(Proposed) : std::nullopt;
  // Cancelling after reading leaves every notification unconfirmed.
  if (!FileName || FileName->isEmpty()) return TExportResult::Cancelled;
  Archive.SaveToFile(*FileName);

  for (int I = 0; I < List.Count(); ++I) {
    const TNotification& N = List.Items(I);
    Driver->SetNotificationNumber(static_cast<int>(N.Number()));
    Driver->SetCheckSum(N.GetCRC());
    Check(Driver->FNConfirmNotificationRead());
    // Confirmation steps follow the reading ones: with three notifications, the first confirmation
    // reports step 4.
    Step(List.Count() + I + 1);
    if (Stopped(Ui)) Interrupted();
  }
  return TExportResult::Saved;
}

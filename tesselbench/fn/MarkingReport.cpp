/*
 * Turns the numbers the marking calls return into translated report lines. Each code is written as
 * its number, a comma and its text from the gs1 tables, and multi-line bit-mask texts are split at
 * CR LF into separate list entries. The functions keep no state; the local and server blocks yield
 * an empty list when given -1.
 */
#include "tesselbench/fn/MarkingReport.h"

#include "common/text/Intl.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

QString U(const std::string& Text) {
  return QString::fromStdString(Text);
}

// The CR LF lines of a bit-mask text as list lines.
QStringList Lines(const std::string& Text) {
  // A text without CR LF stays one line; a text ending in CR LF leaves a trailing empty line,
  // since empty parts are kept.
  return U(Text).split(QStringLiteral("\r\n"));
}

// For example, code 5 gives "5, " followed by its text.
QString CodeAndText(int Code, const std::string& Text) {
  return QString::number(Code) + QStringLiteral(", ") + U(Text);
}

}  // namespace

QStringList LocalCheckLines(int LocalResult, int LocalError, int MarkingType2) {
  // -1 means the local check did not run, so not even the header line is shown.
  if (LocalResult == -1) return {};
  QStringList Out{Tr(N_("Статус локальной проверки    : ")) + QString::number(LocalResult)};
  Out << Lines(gs1::CheckItemLocalResultText(LocalResult));
  Out << Tr(N_("Результат локальной проверки : ")) +
             CodeAndText(LocalError, gs1::CheckItemLocalErrorText(LocalError));
  Out << Tr(N_("Распознанный тип КМ          : ")) +
             CodeAndText(MarkingType2, gs1::MarkingType2Text(MarkingType2));
  return Out;
}

QStringList ServerCheckLines(int ServerCode, int ServerStatus, const QString& TlvHex) {
  // -1 means no server check ran.
  if (ServerCode == -1) return {};
  QStringList Out{Tr(N_("Код ответа ФН на команду онлайн-проверки: ")) +
                  CodeAndText(ServerCode, gs1::KMServerErrorCodeText(ServerCode))};
  // Only a zero answer carries a check result and the server's TLV data; code 32 carries an error
  // reason in ServerStatus instead; any other code shows only its one line.
  if (ServerCode == 0) {
    Out << Tr(N_("Результат проверки КМ        : ")) + QString::number(ServerStatus);
    Out << Lines(gs1::KMServerCheckingStatusText(ServerStatus));
    Out << Tr(N_("Реквизиты ответа сервера     : ")) + TlvHex;
  } else if (ServerCode == 32) {
    Out << Tr(N_("Причина ошибки")) + CodeAndText(ServerStatus, gs1::KMServerErrorReasonText(ServerStatus));
  }
  return Out;
}

QStringList SavedResultLines(int ServerStatus) {
  QStringList Out{Tr(N_("Сохраненный результат проверки КМ: ")) + QString::number(ServerStatus)};
  Out << Lines(gs1::KMServerCheckingStatusText(ServerStatus));
  return Out;
}

QStringList WorkStatusLines(const TMarkingWorkStatus& S) {
  // Seven lines in a fixed order; the command flags and the counts are bare numbers, the rest are
  // codes with their texts.
  return {
      Tr(N_("Состояние проверки КМ               : ")) +
          CodeAndText(S.CheckStatus, gs1::MCCheckStatusText(S.CheckStatus)),
      Tr(N_("Сост. по форм. уведомления          : ")) +
          CodeAndText(S.NotificationStatus, gs1::MCNotificationStatusText(S.NotificationStatus)),
      Tr(N_("Флаги разрешения команд работы с КМ : ")) + QString::number(S.CommandFlags),
      Tr(N_("Кол-во сохр. результатов проверки КМ: ")) + QString::number(S.SavedCount),
      Tr(N_("Кол-во КМ, вкл. в уведомление о реализации: ")) + QString::number(S.RealizationCount),
      Tr(N_("Заполнение области хранения уведомлений   : ")) +
          CodeAndText(S.StorageSize, gs1::MCStorageSizeText(S.StorageSize)),
      Tr(N_("Количество уведомлений в очереди: ")) + QString::number(S.MessageCount),
  };
}

QStringList NotificationBeginLines(int Count, qint64 Number, int Size) {
  return {Tr(N_("Количество уведомлений    : ")) + QString::number(Count),
          Tr(N_("Номер первого уведомления : ")) + QString::number(Number),
          Tr(N_("Размер первого уведомления: ")) + QString::number(Size)};
}

QStringList NotificationBlockLines(qint64 Number, int Offset, int Size, const QByteArray& Block) {
  // The label and the hex text of the block stand on separate lines, so a long block does not
  // extend the label's line.
  return {Tr(N_("Номер текущего уведомления   : ")) + QString::number(Number),
          Tr(N_("Смещение текущего уведомления: ")) + QString::number(Offset),
          Tr(N_("Размер текущего уведомления  : ")) + QString::number(Size),
          Tr(N_("Блок данных                  : ")), BytesToHexText(Block)};
}

QStringList NotificationLines(std::uint32_t Number, std::uint16_t Crc, const QByteArray& Data) {
  // The CRC is shown in decimal, and the data follows its label on a line of its own.
  return {Tr(N_("Уведомление: ")) + QString::number(Number),
          Tr(N_("CRC: ")) + QString::number(Crc), Tr(N_("Данные:")), BytesToHexText(Data)};
}

/*
 * Holds the command page's logic without widgets. ParseRawCommand turns the typed hexadecimal text
 * into bytes and refuses an empty result. TCommandScan sends one code per Step under the driver's
 * lock and keeps the scan's lines and sent codes between calls, so the caller can process events
 * between steps. ModemParams is a fixed table that ReadAllModemParameters walks, reading each
 * readable entry under its own lock until a read fails or a stop is asked.
 */
#include "tesselbench/pages/RawCommands.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "driver/ResultCodes.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The value text's limit that ModemValueLimit never goes below.
constexpr int kModemValueLimit = 200;

}  // namespace

QByteArray ParseRawCommand(const QString& Text) {
  const QByteArray Bytes = HexTextToBytes(Text);
  // Text with no bytes in it is refused here, so no empty exchange is sent.
  if (Bytes.isEmpty()) throw EUserError(Tr("Команда не задана"));
  return Bytes;
}

QString TCommandScan::ConfirmationText() {
  // The line break is CR LF.
  return Tr("Устройству будут переданы все коды команд от 00 до FF (кроме 16) без параметров.\r\n"
            "Продолжить?");
}

bool TCommandScan::Step(IDriver& Driver) {
  // The heading is added on the first call only, while the list is still empty.
  if (FLines.isEmpty()) FLines.append(Tr("Неподдерживаемые команды"));
  // Skipping 0x16 before the stop test means a scan that reaches 0x16 goes straight on to 0x17.
  if (FNext == kSkippedCode) ++FNext;
  if (FStopped || FNext > 0xFF) {
    FFinished = true;
    return false;
  }
  // The code is taken and the counter advanced before sending, so a failed send is never retried.
  const int Command = FNext++;
  FSent.push_back(Command);
  int Code = 0;
  {
    // The lock covers the mode, the bytes and the exchange together, so no other driver call can
    // fall between them.
    const auto Lock = Driver.Lock();
    Driver.SetBinaryConversion(1);
    // A single code is sent as two lowercase hex digits, e.g. 10 gives "0a".
    Driver.SetTransferBytes(QStringLiteral("%1").arg(Command, 2, 16, QLatin1Char('0')));
    Code = Driver.ExchangeBytes();
  }
  // An unsupported command only adds a line and the scan goes on; any other non-negative code is
  // passed over.
  if (Code == kResultCommandNotSupported) {
    FLines.append(QStringLiteral("%1").arg(Command, 2, 16, QLatin1Char('0')));
  } else if (Code < 0) {
    // The signed code: a link failure of -1 reads "Error: -1", not FFFFFFFF.
    FLines.append(QStringLiteral("Error: %1").arg(Code));
    FFinished = true;
    return false;
  }
  // Checking again after the send lets the step that sends 0xFF return false at once, without a
  // further empty call.
  if (FNext == kSkippedCode) ++FNext;
  if (FNext > 0xFF) {
    FFinished = true;
    return false;
  }
  return true;
}

bool TModemParam::Readable() const {
  // "R" and "RW" are readable; "W" is not.
  return Access[0] == 'R';
}

QString TModemParam::ItemText() const {
  // The name is translated only here, e.g. "207 [R] " followed by the translated name.
  return QStringLiteral("%1 [%2] %3").arg(Number).arg(QLatin1String(Access), Tr(Name));
}

const std::vector<TModemParam>& ModemParams() {
  // Built once on first use; the entries are sorted by number, and the numbers jump from 13 to
  // 200.
  static const std::vector<TModemParam> Params = {
      {0, "R", N_("версия ПО")},
      {1, "RW", N_("пин-код  сим карты")},
      {2, "RW", N_("APN строка для включения GPRS")},
      {3, "RW", N_("логин для подключения   GPRS")},
      {4, "RW", N_("пароль для подключения   GPRS")},
      {5, "RW", N_("адрес сервера")},
      {6, "RW", N_("сообщение от сервера")},
      {7, "RW", N_("строка OKVED")},
      {8, "RW", N_("пин-код  сим карты 2")},
      {9, "RW", N_("APN строка для включения GPRS 2")},
      {10, "RW", N_("логин для подключения GPRS 2")},
      {11, "RW", N_("пароль для подключения GPRS 2")},
      {12, "RW", N_("SSID сети")},
      {13, "RW", N_("пароль сети")},
      {200, "RW", N_("текущие правила передачи отчетов")},
      {201, "RW", N_("интервал пинга")},
      {202, "RW", N_("токен")},
      {203, "RW", N_("регистрационный номер")},
      {204, "RW", N_("тип кассы")},
      {205, "RW", N_("идентификатор ККМ")},
      {206, "RW", N_("результат выполнения ЭХО запроса")},
      {207, "R", N_("время инициализации модема")},
      {208, "R", N_("время передачи сообщения на сервер и получения ответа")},
      {209, "R", N_("ошибка при передаче данных")},
      {210, "R", N_("состояние очереди 1-пусто, 0-есть")},
      {211, "R", N_("работа в онлайне")},
      {212, "RW", N_("канал передачи данных")},
      {213, "RW", N_("версия КЛ")},
      {214, "W", N_("перейти на следующий документ в очереди")},
      {220, "RW", N_("сообщение от сервера")},
      {221, "W", N_("имитация логической блокировки сервера")},
      {230, "R", N_("состояние КЛ")},
      {231, "R", N_("количество смен и чеков в очереди на отправку")},
      {232, "R", N_("последний отправленный чек и смена")},
      {235, "R", N_("код ответ сервера")},
      {240, "RW", N_("состояние ручного управления модемом (0-модем выключен, 1-модем включен)")},
      {241, "RW", N_("запрос ответа от сервера")},
      {248, "R", N_("температура модуля")},
      {249, "R", N_("уровень сигнала модема при последней передаче данных")},
      {250, "R", N_("запрос напряжения Vext")},
      {251, "R", N_("запрос напряжения  Vin")},
      {252, "R", N_("запрос напряжения  Vp")},
      {253, "R", N_("запрос напряжения  Vaux")},
  };
  return Params;
}

int ReadAllModemParameters(IDriver& Driver, const std::function<void(const QString&)>& AddLine,
                           const std::function<bool()>& Stopped) {
  for (const TModemParam& Param : ModemParams()) {
    if (!Param.Readable()) continue;
    // A stop returns 0, the same as a full read, and keeps the lines already added.
    if (Stopped && Stopped()) return 0;
    QString Value;
    {
      // Each parameter takes its own lock, so other driver calls can run between reads.
      const auto Lock = Driver.Lock();
      Driver.SetParameterNumber(Param.Number);
      // The value is read only after a successful read; a non-zero code returns at once.
      if (const int Code = Driver.ReadModemParameter()) return Code;
      Value = Driver.ParameterValue();
    }
    AddLine(Param.ItemText() + QStringLiteral(": ") + Value);
  }
  return 0;
}

int ModemValueLimit(int ShownLength) {
  // For example, a shown length of 350 gives 350, and 120 gives 200.
  return std::max(kModemValueLimit, ShownLength);
}

/*
 * Widget-free helpers of the status and fiscalization pages. Each takes its inputs as arguments
 * and keeps no state, except TTimeoutRaise, which holds the driver's old time-out until it is
 * destroyed. The minimisation helpers all read the one kMinimize table, so the page's boxes, the
 * shown mask and the merged value stay in step.
 */
#include "tesselbench/fn/FnFiscalization.h"

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "tesselbench/shell/CodeTables.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

constexpr TBitText kMinimize[] = {
    {0, N_("Не формировать тег 1048  \"Наименование пользователя\"")},
    {1, N_("Не формировать тег 1018 \"ИНН пользователя\"")},
    {2, N_("Не формировать тег 1009 \"Адрес расчетов\"")},
    {3, N_("Не формировать тег 1187 \"Место расчетов\"")},
    {4, N_("Не формировать тег 1200 \"Сумма НДС за предмет расчета\"")},
    {5, N_("Не формировать автоматически тег 1212 \"Признак предмета расчета\" (только для ФФД "
           "1.05)")},
    {10, N_("Не формировать тег 1199 \"Ставка НДС\"")},
    {11, N_("Не формировать тег 1060 \"Адрес сайта ФНС\"")},
    {12, N_("Формировать тег 1200 \"Сумма НДС за предмет расчета\"")},
};

}  // namespace

int InnLengthOfType(int InnType) {
  return InnType == 1 ? 10 : 12;
}

void CheckInnLength(const QString& Inn, int InnType) {
  if (Inn.size() == InnLengthOfType(InnType)) return;
  throw EUserError(InnType == 1 ? Tr(N_("Длина ИНН должна быть 10 символов"))
                                : Tr(N_("Длина ИНН должна быть 12 символов")));
}

bool NeedsOsu(int WorkMode, int WorkModeEx) {
  // 0xC0 holds bits 6 and 7, so WorkMode 0x40 alone is enough.
  return (WorkMode & 0xC0) != 0 || (WorkModeEx & 0x80) != 0;
}

TOsuQuestion OsuQuestionOf(int Code, int Status) {
  if (Code == 51 || Code == 55) return TOsuQuestion::Firmware;
  if (Code != 0) return TOsuQuestion::Failed;
  // Codes 51 and 55 win over any status; Status is looked at only when Code is 0, where 255 gives
  // NoOsu.
  return Status == 255 ? TOsuQuestion::NoOsu : TOsuQuestion::None;
}

QString OsuQuestionText(TOsuQuestion Question) {
  switch (Question) {
    case TOsuQuestion::Firmware:
      return TrLines(N_("Текущая прошивка ККТ \r\nне поддерживает следующие параметры: \r\n ККТ в "
                   "обществ. питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым "
                   "автоматом.\r\nПродолжить в любом случае?"));
    case TOsuQuestion::NoOsu:
      return TrLines(N_("ФН не поддерживает ОСУ.\r\nСледующие параметры не поддерживаются:\r\n ККТ в "
                   "обществ. питании,\r\n Опт. торговля с организациями и ИП,\r\n ККТ с торговым "
                   "автоматом.\r\nПродолжить в любом случае?"));
    default:
      return {};
  }
}

std::uint32_t ParseReasonCodeEx(const QString& Text) {
  const QString T = Text.trimmed();
  // Only 1 to 10 decimal digits pass, so signs and inner blanks are refused before conversion: "
  // 12 " gives 12, and "4294967296" passes here but fails the bound below.
  bool Ok = !T.isEmpty() && T.size() <= 10;
  for (QChar C : T) Ok = Ok && C >= QLatin1Char('0') && C <= QLatin1Char('9');
  const qulonglong V = Ok ? T.toULongLong(&Ok) : 0;
  if (!Ok || V > 0xFFFFFFFFull) {
    throw EUserError(QString::fromUtf8(_("Некорректное значение в поле \"%1\""))
                         .arg(Tr(N_("Коды причин изменения сведений о ККТ"))));
  }
  return static_cast<std::uint32_t>(V);
}

TTimeoutRaise::TTimeoutRaise(IDriver& Driver, int Floor) : FDriver(Driver), FSaved(Driver.Timeout()) {
  // The time-out is only raised, never lowered: 3000 with Floor 10000 becomes 10000, and 20000
  // stays. The destructor writes FSaved back either way.
  if (FSaved < Floor) FDriver.SetTimeout(Floor);
}

TTimeoutRaise::~TTimeoutRaise() {
  FDriver.SetTimeout(FSaved);
}

std::span<const TBitText> MinimizeBits() {
  return kMinimize;
}

std::uint32_t MinimizeShownMask() {
  std::uint32_t Mask = 0;
  // The table's bits 0-5, 10, 11 and 12 give 0x1C3F.
  for (const TBitText& B : kMinimize) Mask |= 1u << B.Bit;
  return Mask;
}

std::uint32_t MergeMask(std::uint32_t Stored, std::uint32_t Checked, std::uint32_t Shown) {
  // Stored 0x40000001, Checked 0x2 and Shown 0x1C3F give 0x40000002: bit 30 is kept as stored, bit
  // 0 is cleared and bit 1 is set from the page.
  return (Stored & ~Shown) | (Checked & Shown);
}

QByteArray KeyUpdateCommand() {
  return QByteArray::fromHex("FEE10A0B0C0D");
}

QString KeyUpdateResultText(const QByteArray& Payload) {
  if (Payload.isEmpty()) return {};
  QString Text;
  // The byte is read as signed char, so 0xFF and 0xFE reach the -1 and -2 cases.
  switch (static_cast<signed char>(Payload[0])) {
    case 0:
      Text = Tr(N_("Успешно. 0 ключей обновлено"));
      break;
    case 1:
      Text = Tr(N_("Успешно. 1 ключ обновлен"));
      break;
    case 2:
      Text = Tr(N_("Успешно. 2 ключа обновлено"));
      break;
    case -2:
      Text = TrLines(N_("Ошибка. См. напечатанное.\r\n Либо не поддерживается данной прошивкой,\r\n "
                   "либо ключи уже обновлены"));
      break;
    case -1:
      Text = Tr(N_("Нет связи с сервером ОКП"));
      break;
    default:
      Text = Tr(N_("Неизвестный ответ"));
  }
  return Tr(N_("Результат обновления ключей ОКП: ")) + Text;
}

QString FNUpdateKeysLine(int Code, int Status, const std::function<QString(int)>& FNError) {
  QString Text;
  if (Code == 0) {
    // The translated text carries %d, so it is replaced rather than passed to arg. The key count
    // is Status shifted right by two as unsigned, so Status 0x0D counts 3.
    Text = Tr(N_("ОБНОВЛЕНО КЛЮЧЕЙ: %d, ОШИБОК НЕТ"))
               .replace(QStringLiteral("%d"), QString::number(static_cast<unsigned>(Status) >> 2));
  } else if (Code == 254) {
    Text = Tr(N_("Обновление не требуется"));
  } else if (Code == 255) {
    Text = Tr(N_("НЕТ СВЯЗИ"));
  } else {
    Text = FNError ? FNError(Code) : GetFNErrorDescription(Code);
  }
  // Bit 1 takes precedence over bit 0, and either line is added whatever Code was; Status 0x0D,
  // with bit 0 set, adds the shorter line.
  if (Status & 0x02) {
    Text += QStringLiteral("\r\n") +
            Tr(N_("Обновление ключей проверки не выполнено. Обратитесь в службу технической "
                  "поддержки"));
  } else if (Status & 0x01) {
    Text += QStringLiteral("\r\n") + Tr(N_("Обновление ключей проверки не выполнено."));
  }
  return Text;
}

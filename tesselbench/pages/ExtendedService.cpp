/*
 * Holds the fixed six-byte service commands of the page, decodes the two answers that carry data,
 * and writes one table field under a temporary password. Answers start with two header bytes,
 * which both decoders skip before reading the payload.
 */
#include "tesselbench/pages/ExtendedService.h"

#include "common/text/CodePage.h"
#include "common/text/Intl.h"
#include "driver/IDriver.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Missing bytes are zero, so every command is exactly six bytes: Command(0xFE, 0xED) gives FE ED
// 00 00 00 00.
QByteArray Command(unsigned char B1, unsigned char B2, unsigned char B3 = 0, unsigned char B4 = 0,
                   unsigned char B5 = 0, unsigned char B6 = 0) {
  const char Bytes[] = {static_cast<char>(B1), static_cast<char>(B2), static_cast<char>(B3),
                        static_cast<char>(B4), static_cast<char>(B5), static_cast<char>(B6)};
  return QByteArray(Bytes, 6);
}

QString Malformed(const QByteArray& Answer) {
  return Tr("Неверный формат ответа: %1")
      .arg(QString::fromLatin1(Answer.toHex(' ').toUpper()));
}

bool IsTrimmed(char C) {
  // The cast keeps bytes from 0x80 up, which a signed char would make negative, from counting as
  // control characters.
  return static_cast<unsigned char>(C) <= 0x20 || C == '\x7F';
}

constexpr int kHeaderBytes = 2;
constexpr int kMaxValueBytes = 8;

}  // namespace

const std::vector<TServiceCommand>& ExtendedServiceCommands() {
  static const std::vector<TServiceCommand> Commands = {
      {N_("Перейти в режим DFU"), Command(0xFE, 0xED)},
      {N_("Отформатировать карту SD"), Command(0xFE, 0x04)},
      {N_("Установить дату последнего ФД"), Command(0xFE, 0xE2, 0x0A, 0x0B, 0x0C, 0x0D)},
      {N_("Включить 100 Мбит"), Command(0xFE, 0x0E, 0x01, 0x01)},
      {N_("Выключить 100 Мбит"), Command(0xFE, 0x0E, 0x01, 0x00)},
      {N_("Запрос версии прошивки платы"), Command(0xFE, 0xEB)},
      {N_("Поддержка ФН-ом ОСУ:"), Command(0xFE, 0x0F, 0x02)},
  };
  return Commands;
}

TServiceAnswer DecodeOsuSupport(const QByteArray& Answer) {
  TServiceAnswer Out;
  const qsizetype Count = Answer.size() - kHeaderBytes;
  // The value must have between one and eight bytes: a two-byte answer has no value, and nine
  // bytes would not fit in 64 bits.
  if (Answer.size() < kHeaderBytes + 1 || Count > kMaxValueBytes) {
    Out.Text = Malformed(Answer);
    return Out;
  }
  // Walks from the last value byte down so the first byte ends least significant: value bytes 01
  // 02 give 0x0201 = 513, shown as "513, Неизвестное значение".
  for (qsizetype I = Count; I-- > 0;)
    Out.Value = (Out.Value << 8) | static_cast<unsigned char>(Answer[kHeaderBytes + I]);
  Out.Ok = true;
  switch (Out.Value) {
    case 0:
      Out.Text = Tr("0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
      break;
    case 1:
      Out.Text = Tr("0x01, ФН поддерживает ОСУ и ОСУ активна");
      break;
    case 255:
      Out.Text = Tr("0xFF, ФН не поддерживает ОСУ");
      break;
    default:
      Out.Text = QString::number(Out.Value) + Tr(", Неизвестное значение");
      break;
  }
  return Out;
}

TServiceAnswer DecodeBoardVersion(const QByteArray& Answer) {
  TServiceAnswer Out;
  if (Answer.size() < kHeaderBytes) {
    Out.Text = Malformed(Answer);
    return Out;
  }
  QByteArray Text = Answer.mid(kHeaderBytes);
  while (!Text.isEmpty() && IsTrimmed(Text.front())) Text.remove(0, 1);
  while (!Text.isEmpty() && IsTrimmed(Text.back())) Text.chop(1);
  Out.Ok = true;
  Out.Text = QString::fromStdString(varkon::Cp1251ToUtf8(Text.toStdString()));
  return Out;
}

int SetServiceTableValue(IDriver& Driver, int Table, int Field, int Value) {
  const auto Lock = Driver.Lock();
  const int Password = Driver.Password();
  // The guard puts the caller's password back on every return, including the early one after
  // GetFieldStruct.
  struct TRestore {
    IDriver& D;
    int Password;
    ~TRestore() { D.SetPassword(Password); }
  } Restore{Driver, Password};
  Driver.SetTableNumber(Table);
  Driver.SetRowNumber(1);
  Driver.SetFieldNumber(Field);
  Driver.SetValueOfFieldInteger(Value);
  // A failing GetFieldStruct returns before the password is changed.
  if (const int Code = Driver.GetFieldStruct()) return Code;
  Driver.SetPassword(0);
  return Driver.WriteTable();
}

/*
 * Formats driver properties into report lines for the peripheral pages. Most functions only read
 * properties that the page's query has already filled. CashAcceptorRegisterLines instead issues
 * one read per banknote type itself. Both IBM reports share the status-byte block and the per-bit
 * breakdown.
 */
#include "tesselbench/pages/PeripheralReports.h"

#include <QLocale>

#include "common/text/Intl.h"
#include "driver/IDriver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

QString Mark(bool On) {
  return On ? QStringLiteral("x") : QStringLiteral(" ");
}

QString YesNo(bool On) {
  return On ? Tr("[да]") : Tr("[нет]");
}

// "%-10s %s": the value left-aligned in 10 characters, then the label.
QString ValueLine(const QString& Value, const char* Label) {
  // A negative width pads on the right: value "5" is followed by nine blanks, then one more before
  // the label.
  return QStringLiteral("%1 %2").arg(Value, -10).arg(Tr(Label));
}

QString IBMSeparator() {
  return QString(37, QLatin1Char('-'));
}

QString ByteLine(int Number, int Value) {
  // The value is shown in decimal and in lower-case hex without padding: 200 gives "200 = 0xc8h".
  return QStringLiteral("%1 %2: %3 = 0x%4h")
      .arg(Tr("Байт состояния"))
      .arg(Number)
      .arg(Value)
      .arg(Value, 0, 16);
}

QString FlagLine(bool On, const char* Text) {
  return QStringLiteral("[%1] %2").arg(Mark(On), Tr(Text));
}

// Any number outside 1..7 reads byte 8.
int StatusByte(IDriver& D, int Number) {
  switch (Number) {
    case 1:
      return D.IBMStatusByte1();
    case 2:
      return D.IBMStatusByte2();
    case 3:
      return D.IBMStatusByte3();
    case 4:
      return D.IBMStatusByte4();
    case 5:
      return D.IBMStatusByte5();
    case 6:
      return D.IBMStatusByte6();
    case 7:
      return D.IBMStatusByte7();
    default:
      return D.IBMStatusByte8();
  }
}

// Indexed by byte number 1..8 and bit 0..7. Rows 0, 4 and 6 are empty because StatusBitsBlock
// never looks up bits for bytes 4 and 6.
const char* const kBitTexts[9][8] = {
    {},
    {N_("Command complete"), N_("Cash receipt right home position"), N_("Left home position"),
     N_("Document right home position"), N_("Reserved. Always 0"), N_("Ribbon cover open"),
     N_("Cash receipt print error"), N_("Command reject")},
    {N_("Document ready"), N_("Document present under the front sensor"),
     N_("Document present under the top sensor"), N_("Reserved. Always equals 1"),
     N_("Print buffer held"), N_("Open throat position"), N_("Buffer empty"), N_("Buffer Full")},
    {N_("Memory sector is full"), N_("Home error"), N_("Document error"),
     N_("Flash EPROM load error or MCT load error"), N_("Reserved. Always equals 0"),
     N_("User flash storage sector is full"), N_("Firmware error"), N_("Command complete")},
    {},
    {N_("Printer ID Request Address command"), N_("EC Level"), N_("MICR Read"), N_("MCT Read"),
     N_("User flash read"), N_("Reserved. Defaults to 1"), N_("Reserved"), N_("Reserved")},
    {},
    {N_("Station selection low order bit"), N_("Reserved"), N_("Reserved"),
     N_("Cash drawer status"), N_("Print key pressed"), N_("Reserved. Defaults to 1"),
     N_("Station Selection high order bit"), N_("Document feed error")},
    {N_("Fiscal offline mode"), N_("Fiscal offline mode"), N_("Fiscal offline mode"),
     N_("Reserved"), N_("Reserved"), N_("Reserved"), N_("Reserved"), N_("Reserved")},
};

void StatusBytesBlock(IDriver& D, QStringList& Lines) {
  Lines << IBMSeparator();
  // Each byte is read here and again in StatusBitsBlock, so a report reads every status property
  // twice.
  for (int B = 1; B <= 8; ++B) Lines << ByteLine(B, StatusByte(D, B));
  Lines << IBMSeparator();
}

void StatusBitsBlock(IDriver& D, QStringList& Lines) {
  for (int B = 1; B <= 8; ++B) {
    const int Value = StatusByte(D, B);
    Lines << IBMSeparator() << ByteLine(B, Value);
    // Byte 4 gets only its value line and byte 6 a fixed note. The others get eight bit lines,
    // such as "1.5 [x] Ribbon cover open" when bit 5 of byte 1 is set.
    if (B == 4) continue;
    if (B == 6) {
      Lines << QStringLiteral("    Contains the current line count");
      continue;
    }
    for (int Bit = 0; Bit < 8; ++Bit) {
      Lines << QStringLiteral("%1.%2 [%3] %4")
                   .arg(B)
                   .arg(Bit)
                   .arg(Mark(((Value >> Bit) & 1) != 0), Tr(kBitTexts[B][Bit]));
    }
  }
  Lines << IBMSeparator();
}

QString Two(int V) {
  return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0'));
}

// " %-*s: %s" with one leading blank.
QString AcceptorLine(const QString& Name, int Width, const QString& Value) {
  // The name is left-aligned in Width columns, so with 29 all the values of the status block start
  // in one column.
  return QStringLiteral(" %1: %2").arg(Name, -Width).arg(Value);
}

QString AcceptorSeparator() {
  return QStringLiteral(" ") + QString(40, QLatin1Char('-'));
}

}  // namespace

QStringList PresenterLines(IDriver& D) {
  return {Tr("Бумага на входе в накопитель") + QStringLiteral(" ") + YesNo(D.PresenterIn()),
          Tr("Бумага на выходе из накопителя") + QStringLiteral(" ") + YesNo(D.PresenterOut())};
}

QStringList IBMLongStatusLines(IDriver& D) {
  QStringList L;
  // A lambda, so Summ1 and PointPosition are read only when the last line is built.
  const auto Amount = [&D] { return AmountToStr(D.Summ1(), D.PointPosition()); };
  const QLocale Locale = QLocale::system();
  L << ValueLine(QString::number(D.OperatorNumber()), N_("Номер оператора"))
    << ValueLine(Locale.toString(D.Date(), QLocale::ShortFormat), N_("Текущая дата"))
    << ValueLine(Locale.toString(D.Time(), QLocale::ShortFormat), N_("Текущее время"))
    << ValueLine(QString::number(D.SessionNumber()), N_("Последняя закрытая смена"))
    << ValueLine(QString::number(D.IBMDocumentNumber()), N_("Номер документа"))
    << ValueLine(QString::number(D.IBMLastSaleReceiptNumber()), N_("Количество чеков продаж"))
    << ValueLine(QString::number(D.IBMLastBuyReceiptNumber()), N_("Количество чеков покупок"))
    << ValueLine(QString::number(D.IBMLastReturnSaleReceiptNumber()),
                 N_("Количество чеков возврата продаж"))
    << ValueLine(QString::number(D.IBMLastReturnBuyReceiptNumber()),
                 N_("Количество чеков возврата покупок"))
    << ValueLine(Two(D.IBMSessionDay()) + QLatin1Char('.') + Two(D.IBMSessionMonth()) +
                     QLatin1Char('.') + Two(D.IBMSessionYear()),
                 N_("Дата начала открытой смены"))
    << ValueLine(Two(D.IBMSessionHour()) + QLatin1Char(':') + Two(D.IBMSessionMin()) +
                     QLatin1Char(':') + Two(D.IBMSessionSec()),
                 N_("Время начала открытой смены"))
    << ValueLine(Amount(), N_("Наличные в кассе"));
  StatusBytesBlock(D, L);
  const int Flags = D.IBMFlags();
  L << QStringLiteral("%1: %2").arg(Tr("Флаги")).arg(Flags);
  const char* FlagTexts[] = {N_("Сериализована"), N_("Фискализирована"), N_("Активизирована"),
                             N_("Смена открыта"), N_("24 часа кончились")};
  // The five low bits of the flags, bit 0 first: flags 9 mark "Сериализована" and "Смена открыта".
  for (int Bit = 0; Bit < 5; ++Bit) L << FlagLine(((Flags >> Bit) & 1) != 0, FlagTexts[Bit]);
  StatusBitsBlock(D, L);
  return L;
}

QStringList IBMShortStatusLines(IDriver& D) {
  QStringList L;
  L << QStringLiteral("%1: %2").arg(Tr("Номер оператора")).arg(D.OperatorNumber());
  StatusBytesBlock(D, L);
  const int Flags = D.IBMFlags();
  L << QStringLiteral("%1: %2").arg(Tr("Флаги")).arg(Flags)
    << FlagLine((Flags & 1) != 0, N_("Буфер печати пуст"));
  StatusBitsBlock(D, L);
  return L;
}

QStringList CashAcceptorStatusLines(IDriver& D) {
  const int Mode = D.CashAcceptorPollingMode();
  // Modes other than 0 and 1 are shown as their bare number.
  const QString ModeText = Mode == 0   ? Tr("не ведется")
                           : Mode == 1 ? Tr("ведется")
                                       : QString::number(Mode);
  return {QString(),
          AcceptorSeparator(),
          Tr(" Запрос состояния купюроприемника:"),
          AcceptorSeparator(),
          AcceptorLine(Tr("Режим опроса купюроприемника"), 29, ModeText),
          AcceptorLine(QStringLiteral("Poll1"), 29, QString::number(D.Poll1())),
          AcceptorLine(QStringLiteral("Poll2"), 29, QString::number(D.Poll2())),
          Tr(" Описание: ") + D.PollDescription(),
          AcceptorSeparator()};
}

int CashAcceptorRegisterLines(IDriver& D, QStringList& L) {
  L << QString() << AcceptorSeparator() << Tr(" Запрос регистров купюроприемника:")
    << AcceptorSeparator()
    << AcceptorLine(Tr("Номер набора регистров"), 23, QString::number(D.RegisterNumber()));
  // Types 0 through 23 each take the driver lock for their setter and read. A failure returns at
  // once, leaving the lines gathered so far.
  for (int Type = 0; Type <= 23; ++Type) {
    const auto Lock = D.Lock();
    D.SetBanknoteType(Type);
    if (const int Code = D.ReadBanknoteCount()) return Code;
    QString Label = Tr("Количество купюр типа %.2d");
    // The message id keeps a printf placeholder that QString::arg does not handle, so it is
    // replaced by hand: type 7 gives "07".
    Label.replace(QLatin1String("%.2d"), Two(Type));
    L << AcceptorLine(Label, 23, QString::number(D.BanknoteCount()));
  }
  L << AcceptorSeparator();
  return 0;
}

/*
 * Builds the text lines of the exchange files from registration, archive-closing and KKT parameter
 * records, encodes them as Windows-1251 with CR LF line ends and writes them whole or not at all.
 * It also reads a registration parameter file back into TRegParams. The writers turn each field
 * into a label and its value, and split bit sets into separate "1"/"0" flags. The reader decodes
 * the bytes, splits them into lines and walks the kKeys table: each key's kind picks how its value
 * is checked, and a per-key function stores it. Because storing can only set bits, the reader
 * clears the bit-set fields before it starts.
 */
#include "kestrel/pages/X5Files.h"

#include "kestrel/pages/RegRules.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <array>

#include "common/text/CodePage.h"
#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

// The lines of the files are the exchange format the customer's programs
// read: they are never translated.

namespace {

// Every flag in the files is written as the single character 1 or 0.
QString Flag(bool Value) {
  return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// A bit set of TRegParams; an unset one (255) has no bits.
int BitsOf(int Value) {
  // Mapping the unset marker to 0 makes every bit of an unset field print as 0 rather than 1,
  // since 255 has all eight bits set; any other value passes through unchanged.
  return Value == kUnset ? 0 : Value;
}

// Bit Number of Value as a flag. With Agent 5 (binary 101), bit 0 gives "1", bit 1 gives "0" and
// bit 2 gives "1".
QString Bit(int Value, int Number) {
  return Flag((BitsOf(Value) >> Number) & 1);
}

// Day, month and year, then hours in 24-hour form, minutes and seconds; every date line of the
// files takes this form.
QString DateTimeText(const QDateTime& Value) {
  return Value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Separators under the titles: 36 signs for the KKT parameter and registration reports, 37 for the
// archive-closing report.
const QString kLine36 = QString(36, u'=');
const QString kLine37 = QString(37, u'=');

// True only for a non-empty text made up of the ASCII digits 0 to 9; other Unicode digits are
// rejected.
bool AllDigits(const QString& Text) {
  if (Text.isEmpty()) return false;
  for (const QChar C : Text)
    if (C < u'0' || C > u'9') return false;
  return true;
}

}  // namespace

// The type 4 file is a title, the separator, the record's fields in a fixed order and a fixed
// manufacturer line at the end.
QStringList X5KKTParamsLines(const TX5KKTParamsRec& Rec) {
  return {QStringLiteral("Параметры ФР"),
          kLine36,
          QStringLiteral("Код завода: ") + Rec.FactoryCode,
          QStringLiteral("зав. номер ККТ: ") + Rec.KKTSerial,
          QStringLiteral("Модель ККТ: ") + Rec.KKTModel,
          QStringLiteral("зав. номер ФН: ") + Rec.FNSerial,
          QStringLiteral("Модель ФН: ") + Rec.FNModel,
          QStringLiteral("Версия модели: ") + Rec.KKTModelNumber,
          QStringLiteral("Номер автомата: ") + Rec.AutomatNumber,
          QStringLiteral("Производитель: Varkon")};
}

QStringList X5RegistrationLines(const TRegParams& P) {
  QString Tax;
  // The file carries a single tax system number: the position of the lowest set bit among bits 0
  // to 5. With TaxSystem 10 (binary 1010), bits 1 and 3 are set and the line reads 1. When the
  // field is unset, or none of those bits is set, the value stays empty.
  const int TaxBits = BitsOf(P.TaxSystem);
  for (int N = 0; N <= 5; ++N) {
    if (TaxBits & (1 << N)) {
      Tax = QString::number(N);
      break;
    }
  }
  QStringList L{QStringLiteral("Отчёт о регистрации"), kLine36};
  // Appends one line; each label is a UTF-8 literal, converted here so its Cyrillic text survives.
  const auto Add = [&L](const char* Label, const QString& Value) {
    L << QString::fromUtf8(Label) + Value;
  };
  Add("наименование пользователя: ", P.User);
  Add("адрес: ", P.Address);
  Add("ИНН пользователя: ", P.INN);
  Add("рег. номер ККТ: ", P.RNM);
  Add("зав. номер ККТ: ", P.KKTSerial);
  Add("системы налогообложения: ", Tax);
  Add("признак лотереи: ", Flag(P.LotterySign));
  Add("признак проведения игр: ", Flag(P.GameSign));
  Add("признак банковского агента: ", Bit(P.Agent, 0));
  Add("признак банковского субагента: ", Bit(P.Agent, 1));
  Add("признак платежного агента: ", Bit(P.Agent, 2));
  Add("признак платежного субагента: ", Bit(P.Agent, 3));
  Add("признак развозной торговли: ", Flag(P.DeliveryTradeSign));
  Add("признак платежный терминал: ", Flag(P.PayTerminalSign));
  Add("признак продажи подакцизных товаров: ", Flag(P.ExciseSign));
  // DocType decides both this number and whether the reason code line appears further down.
  Add("Тип документа: ", QString::number(P.DocType));
  // The work mode bits are written in the order 1, 3, 0, 5, 2, with bit 4 much later. The lines
  // follow this fixed order, not the order of the bits.
  Add("автономный режим: ", Bit(P.WorkMode, 1));
  Add("признак услуги: ", Bit(P.WorkMode, 3));
  Add("признак шифрования: ", Bit(P.WorkMode, 0));
  Add("признак расчетов в интернете: ", Bit(P.WorkMode, 5));
  Add("автоматический режим: ", Bit(P.WorkMode, 2));
  Add("номер автомата: ", P.AutomatNumber);
  Add("ИНН ОФД: ", P.OFDINN);
  if (P.DocType == kX5Reregistration) Add("Код причины перерегистрации: ", QString::number(P.ReasonCode));
  Add("признак установки принтера в автомате: ", Flag(P.PrinterInAutomat));
  Add("признак АС БСО: ", Bit(P.WorkMode, 4));
  Add("место расчетов: ", P.PayPlace);
  // What was registered, not a fixed value.
  Add("адрес сайта ФНС: ", P.TaxOfficeURL);
  Add("адрес электронной почты отправителя чека: ", P.SenderEmail);
  Add("наименование ОФД: ", P.OFDName);
  Add("версия ККТ: ", P.VersionKKT);
  // The same FFD code fills both version lines.
  Add("версия ФФД ККТ: ", QString::number(P.FFD));
  Add("версия ФФД: ", QString::number(P.FFD));
  Add("зав. номер ФН: ", P.FNSerial);
  Add("дата, время: ", DateTimeText(P.DateTime));
  Add("порядковый номер ФД: ", QString::number(P.DocNumber));
  Add("ФП документа: ", P.FiscalSign);
  Add("кассир: ", P.Cashier);
  return L;
}

// The document type line is fixed at 3, the value of kX5CloseFN, since this builder only makes the
// archive-closing report.
QStringList X5CloseFNLines(const TX5CloseFNRec& R) {
  return {QStringLiteral("Отчёт о закрытии архива"),
          kLine37,
          QStringLiteral("Тип документа: 3"),
          QStringLiteral("наименование пользователя: ") + R.UserName,
          QStringLiteral("адрес: ") + R.Address,
          QStringLiteral("место расчетов: ") + R.PayPlace,
          QStringLiteral("ИНН пользователя: ") + R.INN,
          QStringLiteral("рег. номер ККТ: ") + R.RNM,
          QStringLiteral("зав. номер ККТ: ") + R.KKTSerial,
          QStringLiteral("версия ФФД: ") + QString::number(R.FFD),
          QStringLiteral("номер смены: ") + QString::number(R.SessionNumber),
          QStringLiteral("кассир: ") + R.Cashier,
          QStringLiteral("ИНН кассира: ") + R.CashierINN,
          QStringLiteral("зав. номер ФН: ") + R.FNSerial,
          QStringLiteral("дата, время: ") + DateTimeText(R.DateTime),
          QStringLiteral("порядковый номер ФД: ") + QString::number(R.DocNumber),
          QStringLiteral("ФП документа: ") + R.FiscalSign};
}

// Each line, the last one included, ends with CR LF, so an empty list yields an empty array. Each
// line is taken as UTF-8 first and then converted to code page 1251 by the shared helper.
QByteArray X5FileBytes(const QStringList& Lines) {
  std::string Out;
  for (const QString& Line : Lines) {
    varkon::AppendUtf8AsCodePage(Out, Line.toStdString(), varkon::CodePage::Windows1251);
    Out += "\r\n";
  }
  return QByteArray(Out.data(), static_cast<qsizetype>(Out.size()));
}

bool WriteX5File(const QString& Path, const QStringList& Lines, QString& Error) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file at Path as it was.
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) {
    Error = File.errorString();
    return false;
  }
  const QByteArray Bytes = X5FileBytes(Lines);
  // A short write counts as a failure just like a failed commit; cancelWriting then discards the
  // temporary data.
  if (File.write(Bytes) != Bytes.size() || !File.commit()) {
    Error = File.errorString();
    File.cancelWriting();
    return false;
  }
  return true;
}

QString X5FileName(const QDate& Date, int DocType, const QString& FactoryCode,
                   const QString& KKTSerial) {
  // The type is padded to two digits, so DocType 3 gives "03". The factory code and serial go into
  // one arg call, so a % sign inside the code is not taken as a placeholder for the serial.
  return QStringLiteral("%1_%2_%3_%4.txt")
      .arg(Date.toString(QStringLiteral("yyyyMMdd")))
      .arg(DocType, 2, 10, QLatin1Char('0'))
      .arg(FactoryCode, KKTSerial);
}

void CheckX5FactoryCode(const QString& FactoryCode) {
  // Two dots anywhere are rejected, so a code such as A..B fails just as ../B does.
  if (FactoryCode.contains(u'/') || FactoryCode.contains(u'\\') ||
      FactoryCode.contains(QStringLiteral("..")))
    throw EKestrelError(
        Text(_("Код завода не может содержать символы \"/\", \"\\\" и \"..\"")));
}

QString X5DecodeText(const QByteArray& Data) {
  static const QByteArray Bom("\xEF\xBB\xBF");
  // A leading byte-order mark settles the encoding: the three bytes are dropped and the rest is
  // read as UTF-8, without the fallback below.
  if (Data.startsWith(Bom)) return QString::fromUtf8(Data.mid(Bom.size()));
  // The stateless decoder converts all of Data in one call, so hasError reports an invalid
  // sequence anywhere in it. Pure ASCII passes here, and it reads the same in Windows-1251.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString Text = Utf8(Data);
  if (!Utf8.hasError()) return Text;
  // Only text that is not valid UTF-8 is converted from Windows-1251.
  const std::string Converted = varkon::Cp1251ToUtf8(std::string_view(Data.constData(),
                                                                      static_cast<std::size_t>(Data.size())));
  return QString::fromStdString(Converted);
}

namespace {

// How a value of the registration parameter file is checked and turned into a number before it is
// stored.
enum class TKind { Text, INN, RNM, Integer, Port, TaxSystem, Flag };

// One required key of the file: its label without the colon, the kind of its value and the
// function that puts the value into TRegParams.
struct TKey {
  const char* Key;
  TKind Kind;
  // Where the value goes.
  void (*Store)(TRegParams&, const QString& Text, int Number);
};

// Only ever sets the bit; an off value leaves it as it was, so the caller has to clear the bit set
// before the keys are read.
void SetBit(uint8_t& Bits, int Number, bool On) {
  if (On) Bits = static_cast<uint8_t>(Bits | (1u << Number));
}

// Extended work modes the file's signs stand for.
constexpr int kExExcise = 0;
// Bit numbers in WorkModeEx. The lottery, excise, gambling and printer keys each set one of them
// as well as their own field.
constexpr int kExGambling = 1;
constexpr int kExLottery = 2;
constexpr int kExPrinterInAutomat = 3;

// The keys, in the order they are looked up and stored; a missing or bad key stops the read at
// that point. Labels match regardless of case, so the capitalised ones also match lowercase lines.
// Text keys store the text, while numeric and flag keys store the number ReadX5RegParams works
// out.
const std::array<TKey, 26> kKeys{{
    {"наименование пользователя", TKind::Text,
     [](TRegParams& P, const QString& T, int) { P.User = T; }},
    {"Адрес", TKind::Text, [](TRegParams& P, const QString& T, int) { P.Address = T; }},
    {"ИНН пользователя", TKind::INN, [](TRegParams& P, const QString& T, int) { P.INN = T; }},
    {"рег. номер ККТ", TKind::RNM, [](TRegParams& P, const QString& T, int) { P.RNM = T; }},
    {"системы налогообложения", TKind::TaxSystem,
     [](TRegParams& P, const QString&, int N) { P.TaxSystem = static_cast<uint8_t>(1u << N); }},
    {"Признак банковского агента", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.Agent, 0, N); }},
    {"Признак банковского субагента", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.Agent, 1, N); }},
    {"признак платежного агента", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.Agent, 2, N); }},
    {"Признак платежного субагента", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.Agent, 3, N); }},
    {"автономный режим", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 1, N); }},
    {"признак АС БСО", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 4, N); }},
    {"признак шифрования", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 0, N); }},
    {"автоматический режим", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 2, N); }},
    {"признак услуги", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 3, N); }},
    {"признак расчетов в интернете", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { SetBit(P.WorkMode, 5, N); }},
    {"признак лотереи", TKind::Flag,
     [](TRegParams& P, const QString&, int N) {
       // These four flag keys store the same 0 or 1 twice: in their own field and in a WorkModeEx
       // bit.
       P.LotterySign = N;
       SetBit(P.WorkModeEx, kExLottery, N);
     }},
    {"признак развозной торговли", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { P.DeliveryTradeSign = N; }},
    {"признак продажи подакцизных товаров", TKind::Flag,
     [](TRegParams& P, const QString&, int N) {
       P.ExciseSign = N;
       SetBit(P.WorkModeEx, kExExcise, N);
     }},
    {"признак проведения игр", TKind::Flag,
     [](TRegParams& P, const QString&, int N) {
       P.GameSign = N;
       SetBit(P.WorkModeEx, kExGambling, N);
     }},
    {"признак платежный терминал", TKind::Flag,
     [](TRegParams& P, const QString&, int N) { P.PayTerminalSign = N; }},
    {"признак установки принтера в автомате", TKind::Flag,
     [](TRegParams& P, const QString&, int N) {
       P.PrinterInAutomat = N;
       SetBit(P.WorkModeEx, kExPrinterInAutomat, N);
     }},
    {"место расчетов", TKind::Text, [](TRegParams& P, const QString& T, int) { P.PayPlace = T; }},
    {"наименование ОФД", TKind::Text, [](TRegParams& P, const QString& T, int) { P.OFDName = T; }},
    {"ИНН ОФД", TKind::INN, [](TRegParams& P, const QString& T, int) { P.OFDINN = T; }},
    {"Сервер ОФД", TKind::Text, [](TRegParams& P, const QString& T, int) { P.OFDServer = T; }},
    {"Порт", TKind::Port, [](TRegParams& P, const QString&, int N) { P.OFDPort = N; }},
}};

// The error for a value that fails its kind's check; it names the key and the value as read.
EKestrelError BadValue(const QString& Key, const QString& Value) {
  return EKestrelError(Text(_("Некорректное значение атрибута файла\"%1\": %2")).arg(Key, Value));
}

}  // namespace

void ReadX5RegParams(const QByteArray& Data, TRegParams& Params) {
  // Splitting on LF and dropping one trailing CR reads both CR LF and LF-only files; a lone CR is
  // not a line end.
  QStringList Lines = X5DecodeText(Data).split(u'\n');
  for (QString& Line : Lines)
    if (Line.endsWith(u'\r')) Line.chop(1);

  // These four start from zero because SetBit only adds bits; without this, bits already in the
  // Params passed in would survive. No key of the table sets ReasonCodesEx, so it stays 0.
  Params.Agent = 0;
  Params.WorkMode = 0;
  Params.WorkModeEx = 0;
  Params.ReasonCodesEx = 0;
  for (const TKey& K : kKeys) {
    const QString Key = QString::fromUtf8(K.Key);
    const QString Head = Key + u':';
    const QString* Found = nullptr;
    // The first matching line wins, and later duplicates of a key are ignored. The label must be
    // followed directly by the colon, so "адрес сайта ФНС:" does not match the key "Адрес".
    for (const QString& Line : Lines) {
      if (Line.startsWith(Head, Qt::CaseInsensitive)) {
        // Found points into Lines, which is not changed after this, so the pointer stays valid.
        Found = &Line;
        break;
      }
    }
    if (!Found) throw EKestrelError(Text(_("Не найден атрибут файла: %1")).arg(Key));
    QString Value = Found->mid(Head.size());
    if (Value.startsWith(u' ')) Value.remove(0, 1);

    int Number = 0;
    switch (K.Kind) {
      case TKind::Text:
        break;
      case TKind::INN:
        Value = Value.trimmed();
        if (!IsValidINN(Value)) throw BadValue(Key, Value);
        break;
      case TKind::RNM:
        Value = Value.trimmed();
        // The RNM must be 1 to 20 digits after trimming; " 0001234567 " passes as "0001234567".
        if (!AllDigits(Value) || Value.size() > 20) throw BadValue(Key, Value);
        break;
      case TKind::Flag:
        // Only 1 turns a flag on. Anything else, including an empty value or "yes", gives 0
        // without an error.
        Number = Value.trimmed() == u'1' ? 1 : 0;
        break;
      case TKind::Integer:
      case TKind::Port:
      case TKind::TaxSystem: {
        Value = Value.trimmed();
        bool Ok = false;
        // toInt fails on empty or non-numeric text, such as "12a", which raises BadValue.
        Number = Value.toInt(&Ok);
        if (!Ok) throw BadValue(Key, Value);
        // The tax system is a bit number from 0 to 5, stored as 1 << N: a file value of 2 gives
        // TaxSystem 4.
        if (K.Kind == TKind::TaxSystem && (Number < 0 || Number > 5))
          throw EKestrelError(Text(_("Некорректная система налогообложения: %1")).arg(Number));
        // Port 0 and anything above 65535 are refused.
        if (K.Kind == TKind::Port && (Number < 1 || Number > 65535)) throw BadValue(Key, Value);
        break;
      }
    }
    // Text kinds ignore Number, which stays 0, and the numeric kinds ignore the text.
    K.Store(Params, Value, Number);
  }
}

std::vector<TFFDChoice> X5FFDChoices(int MaxCode) {
  static const TFFDChoice kAll[] = {{QStringLiteral("1.05"), 2}, {QStringLiteral("1.1"), 3},
                                    {QStringLiteral("1.2"), 4}};
  std::vector<TFFDChoice> Choices;
  for (const TFFDChoice& C : kAll)
    if (C.Code <= MaxCode || Choices.empty()) Choices.push_back(C);
  return Choices;
}

QStringList X5FNModelItems() {
  return {QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")};
}

QString X5FNModelName(int Index) {
  static const char* const kVersions[] = {"1", "1.05", "1.1"};
  // An index outside 0 to 2 falls back to the first entry. Index 2 ends the name with ФН-1.1,
  // while index 0 gives ФН-1, not the 1.0 shown in the list.
  if (Index < 0 || Index > 2) Index = 0;
  return QStringLiteral(
             "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный "
             "накопитель ФН-") +
         QString::fromLatin1(kVersions[Index]);
}

void ApplyX5CashierFields(const TX5CashierFields& F, TRegParams& Params) {
  // Name and position must hold more than blanks. The cashier INN may be empty and is checked only
  // when given.
  if (F.Name.trimmed().isEmpty()) throw EKestrelError(Text(_("Введите ФИО кассира!")));
  if (F.Position.trimmed().isEmpty()) throw EKestrelError(Text(_("Введите должность кассира!")));
  if (!F.INN.isEmpty() && !IsValidINN(F.INN))
    throw EKestrelError(Text(_("Некорректный ИНН кассира!")));
  // Position and name are joined as typed, without trimming.
  Params.Cashier = F.Position + u' ' + F.Name;
  Params.CashierINN = F.INN;
  Params.TaxOfficeURL = F.TaxOfficeURL;
  Params.SenderEmail = F.SenderEmail;
  Params.FFD = F.FFDCode;
  // The reason list starts at code 2: index 0 stores ReasonCode 2, and index 1 stores 3.
  Params.ReasonCode = F.ReasonIndex + 2;
}


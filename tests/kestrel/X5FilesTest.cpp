// The X5 exchange files: each writer's exact lines and bytes, the proposed
// names, and the reader of the registration parameter file with its errors.

#include "kestrel/pages/RegRules.h"
#include "kestrel/pages/X5Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
#include <functional>
#include <utility>
#include <vector>

#include "common/text/CodePage.h"
#include "tests/kestrel/ErrorOf.h"

using ::testing::ElementsAreArray;

namespace {

// Converts the text to UTF-8 and then to Windows-1251 bytes. The result is the byte form the
// writers are expected to produce and the reader is fed.
QByteArray Cp1251(const QString& Text) {
  const std::string S = varkon::Utf8ToCp1251(Text.toStdString());
  return QByteArray(S.data(), static_cast<qsizetype>(S.size()));
}

// Turns UTF-8 literals into QStrings so ElementsAreArray can compare them with the lines a writer
// returns.
std::vector<QString> Lines(std::initializer_list<const char*> L) {
  std::vector<QString> Out;
  for (const char* S : L) Out.push_back(QString::fromUtf8(S));
  return Out;
}

TEST(X5WriterTest, KKTParamsFileIsItsLinesInWindows1251WithCRLF) {
  TX5KKTParamsRec Rec;
  Rec.FactoryCode = QStringLiteral("Z-17");
  Rec.KKTSerial = QStringLiteral("0000000000012345");
  Rec.KKTModel = QStringLiteral("ВАРКОН-Ф");
  Rec.FNSerial = QStringLiteral("9999078900001234");
  // X5FNModelName(1) gives the long FN model text seen in the expected lines below.
  Rec.FNModel = X5FNModelName(1);
  Rec.KKTModelNumber = QStringLiteral("152");
  Rec.AutomatNumber = QStringLiteral("А-1");
  const QStringList L = X5KKTParamsLines(Rec);
  EXPECT_THAT(std::vector<QString>(L.begin(), L.end()),
              ElementsAreArray(Lines({
                  "Параметры ФР", "====================================", "Код завода: Z-17",
                  "зав. номер ККТ: 0000000000012345", "Модель ККТ: ВАРКОН-Ф",
                  "зав. номер ФН: 9999078900001234",
                  "Модель ФН: ФН Шифровальное (криптографическое) средство защиты фискальных "
                  "данных фискальный накопитель ФН-1.05",
                  "Версия модели: 152", "Номер автомата: А-1", "Производитель: Varkon"})));
  // The separator under the title is 36 '=' signs here, against 37 in the close-FN file.
  EXPECT_EQ(L[1].size(), 36);
  const QByteArray Bytes = X5FileBytes(L);
  // Every line, the last one included, ends with CR LF, and the whole text is in Windows-1251.
  EXPECT_EQ(Bytes, Cp1251(L.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  EXPECT_TRUE(Bytes.startsWith("\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB \xD4\xD0\r\n"));  // "Параметры ФР"

  // Written whole, and read back as it was written.
  QTemporaryDir Dir;
  // Per the check below, the name is the date as yyyyMMdd, "04" for kX5KKTParams, the factory code
  // and the serial, joined by '_' and ending in ".txt".
  const QString Path = Dir.filePath(X5FileName(QDate(2026, 1, 15), kX5KKTParams, Rec.FactoryCode,
                                               Rec.KKTSerial));
  QString Error;
  ASSERT_TRUE(WriteX5File(Path, L, Error)) << Error.toStdString();
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), Bytes);
  EXPECT_TRUE(Path.endsWith(QStringLiteral("/20260115_04_Z-17_0000000000012345.txt")));
  // A path whose folder does not exist makes the write fail and fills Error.
  EXPECT_FALSE(WriteX5File(Dir.filePath(QStringLiteral("no/such/folder/x.txt")), L, Error));
  EXPECT_FALSE(Error.isEmpty());
}

// Every field is set, and the bit sets are chosen so each flag line can be told apart from its
// neighbours.
TRegParams Registered() {
  TRegParams P;
  P.User = QStringLiteral("ООО \"Ромашка\"");
  P.Address = QStringLiteral("г. Москва, ул. Ленина, 1");
  P.INN = QStringLiteral("7707083893");
  P.RNM = QStringLiteral("0000000001020223");
  P.KKTSerial = QStringLiteral("0000000000012345");
  // Bits 2 and 4 are set. The lowest of them is bit 2, so the line reads "системы налогообложения:
  // 2".
  P.TaxSystem = 0b010100;  // the lowest set bit is written
  P.LotterySign = true;
  P.GameSign = false;
  // Bits 1 and 3 are set. They give 1 for the bank subagent and the payment subagent, and 0 for
  // both agents.
  P.Agent = 0b1010;
  P.DeliveryTradeSign = true;
  P.PayTerminalSign = false;
  P.ExciseSign = true;
  P.DocType = kX5Reregistration;
  // Bits 0, 2, 4 and 5 are set. Bits 1 and 3 are clear, so the autonomous-mode line and the
  // services line are written as 0.
  P.WorkMode = 0b110101;  // encryption, automatic, BSO, internet
  P.AutomatNumber = QStringLiteral("77");
  P.OFDINN = QStringLiteral("500100732259");
  // Written only because DocType is a reregistration. The second half of the test drops it by
  // switching to a registration.
  P.ReasonCode = 3;
  P.PrinterInAutomat = true;
  P.PayPlace = QStringLiteral("Торговый зал");
  P.TaxOfficeURL = QStringLiteral("nalog.example");
  P.SenderEmail = QStringLiteral("kassa@example.ru");
  P.OFDName = QStringLiteral("ОФД Один");
  P.VersionKKT = QStringLiteral("001");
  P.FFD = 2;
  P.FNSerial = QStringLiteral("9999078900001234");
  P.DateTime = QDateTime(QDate(2026, 1, 5), QTime(9, 7, 3));
  P.DocNumber = 12;
  P.FiscalSign = QStringLiteral("1234567890");
  P.Cashier = QStringLiteral("Кассир Иванов И.И.");
  return P;
}

TEST(X5WriterTest, RegistrationFileWritesWhatWasRegistered) {
  const QStringList L = X5RegistrationLines(Registered());
  EXPECT_THAT(std::vector<QString>(L.begin(), L.end()),
              ElementsAreArray(Lines({"Отчёт о регистрации",
                                      "====================================",
                                      "наименование пользователя: ООО \"Ромашка\"",
                                      "адрес: г. Москва, ул. Ленина, 1",
                                      "ИНН пользователя: 7707083893",
                                      "рег. номер ККТ: 0000000001020223",
                                      "зав. номер ККТ: 0000000000012345",
                                      "системы налогообложения: 2",
                                      "признак лотереи: 1",
                                      "признак проведения игр: 0",
                                      "признак банковского агента: 0",
                                      "признак банковского субагента: 1",
                                      "признак платежного агента: 0",
                                      "признак платежного субагента: 1",
                                      "признак развозной торговли: 1",
                                      "признак платежный терминал: 0",
                                      "признак продажи подакцизных товаров: 1",
                                      "Тип документа: 2",
                                      "автономный режим: 0",
                                      "признак услуги: 0",
                                      "признак шифрования: 1",
                                      "признак расчетов в интернете: 1",
                                      "автоматический режим: 1",
                                      "номер автомата: 77",
                                      "ИНН ОФД: 500100732259",
                                      "Код причины перерегистрации: 3",
                                      "признак установки принтера в автомате: 1",
                                      "признак АС БСО: 1",
                                      "место расчетов: Торговый зал",
                                      "адрес сайта ФНС: nalog.example",
                                      "адрес электронной почты отправителя чека: kassa@example.ru",
                                      "наименование ОФД: ОФД Один",
                                      "версия ККТ: 001",
                                      "версия ФФД ККТ: 2",
                                      "версия ФФД: 2",
                                      "зав. номер ФН: 9999078900001234",
                                      "дата, время: 05.01.2026 09:07:03",
                                      "порядковый номер ФД: 12",
                                      "ФП документа: 1234567890",
                                      "кассир: Кассир Иванов И.И."})));

  // A registration has no reason line; unset bit sets and no tax system
  // write zeros and an empty number.
  TRegParams P = Registered();
  // A registration has no reason line, so the list has one line fewer than the reregistration's.
  P.DocType = kX5Registration;
  // Zero has no set bit, so the value after the colon is empty.
  P.TaxSystem = 0;
  // kUnset in a bit set writes each of its flags as 0.
  P.Agent = kUnset;
  P.WorkMode = kUnset;
  const QStringList R = X5RegistrationLines(P);
  EXPECT_EQ(R.size(), L.size() - 1);
  EXPECT_FALSE(R.join(u'\n').contains(QStringLiteral("Код причины")));
  EXPECT_TRUE(R.contains(QStringLiteral("системы налогообложения: ")));
  EXPECT_TRUE(R.contains(QStringLiteral("признак банковского агента: 0")));
  EXPECT_TRUE(R.contains(QStringLiteral("признак шифрования: 0")));
  EXPECT_TRUE(R.contains(QStringLiteral("Тип документа: 1")));
}

TEST(X5WriterTest, CloseFNFile) {
  TX5CloseFNRec Rec;
  Rec.UserName = QStringLiteral("ИП Петров");
  Rec.Address = QStringLiteral("г. Тверь");
  Rec.PayPlace = QStringLiteral("Киоск");
  Rec.INN = QStringLiteral("500100732259");
  Rec.RNM = QStringLiteral("0000000001020223");
  Rec.KKTSerial = QStringLiteral("12345");
  Rec.FFD = 4;
  Rec.SessionNumber = 7;
  Rec.Cashier = QStringLiteral("Старший кассир");
  Rec.FNSerial = QStringLiteral("9999078900001234");
  Rec.DateTime = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
  Rec.DocNumber = 40;
  Rec.FiscalSign = QStringLiteral("4000000001");
  // The cashier INN is left unset, so its line is written with an empty value.
  const QStringList L = X5CloseFNLines(Rec);
  EXPECT_THAT(std::vector<QString>(L.begin(), L.end()),
              ElementsAreArray(Lines({"Отчёт о закрытии архива",
                                      "=====================================",
                                      "Тип документа: 3", "наименование пользователя: ИП Петров",
                                      "адрес: г. Тверь", "место расчетов: Киоск",
                                      "ИНН пользователя: 500100732259",
                                      "рег. номер ККТ: 0000000001020223", "зав. номер ККТ: 12345",
                                      "версия ФФД: 4", "номер смены: 7", "кассир: Старший кассир",
                                      "ИНН кассира: ", "зав. номер ФН: 9999078900001234",
                                      "дата, время: 31.12.2026 23:59:59", "порядковый номер ФД: 40",
                                      "ФП документа: 4000000001"})));
  // This separator is one sign longer than the 36 of the KKT parameters file.
  EXPECT_EQ(L[1].size(), 37);
  // "ё" is in the code page.
  EXPECT_TRUE(X5FileBytes(L).startsWith("\xCE\xF2\xF7\xB8\xF2"));
}

TEST(X5NameTest, ProposedNamesAndFactoryCodes) {
  EXPECT_EQ(X5FileName(QDate(2026, 3, 9), kX5Registration, QStringLiteral("F1"),
                       QStringLiteral("0012")),
            QStringLiteral("20260309_01_F1_0012.txt"));
  // An empty factory code still keeps both separators, which leaves two '_' in a row.
  EXPECT_EQ(X5FileName(QDate(2026, 3, 9), kX5CloseFN, QString(), QStringLiteral("7")),
            QStringLiteral("20260309_03__7.txt"));
  // Accepted codes include the empty one, a hyphen, Cyrillic letters with a blank, and a single
  // dot.
  for (const char* Good : {"", "F-12", "Завод 1", "a.b"})
    EXPECT_EQ(ErrorOf([&] { CheckX5FactoryCode(QString::fromUtf8(Good)); }),
              QStringLiteral("<no error>"))
        << Good;
  // Rejected: any '/' or '\', and ".." anywhere in the code, even in the middle of "x..y".
  for (const char* Bad : {"../x", "..", "a/b", "a\\b", "x..y"})
    EXPECT_EQ(ErrorOf([&] { CheckX5FactoryCode(QString::fromUtf8(Bad)); }),
              QStringLiteral("Код завода не может содержать символы \"/\", \"\\\" и \"..\""))
        << Bad;
}

// A registration parameter file, its lines by key; Edit changes or drops them.
class X5ReadTest : public ::testing::Test {
 protected:
  // The keys mix lower and upper case first letters ("Адрес", "Признак ..."), so every read also
  // checks that keys are matched without regard to case.
  std::vector<std::pair<QString, QString>> FLines{
      {"наименование пользователя", "ООО \"Ромашка\""},
      {"Адрес", "г. Москва, ул. Ленина, 1"},
      {"ИНН пользователя", "7707083893"},
      {"рег. номер ККТ", "0000000001020223"},
      {"системы налогообложения", "1"},
      {"Признак банковского агента", "1"},
      {"Признак банковского субагента", "0"},
      {"признак платежного агента", "0"},
      {"Признак платежного субагента", "1"},
      {"автономный режим", "0"},
      {"признак АС БСО", "1"},
      {"признак шифрования", "0"},
      {"автоматический режим", "1"},
      {"признак услуги", "0"},
      {"признак расчетов в интернете", "0"},
      {"признак лотереи", "1"},
      {"признак развозной торговли", "0"},
      {"признак продажи подакцизных товаров", "1"},
      {"признак проведения игр", "0"},
      {"признак платежный терминал", "1"},
      {"признак установки принтера в автомате", "0"},
      {"место расчетов", "Торговый зал"},
      {"наименование ОФД", "ОФД Один"},
      {"ИНН ОФД", "500100732259"},
      {"Сервер ОФД", "ofd.example.ru"},
      {"Порт", "7777"},
  };

  // Changes every line whose key matches exactly. This comparison is case-sensitive, unlike the
  // reader's.
  void Set(const char* Key, const QString& Value) {
    for (auto& L : FLines)
      if (L.first == QString::fromUtf8(Key)) L.second = Value;
  }
  // Removes every line with the key, for the missing-attribute errors.
  void Drop(const char* Key) {
    std::erase_if(FLines, [Key](const auto& L) { return L.first == QString::fromUtf8(Key); });
  }
  // Rebuilds the file: a title line, then one "key: value" line per entry. Each line, the last one
  // included, ends with Eol.
  QString Text(const QString& Eol = QStringLiteral("\r\n")) const {
    QString T = QStringLiteral("Параметры регистрации") + Eol;
    for (const auto& [K, V] : FLines) T += K + QStringLiteral(": ") + V + Eol;
    return T;
  }
  // Gives "<no error>" when the read succeeds, otherwise the message of what ReadX5RegParams
  // threw.
  QString Read(const QByteArray& Data, TRegParams& P) {
    return ErrorOf([&] { ReadX5RegParams(Data, P); });
  }
};

TEST_F(X5ReadTest, EveryEncodingAndLineEndReadsTheSame) {
  const QString T = Text();
  const QString Lf = Text(QStringLiteral("\n"));
  // Five forms of the same text: Windows-1251 with CR LF and with LF; UTF-8 without a byte order
  // mark; and UTF-8 with the UTF-8 byte order mark, with LF and with CR LF.
  const QByteArray Variants[] = {
      Cp1251(T), Cp1251(Lf), T.toUtf8(), QByteArray("\xEF\xBB\xBF") + Lf.toUtf8(),
      QByteArray("\xEF\xBB\xBF") + T.toUtf8()};
  for (const QByteArray& Data : Variants) {
    TRegParams P;
    // Stale values are put in first to show that the reader replaces these fields instead of
    // adding to what was there.
    P.ReasonCodesEx = 0x80000000u;  // from an earlier job
    P.WorkModeEx = kUnset;
    ASSERT_EQ(Read(Data, P), QStringLiteral("<no error>"));
    EXPECT_EQ(P.User, QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(P.Address, QStringLiteral("г. Москва, ул. Ленина, 1"));
    EXPECT_EQ(P.INN, QStringLiteral("7707083893"));
    EXPECT_EQ(P.RNM, QStringLiteral("0000000001020223"));
    // The file's "1" is a bit number, so the tax system becomes bit 1, that is 0b10.
    EXPECT_EQ(P.TaxSystem, 0b10);
    // Bank agent 1 gives bit 0 and payment subagent 1 gives bit 3, together 0b1001.
    EXPECT_EQ(P.Agent, 0b1001);
    EXPECT_EQ(P.WorkMode, 0b10100);  // BSO, automatic
    EXPECT_TRUE(P.LotterySign);
    EXPECT_FALSE(P.DeliveryTradeSign);
    EXPECT_TRUE(P.ExciseSign);
    EXPECT_FALSE(P.GameSign);
    EXPECT_TRUE(P.PayTerminalSign);
    EXPECT_FALSE(P.PrinterInAutomat);
    // The extended work modes come from the file's signs: excise, lottery.
    EXPECT_EQ(P.WorkModeEx, 0b0101);
    EXPECT_EQ(P.ReasonCodesEx, 0u);
    EXPECT_EQ(P.PayPlace, QStringLiteral("Торговый зал"));
    EXPECT_EQ(P.OFDName, QStringLiteral("ОФД Один"));
    EXPECT_EQ(P.OFDINN, QStringLiteral("500100732259"));
    EXPECT_EQ(P.OFDServer, QStringLiteral("ofd.example.ru"));
    EXPECT_EQ(P.OFDPort, 7777);
  }
}

TEST_F(X5ReadTest, KeysValuesAndFlags) {
  // Any case; one blank after the colon goes, a second stays; the first
  // matching line wins; "адрес сайта" is not "Адрес".
  FLines.insert(FLines.begin(), {QStringLiteral("адрес сайта ФНС"), QStringLiteral("x")});
  // Text puts ": " before the value, so two blanks follow the colon. One is dropped and one is
  // kept, and the trailing blank stays in the string value.
  Set("Адрес", QStringLiteral(" два пробела "));
  for (auto& L : FLines)
    if (L.first == QStringLiteral("Адрес")) L.first = QStringLiteral("АДРЕС");
  // A second Address line at the end; the earlier "АДРЕС" line must win.
  FLines.push_back({QStringLiteral("Адрес"), QStringLiteral("второй")});
  // Integers keep no trailing blanks; the CR of a CR LF line is not a blank
  // of the value.
  Set("Порт", QStringLiteral(" 7778 \t"));
  // "3 " reads as bit 3, that is 0b1000.
  Set("системы налогообложения", QStringLiteral("3 "));
  Set("признак шифрования", QStringLiteral("1 "));
  // A flag counts only when its value is 1. "yes" and an empty value leave it off without any
  // error.
  Set("признак услуги", QStringLiteral("yes"));
  Set("признак лотереи", QString());
  Set("признак установки принтера в автомате", QStringLiteral("1"));
  TRegParams P;
  ASSERT_EQ(Read(Cp1251(Text()), P), QStringLiteral("<no error>"));
  EXPECT_EQ(P.Address, QStringLiteral(" два пробела "));
  EXPECT_EQ(P.OFDPort, 7778);
  EXPECT_EQ(P.TaxSystem, 0b1000);
  EXPECT_EQ(P.WorkMode, 0b10101);  // encryption now, services not ("yes")
  EXPECT_FALSE(P.LotterySign);
  EXPECT_TRUE(P.PrinterInAutomat);
  EXPECT_EQ(P.WorkModeEx, 0b1001);  // excise, printer in automat
}

TEST_F(X5ReadTest, ErrorsNameTheKey) {
  struct TCase {
    const char* Key;
    const char* Value;  // nullptr: the line is missing
    const char* Error;
  };
  // Missing lines, non-numeric and empty values, and ports 0 and 65536 all fail. The port must be
  // from 1 to 65535. A tax-system number of 7 or -1 gets its own message, while a non-numeric one
  // gets the general message. The INNs fail on a check digit or a length, and the RNM fails on
  // letters.
  const TCase Cases[] = {
      {"Порт", nullptr, "Не найден атрибут файла: Порт"},
      {"наименование пользователя", nullptr,
       "Не найден атрибут файла: наименование пользователя"},
      {"Порт", "77a", "Некорректное значение атрибута файла\"Порт\": 77a"},
      {"Порт", "", "Некорректное значение атрибута файла\"Порт\": "},
      {"Порт", "0", "Некорректное значение атрибута файла\"Порт\": 0"},
      {"Порт", "65536", "Некорректное значение атрибута файла\"Порт\": 65536"},
      {"системы налогообложения", "7", "Некорректная система налогообложения: 7"},
      {"системы налогообложения", "-1", "Некорректная система налогообложения: -1"},
      {"системы налогообложения", "ОСН",
       "Некорректное значение атрибута файла\"системы налогообложения\": ОСН"},
      {"ИНН пользователя", "7707083894",
       "Некорректное значение атрибута файла\"ИНН пользователя\": 7707083894"},
      {"ИНН пользователя", "", "Некорректное значение атрибута файла\"ИНН пользователя\": "},
      {"ИНН ОФД", "50010073225", "Некорректное значение атрибута файла\"ИНН ОФД\": 50010073225"},
      {"рег. номер ККТ", "00000000010202AB",
       "Некорректное значение атрибута файла\"рег. номер ККТ\": 00000000010202AB"},
  };
  for (const TCase& C : Cases) {
    // The lines are restored after each case so the cases don't build on each other.
    const auto Saved = FLines;
    if (C.Value)
      Set(C.Key, QString::fromUtf8(C.Value));
    else
      Drop(C.Key);
    TRegParams P;
    EXPECT_EQ(Read(Cp1251(Text()), P), QString::fromUtf8(C.Error)) << C.Key;
    FLines = Saved;
  }

  // Fields read before the failure keep their new values; later ones not.
  Set("Сервер ОФД", QStringLiteral("new.example"));
  // The port is read after the OFD server, so the bad port stops the read only after OFDServer has
  // taken the new value.
  Set("Порт", QStringLiteral("x"));
  TRegParams P;
  P.OFDPort = 5;
  // The error is not checked here; only what the fields hold afterwards matters.
  Read(Cp1251(Text()), P);
  EXPECT_EQ(P.OFDServer, QStringLiteral("new.example"));
  EXPECT_EQ(P.OFDPort, 5);
}

TEST(X5ValidationTest, INNCheckDigits) {
  // Valid numbers of both lengths, ten and twelve digits.
  for (const char* Good : {"7707083893", "500100732259", "1234567894", "123456789047"})
    EXPECT_TRUE(IsValidINN(QString::fromUtf8(Good))) << Good;
  // Rejected: a wrong last digit, a wrong eleventh digit of a twelve-digit number, eleven digits,
  // an empty string, a letter and a trailing blank.
  for (const char* Bad : {"7707083894", "123456789057", "123456789046", "12345678904",
                          "", "77070838a3", "500100732259 "})
    EXPECT_FALSE(IsValidINN(QString::fromUtf8(Bad))) << Bad;
}

TEST(X5CashierTest, FieldsAndFFDCodes) {
  // The versions the KKT supports, from 1.05 up to its highest; 1.05 at least.
  const auto Items = [](int MaxCode) {
    QStringList L;
    for (const TFFDChoice& C : X5FFDChoices(MaxCode)) L << QStringLiteral("%1=%2").arg(C.Item).arg(C.Code);
    return L;
  };
  // Codes 2, 3 and 4 stand for 1.05, 1.1 and 1.2. A maximum below 2 still gives 1.05, and a
  // maximum above 4 stops at 1.2.
  EXPECT_EQ(Items(4), QStringList({"1.05=2", "1.1=3", "1.2=4"}));
  EXPECT_EQ(Items(3), QStringList({"1.05=2", "1.1=3"}));
  EXPECT_EQ(Items(2), QStringList({"1.05=2"}));
  EXPECT_EQ(Items(0), QStringList({"1.05=2"}));
  EXPECT_EQ(Items(255), QStringList({"1.05=2", "1.1=3", "1.2=4"}));

  TX5CashierFields F;
  F.Name = QStringLiteral("Иванов И.И.");
  F.Position = QStringLiteral("Кассир");
  F.INN = QStringLiteral("500100732259");
  F.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
  F.SenderEmail = QStringLiteral("a@b.ru");
  F.FFDCode = 3;
  // The index is not stored as it is: index 2 comes out as ReasonCode 4.
  F.ReasonIndex = 2;
  TRegParams P;
  ApplyX5CashierFields(F, P);
  // The cashier is the position, a blank, and then the name.
  EXPECT_EQ(P.Cashier, QStringLiteral("Кассир Иванов И.И."));
  EXPECT_EQ(P.CashierINN, F.INN);
  EXPECT_EQ(P.TaxOfficeURL, F.TaxOfficeURL);
  EXPECT_EQ(P.SenderEmail, F.SenderEmail);
  EXPECT_EQ(P.FFD, 3);
  EXPECT_EQ(P.ReasonCode, 4);

  struct TCase {
    const char* Name;
    const char* Position;
    const char* INN;
    const char* Error;
  };
  // The checks run in order: name, then position (a single blank counts as empty), then INN. An
  // empty cashier INN is accepted.
  const TCase Cases[] = {{"", "Кассир", "", "Введите ФИО кассира!"},
                         {"Иванов", " ", "", "Введите должность кассира!"},
                         {"Иванов", "Кассир", "500100732258", "Некорректный ИНН кассира!"},
                         {"Иванов", "Кассир", "", "<no error>"}};
  for (const TCase& C : Cases) {
    // Each case starts from F's valid fields, so only the three fields it changes can make it
    // fail.
    TX5CashierFields G = F;
    G.Name = QString::fromUtf8(C.Name);
    G.Position = QString::fromUtf8(C.Position);
    G.INN = QString::fromUtf8(C.INN);
    TRegParams Q;
    EXPECT_EQ(ErrorOf([&] { ApplyX5CashierFields(G, Q); }), QString::fromUtf8(C.Error)) << C.Name;
  }
}

}  // namespace

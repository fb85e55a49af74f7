// The FN pages' logic without widgets: the registration number, report
// lines, typed tag values, hex input, the registration rules, the key-update
// answers, the export rules, the document names, the event bus and the
// document reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>

#include "common/text/Crc.h"
#include "driver/RawAnswer.h"
#include "support/RecordingDriver.h"
#include "tesselbench/fn/EventBus.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/fn/FnDocuments.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/FnReport.h"
#include "tesselbench/fn/Rnm.h"
#include "tesselbench/fn/TagValue.h"
#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;
using P = TPropertyId;
using M = TMethodId;

namespace {

// Converts a UTF-8 literal, so the Cyrillic labels and messages compare as characters rather than
// as bytes.
QString U(const char* Text) {
  return QString::fromUtf8(Text);
}

// The message of the EUserError the call raises, or "<none>".
template <class F>
QString Refusal(F&& Call) {
  try {
    Call();
  } catch (const EUserError& E) {
    return E.Message();
  }
  // Returning this sentinel instead of failing lets one EXPECT_EQ check either a refusal message
  // or the absence of one.
  return QStringLiteral("<none>");
}

}  // namespace

TEST(FnRnm, KnownVectorAndCheckValue) {
  // "123456789" is the well-known check string for CRC-16/CCITT; its expected value 0x29B1 pins
  // the polynomial, start value and bit order before the checksum is used for registration
  // numbers.
  EXPECT_EQ(varkon::Crc16Ccitt("123456789"), 0x29B1);
  // The checked string is the three inputs after padding: "1" to 10 digits, "7700000000" to 12 and
  // "123" to 20, which gives 36 digits whose CRC is 19288.
  EXPECT_EQ(varkon::Crc16Ccitt("0000000001007700000000" "00000000000000000123"), 19288);
  // The registration number is the first input padded to 10 digits followed by the CRC of the
  // padded string as six digits: "0000000001" + "019288".
  EXPECT_EQ(GenerateRnm("1", "7700000000", "123"), QStringLiteral("0000000001019288"));
  // Inputs longer than their width are cut to it, shorter ones padded.
  EXPECT_EQ(FitWidth("123456789012345", 12), QStringLiteral("123456789012"));
  EXPECT_EQ(FitWidth("77", 4), QStringLiteral("0077"));
  // "00000000011" is cut to its first 10 characters, "0000000001", so it yields the same number as
  // "1".
  EXPECT_EQ(GenerateRnm("00000000011", "7700000000", "123"), GenerateRnm("1", "7700000000", "123"));
}

TEST(FnReport, LinesArePaddedByCharacters) {
  // A label shorter than the layout's label column is padded with spaces up to the colon, and a
  // longer label is kept whole with the colon right after it. Widths count characters, so Cyrillic
  // labels line up even though each letter is two UTF-8 bytes.
  TReportText R(kFnReportLayout);
  R.AddValue(U("Номер ФН"), QStringLiteral("9999078900001234"));
  R.AddValue(U("Кол-во оставшихся отчетов о перерегистрации"), QStringLiteral("29"));
  R.AddBool(U("  Шифрование"), true);
  R.AddBool(U("  Режим БСО"), false);
  R.AddSeparator();
  EXPECT_THAT(R.Lines(),
              ElementsAre(U(" Номер ФН                : 9999078900001234"),
                          U(" Кол-во оставшихся отчетов о перерегистрации: 29"),
                          U("   Шифрование                            : [да]"),
                          U("   Режим БСО                             : [нет]"),
                          QStringLiteral(" ----------------------------------------")));
  // The code prints as two hex digits plus 'h', then the name.
  EXPECT_EQ(CodeWithName(4, U("Чек")), U("04h, Чек"));
  // The mask prints as lowercase hex with 'h', then in decimal: 0x2A gives "2ah, 42".
  EXPECT_EQ(MaskText(0x2A), QStringLiteral("2ah, 42"));
}

// The bit tables as report lines: every bit of a range, or the set ones only
// (the reasons, bit 31 included); a mask and a code with its name.
TEST(FnReport, BitTablesAndReasonCodes) {
  TRecordingDriver D;
  D.Preset(P::FNLifeState, 0x03);
  D.Preset(P::WorkMode, 0xFF);
  // 0x80000001 has bits 0 and 31 set. It does not fit a positive int, so it is stored as the int
  // with the same bit pattern.
  D.Preset(P::RegistrationReasonCodeEx, static_cast<int>(0x80000001u));
  D.Preset(P::FNSessionState, 1);
  TReportContext C;
  C.Driver = &D;
  // Renders report lines against the preset driver values, as the FN page would.
  const auto LinesOf = [&C](std::vector<TReportLine> L) {
    TReportText R(kFnReportLayout);
    R.AddLines(L, C);
    return R.Lines();
  };
  const QStringList Life = LinesOf({FlagLines("FNLifeState", FNLifeStateBits())});
  // With FNLifeState 0x03 the line at index 1 is set and the line at index 2 is clear.
  ASSERT_EQ(Life.size(), 4);
  EXPECT_TRUE(Life[1].endsWith(U("[да]")));
  EXPECT_TRUE(Life[2].endsWith(U("[нет]")));
  // The bit range 0 to 5 includes both ends, which gives six lines.
  EXPECT_EQ(LinesOf({FlagLines("WorkMode", WorkModeBits(), 0, 5)}).size(), 6);
  // Only the set bits give lines: bit 0 and bit 31 of 0x80000001, so bit 31 is not lost to the
  // sign.
  const QStringList Reasons = LinesOf({SetFlagLines("RegistrationReasonCodeEx", ReasonCodeExBits())});
  ASSERT_EQ(Reasons.size(), 2);
  EXPECT_TRUE(Reasons[0].contains(U("Замена фискального накопителя")));
  EXPECT_TRUE(Reasons[1].contains(U("Иные причины")));
  // The mask line shows 0xFF as "ffh, 255", and the code line pairs code 1 with its name.
  EXPECT_THAT(LinesOf({MaskLine("Режим работы", "WorkMode"),
                       CodeNameLine("Состояние смены", "FNSessionState", FNSessionStateText)}),
              ElementsAre(U(" Режим работы            : ffh, 255"),
                          U(" Состояние смены         : 01h, Смена открыта")));
  // When the first argument is false the code is ignored and 0 is shown. An unlisted code such as
  // 9 gets the fallback name.
  EXPECT_EQ(OfdErrorText(false, 3), U("0, Нет ошибок"));
  EXPECT_EQ(OfdErrorText(true, 3), U("3, Неверный номер ФД"));
  EXPECT_EQ(OfdErrorText(true, 9), U("9, Неизвестный код ошибки"));
}

// Types 0, 1 and 2 hold unsigned values of 1, 2 and 4 bytes. A 4-byte value above INT_MAX comes
// back as the int with the same bits: 4294967295 gives -1 and 2147483648 gives INT_MIN. Negative,
// non-digit and empty text is refused.
TEST(FnTagValue, IntegersAreRangeCheckedByType) {
  struct TCase {
    const char* Text;
    int Type;
    bool Fits;
    int Pattern;
  };
  for (const TCase& C : std::vector<TCase>{{"255", 0, true, 255},
                                           {"256", 0, false, 0},
                                           {"65535", 1, true, 65535},
                                           {"65536", 1, false, 0},
                                           {"4294967295", 2, true, -1},
                                           {"2147483648", 2, true, INT_MIN},
                                           {"4294967296", 2, false, 0},
                                           {"-1", 2, false, 0},
                                           {"12a", 2, false, 0},
                                           {"", 0, false, 0}}) {
    SCOPED_TRACE(C.Text);
    if (C.Fits) {
      EXPECT_EQ(TagIntValue(QString::fromLatin1(C.Text), C.Type), C.Pattern);
    } else {
      EXPECT_THROW(TagIntValue(QString::fromLatin1(C.Text), C.Type), EUserError);
    }
  }
}

TEST(FnTagValue, BinaryValuesFitTheirLength) {
  // The value is stored little-endian: 300 is 0x012C, which gives the bytes 2C 01.
  EXPECT_EQ(TagBinValue("300", 2), QByteArray::fromHex("2C01"));
  // Short values are padded with zero bytes up to the length.
  EXPECT_EQ(TagBinValue("1", 3), QByteArray::fromHex("010000"));
  EXPECT_EQ(TagBinValue("18446744073709551615", 8), QByteArray(8, '\xFF'));
  EXPECT_THROW(TagBinValue("256", 1), EUserError);  // never cut silently
  // 2^64 is one above the largest 8-byte value, so it is refused.
  EXPECT_THROW(TagBinValue("18446744073709551616", 8), EUserError);
  EXPECT_THROW(TagBinValue("1", 0), EUserError);
  EXPECT_THROW(TagBinValue("-5", 2), EUserError);
  // Lengths above 8 are refused, as is a zero length in TagBinValue.
  EXPECT_THROW(TagValueLength("9"), EUserError);
  EXPECT_EQ(TagValueLength("8"), 8);
}

TEST(FnTagValue, FvlnTakesEitherSeparator) {
  EXPECT_DOUBLE_EQ(TagFvlnValue("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(TagFvlnValue("1.5"), 1.5);
  // Surrounding spaces are trimmed before parsing.
  EXPECT_DOUBLE_EQ(TagFvlnValue(" 12 "), 12.0);
  // Refused inputs are an exponent, two separators, nan, a negative value, a leading separator,
  // seven decimals (one more than accepted) and empty text.
  for (const char* Bad : {"1e3", "1,2.3", "nan", "-1", ".5", "1.1234567", ""})
    EXPECT_THROW(TagFvlnValue(QString::fromLatin1(Bad)), EUserError) << Bad;
  // One byte holds the decimal position (01) and one holds 15 (0F).
  EXPECT_EQ(FvlnSize(1.5), 2);       // 01 0F
  EXPECT_EQ(FvlnSize(1000.125), 4);  // 03 and 1000125 in three bytes
}

TEST(FnTagValue, EachTypeSetsOnlyItsProperties) {
  TTagInput In;
  In.IntText = "7";
  In.StrText = U("Текст");
  In.FvlnText = "2,25";
  In.BinText = "300";
  In.LengthText = "2";
  In.Date = QDate(2026, 1, 15);
  In.Time = QTime(10, 20, 30, 500);

  // VLN takes its value from BinText at LengthText bytes, "300" at 2 bytes, and leaves every other
  // optional empty.
  In.TypeCode = 3;  // VLN
  TTagProperties Vln = TagProperties(In);
  EXPECT_EQ(Vln.Bin, QByteArray::fromHex("2C01"));
  EXPECT_EQ(Vln.Length, 2);
  EXPECT_FALSE(Vln.Int || Vln.Str || Vln.Fvln || Vln.DateTime);

  In.TypeCode = 11;
  // FVLN accepts the comma, so "2,25" becomes 2.25, and no binary value is set.
  TTagProperties F = TagProperties(In);
  EXPECT_EQ(F.Fvln, 2.25);
  EXPECT_FALSE(F.Bin);

  In.TypeCode = 6;
  // Type 6 joins the date and the time, and the 500 ms are dropped from the time.
  EXPECT_EQ(TagProperties(In).DateTime, QDateTime(QDate(2026, 1, 15), QTime(10, 20, 30)));

  In.TypeCode = 8;  // STLV: only the number and the type
  TTagProperties S = TagProperties(In);
  EXPECT_FALSE(S.Int || S.Str || S.Fvln || S.Bin || S.DateTime || S.Length);

  In.TypeCode = 0;
  In.IntText = "300";
  // Type 0 allows one byte, so "300" is refused at this point.
  EXPECT_THROW(TagProperties(In), EUserError);
  ASSERT_EQ(TagTypeItems().size(), 10u);
  // There are ten type items, and the fifth has code 11, so an item's index is not its code.
  EXPECT_EQ(TagTypeItems()[4].Code, 11);
}

TEST(FnHexInput, AnyWhiteSpaceSeparatesAndBadInputIsRefused) {
  // Without separators the text is split into pairs of digits. A lone digit such as "A" is taken
  // as 0A, and spaces, tabs, CR and LF all separate values.
  EXPECT_EQ(HexTextToBytes("0A 1B"), QByteArray::fromHex("0A1B"));
  EXPECT_EQ(HexTextToBytes("0A1B"), QByteArray::fromHex("0A1B"));
  EXPECT_EQ(HexTextToBytes("A 1B"), QByteArray::fromHex("0A1B"));
  EXPECT_EQ(HexTextToBytes("A\r\n1B"), QByteArray::fromHex("0A1B"));
  EXPECT_EQ(HexTextToBytes("\t01\n02 "), QByteArray::fromHex("0102"));
  // A non-hex letter, Latin or Cyrillic, refuses the whole input.
  EXPECT_THROW(HexTextToBytes("0A 1G"), EUserError);
  EXPECT_THROW(HexTextToBytes(U("0A ФФ")), EUserError);
}

TEST(FnFiscalizationRules, InnLengthFollowsItsType) {
  // Type 0 requires 12 characters and type 1 requires 10, so a 10-digit INN fails as type 0 and a
  // 12-digit INN fails as type 1.
  EXPECT_EQ(Refusal([] { CheckInnLength("7707083893", 0); }),
            U("Длина ИНН должна быть 12 символов"));
  EXPECT_EQ(Refusal([] { CheckInnLength("500100732259", 1); }),
            U("Длина ИНН должна быть 10 символов"));
  EXPECT_EQ(Refusal([] { CheckInnLength("500100732259", 0); }), QStringLiteral("<none>"));
  EXPECT_EQ(Refusal([] { CheckInnLength("7707083893", 1); }), QStringLiteral("<none>"));
}

TEST(FnFiscalizationRules, OsuQuestion) {
  // The answer is yes when the first value has bit 6 or bit 7 set (0x40, 0x80) or the second has
  // bit 7 set. The values 0x3F and 0x7F set none of these bits.
  EXPECT_FALSE(NeedsOsu(0x3F, 0x7F));
  EXPECT_TRUE(NeedsOsu(0x40, 0));
  EXPECT_TRUE(NeedsOsu(0x80, 0));
  EXPECT_TRUE(NeedsOsu(0, 0x80));
  // The first value decides before the second: both 55 and 51 give Firmware. Only with a first
  // value of 0 does 255 give NoOsu and 1 give None.
  EXPECT_EQ(OsuQuestionOf(55, 0), TOsuQuestion::Firmware);
  EXPECT_EQ(OsuQuestionOf(51, 0), TOsuQuestion::Firmware);
  EXPECT_EQ(OsuQuestionOf(0, 255), TOsuQuestion::NoOsu);
  EXPECT_EQ(OsuQuestionOf(0, 1), TOsuQuestion::None);
  // A failed query leaves the last status in the property: never read it.
  EXPECT_EQ(OsuQuestionOf(-1, 255), TOsuQuestion::Failed);
  // A first value of 2 is also treated as a failed query.
  EXPECT_EQ(OsuQuestionOf(2, 0), TOsuQuestion::Failed);
  EXPECT_TRUE(OsuQuestionText(TOsuQuestion::Firmware).startsWith(U("Текущая прошивка ККТ \r\n")));
}

TEST(FnFiscalizationRules, ReasonsStayUnsignedUpToBit31) {
  // The result is unsigned 32-bit, so bit 31 stays positive: 4294967295 keeps all 32 bits.
  EXPECT_EQ(ParseReasonCodeEx("4294967295"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseReasonCodeEx("2147483648"), 0x80000000u);
  EXPECT_EQ(ParseReasonCodeEx("0"), 0u);
  // Refused inputs are values above 2^32-1, a minus sign, inner spaces, empty text and a hex
  // prefix.
  for (const char* Bad : {"4294967296", "-1", "99999999999", "1 2", "", "0x10"})
    EXPECT_THROW(ParseReasonCodeEx(QString::fromLatin1(Bad)), EUserError) << Bad;
}

TEST(FnFiscalizationRules, TimeoutIsRaisedOnlyForTheCallAndRestored) {
  TRecordingDriver D;
  D.Preset(P::Timeout, 3000);
  {
    // The raise lasts only for the scope, and the old timeout is restored when the object is
    // destroyed, even when an exception leaves the scope.
    TTimeoutRaise Raise(D, 10000);
    EXPECT_EQ(D.Timeout(), 10000);
  }
  EXPECT_EQ(D.Timeout(), 3000);
  try {
    TTimeoutRaise Raise(D, 10000);
    throw EAbort();
  } catch (const EAbort&) {
  }
  EXPECT_EQ(D.Timeout(), 3000);
  D.Preset(P::Timeout, 20000);
  {
    TTimeoutRaise Raise(D, 10000);
    // The timeout is never lowered: at 20000 a raise to 10000 changes nothing.
    EXPECT_EQ(D.Timeout(), 20000);
  }
  EXPECT_EQ(D.Timeout(), 20000);
}

TEST(FnFiscalizationRules, MinimisationWriteKeepsTheBitsNotShown) {
  // 0x1C3F is bits 0 to 5 and bits 10 to 12.
  EXPECT_EQ(MinimizeShownMask(), 0x1C3Fu);
  // The device holds bits 6 and 20 that no box shows; the user clears all boxes.
  EXPECT_EQ(MergeMask(0x0010'0041u, 0, MinimizeShownMask()), 0x0010'0040u);
  // Bit 12 (0x1000) is in the shown mask, so the user's value sets it.
  EXPECT_EQ(MergeMask(0, 0x1000, MinimizeShownMask()), 0x1000u);
}

TEST(FnFiscalizationRules, KeyUpdateReadsThePayloadAfterCodeAndError) {
  // The whole answer stands in TransferBytes; the payload follows code and error.
  EXPECT_EQ(RawAnswerPayload(QByteArray::fromHex("FE0002")), QByteArray::fromHex("02"));
  EXPECT_EQ(RawAnswerPayload(QByteArray::fromHex("FF0100AB")), QByteArray::fromHex("AB"));
  EXPECT_EQ(RawAnswerPayload(QByteArray::fromHex("FE37")), QByteArray());
  EXPECT_EQ(RawAnswerPayload(QByteArray()), QByteArray());
  const QString Head = U("Результат обновления ключей ОКП: ");
  // The first payload byte selects the text. Small counts are successes, with the noun's form
  // following the count: 0 gives "ключей" and 2 gives "ключа".
  EXPECT_EQ(KeyUpdateResultText(QByteArray::fromHex("00")), Head + U("Успешно. 0 ключей обновлено"));
  EXPECT_EQ(KeyUpdateResultText(QByteArray::fromHex("02")), Head + U("Успешно. 2 ключа обновлено"));
  EXPECT_EQ(KeyUpdateResultText(QByteArray::fromHex("FF")), Head + U("Нет связи с сервером ОКП"));
  EXPECT_TRUE(KeyUpdateResultText(QByteArray::fromHex("FE")).startsWith(Head + U("Ошибка.")));
  EXPECT_EQ(KeyUpdateResultText(QByteArray::fromHex("07")), Head + U("Неизвестный ответ"));
  // An empty payload gives an empty text rather than "Неизвестный ответ".
  EXPECT_EQ(KeyUpdateResultText(QByteArray()), QString());
  // The command is a fixed byte string.
  EXPECT_EQ(KeyUpdateCommand(), QByteArray::fromHex("FEE10A0B0C0D"));
}

TEST(FnFiscalizationRules, UpdateKeysLine) {
  const auto FnError = [](int Code) { return QStringLiteral("E%1").arg(Code); };
  // Code 0 reports a key count taken from the second argument. Codes 254 and 255 have fixed texts,
  // and any other code goes through the supplied error-text function, so 3 becomes "E3".
  EXPECT_EQ(FNUpdateKeysLine(0, 0x0C, FnError), U("ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"));
  EXPECT_EQ(FNUpdateKeysLine(254, 0, FnError), U("Обновление не требуется"));
  EXPECT_EQ(FNUpdateKeysLine(255, 0x01, FnError),
            U("НЕТ СВЯЗИ\r\nОбновление ключей проверки не выполнено."));
  EXPECT_TRUE(FNUpdateKeysLine(3, 0x03, FnError).startsWith(U("E3\r\nОбновление ключей проверки "
                                                                   "не выполнено. Обратитесь")));
}

TEST(FnExport, RangesNamesAndProgress) {
  // The first and last numbers may be equal, but the last may not be smaller. An FN with no
  // documents is refused as well.
  EXPECT_EQ(Refusal([] { CheckDocumentRange(5, 3); }),
            U("Номер последнего документа не может быть меньше номера первого документа"));
  EXPECT_EQ(Refusal([] { CheckDocumentRange(3, 3); }), QStringLiteral("<none>"));
  EXPECT_EQ(Refusal([] { CheckFNHasDocuments(0); }), U("В ФН нет документов"));
  // The serial number is trimmed, and the two numbers are padded to at least two digits.
  EXPECT_EQ(ArchiveFileName(" 9999078900001234 ", 1, 5), QStringLiteral("Arc_9999078900001234_01_05"));
  // A serial number that is not 16 digits is replaced by 16 zeros, and 345 keeps all three digits.
  EXPECT_EQ(ArchiveFileName("x", 12, 345), QStringLiteral("Arc_0000000000000000_12_345"));
  // An extension that is already there is kept, whatever its case. A different extension gets the
  // new one appended after it.
  EXPECT_EQ(WithExtension("/tmp/a.crpt", ".crpt"), QStringLiteral("/tmp/a.crpt"));
  EXPECT_EQ(WithExtension("/tmp/a.CRPT", ".crpt"), QStringLiteral("/tmp/a.CRPT"));
  EXPECT_EQ(WithExtension("/tmp/a", ".txt"), QStringLiteral("/tmp/a.txt"));
  EXPECT_EQ(WithExtension("/tmp/a.crpt", ".txt"), QStringLiteral("/tmp/a.crpt.txt"));
  EXPECT_TRUE(HexFileFilter().startsWith(QStringLiteral("Hex files (*.hex);;")));
  struct TCase {
    qint64 Done, Total;
    int Percent;
  };
  for (const TCase& C : std::vector<TCase>{{1, 1, 100},
                                           {1, 3, 33},
                                           {2, 3, 67},
                                           {1, 8, 12},  // 12.5: halves to even
                                           {3, 8, 38},  // 37.5
                                           {2147483646, 2147483647, 100},
                                           {1, 2147483647, 0},
                                           {0, 0, 0}}) {
    // The result rounds half to even: 12.5 gives 12 and 37.5 gives 38. 2147483646/2147483647
    // rounds up to 100, and a zero total gives 0 without dividing.
    EXPECT_EQ(ProgressPercent(C.Done, C.Total), C.Percent) << C.Done << "/" << C.Total;
  }
}

TEST(FnDocumentList, TypeNamesAndRows) {
  TDocumentRec Open;
  Open.DocNumber = 2;
  Open.DocType = 2;
  Open.SessionNumber = 7;
  Open.DocDate = QDateTime(QDate(2026, 1, 15), QTime(9, 5, 7));
  // The columns are the number, the date as dd.MM.yyyy HH:mm:ss, the type name, the sum or "-"
  // when there is none, and an empty last column here.
  EXPECT_THAT(DocumentRow(Open), ElementsAre("2", "15.01.2026 09:05:07", U("откр. смены №7"), "-", ""));
  TDocumentRec Receipt;
  Receipt.DocType = 3;
  Receipt.CheckType = 2;
  Receipt.DocSum = TMoney::FromUnits(1505000);
  Receipt.DocFS = "123456";
  EXPECT_EQ(DocumentRow(Receipt)[2], U("чек возвр. прихода"));
  // TMoney units are ten-thousandths, so 1505000 shows as "150.50".
  EXPECT_EQ(DocumentRow(Receipt)[3], QStringLiteral("150.50"));
  struct TCase {
    int Type, Check;
    const char* Name;
  };
  for (const TCase& C : std::vector<TCase>{{41, 4, "БСО корр. возвр. расхода"},
                                           {31, 9, "чек корр."},
                                           {11, 1, "изм. парам. регистрации"},
                                           {99, 1, "неизв."}}) {
    TDocumentRec D;
    D.DocType = C.Type;
    D.CheckType = C.Check;
    // The name depends on both the document type and the check type. An unlisted type such as 99
    // gives "неизв.".
    EXPECT_EQ(FNDocumentTypeToStr(D), U(C.Name));
  }
}

TEST(FnEventBus, DeliversOnTheReceiversThreadAndForgetsTheDestroyed) {
  QStringList Got;
  Qt::HANDLE DeliveredOn = nullptr;
  auto Receiver = std::make_unique<QObject>();
  TEventBus::Instance().Subscribe(QStringLiteral("TestChannel"), Receiver.get(),
                                  [&](const QString& P) {
                                    Got << P;
                                    DeliveredOn = QThread::currentThreadId();
                                  });
  // A publish from another thread is queued, so nothing runs until this thread processes its
  // events.
  std::thread([] { TEventBus::Instance().Publish(QStringLiteral("TestChannel"), "1"); }).join();
  // A publish on a different channel never reaches this subscriber.
  TEventBus::Instance().Publish(QStringLiteral("Other"), "x");
  EXPECT_TRUE(Got.isEmpty());  // queued, never called on the publisher's thread
  QCoreApplication::processEvents();
  EXPECT_THAT(Got, ElementsAre("1"));
  EXPECT_EQ(DeliveredOn, QThread::currentThreadId());
  TEventBus::Instance().Publish(QStringLiteral("TestChannel"), "2");
  // "2" is already queued when the receiver is destroyed. Destroying it drops the pending
  // delivery, and later publishes find no subscriber.
  Receiver.reset();
  QCoreApplication::processEvents();
  TEventBus::Instance().Publish(QStringLiteral("TestChannel"), "3");
  QCoreApplication::processEvents();
  EXPECT_THAT(Got, ElementsAre("1"));
}

namespace {

// Builds one scripted FNFindDocument answer: result 0 and the properties the reader copies into a
// TDocumentRec.
TRecordingDriver::TAnswer Found(int Type, int Operation, std::int64_t Units, int Session) {
  return {0,
          {{P::DocumentType, Type},
           {P::OperationType, Operation},
           {P::Summ1, QVariant::fromValue(TMoney::FromUnits(Units))},
           {P::SessionNumber, Session},
           {P::Date, QDate(2026, 1, 15)},
           {P::Time, QTime(10, 0)},
           {P::FiscalSignAsString, QStringLiteral("1234567890")},
           {P::OFDTicketReceived, true}}};
}

// Waits for the reader's end, delivering queued events meanwhile.
void WaitEnd(TDocumentReader& R, QStringList& Events) {
  // Polls for at most 10 s while processing events, so the reader's queued publications are
  // delivered before Join. The last processEvents delivers those queued at the end.
  QElapsedTimer T;
  T.start();
  while (R.Running() && T.elapsed() < 10000) QCoreApplication::processEvents();
  R.Join();
  QCoreApplication::processEvents();
  (void)Events;
}

}  // namespace

// The fourth find fails with 65. The reader stops there, keeps the three documents read before the
// failure and reports 65. No fifth call is made.
TEST(FnDocumentReader, ReadsTheRangePublishesEachAndKeepsWhatItReadOnAFailure) {
  TRecordingDriver D;
  D.Script(M::FNFindDocument, Found(1, 0, 0, 0));
  D.Script(M::FNFindDocument, Found(2, 0, 0, 1));
  D.Script(M::FNFindDocument, Found(3, 1, 1505000, 1));
  D.Script(M::FNFindDocument, TRecordingDriver::TAnswer(65));
  QStringList Events;
  QObject Receiver;
  const int Id = TEventBus::Instance().Subscribe(kReadEventChannel, &Receiver,
                                                 [&](const QString& N) { Events << N; });
  TDocumentReader R(D, 1, 5);
  bool Ended = false;
  R.Start([&] { Ended = true; });
  WaitEnd(R, Events);
  TEventBus::Instance().Unsubscribe(Id);
  EXPECT_TRUE(Ended);
  EXPECT_EQ(R.ResultCode(), 65);
  EXPECT_THAT(Events, ElementsAre("1", "2", "3"));
  const std::vector<TDocumentRec> Docs = R.Documents();
  ASSERT_EQ(Docs.size(), 3u);
  EXPECT_EQ(FNDocumentTypeToStr(Docs[1]), U("откр. смены №1"));
  EXPECT_EQ(DocumentRow(Docs[2])[3], QStringLiteral("150.50"));
  // A document of type 1 leaves the sum at its default.
  EXPECT_EQ(Docs[0].DocSum, TMoney());  // a registration carries no sum
  ASSERT_EQ(D.Calls().size(), 4u);
  // The reader sets DocumentNumber on each call in order, so the failing fourth call asked for
  // document 4.
  EXPECT_EQ(D.Calls()[3].Setting(P::DocumentNumber), 4);
}

TEST(FnDocumentReader, StopsWhenAskedAndIsJoinedWhenDestroyed) {
  TRecordingDriver D;
  // Every find succeeds, so only Stop can end a range that reaches INT_MAX.
  D.ScriptDefault(M::FNFindDocument, Found(3, 1, 10000, 1));
  auto R = std::make_unique<TDocumentReader>(D, 1, 2147483647);
  R->Start({});
  while (D.Calls().size() < 3) QThread::yieldCurrentThread();
  R->Stop();
  QStringList Events;
  WaitEnd(*R, Events);
  EXPECT_FALSE(R->Running());
  EXPECT_TRUE(R->Stopped());
  // A stop is not a failure, so the result code stays 0.
  EXPECT_EQ(R->ResultCode(), 0);
  EXPECT_LT(R->Documents().size(), 1000u);
  // A reader destroyed while it runs stops and joins first.
  auto Busy = std::make_unique<TDocumentReader>(D, 1, 2147483647);
  // Destroying the reader while it runs must stop and join its thread before it goes away.
  Busy->Start({});
  Busy.reset();
  QCoreApplication::processEvents();
}

// The FN pages' save buttons keep an extension the user gave, write the whole
// file or nothing, and say when they cannot; the archive's kind follows the
// filter chosen, not the name.
TEST(FnSaving, NamesKeepTheirExtensionAndFailedWritesAreReported) {
  // An existing extension is kept even when it differs from the suggested one.
  EXPECT_EQ(SaveName(QStringLiteral("/a/doc.bin"), QStringLiteral(".hex")), "/a/doc.bin");
  EXPECT_EQ(SaveName(QStringLiteral("/a/doc"), QStringLiteral(".hex")), "/a/doc.hex");
  // A dot in a folder name does not count as an extension.
  EXPECT_EQ(SaveName(QStringLiteral("/a.b/doc"), QStringLiteral(".txt")), "/a.b/doc.txt");
  EXPECT_EQ(SaveName(QStringLiteral("/a/doc.TXT"), QStringLiteral(".txt")), "/a/doc.TXT");

  // The kind follows the position of the filter chosen: the second section gives 1, and the first
  // section or no filter gives 0.
  EXPECT_EQ(ArchiveKindOfFilter(ArchiveFilter().section(QStringLiteral(";;"), 1, 1)), 1);
  EXPECT_EQ(ArchiveKindOfFilter(ArchiveFilter().section(QStringLiteral(";;"), 0, 0)), 0);
  EXPECT_EQ(ArchiveKindOfFilter(QString()), 0);

  // The folder does not exist, so the write cannot succeed and must raise EUserError with the
  // failure message.
  const QString Missing = QStringLiteral("/nonexistent-varkon-folder/doc.hex");
  try {
    WriteWholeFile(Missing, "01 02");
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const EUserError& E) {
    EXPECT_TRUE(QString::fromUtf8(E.what()).startsWith(QString::fromUtf8("Не удалось записать файл")))
        << E.what();
  }
}

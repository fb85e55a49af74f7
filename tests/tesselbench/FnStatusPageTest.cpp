// The page "Состояние ФН": its report lines on the recording driver (the
// fill-percentage line only when reported, the closing question, the key
// update's answer payload) and every button on the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FnDevice.h"
#include "KktFixture.h"
#include "tesselbench/fn/fmuFN.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Splits the report memo on '\n'; an empty memo still yields one empty string, so emptiness is
// checked on the text itself.
QStringList MemoLines(TEnginePage& P) {
  return P.Text(QStringLiteral("memReport")).split(QLatin1Char('\n'));
}

QString U(const char* Text) {
  return QString::fromUtf8(Text);
}

// Runs on the recording driver: Recorder().Script fixes a method's reply and Recorder().Calls()
// lists what the page sent.
class FnStatusPage : public TBenchTest {};

}  // namespace

TEST_F(FnStatusPage, FreeMemoryLinesKeyUpdateAndTheClosingQuestion) {
  TfmFN P;
  struct TCase {
    int Fill;
    int Lines;
  };
  // A fill percentage of -1 leaves out the third line; a fill of 40 adds it, ending in ": 40 %".
  for (const TCase& C : {TCase{-1, 2}, TCase{40, 3}}) {
    Recorder().Script(TMethodId::FNGetFreeMemoryResource,
                      {0,
                       {{TPropertyId::FN5YearResource, 250000},
                        {TPropertyId::FN30DayResource, 512},
                        {TPropertyId::FNMarkingFillPercentage, C.Fill}}});
    P.Press(QStringLiteral("btnFNGetFreeMemoryResource"));
    const QStringList Lines = MemoLines(P);
    ASSERT_EQ(Lines.size(), C.Lines) << C.Fill;
    EXPECT_EQ(Lines[0], U(" Ресурс данных 5 летнего хранения: 250000 документов"));
    EXPECT_EQ(Lines[1], U(" Ресурс данных 30 дневного хранения: 512 Кб"));
    if (C.Lines == 3) {
      EXPECT_TRUE(Lines[2].endsWith(U(": 40 %")));
    }
  }
  // A failure shows nothing.
  Recorder().Script(TMethodId::FNGetFreeMemoryResource, kResultFieldMissing);
  P.Press(QStringLiteral("btnFNGetFreeMemoryResource"));
  EXPECT_TRUE(P.Text(QStringLiteral("memReport")).isEmpty());

  // The key update reads the payload after the code and the error byte.
  Recorder().Script(TMethodId::ExchangeBytes, {0, {{TPropertyId::TransferBytes, "FE 00 01"}}});
  // The request bytes are checked as sent; the scripted reply FE 00 01 splits into code FE, error
  // byte 00 and payload 01, which is read as one key updated.
  P.Press(QStringLiteral("btnFNUpdateOKPKeys"));
  EXPECT_EQ(Recorder().Calls().back().Setting(TPropertyId::TransferBytes).toString(),
            QStringLiteral("FE E1 0A 0B 0C 0D"));
  EXPECT_THAT(MemoLines(P), ElementsAre(U("Результат обновления ключей ОКП: Успешно. 1 ключ обновлен")));
  Recorder().Script(TMethodId::ExchangeBytes, {0, {{TPropertyId::TransferBytes, "FE 00"}}});
  // With only the code and the error byte, FE 00, there is no payload, and the memo is left empty.
  P.Press(QStringLiteral("btnFNUpdateOKPKeys"));
  EXPECT_TRUE(P.Text(QStringLiteral("memReport")).isEmpty());

  // Closing the fiscal mode is asked first; Cancel sends nothing.
  Recorder().ForgetCalls();
  // AskAnswer false plays Cancel: the question is asked once and no driver method is called.
  FDialogs.AskAnswer = false;
  P.Press(QStringLiteral("btnFNCloseFiscalMode"));
  EXPECT_THAT(Recorder().MethodNames(), IsEmpty());
  ASSERT_EQ(FDialogs.Questions.size(), 1);
  EXPECT_EQ(FDialogs.Questions[0],
            U("Закрытие фискального режима?|Вы уверены, что хотите произвести закрытие "
              "фискального режима?\r\nДанное действие необратимо."));
  FDialogs.AskAnswer = true;
  // After the user answers yes, the scripted document number 9 and fiscal sign 123456 come back as
  // the memo's only two lines.
  Recorder().Script(TMethodId::FNCloseFiscalMode,
                    {0, {{TPropertyId::DocumentNumber, 9}, {TPropertyId::FiscalSign, 123456}}});
  P.Press(QStringLiteral("btnFNCloseFiscalMode"));
  EXPECT_THAT(Recorder().MethodNames(), ElementsAre("FNCloseFiscalMode"));
  EXPECT_THAT(MemoLines(P), ElementsAre(U(" Номер ФД                : 9"),
                                        U(" Фискальный признак      : 123456")));
}

// The same page runs on the virtual KKT with password 30, on a device the test can register and
// sell on.
class FnStatusPageOnKkt : public TKktBenchTest {
 protected:
  FnStatusPageOnKkt() { Driver()->SetPassword(30); }
};

TEST_F(FnStatusPageOnKkt, StatusAndDocumentsOfARegisteredFn) {
  // After registration and a sale, the status shows fiscal mode open, the shift open and 3 as the
  // last document number.
  RegisterAndSell(Device());
  TfmFN P;
  P.Press(QStringLiteral("btnFNGetStatus"));
  ASSERT_EQ(Driver()->ResultCode(), 0);
  QStringList Lines = MemoLines(P);
  EXPECT_THAT(Lines, Contains(U(" Состояние фазы жизни    : 03h, 3")));
  EXPECT_THAT(Lines, Contains(U("   Открыт фискальный режим               : [да]")));
  EXPECT_THAT(Lines, Contains(U(" Состояние смены         : 01h, Смена открыта")));
  EXPECT_THAT(Lines, Contains(U(" Номер последнего ФД     : 3")));

  // Document 3 is read as the sale of 150.50; document 1 shows the INN and the services flag.
  P.SetText(QStringLiteral("edtDocumentNumber"), QStringLiteral("3"));
  P.Press(QStringLiteral("btnFNFindDocument"));
  ASSERT_EQ(Driver()->ResultCode(), 0);
  Lines = MemoLines(P);
  EXPECT_TRUE(Lines[0].startsWith(U(" Тип фиск. документа     : 3, ")));
  EXPECT_THAT(Lines, Contains(U(" Тип операции            : 2")));
  EXPECT_THAT(Lines, Contains(U(" Сумма операции          : 150.50")));
  P.SetText(QStringLiteral("edtDocumentNumber"), QStringLiteral("1"));
  P.Press(QStringLiteral("btnFNFindDocument"));
  Lines = MemoLines(P);
  EXPECT_THAT(Lines, Contains(U(" ИНН                     : 7707083893")));
  EXPECT_THAT(Lines, Contains(U("   Применение в сфере услуг              : [да]")));

  P.SetText(QStringLiteral("edtDocumentNumber"), QStringLiteral("3"));
  // The fiscal barcode text of document 3 carries its number as i=3, followed by fp.
  P.Press(QStringLiteral("btnFNReadFiscalBarcode"));
  EXPECT_TRUE(P.Text(QStringLiteral("memReport")).contains(QStringLiteral("&i=3&fp=")));

  // Every button answers from the device (closing the fiscal mode last).
  PressAll(P, {QStringLiteral("btnFNCloseFiscalMode")});
  PressAll(P);
}

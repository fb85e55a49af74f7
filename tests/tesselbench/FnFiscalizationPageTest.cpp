// The page "Фискализация ФН": the registration sequence on the recording
// driver (its exact calls, the time-out raised for the report and restored,
// also after a failure; the OSU question only for the boxes that need it),
// the reasons dialog, and a registration of the virtual KKT from the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>

#include "FnDevice.h"
#include "KktFixture.h"
#include "tesselbench/fn/fmuFNFiscalization.h"
#include "tesselbench/fn/fmuReasonCodes.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

QString U(const char* Text) {
  return QString::fromUtf8(Text);
}

void Tick(TEnginePage& P, const QString& Box, bool On = true) {
  qobject_cast<QCheckBox*>(P.Control(Box))->setChecked(On);
}

void Choose(TEnginePage& P, const char* Combo, int Index) {
  qobject_cast<QComboBox*>(P.Control(QString::fromLatin1(Combo)))->setCurrentIndex(Index);
}

class FnFiscalizationPage : public TBenchTest {
 protected:
  // A legal entity's INN, OSN, the automatic mode with automat "A-17",
  // excise goods, the reasons with bit 31.
  void Fill(TEnginePage& P) {
    Choose(P, "cbINNType", 1);
    P.SetText(QStringLiteral("edtINN"), QStringLiteral("7707083893"));
    P.SetText(QStringLiteral("edtKKTRegistrationNumber"), QStringLiteral(" 0000000001019288 "));
    Tick(P, QStringLiteral("chbTax0"));
    Tick(P, QStringLiteral("chbWorkMode2"));
    P.SetText(QStringLiteral("edtAutomatNumber"), QStringLiteral("A-17"));
    Tick(P, QStringLiteral("chkWorkModeEx0"));
    P.SetText(QStringLiteral("edtReasonCodeEx"), QStringLiteral("2147483649"));
  }
  // Model parameter 75 (the automat's table), 32 (the model: not of the
  // second type), 72 (the FN table), then table 17 field 17 (the FFD).
  void ScriptDevice(int Ffd) {
    for (int Value : {24, 6, 14})
      Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, Value}}});
    Recorder().Script(TMethodId::ReadTable, {0, {{TPropertyId::ValueOfFieldInteger, Ffd}}});
  }
};

}  // namespace

TEST_F(FnFiscalizationPage, RegistrationSequenceRaisesTheTimeoutAndWritesTheTables) {
  TfmFNFiscalization P;
  Fill(P);
  EXPECT_EQ(P.Text(QStringLiteral("edtTaxType")), QStringLiteral("1"));
  EXPECT_EQ(P.Text(QStringLiteral("edtWorkMode")), QStringLiteral("4"));
  EXPECT_EQ(P.Text(QStringLiteral("edtWorkModeEx")), QStringLiteral("1"));
  Recorder().Preset(TPropertyId::Timeout, 3000);
  ScriptDevice(3);
  Recorder().Script(TMethodId::FNBuildRegistrationReport,
                    {0, {{TPropertyId::DocumentNumber, 1}, {TPropertyId::FiscalSign, 777}}});
  P.Press(QStringLiteral("btnFNFiscalization"));
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('|').toStdString();
  EXPECT_THAT(FDialogs.Questions, IsEmpty());  // no OSU box: no query, no question
  const auto T = Recorder().Transcript();
  ASSERT_EQ(T.size(), 8u);
  EXPECT_THAT(T, ElementsAre(
      "ReadModelParamValue(INN=\"7707083893\", KKTRegistrationNumber=\"0000000001019288\", "
      "TaxType=1, WorkMode=4, ModelParamNumber=75)",
      "WriteTable(TableNumber=24, RowNumber=1, FieldNumber=1, ValueOfFieldString=\"A-17\")",
      "ReadModelParamValue(ModelParamNumber=32)", "ReadModelParamValue(ModelParamNumber=72)",
      "WriteTable(TableNumber=14, RowNumber=1, FieldNumber=21, ValueOfFieldInteger=1)",
      "ReadTable(RowNumber=1, TableNumber=17, FieldNumber=17)",
      "WriteTable(TableNumber=14, RowNumber=1, FieldNumber=22, ValueOfFieldInteger=2147483649)",
      "FNBuildRegistrationReport(Timeout=10000)"));
  // The time-out is the caller's again.
  ASSERT_EQ(Recorder().PendingSettings().size(), 1u);
  EXPECT_EQ(Recorder().PendingSettings()[0].Value.toInt(), 3000);
  EXPECT_THAT(P.Text(QStringLiteral("memReport")).split('\n'),
              ElementsAre(U("Сформировать отчет о регистрации ККТ"), U(" ") + QString(40, '-'),
                          U(" Номер ФД                : 1"), U(" Фискальный признак      : 777")));
}

// Bad fields stop before any call; a failing report leaves the time-out as
// it was; a time-out above the floor is never lowered; re-registration sends
// its reason and writes field 22 only for FFD 1.2 (table 17 field 17 >= 3).
TEST_F(FnFiscalizationPage, FailuresAndReregistration) {
  TfmFNFiscalization P;
  struct TBad {
    int InnType;
    const char* Inn;
    const char* Reasons;
    const char* Error;
  };
  for (const TBad& C : {TBad{0, "7707083893", "0", "Длина ИНН должна быть 12 символов"},
                        TBad{1, "770708389", "0", "Длина ИНН должна быть 10 символов"},
                        TBad{1, "7707083893", "4294967296", "Коды причин изменения сведений о ККТ"},
                        TBad{1, "7707083893", "-1", "Коды причин изменения сведений о ККТ"}}) {
    FDialogs.Errors.clear();
    Recorder().ForgetCalls();
    Choose(P, "cbINNType", C.InnType);
    P.SetText(QStringLiteral("edtINN"), QString::fromLatin1(C.Inn));
    P.SetText(QStringLiteral("edtReasonCodeEx"), QString::fromLatin1(C.Reasons));
    P.Press(QStringLiteral("btnFNFiscalization"));
    EXPECT_THAT(Recorder().MethodNames(), IsEmpty()) << C.Inn;
    ASSERT_EQ(FDialogs.Errors.size(), 1) << C.Inn;
    EXPECT_TRUE(FDialogs.Errors[0].contains(U(C.Error))) << FDialogs.Errors[0].toStdString();
  }
  // The INN edit takes as many characters as its type.
  Choose(P, "cbINNType", 0);
  P.SetText(QStringLiteral("edtINN"), QStringLiteral("5001007322591"));
  EXPECT_EQ(P.Text(QStringLiteral("edtINN")), QStringLiteral("500100732259"));

  Fill(P);
  Tick(P, QStringLiteral("chbWorkMode2"), false);
  FDialogs.Errors.clear();
  Recorder().ForgetCalls();
  Recorder().Preset(TPropertyId::Timeout, 3000);
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 6}}});
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 14}}});
  Recorder().Script(TMethodId::ReadTable, {0, {{TPropertyId::ValueOfFieldInteger, 2}}});
  Recorder().Script(TMethodId::FNBuildReregistrationReport, 0x72);
  Choose(P, "cbReasonCode", 2);
  P.Press(QStringLiteral("btnFNBuildReregistrationReport"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("ReadModelParamValue", "ReadModelParamValue", "WriteTable", "ReadTable",
                          "FNBuildReregistrationReport"));
  const auto Build = Recorder().Calls().back();
  EXPECT_EQ(Build.Setting(TPropertyId::Timeout).toInt(), 10000);
  EXPECT_EQ(Recorder().Calls()[0].Setting(TPropertyId::RegistrationReasonCode).toInt(), 3);
  ASSERT_EQ(Recorder().PendingSettings().size(), 1u);
  EXPECT_EQ(Recorder().PendingSettings()[0].Value.toInt(), 3000);
  EXPECT_TRUE(FDialogs.Errors.isEmpty());  // the code is on the result panel
  EXPECT_EQ(P.Text(QStringLiteral("memReport")).split('\n').size(), 2);  // heading, separator

  Recorder().ForgetCalls();
  Recorder().Preset(TPropertyId::Timeout, 20000);
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 6}}});
  Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, 14}}});
  Recorder().Script(TMethodId::ReadTable, {0, {{TPropertyId::ValueOfFieldInteger, 3}}});
  P.Press(QStringLiteral("btnFNBuildReregistrationReport"));
  EXPECT_FALSE(Recorder().Calls().back().HasSetting(TPropertyId::Timeout));
  EXPECT_EQ(Recorder().Calls()[4].ToString(),
            "WriteTable(TableNumber=14, RowNumber=1, FieldNumber=22, ValueOfFieldInteger=2147483649)");
}

// The OSU question only for the boxes that need the service: the firmware's
// 55, an FN without it (255), an FN with it (no question), a failed query
// (the handler ends with its code, the stale status is never read).
TEST_F(FnFiscalizationPage, OsuQuestion) {
  TfmFNFiscalization P;
  Fill(P);
  Tick(P, QStringLiteral("chbWorkMode2"), false);
  Tick(P, QStringLiteral("chbWorkMode6"));
  struct TCase {
    int Code;
    int Status;
    const char* Question;  // its first words; nullptr: none
  };
  for (const TCase& C : {TCase{55, 0, "Текущая прошивка ККТ \r\nне поддерживает"},
                         TCase{51, 0, "Текущая прошивка ККТ \r\nне поддерживает"},
                         TCase{0, 255, "ФН не поддерживает ОСУ.\r\n"}, TCase{0, 1, nullptr},
                         TCase{1, 255, nullptr}}) {
    SCOPED_TRACE(C.Code * 1000 + C.Status);
    Recorder().ForgetCalls();
    FDialogs.Questions.clear();
    FDialogs.AskAnswer = false;
    Recorder().Script(TMethodId::FNGetOSUSupportStatus,
                      {C.Code, {{TPropertyId::FNOSUSupportStatus, C.Status}}});
    for (int Value : {6, 14})
      Recorder().Script(TMethodId::ReadModelParamValue, {0, {{TPropertyId::ModelParamValue, Value}}});
    Recorder().Script(TMethodId::ReadTable, {0, {{TPropertyId::ValueOfFieldInteger, 3}}});
    P.Press(QStringLiteral("btnFNFiscalization"));
    const auto Methods = Recorder().MethodNames();
    ASSERT_FALSE(Methods.empty());
    EXPECT_EQ(Methods[0], "FNGetOSUSupportStatus");
    if (C.Question) {
      ASSERT_EQ(FDialogs.Questions.size(), 1);
      EXPECT_TRUE(FDialogs.Questions[0].startsWith(U("Внимание|") + U(C.Question)));
      EXPECT_EQ(Methods.size(), 1u);  // Cancel: nothing sent
    } else {
      EXPECT_THAT(FDialogs.Questions, IsEmpty());
      EXPECT_EQ(Methods.back(), C.Code == 0 ? "FNBuildRegistrationReport" : "FNGetOSUSupportStatus");
    }
  }
  // The same question before the report is begun; OK goes on.
  Recorder().ForgetCalls();
  FDialogs.AskAnswer = true;
  Recorder().Script(TMethodId::FNGetOSUSupportStatus, 55);
  Choose(P, "cbReportTypeInt", 2);
  P.Press(QStringLiteral("btnFNBeginFiscalization"));
  EXPECT_THAT(Recorder().MethodNames(),
              ElementsAre("FNGetOSUSupportStatus", "FNBeginRegistrationReport"));
  EXPECT_EQ(Recorder().Calls()[1].Setting(TPropertyId::ReportTypeInt).toInt(), 2);
}

// "..." shows the reasons dialog preset with the edit's mask; OK writes the
// dialog's mask back (bit 31 unsigned), Cancel keeps the edit.
TEST_F(FnFiscalizationPage, ReasonsDialog) {
  TfmFNFiscalization P;
  P.SetText(QStringLiteral("edtReasonCodeEx"), QStringLiteral("3"));
  bool Preset = false;
  FDialogs.OnModal = [&](QWidget* Form) {
    auto* D = qobject_cast<TfmReasonCodes*>(Form);
    ASSERT_TRUE(D);
    Preset = D->Box(0)->isChecked() && D->Box(1)->isChecked() && !D->Box(2)->isChecked();
    EXPECT_TRUE(D->Box(0)->text().remove(u'&').startsWith(U("1. Замена фискального накопителя")));
    D->Box(0)->setChecked(false);
    D->Box(31)->setChecked(true);
    D->accept();
  };
  P.Press(QStringLiteral("btnReasonCodes"));
  EXPECT_THAT(FDialogs.Modals, ElementsAre("fmReasonCodes"));
  EXPECT_TRUE(Preset);
  EXPECT_EQ(P.Text(QStringLiteral("edtReasonCodeEx")), QStringLiteral("2147483650"));
  FDialogs.OnModal = [](QWidget* Form) { qobject_cast<TfmReasonCodes*>(Form)->reject(); };
  P.Press(QStringLiteral("btnReasonCodes"));
  EXPECT_EQ(P.Text(QStringLiteral("edtReasonCodeEx")), QStringLiteral("2147483650"));
  EXPECT_TRUE(Recorder().Calls().empty());
}

class FnFiscalizationOnKkt : public TKktBenchTest {
 protected:
  FnFiscalizationOnKkt() { Driver()->SetPassword(30); }
};

// The virtual KKT registered from the page; its results read back; every
// button answered by the device.
TEST_F(FnFiscalizationOnKkt, RegistersTheVirtualKkt) {
  for (const auto& [Field, Text] : std::vector<std::pair<int, const char*>>{
           {7, "ООО Ромашка"}, {9, "г. Москва, ул. Тверская, 1"}, {10, "ООО ОФД"}, {12, "7704211201"}}) {
    ASSERT_EQ(Device().WriteTable(30, 18, 1, Field, QString::fromUtf8(Text)), 0) << Field;
  }
  TfmFNFiscalization P;
  Choose(P, "cbINNType", 1);
  P.SetText(QStringLiteral("edtINN"), QString::fromLatin1(kFnTestINN));
  P.SetText(QStringLiteral("edtKKTRegistrationNumber"),
            GenerateRnm("1", QString::fromLatin1(kFnTestINN), Device().Identity().SerialNumber));
  Tick(P, QStringLiteral("chbTax0"));
  Tick(P, QStringLiteral("chbWorkMode3"));
  P.Press(QStringLiteral("btnFNFiscalization"));
  ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('|').toStdString();
  EXPECT_THAT(P.Text(QStringLiteral("memReport")).split('\n'), Contains(U(" Номер ФД                : 1")));

  P.SetText(QStringLiteral("edtINN"), QString());
  P.Press(QStringLiteral("btnFNGetFiscalizationResult"));
  ASSERT_EQ(Driver()->ResultCode(), 0);
  EXPECT_EQ(P.Text(QStringLiteral("edtINN")), QString::fromLatin1(kFnTestINN));
  const QStringList Lines = P.Text(QStringLiteral("memReport")).split('\n');
  EXPECT_EQ(Lines[0], U("Запрос итогов фискализации ФН"));
  EXPECT_THAT(Lines, Contains(U(" Режим работы            : 08h, 8")));
  EXPECT_THAT(Lines, Contains(U("   Применение в сфере услуг              : [да]")));

  P.Press(QStringLiteral("btnReadRegistrationDoc"));
  EXPECT_FALSE(P.Text(QStringLiteral("memReport")).isEmpty());
  P.SetText(QStringLiteral("edtTagNumber"), QStringLiteral("1018"));
  P.Press(QStringLiteral("btnReadRegistrationTag"));
  EXPECT_TRUE(P.Text(QStringLiteral("memReport")).startsWith(QStringLiteral("FA 03 0A 00 37 37 30 37 30 38 33 38 39 33")))
      << P.Text(QStringLiteral("memReport")).toStdString() << Driver()->ResultCode();
  PressAll(P);
}

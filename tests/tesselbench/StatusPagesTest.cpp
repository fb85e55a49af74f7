// "Запросы" and "Полное состояние": the report lines on the recording driver
// (an FN model leaves out the fiscal-memory and EKLZ lines, the flags line,
// the key-update texts, the tables' bound and end, a stop mid-report, the
// save filter), and every button against the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <map>
#include <set>

#include "BenchFixture.h"
#include "KktFixture.h"
#include "tessel/Tessel.h"
#include "tesselbench/pages/fmuDeviceStatus.h"
#include "tesselbench/pages/fmuFullStatus.h"

using ::testing::Contains;
using ::testing::Not;

namespace {

QStringList MemoLines(TEnginePage& P, const char* Name) {
  return qobject_cast<QPlainTextEdit*>(P.Control(QString::fromLatin1(Name)))
      ->toPlainText()
      .split(QLatin1Char('\n'));
}

class StatusPages : public TBenchTest {
 protected:
  // The model's parameters by number: CapFN (71), CapCashCore (28),
  // CapSKNO (57), GetModelID (32), CapLastPrintResult (50); any other, or
  // one listed in Lacks, answers 93 as a model without it does.
  void Model(bool FN, int ModelId = 0, bool CashCore = false, std::set<int> Lacks = {}) {
    const std::map<int, QVariant> Params = {{71, FN},       {28, CashCore}, {57, false},
                                            {32, ModelId}, {50, false}};
    Recorder().ScriptBy(TMethodId::ReadModelParamValue,
                        [Params, Lacks](const TRecordingDriver::TCall& Call)
                            -> TRecordingDriver::TAnswer {
                          const int Number = Call.Setting(TPropertyId::ModelParamNumber).toInt();
                          const auto It = Params.find(Number);
                          if (It == Params.end() || Lacks.count(Number)) return {93};
                          return {0, {{TPropertyId::ModelParamValue, It->second}}};
                        });
  }
  // The parameters read since the calls were last forgotten, in order.
  std::vector<int> ParamsRead() {
    std::vector<int> Numbers;
    for (const auto& Call : Recorder().Calls())
      if (Call.Method == TMethodId::ReadModelParamValue)
        Numbers.push_back(Call.Setting(TPropertyId::ModelParamNumber).toInt());
    return Numbers;
  }
};

}  // namespace

TEST_F(StatusPages, LongStatusOfAnFNModel) {
  TfmDeviceStatus P;
  Model(true, 0, true);
  Recorder().Script(TMethodId::GetECRStatus,
                    {0,
                     {{TPropertyId::ECRMode, 4},
                      {TPropertyId::ECRModeDescription, QStringLiteral("Закрытая смена")},
                      {TPropertyId::ECRFlags, 0x102},
                      {TPropertyId::PortNumber, 1},
                      {TPropertyId::IsDrawerOpen, true}}});
  P.Press(QStringLiteral("btnLongStatus"));
  const QStringList Lines = MemoLines(P, "memStatus");
  EXPECT_THAT(Lines, Contains(QStringLiteral("  4, Закрытая смена")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" ФлагиKKT                  : 0102h, 258")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Интерфейс подключения     : 1, USB vCOM")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Денежный ящик открыт             : [да]")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Заводской номер           : не введен")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Режим АСПД                       : [нет]")));
  for (const QString& Line : Lines) {
    EXPECT_FALSE(Line.contains(QStringLiteral("ФП")) || Line.contains(QStringLiteral("ЭКЛЗ")) ||
                 Line.contains(QStringLiteral("фискализаций")))
        << Line.toStdString();
  }
  EXPECT_EQ(Lines.at(1), QStringLiteral(" ") + QString(40, QLatin1Char('-')));

  // A model without an FN shows them; a failing status leaves the memo empty.
  Model(false);
  P.Press(QStringLiteral("btnLongStatus"));
  EXPECT_THAT(MemoLines(P, "memStatus"), Contains(QStringLiteral(" ФП1 есть                         : [нет]")));
  Model(false);
  Recorder().Script(TMethodId::GetECRStatus, 2);
  P.Press(QStringLiteral("btnLongStatus"));
  EXPECT_EQ(MemoLines(P, "memStatus"), QStringList({QString()}));
}

TEST_F(StatusPages, ShortStatusWithTheKeyUpdate) {
  TfmDeviceStatus P;
  Model(true, 254);
  Recorder().Script(TMethodId::GetShortECRStatus,
                    {0,
                     {{TPropertyId::UpdateKeysResultCode, 0},
                      {TPropertyId::UpdateKeysStatus, 13},
                      {TPropertyId::BatteryVoltage, 3.0}}});
  P.Press(QStringLiteral("btnShortStatus"));
  const QStringList Lines = MemoLines(P, "memStatus");
  EXPECT_THAT(Lines, Contains(QStringLiteral(
                         " Код ошибки при обновлении ключей: 0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Статус обновления ключей  : 13, Требуется обновление")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Кол-во обновленных ключей : 3")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" Напряжение батареи, В     : 3.00")));
}

// Each report reads only the model's facts its lines need, and a model that
// lacks one (93) still gets its report, the fact taken as not holding.
TEST_F(StatusPages, ReportsReadOnlyTheFactsTheyNeed) {
  using ::testing::ElementsAre;
  TfmDeviceStatus P;
  Model(false, 254, true, {57, 50});
  Recorder().Script(TMethodId::GetECRStatus, {0, {{TPropertyId::ECRMode, 4}}});
  P.Press(QStringLiteral("btnLongStatus"));
  EXPECT_EQ(Recorder().MethodNames().back(), "GetECRStatus");
  EXPECT_EQ(Recorder().ResultCode(), 0);
  EXPECT_THAT(ParamsRead(), ElementsAre(71, 28, 57));
  EXPECT_THAT(MemoLines(P, "memStatus"), Contains(QStringLiteral(" Режим АСПД                       : [нет]")));
  EXPECT_FALSE(MemoLines(P, "memStatus").join(QLatin1Char('\n')).contains(QStringLiteral("СКНО")));

  Recorder().ForgetCalls();
  P.Press(QStringLiteral("btnShortStatus"));
  EXPECT_THAT(ParamsRead(), ElementsAre(71, 32, 50));
  EXPECT_THAT(MemoLines(P, "memStatus"), Contains(QStringLiteral(" Краткий запрос состояния:")));

  // The full report: the cash core and the FN, after the status; a model
  // lacking both is an old model without the cash core.
  TfmFullStatus Full;
  Model(false, 0, false, {28, 71});
  Recorder().Script(TMethodId::GetTableStruct, 93);
  Recorder().ScriptDefault(TMethodId::GetCashReg, 3);
  Recorder().ForgetCalls();
  Full.Press(QStringLiteral("btnGet"));
  EXPECT_THAT(ParamsRead(), ElementsAre(28, 71));
  const std::vector<std::string> Names = Recorder().MethodNames();
  ASSERT_GE(Names.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(Names.begin(), Names.begin() + 3),
              ElementsAre("GetDeviceMetrics", "GetECRStatus", "ReadModelParamValue"));
  const QStringList Lines = MemoLines(Full, "memFullStatus");
  EXPECT_THAT(Lines, Contains(QStringLiteral(" ФП1 есть                         : [нет]")));
  EXPECT_THAT(Lines, Contains(QStringLiteral(" ТАБЛИЦЫ:")));
}

TEST_F(StatusPages, ListsEndAtTheFirstFailure) {
  TfmDeviceStatus P;
  Recorder().ScriptDefault(TMethodId::ReadErrorDescription, 0);
  for (int I = 0; I < 100; ++I) Recorder().Script(TMethodId::ReadErrorDescription, 0);
  Recorder().Script(TMethodId::ReadErrorDescription, 1);
  P.Press(QStringLiteral("btnErrorDescriptions"));
  const QStringList Lines = MemoLines(P, "memStatus");
  EXPECT_EQ(Lines.size(), 4 + 100);
  EXPECT_EQ(Lines.at(2), QStringLiteral(" Описания ошибок"));
  EXPECT_TRUE(Lines.last().startsWith(QStringLiteral(" 63: ")));

  Recorder().ForgetCalls();
  Recorder().Script(TMethodId::GetDeviceMetrics, {0, {{TPropertyId::ModelParamCount, 3}}});
  Recorder().Script(TMethodId::ReadModelParam,
                    {0,
                     {{TPropertyId::ModelParamNumber, 71},
                      {TPropertyId::ModelParamDescription, QStringLiteral("Есть ФН")},
                      {TPropertyId::ModelParamValue, true}}});
  Recorder().Script(TMethodId::ReadModelParam, 8);
  P.Press(QStringLiteral("btnModelParams"));
  EXPECT_THAT(Recorder().Transcript(),
              ::testing::ElementsAre("GetDeviceMetrics()", "ReadModelParam(ModelParamIndex=0)",
                                     "ReadModelParam(ModelParamIndex=1)"));
  EXPECT_EQ(MemoLines(P, "memStatus").last(),
            QStringLiteral("   71. Есть ФН").leftJustified(45) + QStringLiteral(": [да]"));
}

// The tables end at 93 (a device whose first table answers it shows the
// title alone) and at table 255 at the latest; the counts of each table come
// from its structure, not from the reads of its fields.
TEST_F(StatusPages, FullReportTablesEndAndBound) {
  TfmFullStatus P;
  Model(true);
  Recorder().Script(TMethodId::GetTableStruct, 93);
  Recorder().ScriptDefault(TMethodId::GetCashReg, 3);
  P.Press(QStringLiteral("btnGet"));
  QStringList Lines = MemoLines(P, "memFullStatus");
  const int Tables = static_cast<int>(Lines.indexOf(QStringLiteral(" ТАБЛИЦЫ:")));
  ASSERT_GT(Tables, 0);
  EXPECT_EQ(Lines.at(Tables + 2), QString());
  EXPECT_EQ(Lines.at(Tables + 3), QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
  EXPECT_TRUE(Lines.last().startsWith(QStringLiteral("<Прервано в результате ошибки: 3")));

  Recorder().ForgetCalls();
  Model(true);
  Recorder().ScriptDefault(
      TMethodId::GetTableStruct,
      {0, {{TPropertyId::RowNumber, 1}, {TPropertyId::FieldNumber, 2}}});
  // A field read leaves other counts in the same properties.
  Recorder().ScriptDefault(TMethodId::ReadTable,
                           {0, {{TPropertyId::RowNumber, 9}, {TPropertyId::FieldNumber, 9}}});
  P.Press(QStringLiteral("btnGet"));
  int Structs = 0, Reads = 0;
  for (const auto& Name : Recorder().MethodNames()) {
    Structs += Name == "GetTableStruct";
    Reads += Name == "ReadTable";
  }
  EXPECT_EQ(Structs, 255);
  EXPECT_EQ(Reads, 255 * 2);
}

TEST_F(StatusPages, StopMidReportAndSave) {
  TfmFullStatus P;
  Model(false);
  Recorder().Script(TMethodId::GetTableStruct, 93);
  int Registers = 0;
  Recorder().ScriptDefault(TMethodId::GetCashReg,
                           {0, {{TPropertyId::NameCashReg, QStringLiteral("Накопление")}}});
  // The stop arrives while the cash registers are read.
  TPageNotifier::Instance().SetOnChange(nullptr);
  QTimer Timer;
  QObject::connect(&Timer, &QTimer::timeout, [&] {
    Registers = 0;
    for (const auto& Name : Recorder().MethodNames()) Registers += Name == "GetCashReg";
    if (Registers >= 3) P.Button(QStringLiteral("btnStop"))->click();
  });
  Timer.start(0);
  P.Press(QStringLiteral("btnGet"));
  Timer.stop();
  const QStringList Lines = MemoLines(P, "memFullStatus");
  EXPECT_EQ(Lines.last(), QStringLiteral("<Прервано пользователем>"));
  EXPECT_TRUE(Lines.at(Lines.size() - 2).startsWith(QStringLiteral("   ")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("   0.") +
                             QStringLiteral("Накопление").leftJustified(44) + QStringLiteral(" : 0")));
  EXPECT_FALSE(P.Button(QStringLiteral("btnStop"))->isEnabled());

  FDialogs.FileName = FTemp.path().string().c_str() + QStringLiteral("/status.txt");
  P.Press(QStringLiteral("btnSave"));
  EXPECT_EQ(FDialogs.Filters.value(0), QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
  QFile File(FDialogs.FileName);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(File.readAll()).endsWith(QStringLiteral("<Прервано пользователем>")));
}

TEST_F(TKktBenchTest, StatusPagesOnTheVirtualKkt) {
  TfmDeviceStatus Requests;
  // "Таблицы..." opens the driver's table editor; here one that is closed
  // without a change.
  int EditorCells = 0;
  SetTablesDialog([&EditorCells](std::vector<TTableCell>& Cells) {
    EditorCells = static_cast<int>(Cells.size());
    return false;
  });
  PressAll(Requests);
  SetTablesDialog({});
  EXPECT_GT(EditorCells, 0);
  Requests.Press(QStringLiteral("btnLongStatus"));
  EXPECT_THAT(MemoLines(Requests, "memStatus"), Contains(QStringLiteral(" Запрос состояния:")));
  TfmFullStatus Full;
  PressAll(Full);
  const QStringList Lines = MemoLines(Full, "memFullStatus");
  EXPECT_THAT(Lines, Contains(QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")));
  EXPECT_THAT(Lines, Not(Contains(QStringLiteral("<Прервано пользователем>"))));
}

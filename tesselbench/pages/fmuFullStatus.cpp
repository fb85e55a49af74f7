/*
 * Builds the "Полное состояние" page: one report memo filled by a long chain of steps, then stored
 * in a file on request. "Получить" writes a heading, the long status with its FM lines, the short
 * status, the device metrics, every field of every table, and then every cash and operation
 * register. Device calls run through Checked or through loops that carry Stopped and Failed, so a
 * user stop or a device error ends the chain with a marker line in the memo. "Прервать" is tied to
 * that button through StoppableBy. "Сохранить" writes the memo's text through QSaveFile.
 */
#include "tesselbench/pages/fmuFullStatus.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ResultCodes.h"
#include "tesselbench/pages/StatusReports.h"
#include "tesselbench/pages/Totalizers.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// The name that ReportField, ClearReport, Report and Save all use for the one memo.
const QString kMemo = QStringLiteral("memFullStatus");
// Used as the table loop's upper bound.
constexpr int kLastTable = 255;  // the tables end here even if the device never says 93

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

TReportText& Memo(TEnginePage& Page) {
  return Page.ReportOf(kMemo);
}

// Reads a driver property by name at the moment it is called, not when the steps are built.
QVariant Prop(const char* Name) {
  return GetPropertyByName(Driver().Instance(), QString::fromLatin1(Name));
}

// The closing line written when the user stops a loop.
void Stopped(TEnginePage& Page) {
  Memo(Page).Add(Tr("<Прервано пользователем>"));
}

// The code comes from the loop; the description is read from the driver at the moment of failure.
void Failed(TEnginePage& Page, int Code) {
  Memo(Page).Add(Tr("<Прервано в результате ошибки: %1 %2>")
                     .arg(Code)
                     .arg(Prop(DRIVER_NAME("ResultCodeDescription")).toString()));
}

// A checked call that first lets the window repaint and tests the stop flag;
// a failure is written into the report.
std::vector<TStep> Checked(const char* Method) {
  // A loop from 0 to 0 makes a single pass; it exists only to attach the stop and failure handlers
  // to one call.
  return {Loop(0, 0, {Call(Method)}).WhenStopped(Stopped).WhenFailed(Failed)};
}

// NoFN hides the FM lines when the FN fact is set, and CashCore shows its lines only when that
// fact is set; btnGet reads both facts right before this report.
std::vector<TReportLine> FullStatusLines() {
  const auto NoFN = UnlessFact(QStringLiteral("FN"));
  const auto CashCore = WhenFact(QStringLiteral("CashCore"));
  std::vector<TReportLine> L = LongStatusHead();
  const std::vector<TReportLine> Rest = {
      Value(N_("Флаги ФП"), DRIVER_NAME("FMFlags")).As(TFormat::Hex2AndInt).If(NoFN),
      Value(N_("Доп. Флаги ФП"), DRIVER_NAME("FMFlagsEx")).As(TFormat::Hex2AndInt).If(CashCore),
      Separator(),
      BoolLine(N_("24 часа в ФП кончились"), DRIVER_NAME("IsFM24HoursOver")).If(NoFN),
      BoolLine(N_("Смена в ФП открыта"), DRIVER_NAME("IsFMSessionOpen")).If(NoFN),
      BoolLine(N_("Последняя запись в ФП повреждена"), DRIVER_NAME("IsLastFMRecordCorrupted"))
          .If(NoFN),
      ValueOf(N_("Батарея ФП заряжена более 80 %"),
              [](const TReportContext& C) -> QVariant {
                // Inverted: the line reads true when the driver does not report a low battery.
                return !C.Property(DRIVER_NAME("IsBatteryLow")).toBool();
              })
          .As(TFormat::Bool)
          .If(NoFN),
      BoolLine(N_("Переполнение ФП"), DRIVER_NAME("FMOverflow")).If(NoFN),
      BoolLine(N_("ФП2 есть"), DRIVER_NAME("FM2IsPresent")).If(NoFN),
      BoolLine(N_("ФП1 есть"), DRIVER_NAME("FM1IsPresent")).If(NoFN),
      BoolLine(N_("Режим АСПД"), DRIVER_NAME("IsASPDMode")).If(CashCore),
      BoolLine(N_("Повреждены 3 или более записей"), DRIVER_NAME("IsCorruptedFMRecords")).If(NoFN),
      BoolLine(N_("Повреждена запись фискализации"), DRIVER_NAME("IsCorruptedFiscalizationInfo"))
          .If(NoFN),
      Separator(),
  };
  // The FM lines follow the common long-status head.
  L.insert(L.end(), Rest.begin(), Rest.end());
  return L;
}

std::vector<TReportLine> ShortLines() {
  const auto NoFN = UnlessFact(QStringLiteral("FN"));
  // Mode, then sub-mode lines, counters and voltages, then the device flags, ending in a
  // separator.
  std::vector<TReportLine> L = {Separator(), Title(N_(" Краткий запрос состояния:")),
                                Separator(), Title(N_(" Режим: ")),
                                ModeLine(),  Separator()};
  for (const TReportLine& Line : SubModeLines()) L.push_back(Line);
  const std::vector<TReportLine> Rest = {
      Value(N_("Количество операций в чеке"), DRIVER_NAME("QuantityOfOperations")),
      Value(N_("Напряжение батареи, В"), DRIVER_NAME("BatteryVoltage")).As(TFormat::Fixed2),
      Value(N_("Напряжение источника, В"), DRIVER_NAME("PowerSourceVoltage")).As(TFormat::Fixed2),
      Value(N_("Ошибка ФП"), DRIVER_NAME("FMResultCode")).If(NoFN),
      Value(N_("Ошибка ЭКЛЗ"), DRIVER_NAME("EKLZResultCode")).If(NoFN),
  };
  L.insert(L.end(), Rest.begin(), Rest.end());
  for (const TReportLine& Line : DeviceFlagLines()) L.push_back(Line);
  L.push_back(Separator());
  return L;
}

// Each table: its counts kept as facts before the rows' reads overwrite
// them, its header, then every field of every row by name. A stop in a row
// or a field ends the report with the tables' stop line.
std::vector<TStep> TableSteps() {
  // Built once, but its arguments are filled in each time it is reported: the table number and
  // name from the driver after GetTableStruct, and the counts from the kept facts.
  const std::vector<TReportLine> Header = {
      Blank(), Separator(),
      Formatted(" ТАБЛИЦА %1. %2. Рядов:%3 Полей:%4",
                {PropArg(DRIVER_NAME("TableNumber")), PropArg(DRIVER_NAME("TableName")),
                 FactArg("Rows"), FactArg("Fields")})
          .Literal(),
      Title(" Ряд.Поле. Наименование:Значение").Literal(), Separator()};
  // The table loop ends on kResultFieldMissing past the last table, or at table 255.
  return {
      Report(kMemo, {Blank(), Separator(), Title(N_(" ТАБЛИЦЫ:")), Separator()}),
      Loop({.Index = "Table",
            .From = 1,
            .To = kLastTable,
            .EndCodes = {kResultFieldMissing},  // no such table: the tables are done
            .WhenStopped = Stopped,
            .WhenFailed = Failed},
           {SetLoopIndex(DRIVER_NAME("TableNumber"), "Table"), Call(DRIVER_NAME("GetTableStruct")),
            KeepFact(QStringLiteral("Rows"), DRIVER_NAME("RowNumber")),
            KeepFact(QStringLiteral("Fields"), DRIVER_NAME("FieldNumber")), Report(kMemo, Header),
            Loop({.Index = "Row", .From = 1, .To = TBound::Fact(QStringLiteral("Rows"))},
                 {Loop({.Index = "Field", .From = 1, .To = TBound::Fact(QStringLiteral("Fields"))},
                       {SetLoopIndex(DRIVER_NAME("TableNumber"), "Table"),
                        SetLoopIndex(DRIVER_NAME("RowNumber"), "Row"),
                        SetLoopIndex(DRIVER_NAME("FieldNumber"), "Field"),
                        Call(DRIVER_NAME("GetFieldStruct")), Call(DRIVER_NAME("ReadTable")),
                        Report(kMemo, {Formatted(" %1.%2. %3:%4",
                                                 {IndexArg("Row", 2, QLatin1Char('0')),
                                                  IndexArg("Field", 2, QLatin1Char('0')),
                                                  PropArg(DRIVER_NAME("FieldName")),
                                                  PropArg(DRIVER_NAME("ValueOfFieldString"))})
                                           .Literal()})}),
                  Report(kMemo, {Separator()})})}),
  };
}

// " %3d.%-44s : %s": a register's number, name and content.
TReportLine RegisterLine(const char* Name, TArg Content) {
  // The number is right-aligned in three places and the name is left-aligned in 44 because of the
  // negative width: register 7 gives "   7." followed by the padded name.
  return Formatted(" %1.%2 : %3", {IndexArg("Register", 3), PropArg(Name, -44), Content}).Literal();
}

// Both register loops cover 0 to 255 with the same stop and failure lines; unlike the table loop,
// they list no end codes.
std::vector<TStep> RegisterSteps() {
  return {
      Report(kMemo, {Blank(), Title(N_(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")),
                     Title(" ------------------------------------------------------").Literal()}),
      Loop({.Index = "Register", .From = 0, .To = 255, .WhenStopped = Stopped, .WhenFailed = Failed},
           {SetLoopIndex(DRIVER_NAME("RegisterNumber"), "Register"), Call(DRIVER_NAME("GetCashReg")),
            Report(kMemo, {RegisterLine(DRIVER_NAME("NameCashReg"),
                                        AmountArg(DRIVER_NAME("ContentsOfCashRegister")))})}),
      Report(kMemo, {Blank(), Separator(), Title(N_(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")), Separator()}),
      Loop({.Index = "Register", .From = 0, .To = 255, .WhenStopped = Stopped, .WhenFailed = Failed},
           {SetLoopIndex(DRIVER_NAME("RegisterNumber"), "Register"),
            Call(DRIVER_NAME("GetOperationReg")),
            Report(kMemo, {RegisterLine(DRIVER_NAME("NameOperationReg"),
                                        AmountArg(DRIVER_NAME("ContentsOfOperationRegister")))})}),
  };
}

// The dialog suggests status.txt; an empty name means it was cancelled, so nothing is written.
void Save(TEnginePage& Page) {
  const QString Name = Dialogs().SaveFileNameAs(
      &Page, Tr("Текстовые файлы (*.txt);;Все файлы (*)"), QStringLiteral("status.txt"));
  if (Name.isEmpty()) return;
  // QSaveFile replaces the target only on commit, so an open, write or commit failure leaves any
  // existing file as it was and is raised as EUserError with the system's reason.
  QSaveFile File(Name);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Text) ||
      File.write(Page.Text(kMemo).toUtf8()) < 0 || !File.commit()) {
    throw EUserError(Tr("Не удалось записать файл \"%1\": %2").arg(Name, File.errorString()));
  }
}

TPageSpec FullStatusSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFullStatus");
  Spec.Caption = N_("Полное состояние");
  // Three report columns, 24, 33 and 52 wide.
  Spec.Controls = {ReportField(kMemo, {24, 33, 52})};
  // The order of the chain matters: the facts are read after GetECRStatus and before the long
  // lines that test them, and GetDeviceMetrics runs again before the short status and before the
  // metrics block.
  Spec.Buttons = {
      Button("btnGet", N_("Получить"))
          .Does(Steps({{ClearReport(kMemo),
                        Report(kMemo, {Blank(), Separator(), Title(N_(" Полное состояние")),
                                       Separator()})},
                       Checked(DRIVER_NAME("GetDeviceMetrics")),
                       Checked(DRIVER_NAME("GetECRStatus")),
                       {ReadStatusFacts({TStatusFact::CashCore, TStatusFact::FN}),
                        Report(kMemo, FullStatusLines())},
                       Checked(DRIVER_NAME("GetDeviceMetrics")),
                       Checked(DRIVER_NAME("GetShortECRStatus")),
                       {Report(kMemo, ShortLines())},
                       Checked(DRIVER_NAME("GetDeviceMetrics")),
                       {Report(kMemo, DeviceMetricsLines())},
                       TableSteps(),
                       RegisterSteps(),
                       {Report(kMemo, {Separator()})}}))
          .StoppableBy(QStringLiteral("btnStop")),
      StopButton("btnStop", N_("Прервать")),
      Button("btnSave", N_("Сохранить")).WithoutProtocol().Running(Save),
  };
  return Spec;
}

}  // namespace

// Each page builds its own spec at construction.
TfmFullStatus::TfmFullStatus(QWidget* Parent) : TEnginePage(FullStatusSpec(), Parent) {}

/*
 * Builds the "Запросы" page. Most buttons clear the report memo, call a status, metrics or version
 * method of the driver, and lay out the resulting properties as lines in that memo. Model
 * parameters and error descriptions are read in loops: before each read the loop index is written
 * into a driver property, and the first failing read ends the loop. The reset and tables buttons
 * only call the driver and write nothing to the memo.
 */
#include "tesselbench/pages/fmuDeviceStatus.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/StatusReports.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memStatus");

// The engine's report object for the memo; lines added to it appear in the memo control.
TReportText& Memo(TEnginePage& Page) {
  return Page.ReportOf(kMemo);
}

// The blank line, separator, title and separator start each section. ::Title names the global
// function, because the parameter Title hides it.
std::vector<TReportLine> SectionHead(const char* Title) {
  return {Blank(), Separator(), ::Title(Title), Separator()};
}

// One model parameter: "%4d. %s" with its number and description, its value
// as "[да]"/"[нет]" when Boolean, else as text; width 44.
void AddModelParam(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  // A positive field width right-aligns the number, so parameter 7 described as "X" gives "   7.
  // X".
  const QString Label =
      QStringLiteral("%1. %2")
          .arg(GetPropertyByName(D, QStringLiteral("ModelParamNumber")).toInt(), 4)
          .arg(GetPropertyByName(D, QStringLiteral("ModelParamDescription")).toString());
  const QVariant V = GetPropertyByName(D, QStringLiteral("ModelParamValue"));
  // Boolean values are shown through BoolText; any other type uses its QVariant text form. The
  // label and value are laid out at width 44.
  Memo(Page).AddValue(Label, V.typeId() == QMetaType::Bool ? BoolText(V.toBool()) : V.toString(),
                      44);
}

void AddErrorDescription(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  // The loop index is printed as two lowercase hex digits with zero fill, so error code 10 gives "
  // 0a: " followed by its description.
  Memo(Page).Add(QStringLiteral(" %1: %2")
                     .arg(Page.LoopIndex(), 2, 16, QLatin1Char('0'))
                     .arg(GetPropertyByName(D, QStringLiteral("ErrorDescription")).toString()));
}

TPageSpec DeviceStatusSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmDeviceStatus");
  Spec.Caption = N_("Запросы");
  Spec.Controls = {ReportField(kMemo, {26, 33, 40})};
  constexpr int kVersionWidth = 14;
  Spec.Buttons = {
      Button("btnLongStatus", N_("Длинный запрос"))
          .Does({ClearReport(kMemo),
                 ReadStatusFacts({TStatusFact::FN, TStatusFact::CashCore, TStatusFact::SKNO}),
                 Call(DRIVER_NAME("GetECRStatus")),
                 Report(kMemo, LongStatusLines())}),
      Button("btnShortStatus", N_("Краткий запрос"))
          .Does({ClearReport(kMemo),
                 ReadStatusFacts({TStatusFact::FN, TStatusFact::Model254,
                                  TStatusFact::LastPrintResult}),
                 Call(DRIVER_NAME("GetShortECRStatus")),
                 Report(kMemo, ShortStatusLines())}),
      Button("btnDeviceMetrics", N_("Параметры устройства"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("GetDeviceMetrics")),
                 Report(kMemo, DeviceMetricsLines())}),
      Button("btnResetECR", N_("Сбросить состояние")).Does({Call(DRIVER_NAME("ResetECR"))}),
      Button("btnModelParams", N_("Параметры модели"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("GetDeviceMetrics")),
                 Report(kMemo, SectionHead(N_(" Параметры Модели:"))),
                 Loop([](TEnginePage&) { return 0; },
                      [](TEnginePage&) {
                        // The upper bound is ModelParamCount minus one, taken from the driver
                        // after GetDeviceMetrics has run; for example, a count of 3 gives 2.
                        return GetPropertyByName(Driver().Instance(),
                                                 QStringLiteral("ModelParamCount"))
                                   .toInt() -
                               1;
                      },
                      {SetLoopIndex(DRIVER_NAME("ModelParamIndex")),
                       Call(DRIVER_NAME("ReadModelParam")), Do(AddModelParam)})
                     .EndingOnFailure()}),
      Button("btnDriverVersion", N_("Версия драйвера"))
          .Does({ClearReport(kMemo), Report(kMemo, SectionHead(N_(" Версия драйвера:"))),
                 Report(kMemo,
                        {Value(N_("Версия"), DRIVER_NAME("DriverMajorVersion")).Wide(kVersionWidth),
                         Value(N_("Подверсия"), DRIVER_NAME("DriverMinorVersion"))
                             .Wide(kVersionWidth),
                         Value(N_("Релиз"), DRIVER_NAME("DriverRelease")).Wide(kVersionWidth),
                         Value(N_("Сборка"), DRIVER_NAME("DriverBuild")).Wide(kVersionWidth),
                         Value(N_("Полная версия"), DRIVER_NAME("DriverVersion"))
                             .Wide(kVersionWidth)})}),
      Button("btnShowTables", N_("Таблицы..."))
          .Does({SetFromHelper(DRIVER_NAME("ParentWnd"),
                               [](TEnginePage& Page) -> QVariant {
                                 // The top-level window's native handle goes into ParentWnd as an
                                 // integer for the tables dialog. Qt returns 0 for a window that
                                 // has no native handle yet.
                                 return static_cast<qlonglong>(Page.window()->internalWinId());
                               }),
                 Call(DRIVER_NAME("ShowTablesDlg"))}),
      Button("btnErrorDescriptions", N_("Описания ошибок"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("GetDeviceMetrics")),
                 Report(kMemo, {Blank(), Separator(), RawLine([](const TReportContext&) {
                                  // The heading is built at run time from the translated text with
                                  // a leading space, in the same layout as SectionHead.
                                  return QStringLiteral(" ") +
                                         QString::fromUtf8(_("Описания ошибок"));
                                }),
                                Separator()}),
                 Loop(0, 255,
                      {SetLoopIndex(DRIVER_NAME("ErrorCode")),
                       Call(DRIVER_NAME("ReadErrorDescription")), Do(AddErrorDescription)})
                     .EndingOnFailure()}),
      Button("btnReadSerialNumber", N_("Заводской номер"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("ReadSerialNumber")),
                 Report(kMemo, {Value(N_("Заводской номер"), DRIVER_NAME("SerialNumber"))})}),
  };
  // Lays the buttons out in a single column.
  Spec.ButtonColumns = 1;
  return Spec;
}

}  // namespace

TfmDeviceStatus::TfmDeviceStatus(QWidget* Parent) : TEnginePage(DeviceStatusSpec(), Parent) {}

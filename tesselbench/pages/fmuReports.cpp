/*
 * Builds the reports page, whose buttons all write to the single memo memResult. Each button first
 * clears that memo and then calls one driver method, so the memo shows only the latest button's
 * output. The open-shift and settlement-state buttons go on to append values read from driver
 * properties after their call. Steps run in list order.
 */
#include "tesselbench/pages/fmuReports.h"

#include <QDateTime>
#include <QLocale>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memResult");

QString Tr(const char* Text) { return QString::fromUtf8(_(Text)); }

// " %-24s: %s"
QString ValueLine(const char* Label, const QString& Value) {
  // The translated label is padded to 24 characters, and longer labels are not cut. For example,
  // "Номер ФД" is padded with 16 spaces before ": " and the value.
  return QStringLiteral(" %1: %2").arg(Tr(Label).leftJustified(24), Value);
}

// The key update's outcome as the FN reports it after the shift opened
// (UpdateKeysResultCode, UpdateKeysStatus), one memo line per text line.
void AddKeyUpdate(TEnginePage& Page) {
  // FNUpdateKeysLine returns one text with CRLF breaks, and each piece becomes its own memo line.
  auto& R = Page.ReportOf(kMemo);
  R.Add(Tr(N_("Состояние обновления ключей:")));
  const QString Text =
      FNUpdateKeysLine(Driver()->UpdateKeysResultCode(), Driver()->UpdateKeysStatus());
  for (const QString& Line : Text.split(QStringLiteral("\r\n"))) R.Add(Line);
}

TButtonSpec Simple(const char* Name, const char* Caption, const char* Method) {
  // Clears the memo before the call, so a failed call leaves it empty rather than showing an
  // earlier report.
  return Button(Name, Caption).Does({ClearReport(kMemo), Call(Method)});
}

TPageSpec ReportsSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmReports");
  Spec.Caption = N_("Отчеты");
  Spec.Controls = {ReportField(kMemo)};
  // The open-shift button runs GetShortECRStatus and adds the key-update lines only when
  // GetModelID returns 254; for other models it only opens the shift.
  Spec.Buttons = {
      Simple("btnXReport", N_("Снять отчёт без гашения"), DRIVER_NAME("PrintReportWithoutCleaning")),
      Simple("btnZReport", N_("Закрыть смену"), DRIVER_NAME("PrintReportWithCleaning")),
      Simple("btnDepartmentReport", N_("Снять отчёт по отделам"),
             DRIVER_NAME("PrintDepartmentReport")),
      Simple("btnTaxReport", N_("Снять отчет по налогам"), DRIVER_NAME("PrintTaxReport")),
      Simple("btnOperationReg", N_("Печать операционных регистров"),
             DRIVER_NAME("PrintOperationReg")),
      Simple("btnCashierReport", N_("Снять отчёт по кассирам"), DRIVER_NAME("PrintCashierReport")),
      Simple("btnHourlyReport", N_("Снять отчёт почасовой"), DRIVER_NAME("PrintHourlyReport")),
      Simple("btnWareReport", N_("Снять отчёт по товарам"), DRIVER_NAME("PrintWareReport")),
      Simple("btnZReportInBuffer", N_("Снять отчёт с гашением в буфер"),
             DRIVER_NAME("PrintZReportInBuffer")),
      Simple("btnZReportFromBuffer", N_("Распечатать отчёт с гашением из буфера"),
             DRIVER_NAME("PrintZReportFromBuffer")),
      Button("btnOpenSession", N_("Открыть смену"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("OpenSession")),
                 When([](TEnginePage&) { return Driver().GetModelID() == 254; },
                      {Call(DRIVER_NAME("GetShortECRStatus")), Do(AddKeyUpdate)})}),
      Button("btnCalculationReport", N_("Отчет о состоянии расчетов"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("FNBuildCalculationStateReport")),
                 Do([](TEnginePage& Page) {
                   auto& R = Page.ReportOf(kMemo);
                   // These four values are driver properties that FNBuildCalculationStateReport
                   // has just filled.
                   R.Add(ValueLine(N_("Номер ФД"), QString::number(Driver()->DocumentNumber())));
                   R.Add(ValueLine(N_("Фискальный признак"),
                                   QString::number(Driver()->FiscalSign())));
                   R.Add(ValueLine(N_("Кол-во неподтвержденных документов"),
                                   QString::number(Driver()->DocumentCount())));
                   // The date and time properties are joined into one QDateTime and printed in the
                   // default locale's short format.
                   R.Add(ValueLine(N_("Дата первого неподтвержденного документа"),
                                   QLocale().toString(QDateTime(Driver()->Date(), Driver()->Time()),
                                                      QLocale::ShortFormat)));
                 })})};
  // Lays the buttons out in two columns.
  Spec.ButtonColumns = 2;
  return Spec;
}

}  // namespace

TfmReports::TfmReports(QWidget* Parent) : TEnginePage(ReportsSpec(), Parent) {}

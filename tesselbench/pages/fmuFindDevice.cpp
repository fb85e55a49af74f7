/*
 * Builds the "Поиск устройства" page: one memo and one button. The button clears the memo, calls
 * the driver's FindDevice without a check, and then ShowFound reads ResultCode, ComNumber and
 * BaudRate from the driver to report the result.
 */
#include "tesselbench/pages/fmuFindDevice.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kMemo = QStringLiteral("memResult");

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The search's outcome: where the device answered, or that none did.
void ShowFound(TEnginePage& Page) {
  IDriver& D = Driver().Instance();
  TReportText& Memo = Page.ReportOf(kMemo);
  // Any non-zero result code is reported as not found.
  if (GetPropertyByName(D, QStringLiteral("ResultCode")).toInt() != 0) {
    Memo.Add(Tr("Устройство не найдено."));
    return;
  }
  Memo.Add(Tr("Устройство найдено."));
  Memo.Add(Tr("Порт: COM%1, Скорость: %2")
               .arg(GetPropertyByName(D, QStringLiteral("ComNumber")).toInt())
               .arg(BaudRateOfCode(GetPropertyByName(D, QStringLiteral("BaudRate")).toInt())));
}

TPageSpec FindDeviceSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFindDevice");
  Spec.Caption = N_("Поиск устройства");
  Spec.Controls = {ReportField(kMemo)};
  Spec.Buttons = {Button("btnFindDevice", N_("Поиск"))
                      .Does({ClearReport(kMemo), CallUnchecked(DRIVER_NAME("FindDevice")),
                             Do(ShowFound)})};
  return Spec;
}

}  // namespace

TfmFindDevice::TfmFindDevice(QWidget* Parent) : TEnginePage(FindDeviceSpec(), Parent) {}

/*
 * Builds the page spec for the marking-code scanner. The port combo lists COM1 to COM255, and its
 * index plus one is the port number the driver uses. Searching and checking the link write their
 * progress and result to a status field, and those results are formatted from the driver's scanner
 * properties. The key agreement button runs its driver steps first and then prints the QR code
 * through PrintKeyAgreementQR.
 */
#include "tesselbench/fn/fmuServiceZnakID.h"

#include <QComboBox>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnOperationLists.h"
#include "tesselbench/fn/FnReport.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// Index N-1 holds "COMN", and SetPort relies on that mapping.
std::vector<QString> Ports() {
  std::vector<QString> Out;
  for (int N = 1; N <= 255; ++N) Out.push_back(QStringLiteral("COM%1").arg(N));
  return Out;
}

void SetStatus(TEnginePage& P, const QString& Text) {
  P.SetText(QStringLiteral("edtScannerStatus"), Text);
}

// "Найден: ..." or "Связь есть: ..." with the scanner's name, type and versions.
QString ScannerText(const char* Pattern) {
  // The four values fill the pattern's %s and three hexadecimal fields in order. The name is
  // passed as UTF-8.
  IDriver& D = Driver().Instance();
  return QString::asprintf(_(Pattern), D.MCScannerDeviceName().toUtf8().constData(),
                           D.MCScannerDeviceType(), D.MCScannerFirmwareVersion(),
                           D.MCScannerHardwareVersion());
}

void SearchScanner(TEnginePage& P) {
  // Pending events are processed so that the status text is painted before the blocking driver
  // call.
  SetStatus(P, Tr(N_("Поиск...")));
  ProcessPendingEvents();
  if (Driver()->MCScannerSearchDevice() != 0) {
    SetStatus(P, Tr(N_("Сканер не найден")));
    return;
  }
  const int Port = Driver()->MCScannerComNumber();
  // A port outside 1..255 leaves the combo as it was. For example, port 3 selects index 2, "COM3".
  if (Port >= 1 && Port <= 255)
    qobject_cast<QComboBox*>(P.Control(QStringLiteral("cbComNumber")))->setCurrentIndex(Port - 1);
  SetStatus(P, ScannerText(N_("Найден: %s (0x%.2x); Fw ver: 0x%.4x; Hw ver: 0x%.4x")));
}

void CheckLink(TEnginePage& P) {
  SetStatus(P, Tr(N_("Проверка связи...")));
  ProcessPendingEvents();
  // Any nonzero result counts as no link. The device properties are read only after a zero result.
  if (Driver()->MCScannerReadDeviceStatus() != 0) {
    SetStatus(P, Tr(N_("Нет связи со сканером")));
    return;
  }
  SetStatus(P, ScannerText(N_("Связь есть: %s (0x%.2x); Fw ver: 0x%.4x; Hw ver: 0x%.4x")));
}

// The agreement, then the QR code the device prepared, printed and fed out;
// the message only when both printed.
void KeyAgreement(TEnginePage& P) {
  // The data length is shown before the size and correction inputs are converted.
  P.SetText(QStringLiteral("edtDataLength"), QString::number(Driver()->BarcodeDataLength()));
  const int DotSize =
      P.Input(QStringLiteral("edtDotSize"), TConv::Int, Tr(N_("Размер точки:"))).toInt();
  const int Correction =
      P.Input(QStringLiteral("edtErrorCorrection"), TConv::Int, Tr(N_("Коррекция ошибок:"))).toInt();
  PrintKeyAgreementQR(Driver(), DotSize, Correction);
  Dialogs().ShowMessage(&P, Tr(N_("Знак ID")),
                        TrLines(N_("QR код распечатан на ККТ.\r\nОтсканируйте его сканером\r\nдля "
                                   "согласования сканера и ККТ")));
}

TStep SetPort() {
  // IndexPlus1 sends the combo index plus one, so "COM1" at index 0 becomes port 1.
  return Set(DRIVER_NAME("MCScannerComNumber"), "cbComNumber", TConv::IndexPlus1);
}

}  // namespace

TPageSpec ServiceZnakIDSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmServiceZnakID");
  Spec.Caption = N_("Знак ID");
  Spec.Controls = {
      ComboField({.Name = "cbComNumber", .Caption = N_("Порт сканера:"), .Items = Ports(),
                  .Literal = true}),
      OutputField("edtScannerStatus", N_("Сканер:")),
      EditField({.Name = "edtKey", .Caption = N_("Ключ сканера (HEX, 16 байт):")}),
      EditField({.Name = "edtDotSize", .Caption = N_("Размер точки:"), .Default = "8"}),
      EditField({.Name = "edtErrorCorrection", .Caption = N_("Коррекция ошибок:"), .Default = "1"}),
      OutputField("edtDataLength", N_("Длина данных QR:")),
      OutputField("edtStatusHex", N_("Статус последнего КМ:"))};
  Spec.Buttons = {
      Button("btnMCScannerSearchDevice", N_("Найти сканер")).Running(SearchScanner),
      Button("btnMCScannerReadDeviceStatus", N_("Проверить связь со сканером"))
          .Does({SetPort()})
          .Running(CheckLink),
      Button("btnMCScannerReadKey", N_("Прочитать ключ из сканера"))
          .Does({SetPort(), Call(DRIVER_NAME("MCScannerReadKey"))})
          .Reads({{"edtKey", DRIVER_NAME("MCScannerKeyHex"), TConv::Text}}),
      Button("btnMCScannerKeyAgreement", N_("Распечатать QR для согласования ключа"))
          .Does({SetPort(), Set(DRIVER_NAME("MCScannerKeyHex"), "edtKey", TConv::Text),
                 Call(DRIVER_NAME("MCScannerKeyAgreement"))})
          .Running(KeyAgreement),
      Button("btnMCScannerGetLastMCStatus", N_("Запрос статуса проверки последн. КМ"))
          .Does({SetPort(), Call(DRIVER_NAME("MCScannerGetLastMCStatus"))})
          .Reads({{"edtStatusHex", DRIVER_NAME("MCScannerStatusHex"), TConv::Text}})
          .ClearingOnFailure({QStringLiteral("edtStatusHex")}),
      Button("btnMCScannerSendMCStatus", N_("Отправить результат в сканер"))
          .Does({SetPort(), Call(DRIVER_NAME("MCScannerSendMCStatus"))})};
  // When the page is shown, the combo is set from the driver's current port using the same index
  // mapping.
  Spec.OnShow = {{"cbComNumber", DRIVER_NAME("MCScannerComNumber"), TConv::IndexPlus1}};
  return Spec;
}

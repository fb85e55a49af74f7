/*
 * Builds the print buffer page around one report memo. Most buttons clear the report, call a
 * driver method, then add lines built from driver properties read by name through Prop. Reading
 * the whole buffer first asks for the line count, then loops over line numbers 0 to count minus
 * one, reading each line; btnStop can interrupt that loop.
 */
#include "tesselbench/pages/fmuPrintBuffer.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

const QString kMemo = QStringLiteral("memBuffer");

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Reads a driver property by its name string; each caller converts the QVariant to the type it
// needs.
QVariant Prop(const char* Name) {
  return GetPropertyByName(Driver().Instance(), QString::fromLatin1(Name));
}

// The value is current only after ReadPrintBufferLineNumber, which is why both buttons that use it
// call that method first.
int BufferLineCount() {
  return Prop(DRIVER_NAME("PrintBufferLineNumber")).toInt();
}

TPageSpec PrintBufferSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintBuffer");
  Spec.Caption = N_("Буфер");
  Spec.Controls = {
      SpinField("edtLineNumber", N_("Номер строки:"), 0, 0, 65535),
      ComboField("cbPrintBufferFormat", N_("Формат строки:"),
                 {N_("Без изменений"), N_("Только текст"), N_("Все символы")}),
      ReportField(kMemo),
  };
  // One step shared by both line reads, so the format chosen in the list is sent before every
  // ReadPrintBufferLine.
  const TStep Format = Set(DRIVER_NAME("PrintBufferFormat"), "cbPrintBufferFormat", TConv::Index);
  Spec.Buttons = {
      Button("btnReadPrintBufferLineNumber", N_("Получить количество строк"))
          .Does({ClearReport(kMemo), Call(DRIVER_NAME("ReadPrintBufferLineNumber")),
                 Do([](TEnginePage& P) {
                   TReportText& R = P.ReportOf(kMemo);
                   R.Add(QStringLiteral("%1 : %2")
                             .arg(Tr("Количество строк в буфере печати"))
                             .arg(BufferLineCount()));
                   R.Add(QStringLiteral("%1 : %2")
                             .arg(Tr("Количество напечатаных строк"))
                             .arg(Prop(DRIVER_NAME("LineNumber")).toLongLong()));
                 })}),
      Button("btnReadPrintBufferLine", N_("Получить строку по номеру"))
          .Does({ClearReport(kMemo), Set(DRIVER_NAME("LineNumber"), "edtLineNumber", TConv::Int),
                 Format, Call(DRIVER_NAME("ReadPrintBufferLine")), Do([](TEnginePage& P) {
                   P.ReportOf(kMemo).Add(Prop(DRIVER_NAME("StringForPrinting")).toString());
                 })}),
      Button("btnReadPrintBuffer", N_("Получить весь буфер"))
          .Does({ClearReport(kMemo), Format, Call(DRIVER_NAME("ReadPrintBufferLineNumber")),
                 Loop([](TEnginePage&) { return 0; },
                      [](TEnginePage&) { return BufferLineCount() - 1; },
                      {SetLoopIndex(DRIVER_NAME("LineNumber")),
                       Call(DRIVER_NAME("ReadPrintBufferLine")), Do([](TEnginePage& P) {
                         P.ReportOf(kMemo).Add(
                             QStringLiteral("%1: %2")
                                 .arg(P.LoopIndex(), 3, 10, QLatin1Char('0'))
                                 .arg(Prop(DRIVER_NAME("StringForPrinting")).toString()));
                       })})})
          .StoppableBy(QStringLiteral("btnStop")),
      StopButton("btnStop", N_("Прервать")),
      Button("btnClearPrintBuffer", N_("Очистить буфер печати"))
          .Does({Call(DRIVER_NAME("ClearPrintBuffer"))}),
      Button("btnClear", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& P) {
        // Clears only the page's report; the device's buffer is emptied by btnClearPrintBuffer
        // instead.
        P.ReportOf(kMemo).Clear();
        P.FlushReports();
      }),
  };
  return Spec;
}

}  // namespace

TfmPrintBuffer::TfmPrintBuffer(QWidget* Parent) : TEnginePage(PrintBufferSpec(), Parent) {}

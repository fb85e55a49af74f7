/*
 * Builds the "Линия" page from a declarative spec: the fields, then two buttons whose step lists
 * the page engine runs in order. The first button applies the ribbon boxes, copies the hex data,
 * count and byte-swap box into driver properties and calls PrintLine. The second forces font 1,
 * refuses a length above MaxBlackLineLength, sends a run of 0xFF bytes as LineData and prints it
 * edtBlackLineCount times.
 */
#include "tesselbench/pages/fmuPrintLine.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Translates at run time; N_ in the spec only marks texts, so the error message thrown below is
// translated here.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The longest black line the device takes, in bytes: the model's
// "Максимальная ширина линии", or the paper's dots / 8 of font 1.
int MaxBlackLineLength() {
  // A nonzero model maximum is used as it is; only zero falls back to the paper width, e.g. 384
  // dots gives 384 / 8 = 48 bytes. The black-line button sets FontType to 1 before this runs, so
  // the metrics requested here are font 1's.
  TDriver& D = Driver();
  const int Max = D.MaxLineWidth();
  if (Max != 0) return Max;
  Check(D->GetFontMetrics());
  return D->PrintWidth() / 8;
}

TPageSpec PrintLineSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintLine");
  Spec.Caption = N_("Линия");
  QString Twelve;
  // Twelve "FF " groups, trailing space included, form the default hex data.
  for (int I = 0; I < 12; ++I) Twelve += QStringLiteral("FF ");
  Spec.Controls = {
      EditField("edtLineDataHex", N_("Данные, Hex:"), Twelve)
          .InGroup(N_("Печать произвольной линии")),
      SpinField("edtLineCount", N_("Количество, 0..65535:"), 10, 1, 65535),
      CheckField("chbSwapBytes", N_("Переворачивать байты")),
      CheckField("chbReceiptRibbon", N_("Чековая лента"), true),
      CheckField("chbJournalRibbon", N_("Контрольная лента"), true),
      CheckField("chbSlipDocument", N_("ПД"), true),
      CheckField("chbDelayedPrint", N_("Отложенная печать")),
      CheckField("chbSlipCheck", N_("Слип-чек")),
      SpinField("edtBlackLineCount", N_("Количество линий:"), 20, 1, 65535)
          .InGroup(N_("Печать черной линии")),
      SpinField("edtBlackLineLength", N_("Длина линии, байт:"), 48, 1, 255),
  };
  Spec.Buttons = {
      Button("btnPrintLine", N_("Печать линии"))
          .Does(Steps(
              {RibbonSteps({QStringLiteral("chbReceiptRibbon"), QStringLiteral("chbJournalRibbon"),
                            QStringLiteral("chbSlipDocument"), QStringLiteral("chbDelayedPrint"),
                            QStringLiteral("chbSlipCheck")}),
               {Set(DRIVER_NAME("LineDataHex"), "edtLineDataHex", TConv::Text),
                Set(DRIVER_NAME("LineNumber"), "edtLineCount", TConv::Int),
                Set(DRIVER_NAME("LineSwapBytes"), "chbSwapBytes", TConv::Bool),
                Call(DRIVER_NAME("PrintLine"))}}))
          .Beside(QStringLiteral("chbSlipCheck")),
      // A length above the device's maximum is refused before anything prints.
      Button("btnPrintBlackLine", N_("Печать линии"))
          .Does({SetConst(DRIVER_NAME("FontType"), 1), Do([](TEnginePage& P) {
                   if (P.IntValue(QStringLiteral("edtBlackLineLength")) > MaxBlackLineLength()) {
                     throw EUserError(Tr("Неверная длина линии"));
                   }
                 }),
                 SetFrom(DRIVER_NAME("LineData"),
                         [](TEnginePage& P) -> QVariant {
                           // The length check has already run, so the count here lies between the
                           // spin's floor of 1 and the device maximum; 48 gives 48 bytes of 0xFF.
                           return QByteArray(P.IntValue(QStringLiteral("edtBlackLineLength")),
                                             static_cast<char>(0xFF));
                         }),
                 Set(DRIVER_NAME("LineNumber"), "edtBlackLineCount", TConv::Int),
                 Call(DRIVER_NAME("PrintLine"))})
          .Beside(QStringLiteral("edtBlackLineLength")),
  };
  return Spec;
}

}  // namespace

TfmPrintLine::TfmPrintLine(QWidget* Parent) : TEnginePage(PrintLineSpec(), Parent) {}

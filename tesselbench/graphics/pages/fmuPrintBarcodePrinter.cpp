/*
 * Builds the "Штрихкод 2" page, where the printer draws the barcode itself. One button sets six
 * driver properties from the controls, calls PrintBarcodeUsingPrinter, and then runs the cut and
 * full-width steps gated on their boxes. The other hands the four numeric settings and both flags
 * to PrintAllPrinterBarcodes, which prints the symbology table in turn without touching the driver
 * properties from this page.
 */
#include "tesselbench/graphics/pages/fmuPrintBarcodePrinter.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/Driver.h"

using namespace graphics_pages;

namespace {

// "Печатать все штрих-коды" runs the graphics logic's run over its table of
// symbologies (tested there): an engine loop would need a kind that iterates
// over a table of values, which the engine lacks.
void PrintAll(TEnginePage& Page) {
  // The settings are read straight from the spin boxes; the barcode type and text fields are not
  // used by this run.
  TPrinterBarcodeSettings S;
  S.Height = Page.IntValue(QStringLiteral("edtLineNumber"));
  S.BarWidth = Page.IntValue(QStringLiteral("edtBarWidth"));
  S.HRIPosition = Page.IntValue(QStringLiteral("edtHRIPosition"));
  S.Font = Page.IntValue(QStringLiteral("edtFontType"));
  // The cut and full-width boxes are passed as flags, so the run applies them itself.
  Check(PrintAllPrinterBarcodes(Driver().Instance(), S, Page.Checked(QStringLiteral("chbCutPaper")),
                                Page.Checked(QStringLiteral("chbPrintFullWidth"))));
}

TPageSpec PrintBarcodePrinterSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintBarcodePrinter");
  Spec.Caption = N_("Штрихкод 2");
  std::vector<QString> Items;
  std::vector<int> Codes;
  // Items and Codes are parallel, so TConv::Code sends Codes[i] for the chosen position i, not i
  // itself.
  for (const TPrinterSymbology& S : PrinterSymbologies()) {
    Items.push_back(QString::fromLatin1(S.Item));
    Codes.push_back(S.Code);
  }
  // The height ranges over 1..255 here, and the HRI position over 0..3.
  Spec.Controls = {
      ComboField({.Name = "cbBarcodeType", .Caption = N_("Тип штрихкода:"), .Items = Items,
                  .Codes = Codes, .Literal = true}),
      EditField({.Name = "edtBarcode", .Caption = N_("Штрихкод:"),
                 .Default = QStringLiteral("123456789012")}),
      SpinField({.Name = "edtLineNumber", .Caption = N_("Высота штрихкода:"), .Default = 100,
                 .Min = 1, .Max = 255}),
      SpinField({.Name = "edtBarWidth", .Caption = N_("Ширина полосы:"), .Default = 2, .Min = 1,
                 .Max = 255}),
      SpinField({.Name = "edtHRIPosition", .Caption = N_("Позиция HRI:"), .Default = 0, .Min = 0,
                 .Max = 3}),
      SpinField({.Name = "edtFontType", .Caption = N_("Шрифт HRI"), .Default = 1, .Min = 0,
                 .Max = 255}),
      CheckField({.Name = "chbPrintFullWidth", .Caption = N_("Печатать максимальную ширину")}),
      CheckField({.Name = "chbCutPaper", .Caption = N_("Выполнять отрезку")}),
  };
  // The properties are set before BarCode and the call. The cut comes before the full-width line
  // test here, and each runs only when its box is checked.
  Spec.Buttons = {
      Button("btnPrintBarcode", N_("Печать штрихкода средствами принтера"))
          .Does({Set(DRIVER_NAME("LineNumber"), "edtLineNumber", TConv::Int),
                 Set(DRIVER_NAME("BarWidth"), "edtBarWidth", TConv::Int),
                 Set(DRIVER_NAME("HRIPosition"), "edtHRIPosition", TConv::Int),
                 Set(DRIVER_NAME("FontType"), "edtFontType", TConv::Int),
                 Set(DRIVER_NAME("BarcodeType"), "cbBarcodeType", TConv::Code),
                 Set(DRIVER_NAME("BarCode"), "edtBarcode", TConv::Text),
                 Call(DRIVER_NAME("PrintBarcodeUsingPrinter")), CutStep("chbCutPaper"),
                 FullWidthLineStep("chbPrintFullWidth")}),
      Button("btnPrintAll", N_("Печатать все штрих-коды")).Does({Do(PrintAll)}),
  };
  return Spec;
}

}  // namespace

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget* Parent)
    : TEnginePage(PrintBarcodePrinterSpec(), Parent) {}

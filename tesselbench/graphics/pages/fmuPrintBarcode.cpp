/*
 * Builds the "Штрихкод" page from engine step lists. Each button sets driver properties from the
 * controls, calls one driver method, then runs an optional full-width test and an optional cut,
 * each gated on its check box. The line and graphics buttons wrap the shared BarcodeSettings
 * between their own leading and trailing steps, and Steps joins these in order. Each Set reads its
 * control only when the button runs.
 */
#include "tesselbench/graphics/pages/fmuPrintBarcode.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/Driver.h"

using namespace graphics_pages;

namespace {

// What both barcode buttons set before the height (and after it, the graphics
// button's first line).
std::vector<TStep> BarcodeSettings() {
  // Combos are sent by position, e.g. "под штрихкодом" sends 1 to PrintBarcodeText; the barcode
  // text is sent as typed.
  return {Set(DRIVER_NAME("BarCode"), "edtBarcode", TConv::Text),
          Set(DRIVER_NAME("BarcodeType"), "cbBarcodeType", TConv::Index),
          Set(DRIVER_NAME("BarWidth"), "edtBarWidth", TConv::Int),
          Set(DRIVER_NAME("BarcodeAlignment"), "cbAlignment", TConv::Index),
          Set(DRIVER_NAME("PrintBarcodeText"), "cbPrintBarcodeText", TConv::Index)};
}

TPageSpec PrintBarcodeSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintBarcode");
  Spec.Caption = N_("Штрихкод");
  std::vector<QString> Types;
  // Types keeps the order of LinearSymbologyItems, since BarcodeType receives the chosen position.
  for (const QString& Item : LinearSymbologyItems()) Types.push_back(Item);
  // The height and the first graphics line both range over 0..1199; the bar width must be at least
  // 1.
  Spec.Controls = {
      EditField({.Name = "edtBarcode", .Caption = N_("Штрихкод:"),
                 .Default = QStringLiteral("12345678901234567890")}),
      ComboField({.Name = "cbBarcodeType", .Caption = N_("Тип штрихкода:"), .Items = Types,
                  .Literal = true}),
      SpinField({.Name = "edtBarWidth", .Caption = N_("Ширина полосы:"), .Default = 2, .Min = 1,
                 .Max = 255}),
      SpinField({.Name = "edtLineNumber", .Caption = N_("Высота штрихкода:"), .Default = 100,
                 .Min = 0, .Max = 1199}),
      SpinField({.Name = "edtFirstLineNumber", .Caption = N_("Первая строка графики:"),
                 .Default = 1, .Min = 0, .Max = 1199}),
      ComboField({.Name = "cbAlignment", .Caption = N_("Выравнивание:"),
                  .Items = {N_("По центру"), N_("Влево"), N_("Вправо")}}),
      ComboField({.Name = "cbPrintBarcodeText", .Caption = N_("Текст штрихкода:"),
                  .Items = {N_("не печатать"), N_("под штрихкодом"), N_("над штрихкодом"),
                            N_("под и над штрихкодом")}}),
      CheckField({.Name = "chbSwapBytes", .Caption = N_("Переворачивать байты")}),
      CheckField({.Name = "chbPrintFullWidth", .Caption = N_("Печатать максимальную ширину")}),
      CheckField({.Name = "chbCutPaper", .Caption = N_("Выполнять отрезку")}),
  };
  // The line and graphics buttons both force UseReceiptRibbon on before the height. Only the line
  // button sets LineSwapBytes, and only the graphics button sets FirstLineNumber. Each follows its
  // print call with the full-width test of its own kind. The EAN-13 button sets only BarCode, so
  // its other properties keep whatever an earlier button left.
  Spec.Buttons = {
      Button("btnPrintBarcodeLine", N_("Печать штрихкода линией"))
          .Does(Steps({{SetConst(DRIVER_NAME("UseReceiptRibbon"), true),
                        Set(DRIVER_NAME("LineNumber"), "edtLineNumber", TConv::Int)},
                       BarcodeSettings(),
                       {Set(DRIVER_NAME("LineSwapBytes"), "chbSwapBytes", TConv::Bool),
                        Call(DRIVER_NAME("PrintBarcodeLine")), FullWidthLineStep("chbPrintFullWidth"),
                        CutStep("chbCutPaper")}})),
      Button("btnPrintBarcodeGraph", N_("Печать штрихкода графикой"))
          .Does(Steps({{SetConst(DRIVER_NAME("UseReceiptRibbon"), true),
                        Set(DRIVER_NAME("LineNumber"), "edtLineNumber", TConv::Int),
                        Set(DRIVER_NAME("FirstLineNumber"), "edtFirstLineNumber", TConv::Int)},
                       BarcodeSettings(),
                       {Call(DRIVER_NAME("PrintBarcodeGraph")),
                        FullWidthGraphicsStep("chbPrintFullWidth"), CutStep("chbCutPaper")}})),
      Button("btnPrintBarcode", N_("Печать штрихкода (EAN13)"))
          .Does({Set(DRIVER_NAME("BarCode"), "edtBarcode", TConv::Text),
                 Call(DRIVER_NAME("PrintBarCode")), FullWidthLineStep("chbPrintFullWidth"),
                 CutStep("chbCutPaper")}),
      // The width test is the graphics logic's fixed sequence of texts and dot
      // lines (its bytes tested there).
      Button("btnTest", N_("Тест ширины печати"))
          .Does({Do([](TEnginePage&) { Check(PrinterWidthTest(Driver().Instance())); }),
                 CutStep("chbCutPaper")}),
  };
  return Spec;
}

}  // namespace

TfmPrintBarcode::TfmPrintBarcode(QWidget* Parent) : TEnginePage(PrintBarcodeSpec(), Parent) {}

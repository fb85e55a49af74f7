#include "tesselbench/graphics/pages/fmuPDF417.h"

#include "common/text/Intl.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

using namespace graphics_pages;

namespace {

TfmPDF417& Self(TEnginePage& Page) {
  return static_cast<TfmPDF417&>(Page);
}

// "Напечатать": without a file there is nothing to print, and the device
// sees nothing. The file's bytes are the page's own (the engine has no kind
// for a data file), sent by the graphics logic's sequence.
void Print(TEnginePage& Page) {
  const auto& Data = Self(Page).Data;
  if (!Data) throw EUserError(BarcodeFileStatus(std::nullopt));
  TPdf417Params P;
  P.Columns = Page.Index(QStringLiteral("cbColumns"));
  P.Rows = Page.IntValue(QStringLiteral("edtRows"));
  P.ModuleWidth = Page.IntValue(QStringLiteral("edtModuleWidth"));
  P.ModuleHeight = Page.IntValue(QStringLiteral("edtModuleHeight"));
  P.ErrorLevel = Page.IntValue(QStringLiteral("edtErrorLevel"));
  P.Alignment = Page.Index(QStringLiteral("cbAlignment"));
  QString Why;
  Check(PrintPdf417(Driver().Instance(), *Data, P, Page.Checked(QStringLiteral("chbCutPaper")), Why));
  if (!Why.isEmpty()) throw EUserError(Why);
}

TPageSpec Pdf417Spec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPDF417");
  Spec.Caption = N_("PDF417");
  std::vector<QString> Columns = {N_("0, autoselect")};
  for (int I = 1; I <= 30; ++I) Columns.push_back(QString::number(I));
  Spec.Controls = {
      NoteField({.Name = "lblTitle", .Text = N_("Печать штрих-кода PDF417 на принтере VKP80")}),
      OutputField("edtFileStatus", N_("Файл:")),
      ComboField({.Name = "cbColumns", .Caption = N_("Количество колонок, 0..30:"),
                  .Items = Columns}),
      SpinField({.Name = "edtRows", .Caption = N_("Количество рядов, 0, 3..90:"), .Min = 0,
                 .Max = 90}),
      // Spin boxes rather than lists of 2..8: a saved page gives a list its
      // first item back when it has no value for it, which would turn the
      // default of 3 into 2.
      SpinField({.Name = "edtModuleWidth", .Caption = N_("Ширина модуля, 2..8:"), .Default = 3,
                 .Min = 2, .Max = 8}),
      SpinField({.Name = "edtModuleHeight", .Caption = N_("Высота символа, 2..8:"), .Default = 3,
                 .Min = 2, .Max = 8}),
      SpinField({.Name = "edtErrorLevel", .Caption = N_("Уровень коррекции ошибок:"), .Min = 0,
                 .Max = 8}),
      ComboField({.Name = "cbAlignment", .Caption = N_("Выравнивание:"),
                  .Items = {N_("по центру"), N_("влево"), N_("вправо")}}),
      CheckField({.Name = "chbCutPaper", .Caption = N_("Выполнять отрезку")}),
  };
  Spec.Buttons = {
      Button("btnOpenFile", N_("Открыть файл"))
          .WithoutProtocol()
          .Running(OpenBarcodeFile)
          .Beside(QStringLiteral("edtFileStatus")),
      Button("btnPrint", N_("Напечатать")).Does({Do(Print)}),
      Button("btnCutPaper", N_("Выполнить отрезку")).Does({CutStep()}),
  };
  return Spec;
}

}  // namespace

TfmPDF417::TfmPDF417(QWidget* Parent) : TBarcodeFilePage(Pdf417Spec(), Parent) {}

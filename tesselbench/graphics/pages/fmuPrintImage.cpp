/*
 * Builds the "Изображение" page. Opening a picture shows it in "imgPicture" and sizes the progress
 * bar; the two conversions replace the shown picture with their result. Four load buttons send the
 * currently shown picture to the device in different modes, all reporting progress to "pbLoad"
 * through LoadCallbacks. The print buttons then set ribbons, line range and scale from the
 * controls and call the driver's print method, so a print uses whatever the last load placed in
 * the device.
 */
#include "tesselbench/graphics/pages/fmuPrintImage.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/graphics/Picture.h"
#include "tesselbench/graphics/PictureLoad.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/EngineLoadedPicture.h"
#include "tesselbench/shell/TextValues.h"

using namespace graphics_pages;

namespace {

// Both names are shared by the field declarations and every load, so renaming one here renames it
// everywhere on this page.
const QString kPicture = QStringLiteral("imgPicture");
const QString kProgress = QStringLiteral("pbLoad");
// Left untranslated; ChooseFile translates it when the dialog opens.
const char* const kPictureFilter =
    N_("Изображения (*.bmp *.png *.jpg *.jpeg);;Все файлы (*)");

TGraphBuffer Buffer(const TEnginePage& Page) {
  // Position 1 selects the 512 buffer; position 0, or any other value, selects the extended
  // buffer.
  return Page.Index(QStringLiteral("cbGraphBufferType")) == 1 ? TGraphBuffer::Graphics512
                                                               : TGraphBuffer::Extended;
}

int FirstLine(const TEnginePage& Page) {
  return Page.IntValue(QStringLiteral("seFirstLineNumber"));
}

// "Открыть файл": the picture replaces the shown one only when it could be
// read; the line range follows the device's first graphics line.
void OpenPicture(TEnginePage& Page) {
  QString FileName;
  const auto Picture = OpenPictureFile(Page, kPictureFilter, FileName);
  if (!Picture) return;
  // The bar restarts at 0 of the picture's height; std::max keeps the total at least 1 for a
  // zero-height picture.
  Page.SetProgress(kProgress, 0, std::max(1, Picture->height()));
  int First = 0, Last = 0;
  // When PictureLineRange fails, the range spin boxes keep their previous values.
  if (PictureLineRange(Driver().Instance(), Picture->height(), First, Last)) {
    Page.SetText(QStringLiteral("seFirstLineNumber"), QString::number(First));
    Page.SetText(QStringLiteral("seLastLineNumber"), QString::number(Last));
  }
}

// The conversions show their result in place of the picture; without a
// picture there is nothing to convert.
void Convert(TEnginePage& Page, QImage (*Conversion)(const QImage&)) {
  // A null image means nothing has been opened yet.
  const QImage Picture = LoadedPicture(Page, kPicture);
  if (Picture.isNull()) return;
  // The result replaces the shown picture, so a second conversion works on the first one's output,
  // and later loads send the converted image.
  ShowLoadedPicture(Page, kPicture, Conversion(Picture));
}

// The loads need a Yes/No question that repeats or skips a failed call, which
// the engine's loops lack (they end on a failure or on a code): they run the
// graphics logic's loads, and do nothing without a picture.
void LoadLines(TEnginePage& Page) {
  const QImage Picture = LoadedPicture(Page, kPicture);
  if (Picture.isNull()) return;
  // The buffer choice is read when the button runs; FinishLoad raises only a non-empty error.
  FinishLoad(LoadLineByLine(Driver().Instance(), Picture, Buffer(Page), LoadCallbacks(Page, kProgress)));
}

void LoadLinesEx(TEnginePage& Page) {
  const QImage Picture = LoadedPicture(Page, kPicture);
  if (Picture.isNull()) return;
  TExtendedLoadParams Params;
  // A model that does not name the capability loads row by row.
  const auto Block = Driver().ReadParamIfPresent(51);
  Params.BlockGraphics = Block && Block->toBool();
  if (Params.BlockGraphics) {
    Params.MaxCmdLength = Driver().MaxCmdLength();
    Params.FirstDrawLine = Driver().FirstDrawLine();
  }
  // The first line is taken from the range spin box in every mode.
  Params.FirstLine = FirstLine(Page);
  FinishLoad(LoadExtended(Driver().Instance(), Picture, Params, LoadCallbacks(Page, kProgress)));
}

void LoadWideLines(TEnginePage& Page) {
  const QImage Picture = LoadedPicture(Page, kPicture);
  if (Picture.isNull()) return;
  LoadWide(Driver().Instance(), Picture, FirstLine(Page));  // its result shown, not checked
}

void LoadGraphics(TEnginePage& Page) {
  const QImage Picture = LoadedPicture(Page, kPicture);
  if (Picture.isNull()) return;
  // The command length is read from the driver once, before the load starts.
  const int MaxCmdLength = Driver().MaxCmdLength();
  FinishLoad(LoadGraphics512(Driver().Instance(), Picture, Buffer(Page), FirstLine(Page),
                             MaxCmdLength, LoadCallbacks(Page, kProgress)));
}

// Vertical then horizontal, both spin boxes ranging over 1..255.
std::vector<TStep> Scale() {
  return {Set(DRIVER_NAME("VertScale"), "seVertScale", TConv::Int),
          Set(DRIVER_NAME("HorizScale"), "seHorizScale", TConv::Int)};
}

TPageSpec PrintImageSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintImage");
  Spec.Caption = N_("Изображение");
  // The lists are joined in this order, which is the order the controls appear on the page.
  Spec.Controls = JoinFields({
      {ComboField({.Name = "cbGraphBufferType", .Caption = N_("Графический буфер:"),
                   .Items = {N_("Буфер расшир. графики"), N_("Буфер графики 512")}})},
      LineRangeFields(),
      {SpinField({.Name = "seVertScale", .Caption = N_("Коэф. верт. масшт.:"), .Default = 1,
                  .Min = 1, .Max = 255}),
       SpinField({.Name = "seHorizScale", .Caption = N_("Коэф. гориз. масшт.:"), .Default = 1,
                  .Min = 1, .Max = 255})},
      RibbonFields(),
      {ProgressField(kProgress, N_("Загружено строк:")),
       OutputField("edtPictureSize", N_("Размер изображения:")).InNewColumn(),
       LoadedPictureField(kPicture, N_("Изображение:"))},
  });
  // Only the conversions run without protocol. Draw uses CallUnchecked, while the other prints use
  // Call. Each print sets ribbons (where used), then the range, then the scale, before its call.
  Spec.Buttons = {
      Button("btnOpenFile", N_("Открыть файл")).Does({Do(OpenPicture)}),
      Button("btnMonochrome1", N_("Монохромизировать1"))
          .WithoutProtocol()
          .Running([](TEnginePage& P) { Convert(P, Monochrome1); }),
      Button("btnMonochrome2", N_("Монохромизировать2"))
          .WithoutProtocol()
          .Running([](TEnginePage& P) { Convert(P, Monochrome2); }),
      Button("btnLoadLineData", N_("Загрузка изображения")).Does({Do(LoadLines)}),
      Button("btnLoadLineDataEx", N_("Расширенная загрузка")).Does({Do(LoadLinesEx)}),
      Button("btnWideLoadLineData", N_("Загрузка одной командой")).Does({Do(LoadWideLines)}),
      Button("btnLoadGraphics512", N_("Загрузка графики 512")).Does({Do(LoadGraphics)}),
      Button("btnDraw", N_("Печать изображения"))
          .Does(Steps({LineRangeSteps(), {CallUnchecked(DRIVER_NAME("Draw"))}})),
      Button("btnDrawEx", N_("Расширенная печать"))
          .Does(Steps({RibbonSteps(), LineRangeSteps(), {Call(DRIVER_NAME("DrawEx"))}})),
      Button("btnDrawScale", N_("Печать с масштабир."))
          .Does(Steps({RibbonSteps(), LineRangeSteps(), Scale(), {Call(DRIVER_NAME("DrawScale"))}})),
      Button("btnPrintGraphics512", N_("Печать графики 512"))
          .Does(Steps({RibbonSteps(), LineRangeSteps(), Scale(), {Call(DRIVER_NAME("PrintGraphics512"))}})),
  };
  return Spec;
}

}  // namespace

TfmPrintImage::TfmPrintImage(QWidget* Parent) : TEnginePage(PrintImageSpec(), Parent) {}

#include "tesselbench/graphics/pages/fmuPrintImage2.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/graphics/Picture.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/EngineLoadedPicture.h"
#include "tesselbench/shell/TextValues.h"

using namespace graphics_pages;

namespace {

const QString kPicture = QStringLiteral("imgPicture");

// "Открыть": a file that is no readable picture leaves the page as it was.
void OpenBitmap(TEnginePage& Page) {
  const QString FileName = ChooseFile(Page, N_("Bitmaps (*.bmp)"));
  if (FileName.isEmpty()) return;
  QString Why;
  const auto Picture = ReadPicture(FileName, Why);
  if (!Picture) throw EUserError(Why);
  ShowLoadedPicture(Page, kPicture, *Picture);
  Page.SetText(QStringLiteral("edtPictureSize"), PictureSizeText(*Picture));
  Page.SetText(QStringLiteral("edtFileName"), FileName);
}

std::vector<TStep> Range() {
  return {Set(DRIVER_NAME("FirstLineNumber"), "seFirstLineNumber", TConv::Int),
          Set(DRIVER_NAME("LastLineNumber"), "seLastLineNumber", TConv::Int)};
}

TPageSpec PrintImage2Spec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintImage2");
  Spec.Caption = N_("Изображение из файла");
  Spec.Controls = {
      EditField({.Name = "edtFileName", .Caption = N_("Файл:")}),
      CheckField({.Name = "chbShowProgress", .Caption = N_("Прогресс")}),
      CheckField({.Name = "chbCenterImage", .Caption = N_("Центрировать")}),
      SpinField({.Name = "seFirstLineNumber", .Caption = N_("№ первой строки:"), .Default = 1,
                 .Min = 0, .Max = 65535}),
      SpinField({.Name = "seLastLineNumber", .Caption = N_("№ посл. строки:"), .Default = 200,
                 .Min = 0, .Max = 65535}),
      CheckField({.Name = "chbReceiptRibbon", .Caption = N_("Чековая лента"), .Default = true}),
      CheckField({.Name = "chbJournalRibbon", .Caption = N_("Контрольная лента")}),
      CheckField({.Name = "chbSlipDocument", .Caption = N_("ПД")}),
      CheckField({.Name = "chbDelayedPrint", .Caption = N_("Отложенная печать")}),
      CheckField({.Name = "chbSlipCheck", .Caption = N_("Слип-чек")}),
      OutputField("edtPictureSize", N_("Размер изображения:")).InNewColumn(),
      LoadedPictureField(kPicture, N_("Изображение:")),
  };
  Spec.Buttons = {
      Button("btnOpen", N_("Открыть"))
          .WithoutProtocol()
          .Running(OpenBitmap)
          .Beside(QStringLiteral("edtFileName")),
      Button("btnLoadImage", N_("Загрузить из файла"))
          .Does({SetConst(DRIVER_NAME("LineNumber"), 1),
                 Set(DRIVER_NAME("ShowProgress"), "chbShowProgress", TConv::Bool),
                 Set(DRIVER_NAME("CenterImage"), "chbCenterImage", TConv::Bool),
                 Set(DRIVER_NAME("FileName"), "edtFileName", TConv::Text),
                 Call(DRIVER_NAME("LoadImage"))})
          .Reads({{"seFirstLineNumber", DRIVER_NAME("FirstLineNumber"), TConv::Int},
                  {"seLastLineNumber", DRIVER_NAME("LastLineNumber"), TConv::Int}}),
      Button("btnDraw", N_("Печать"))
          .Does(Steps({Range(), {CallUnchecked(DRIVER_NAME("Draw"))}})),
      Button("btnDrawEx", N_("Расширенная печать"))
          .Does(Steps({{Set(DRIVER_NAME("UseReceiptRibbon"), "chbReceiptRibbon", TConv::Bool),
                        Set(DRIVER_NAME("UseJournalRibbon"), "chbJournalRibbon", TConv::Bool),
                        Set(DRIVER_NAME("UseSlipDocument"), "chbSlipDocument", TConv::Bool),
                        Set(DRIVER_NAME("DelayedPrint"), "chbDelayedPrint", TConv::Bool),
                        Set(DRIVER_NAME("UseSlipCheck"), "chbSlipCheck", TConv::Bool)},
                       Range(),
                       {Call(DRIVER_NAME("DrawEx"))}})),
  };
  return Spec;
}

}  // namespace

TfmPrintImage2::TfmPrintImage2(QWidget* Parent) : TEnginePage(PrintImage2Spec(), Parent) {}

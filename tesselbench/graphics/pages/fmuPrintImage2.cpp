/*
 * Builds the "Изображение из файла" page, where the driver loads a bitmap itself by file name.
 * "Открыть" shows the picture and fills "edtFileName", which can also be typed in. "Загрузить из
 * файла" sends that name and the options to LoadImage, then copies the loaded line range back into
 * the range spin boxes, so the print buttons that follow cover exactly what was loaded.
 */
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
  QString FileName;
  // The name is written only when a picture was read: a cancel returns none, and an unreadable
  // file raises before this line.
  if (OpenPictureFile(Page, N_("Bitmaps (*.bmp)"), FileName))
    Page.SetText(QStringLiteral("edtFileName"), FileName);
}

TPageSpec PrintImage2Spec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintImage2");
  Spec.Caption = N_("Изображение из файла");
  // The same line-range and ribbon fields as the other image page, so the shared steps find their
  // controls.
  Spec.Controls = JoinFields({
      {EditField({.Name = "edtFileName", .Caption = N_("Файл:")}),
       CheckField({.Name = "chbShowProgress", .Caption = N_("Прогресс")}),
       CheckField({.Name = "chbCenterImage", .Caption = N_("Центрировать")})},
      LineRangeFields(),
      RibbonFields(),
      {OutputField("edtPictureSize", N_("Размер изображения:")).InNewColumn(),
       LoadedPictureField(kPicture, N_("Изображение:"))},
  });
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
          .Does(Steps({LineRangeSteps(), {CallUnchecked(DRIVER_NAME("Draw"))}})),
      Button("btnDrawEx", N_("Расширенная печать"))
          .Does(Steps({RibbonSteps(), LineRangeSteps(), {Call(DRIVER_NAME("DrawEx"))}})),
  };
  return Spec;
}

}  // namespace

TfmPrintImage2::TfmPrintImage2(QWidget* Parent) : TEnginePage(PrintImage2Spec(), Parent) {}

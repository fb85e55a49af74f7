/*
 * Holds a barcode data file on the page: the page starts with the no-file status, and
 * OpenBarcodeFile reads a chosen file whole, keeps it in the page's Data and shows its length.
 */
#include "tesselbench/graphics/pages/BarcodeFilePage.h"

#include "common/text/Intl.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/TextValues.h"

TBarcodeFilePage::TBarcodeFilePage(TPageSpec Spec, QWidget* Parent)
    : TEnginePage(std::move(Spec), Parent) {
  SetText(QStringLiteral("edtFileStatus"), BarcodeFileStatus(std::nullopt));
}

void OpenBarcodeFile(TEnginePage& Page) {
  const QString FileName = graphics_pages::ChooseFile(Page, N_("Все файлы (*)"));
  if (FileName.isEmpty()) return;
  QString Why;
  auto Data = ReadBarcodeFile(FileName, Why);
  // A failed read leaves the earlier Data and status in place.
  if (!Data) throw EUserError(Why);
  auto& Self = static_cast<TBarcodeFilePage&>(Page);
  Self.Data = std::move(*Data);
  Page.SetText(QStringLiteral("edtFileStatus"),
               BarcodeFileStatus(std::optional<qsizetype>(Self.Data->size())));
}

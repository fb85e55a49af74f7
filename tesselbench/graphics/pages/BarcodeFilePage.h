#pragma once
// A page that prints a data file's bytes as a barcode (the 2D barcode and
// PDF417 pages). The engine has no kind for a data file (a picture has one),
// so the page keeps the bytes itself.

#include <QByteArray>
#include <optional>

#include "tesselbench/shell/PageEngine.h"

class TBarcodeFilePage : public TEnginePage {
 public:
  // The page's "edtFileStatus" says no file was opened yet.
  TBarcodeFilePage(TPageSpec Spec, QWidget* Parent);

  // The data file's bytes; none before a file was opened.
  std::optional<QByteArray> Data;
};

// "Открыть файл": a file chosen, read and checked for its size; one that
// cannot be read or sent leaves the page's data as it was. The file's status
// goes to "edtFileStatus".
void OpenBarcodeFile(TEnginePage& Page);

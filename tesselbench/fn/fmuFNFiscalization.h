#pragma once
// The page "Фискализация ФН": the registration and re-registration reports
// with the registration data typed on the page (taxpayer number, tax systems,
// work modes, the reasons of the change), the results of the registrations
// and the registration document as text and as a tag.

#include "tesselbench/shell/PageEngine.h"

TPageSpec FNFiscalizationSpec();

class TfmFNFiscalization : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmFNFiscalization(QWidget* Parent = nullptr);
};

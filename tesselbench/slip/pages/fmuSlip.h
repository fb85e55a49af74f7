#pragma once
// The seven pages of the list line "ПД": slip documents, a loose sheet that
// the device takes in, prints and ejects. Every page is data on the page
// engine (SlipPageParts.h); the grids are the engine's parameter grid bound
// to the pages' TSlipGridModel.

#include <memory>

#include "tesselbench/shell/PageEngine.h"
#include "tesselbench/slip/SlipGridModel.h"

// A page with a parameter grid: the model lives as long as the page.
class TSlipGridPage : public TEnginePage {
  Q_OBJECT
 public:
  using TMakeSpec = TPageSpec (*)(const std::shared_ptr<TSlipGridModel>&);
  TSlipGridPage(std::shared_ptr<TSlipGridModel> Model, TMakeSpec MakeSpec, QWidget* Parent)
      : TEnginePage(MakeSpec(Model), Parent), FModel(std::move(Model)) {}
  TSlipGridModel& Model() { return *FModel; }
  // Leaving the page (a tab change) hands its first line to the other pages.
  void UpdateObject() override;

 private:
  std::shared_ptr<TSlipGridModel> FModel;
};

class TfmSlipConfigure : public TSlipGridPage {
  Q_OBJECT
 public:
  explicit TfmSlipConfigure(QWidget* Parent = nullptr);
};

class TfmSlipOpen : public TSlipGridPage {
  Q_OBJECT
 public:
  explicit TfmSlipOpen(QWidget* Parent = nullptr);
};

class TfmSlipRegistration : public TSlipGridPage {
  Q_OBJECT
 public:
  explicit TfmSlipRegistration(QWidget* Parent = nullptr);
};

class TfmSlipDiscountCharge : public TSlipGridPage {
  Q_OBJECT
 public:
  explicit TfmSlipDiscountCharge(QWidget* Parent = nullptr);
};

class TfmSlipClose : public TSlipGridPage {
  Q_OBJECT
 public:
  explicit TfmSlipClose(QWidget* Parent = nullptr);
};

class TfmSlipBuffer : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmSlipBuffer(QWidget* Parent = nullptr);
};

class TfmSlipPrintEject : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmSlipPrintEject(QWidget* Parent = nullptr);
};

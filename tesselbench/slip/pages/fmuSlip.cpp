// The grid pages of the line "ПД": the configuration and the four document
// pages (open, registration, discount/charge, close).
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/slip/pages/SlipPageParts.h"
#include "tesselbench/slip/pages/fmuSlip.h"

namespace {

using M = TMethodId;
using A = TSlipAdvance;

// One row of a document page's operation list: the button's object name, its caption, and the
// driver method with its first-line advance, which SlipOperationButton receives as they stand.
struct TOperationButton {
  const char* Name;
  const char* Caption;
  TSlipOperation Operation;
};

// A document page: the grid, the first line of the operation block, the
// operation buttons, then the table and default-value buttons.
TPageSpec DocumentSpec(const char* ObjectName, const char* Caption, const TSlipModel& Model,
                       bool LimitedFirstString, const std::vector<TOperationButton>& Operations) {
  TPageSpec Spec;
  Spec.ObjectName = QString::fromLatin1(ObjectName);
  Spec.Caption = Caption;
  Spec.Controls = {SlipGridField(Model), SlipFirstStringField(LimitedFirstString)};
  // Collects each operation button's name with its method, in button order. The initializer copies
  // this list, so only the operation buttons get method tool tips; the table and default-value
  // buttons appended below get none.
  std::vector<std::pair<QString, TMethodId>> Methods;
  for (const TOperationButton& B : Operations) {
    Spec.Buttons.push_back(
        SlipOperationButton(QString::fromLatin1(B.Name), B.Caption, Model, B.Operation));
    Methods.emplace_back(QString::fromLatin1(B.Name), B.Operation.Method);
  }
  // The three shared buttons always come after the operation buttons, so every document page ends
  // with the same table and default-value buttons.
  Spec.Buttons.push_back(SlipLoadTablesButton(Model));
  Spec.Buttons.push_back(SlipWriteTablesButton(Model));
  Spec.Buttons.push_back(SlipDefaultsButton(Model));
  // The lambda captures the shared_ptr by value, so the model stays alive as long as the spec's
  // initializer does, not only for this call.
  Spec.OnInitialize = [Model, Methods](TEnginePage& Page) {
    InitializeSlipPage(Page, *Model, Methods);
  };
  Spec.OnUpdatePage = SlipUpdatePage;
  // Ties the first-line spin box to the driver's OperationBlockFirstString, converted as an
  // integer. This is how a first line advanced on one document page reaches the spin box of
  // another.
  Spec.OnShow = {{kSlipFirstString, DRIVER_NAME("OperationBlockFirstString"), TConv::Int}};
  return Spec;
}

// Each page constructor makes a model of its own TSlipPage kind. The page's FModel, the spec's
// buttons and its lambdas all share that one model.
TSlipModel NewModel(TSlipPage Page) {
  return std::make_shared<TSlipGridModel>(Page);
}

TPageSpec ConfigureSpec(const TSlipModel& Model) {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmSlipConfigure");
  Spec.Caption = N_("Конфигурация");
  // The configuration page gets the grid only and no first-line spin box.
  // TSlipGridPage::UpdateObject checks for that control, so on this page it does nothing.
  Spec.Controls = {SlipGridField(Model)};
  Spec.Buttons = {
      Button("btnConfigureSlipDocument", N_("Конфигурация ПД"))
          .Does({SlipUpdateObject(Model), Call(DRIVER_NAME("ConfigureSlipDocument"))}),
      // The standard configuration takes the device's own values: nothing copied.
      Button("btnConfigureStandardSlipDocument", N_("Конфигурация стандартного ПД"))
          .Does({Call(DRIVER_NAME("ConfigureStandardSlipDocument"))}),
      SlipLoadTablesButton(Model),
      SlipWriteTablesButton(Model),
      SlipDefaultsButton(Model),
  };
  Spec.OnInitialize = [Model](TEnginePage& Page) {
    // This page is not built by DocumentSpec, so its two configure buttons get their tool tips
    // here directly. The shared table and default-value buttons get none.
    InitializeSlipPage(Page, *Model,
                       {{QStringLiteral("btnConfigureSlipDocument"), M::ConfigureSlipDocument},
                        {QStringLiteral("btnConfigureStandardSlipDocument"),
                         M::ConfigureStandardSlipDocument}});
  };
  return Spec;
}

TPageSpec OpenSpec(const TSlipModel& Model) {
  // Passing false here, as the close page also does, lets the first line take any non-negative
  // value. The registration and discount/charge pages pass true and limit it to 0..32767.
  return DocumentSpec("fmSlipOpen", N_("Открытие"), Model, false,
                      {{"btnOpenFiscalSlipDocument", N_("Открытие"),
                        {M::OpenFiscalSlipDocument, A::HeaderPlus3}},
                       {"btnOpenStandardFiscalSlipDocument", N_("Стандартное открытие"),
                        {M::OpenStandardFiscalSlipDocument, A::OpenTablePlus3}}});
}

TPageSpec RegistrationSpec(const TSlipModel& Model) {
  return DocumentSpec("fmSlipRegistration", N_("Регистрация"), Model, true,
                      {{"btnRegistrationOnSlipDocument", N_("Регистрация на ПД"),
                        {M::RegistrationOnSlipDocument, A::StringQuantity}},
                       {"btnStandardRegistrationOnSlipDocument",
                        N_("Стандартная регистрация на ПД"),
                        {M::StandardRegistrationOnSlipDocument, A::RegistrationTable}}});
}

TPageSpec DiscountChargeSpec(const TSlipModel& Model) {
  // Four operations share one grid. The plain discount and charge advance the first line by
  // StringQuantity, and the standard ones advance it by DiscountTable.
  return DocumentSpec("fmSlipDiscountCharge", N_("Скидка/Надбавка"), Model, true,
                      {{"btnDiscountOnSlipDocument", N_("Скидка"),
                        {M::DiscountOnSlipDocument, A::StringQuantity}},
                       {"btnChargeOnSlipDocument", N_("Надбавка"),
                        {M::ChargeOnSlipDocument, A::StringQuantity}},
                       {"btnStandardDiscountOnSlipDocument", N_("Стандартная скидка"),
                        {M::StandardDiscountOnSlipDocument, A::DiscountTable}},
                       {"btnStandardChargeOnSlipDocument", N_("Стандартная надбавка"),
                        {M::StandardChargeOnSlipDocument, A::DiscountTable}}});
}

TPageSpec CloseSpec(const TSlipModel& Model) {
  return DocumentSpec("fmSlipClose", N_("Закрытие"), Model, false,
                      {{"btnCloseCheckOnSlipDocument", N_("Закрытие"),
                        {M::CloseCheckOnSlipDocument, A::StringQuantity}},
                       {"btnStandardCloseCheckOnSlipDocument", N_("Стандартное закрытие"),
                        {M::StandardCloseCheckOnSlipDocument, A::CloseTable}}});
}

}  // namespace

void TSlipGridPage::UpdateObject() {
  // Writes the spin box into the driver only when a driver exists and the page has that control.
  // Without the control check, the configuration page would read a control it does not have.
  if (DriverExists() && Control(kSlipFirstString))
    Driver()->SetOperationBlockFirstString(IntValue(kSlipFirstString));
}

// NewModel runs before the base constructor, which first passes the model to MakeSpec and only
// then moves it into FModel. The model therefore lives as long as the page.
TfmSlipConfigure::TfmSlipConfigure(QWidget* Parent)
    : TSlipGridPage(NewModel(TSlipPage::Configure), ConfigureSpec, Parent) {}

TfmSlipOpen::TfmSlipOpen(QWidget* Parent)
    : TSlipGridPage(NewModel(TSlipPage::Open), OpenSpec, Parent) {}

TfmSlipRegistration::TfmSlipRegistration(QWidget* Parent)
    : TSlipGridPage(NewModel(TSlipPage::Registration), RegistrationSpec, Parent) {}

TfmSlipDiscountCharge::TfmSlipDiscountCharge(QWidget* Parent)
    : TSlipGridPage(NewModel(TSlipPage::DiscountCharge), DiscountChargeSpec, Parent) {}

TfmSlipClose::TfmSlipClose(QWidget* Parent)
    : TSlipGridPage(NewModel(TSlipPage::Close), CloseSpec, Parent) {}

/*
 * Builds the attribute page. One button prints the typed number and value. The other prints every
 * number from 0 to 255 with a single space as the value, using CallUnchecked so the loop carries
 * on past failures. A TFirstFailure shared by that button's steps records the results, and it is
 * checked only after the loop.
 */
#include "tesselbench/pages/fmuPrintAttribute.h"

#include <memory>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/PrintTexts.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

TPageSpec PrintAttributeSpec() {
  TPageSpec Spec;
  // Created once per page and captured by the lambdas. Reset at the start of each run, so a
  // failure from an earlier press is not reported again.
  auto First = std::make_shared<TFirstFailure>();
  Spec.ObjectName = QStringLiteral("fmPrintAttribute");
  Spec.Caption = N_("Реквизиты");
  Spec.Controls = {
      SpinField("edtAttributeNumber", N_("Номер реквизита, 0..255:"), 0, 0, 255),
      EditField("edtAttributeValue", N_("Значение реквизита:")),
  };
  Spec.Buttons = {
      Button("btnPrintAttribute", N_("Печать реквизита"))
          .Does({Set(DRIVER_NAME("AttributeNumber"), "edtAttributeNumber", TConv::Int),
                 Set(DRIVER_NAME("AttributeValue"), "edtAttributeValue", TConv::Text),
                 Call(DRIVER_NAME("PrintAttribute"))}),
      // Every number with a blank value, each tried whatever the one before
      // answered; the first failure is shown once all are done.
      Button("btnPrintAttributes", N_("Печать реквизитов"))
          .Does({Do([First](TEnginePage&) { First->Reset(); }),
                 SetConst(DRIVER_NAME("AttributeValue"), QStringLiteral(" ")),
                 Loop(0, 255,
                      {SetLoopIndex(DRIVER_NAME("AttributeNumber")),
                       CallUnchecked(DRIVER_NAME("PrintAttribute")), Do([First](TEnginePage& P) {
                         // Each pass hands over its number, result code and description, whether
                         // the call succeeded or not.
                         First->Note(P.LoopIndex(), Driver()->ResultCode(),
                                     Driver()->ResultCodeDescription());
                       })}),
                 Do([First](TEnginePage&) {
                   // Raising EUserError ends the run with the recorded failure's text; with no
                   // failure the run ends normally.
                   if (First->Failed()) throw EUserError(First->Text());
                 })}),
  };
  return Spec;
}

}  // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget* Parent) : TEnginePage(PrintAttributeSpec(), Parent) {}

#include "tesselbench/pages/fmuPrintAttribute.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

TPageSpec PrintAttributeSpec() {
  TPageSpec Spec;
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
      // Every number with a blank value. A failing attribute ends the run with
      // its own code in the result panel (the last attribute's code would hide
      // it).
      Button("btnPrintAttributes", N_("Печать реквизитов"))
          .Does({SetConst(DRIVER_NAME("AttributeValue"), QStringLiteral(" ")),
                 Loop(0, 255,
                      {SetLoopIndex(DRIVER_NAME("AttributeNumber")),
                       Call(DRIVER_NAME("PrintAttribute"))})}),
  };
  return Spec;
}

}  // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget* Parent) : TEnginePage(PrintAttributeSpec(), Parent) {}

#include "tesselbench/pages/fmuTadjikistan.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

// "Прочитать РНМ" shows the number only after a successful read: after a
// failure the field is emptied, so that an old number never looks read.
TPageSpec TadjikistanSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTadjikistan");
  Spec.Caption = N_("Таджикистан");
  Spec.Controls = {EditField("edtRNM", N_("РНМ:"))};
  Spec.Buttons = {
      Button("btnWriteRNM", N_("Записать РНМ"))
          .Does({Set(DRIVER_NAME("RNM"), "edtRNM", TConv::Text), Call(DRIVER_NAME("WriteRNMTj"))}),
      Button("btnReadRNM", N_("Прочитать РНМ"))
          .Does({Call(DRIVER_NAME("ReadRNMTj"))})
          .Reads({{"edtRNM", DRIVER_NAME("RNM"), TConv::Text}})
          .ClearingOnFailure({"edtRNM"})};
  return Spec;
}

}  // namespace

TfmTadjikistan::TfmTadjikistan(QWidget* Parent) : TEnginePage(TadjikistanSpec(), Parent) {}

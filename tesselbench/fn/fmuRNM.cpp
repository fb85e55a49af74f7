/*
 * Builds the page spec for computing a registration number. The serial number can be read from the
 * device into its field. The registration number itself is computed locally from the three edits,
 * with no driver call.
 */
#include "tesselbench/fn/fmuRNM.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/Rnm.h"
#include "tesselbench/shell/Driver.h"

TPageSpec RNMSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmRNM");
  Spec.Caption = N_("РНМ");
  // The limits cap what can be typed into each field at 12, 20 and 10 characters.
  Spec.Controls = {EditField("edtINN", N_("ИНН (макс. 12 симв.):")).Limit(12),
                   EditField("edtSerial", N_("Зав. Номер ККТ (макс 20 симв.):")).Limit(20),
                   EditField("edtNumber", N_("Номер ККТ (макс. 10 симв.):")).Limit(10),
                   OutputField("edtRNM", N_("РНМ:"))};
  Spec.Buttons = {
      Button("btnReadSerial", N_("Запросить зав. номер"))
          .Does({Call(DRIVER_NAME("ReadSerialNumber"))})
          .Reads({{"edtSerial", DRIVER_NAME("SerialNumber"), TConv::Text}}),
      Button("btnGenerate", N_("Сгенерировать РНМ")).WithoutProtocol().Running([](TEnginePage& P) {
        // GenerateRnm takes the KKT number, the INN and the serial in that order, which is not the
        // order of the fields on the page.
        P.SetText(QStringLiteral("edtRNM"),
                  GenerateRnm(P.Text(QStringLiteral("edtNumber")), P.Text(QStringLiteral("edtINN")),
                              P.Text(QStringLiteral("edtSerial"))));
      })};
  return Spec;
}

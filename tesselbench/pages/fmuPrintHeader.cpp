/*
 * Builds the "Клише" page. The title button sends the typed number and name, prints the title and
 * reads back the document number. A second title button prints a fixed title, "Doc" number 123,
 * ten times, waiting for printing after each. The cliche, trailer and finish buttons call the
 * driver directly, with finish sending the check box as mode 1 or 0.
 */
#include "tesselbench/pages/fmuPrintHeader.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"

namespace {

TPageSpec PrintHeaderSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmPrintHeader");
  Spec.Caption = N_("Клише");
  // The title field starts with the text given here, and the document number stays within 0 to
  // 65535.
  Spec.Controls = {
      EditField("edtDocumentName", N_("Заголовок:"), QStringLiteral("Заголовок документа"))
          .InGroup(N_("Заголовок документа")),
      SpinField("edtDocumentNumber", N_("Номер документа:"), 0, 0, 65535),
      OutputField("edtOpenDocumentNumber", N_("Сквозной номер:")),
      CheckField("chbWithTrailer", N_("С рекламным текстом"))
          .InGroup(N_("Клише и рекламный текст")),
  };
  // Only the first title button reads anything back. On failure its number field is emptied rather
  // than left showing an older number.
  Spec.Buttons = {
      Button("btnPrintDocumentTitle", N_("Печать заголовка"))
          .Does({Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int),
                 Set(DRIVER_NAME("DocumentName"), "edtDocumentName", TConv::Text),
                 Call(DRIVER_NAME("PrintDocumentTitle"))})
          .Reads({{"edtOpenDocumentNumber", DRIVER_NAME("OpenDocumentNumber"), TConv::Int}})
          .ClearingOnFailure({QStringLiteral("edtOpenDocumentNumber")}),
      // Up to ten titles, each waited for; the first failure ends them.
      Button("btnPrintDocumentTitle2", N_("Печать заголовка 2"))
          .Does({SetConst(DRIVER_NAME("DocumentNumber"), 123),
                 SetConst(DRIVER_NAME("DocumentName"), QStringLiteral("Doc")),
                 Loop(1, 10,
                      {Call(DRIVER_NAME("PrintDocumentTitle")),
                       Call(DRIVER_NAME("WaitForPrinting"))})}),
      Button("btnPrintCliche", N_("Печать клише")).Does({Call(DRIVER_NAME("PrintCliche"))}),
      Button("btnPrintTrailer", N_("Печать рекламного текста"))
          .Does({Call(DRIVER_NAME("PrintTrailer"))}),
      Button("btnFinishDocument", N_("Конец документа"))
          .Does({SetFrom(DRIVER_NAME("FinishDocumentMode"),
                         [](TEnginePage& P) -> QVariant {
                           // Checked sends mode 1 and unchecked sends 0; nothing else is sent
                           // before FinishDocument.
                           return P.Checked(QStringLiteral("chbWithTrailer")) ? 1 : 0;
                         }),
                 Call(DRIVER_NAME("FinishDocument"))}),
  };
  return Spec;
}

}  // namespace

TfmPrintHeader::TfmPrintHeader(QWidget* Parent) : TEnginePage(PrintHeaderSpec(), Parent) {}

#include "tesselbench/pages/fmuDBSession.h"

#include <QPlainTextEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/ResultCodes.h"
#include "tesselbench/pages/ReceiptDatabase.h"
#include "tesselbench/pages/fmuDB.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");
const QString kStop = QStringLiteral("btnStop");

// Hand code: the two loops are TDatabaseRun's own (ReceiptDatabase.h), whose
// end rules (-41 cleared, FinishDocument, the message) the engine's loop kinds
// do not express; the engine has no kind that runs such a loop with its stop.

// Asked between documents: the window repaints and "Прервать" is heard.
std::function<bool()> StopAsked(TEnginePage& Page) {
  return [&Page] {
    ProcessPendingEvents();
    return Page.StopRequested();
  };
}

// The run's end as the user sees it: a query that failed before any document
// is its code in the result panel; an error after some documents, or none
// found, a message (the real error is never told as "none found").
void Finish(const TDatabaseRun& Run) {
  if (!Run.Message.isEmpty()) throw EUserError(Run.Message);
  if (Run.EndCode != 0 && Run.EndCode != kResultNoMoreDocuments) Check(Run.EndCode);
}

TPageSpec DBSessionSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmDBSession");
  Spec.Caption = N_("Контрольная лента");
  Spec.Controls = {
      EditField({.Name = "edtSerialNumber", .Caption = N_("ЗН ФН*:")}),
      EditField({.Name = "edtDBFilePath", .Caption = N_("Путь к файлам БД*:")}),
      SpinField({.Name = "edtSessionNumber", .Caption = N_("Номер смены:"), .Default = 1,
                 .Min = 0, .Max = 9999}),
      DatabaseNote(),
      MemoField(kMemo, N_("Суммы чеков:")).Live(),
  };
  const std::vector<TStep> Inputs =
      Steps({DatabaseFileInputs(),
             {Set(DRIVER_NAME("SessionNumber"), "edtSessionNumber", TConv::Int)}});
  Spec.Buttons = {
      Button("btnPrintTape", N_("Распечатать контрольную ленту"))
          .Does(Steps({Inputs, {Do([](TEnginePage& Page) {
                         Finish(PrintControlTape(Driver().Instance(), StopAsked(Page)));
                       })}}))
          .StoppableBy(kStop),
      Button("btnSessionSums", N_("Суммы чеков за смену"))
          .Does(Steps({Inputs, {Do([](TEnginePage& Page) {
                         Page.SetText(kMemo, QString());
                         auto* Memo = qobject_cast<QPlainTextEdit*>(Page.Control(kMemo));
                         const TDatabaseRun Run = ReadSessionSums(
                             Driver().Instance(),
                             [Memo](const QString& Line) { Memo->appendPlainText(Line); },
                             StopAsked(Page));
                         Finish(Run);
                       })}}))
          .StoppableBy(kStop),
      StopButton(kStop, N_("Прервать")),
  };
  return Spec;
}

}  // namespace

TfmDBSession::TfmDBSession(QWidget* Parent) : TEnginePage(DBSessionSpec(), Parent) {}

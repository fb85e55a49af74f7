/*
 * Builds the FN archive page, whose two long jobs share the progress bar, the percent field and
 * the stop button. ExportArchive reads the chosen range of fiscal documents item by item through
 * the driver, then has the driver save them to one file whose kind follows the chosen save filter.
 * ExportNotificationFile fills a request and a set of UI callbacks and leaves the reading, writing
 * and confirming to ExportNotifications. The "all notifications" checkbox disables the number and
 * count edits through OnControlsChanged.
 */
#include "tesselbench/fn/fmuFNArchive.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/fn/NotificationExport.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Translates a marked string and converts the UTF-8 result to a QString.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

void ShowPercent(TEnginePage& P, int Percent) {
  // Shows, for example, 40 as "40%".
  P.SetText(QStringLiteral("edtPercent"), QString::number(Percent) + QStringLiteral("%"));
}

void ExportArchive(TEnginePage& P) {
  // The status is read first, so that DocumentNumber holds the count checked next.
  Check(Driver()->FNGetStatus());
  CheckFNHasDocuments(Driver()->DocumentNumber());
  const qint64 First = P.IntValue(QStringLiteral("seFirstDocumentNumber"));
  const qint64 Last = P.IntValue(QStringLiteral("seLastDocumentNumber"));
  QString Filter;
  const QString Chosen = Dialogs().SaveFileNameWithFilter(
      &P, ArchiveFilter(), ArchiveFileName(Driver()->SerialNumber(), First, Last), Filter);
  // An empty name means the dialog was cancelled, and nothing is read from the FN.
  if (Chosen.isEmpty()) return;
  // The range is checked only after the user has chosen a file.
  CheckDocumentRange(First, Last);
  // The kind follows the filter the user chose.
  const int Kind = ArchiveKindOfFilter(Filter);
  const QString Name = WithExtension(Chosen, ArchiveExtension(Kind));

  // The bar's range is 0 to Last - First; for example, First 5 and Last 9 give 0..4.
  P.SetProgress(QStringLiteral("pbProgress"), 0, static_cast<int>(Last - First));
  ShowPercent(P, 0);
  Check(Driver()->ResetECR());
  Check(Driver()->FNBeginReadArchive());
  // N fits the int cast below because both spin boxes stop at 2147483647.
  for (qint64 N = First; N <= Last; ++N) {
    // Stopping returns before FNSaveArchive, so no file is written.
    if (P.StopRequested()) return;  // nothing is saved
    Driver()->SetDocumentNumber(static_cast<int>(N));
    Check(Driver()->FNReadArchiveItem());
    // Counts the documents done: after the first of 5..9 the position is 1, and the percent is
    // taken from 1 out of 5.
    P.SetProgress(QStringLiteral("pbProgress"), static_cast<int>(N - First + 1));
    ShowPercent(P, ProgressPercent(N - First + 1, Last - First + 1));
    // Keeps the page responsive so that a press of the stop button is seen between items.
    ProcessPendingEvents();
  }
  // The file name, kind and marking-only flag are set only once every item has been read.
  Driver()->SetFileName(Name);
  Driver()->SetFNArchiveType(Kind);
  Driver()->SetMarkingOnly(P.Checked(QStringLiteral("chkIncludeMarkingOnly")));
  Check(Driver()->FNSaveArchive());
  Dialogs().ShowMessage(&P, Tr(N_("Архив ФН")), Tr(N_("Файл успешно сохранен")));
}

// The notifications asked for, read, written to the report file the user
// names and then confirmed to the FN (NotificationExport.h).
void ExportNotificationFile(TEnginePage& P) {
  TNotificationRequest Request;
  Request.All = P.Checked(QStringLiteral("chkDownloadAll"));
  // With "all" checked, First and Count keep the request's own initial values.
  if (!Request.All) {
    Request.First = P.Input(QStringLiteral("edtFirstNotification"), TConv::Int64,
                            Tr(N_("Номер первого увед.:")))
                        .toLongLong();
    Request.Count = P.Input(QStringLiteral("edtNotificationCount"), TConv::Int64,
                            Tr(N_("Кол-во уведомлений:")))
                        .toLongLong();
  }
  TNotificationExportUi Ui;
  // These callbacks route the progress, the stop checks and the choice of file from
  // ExportNotifications back to this page.
  Ui.Progress = [&P](int Position, int Maximum) {
    P.SetProgress(QStringLiteral("pbProgress"), Position, Maximum);
  };
  Ui.Percent = [&P](int Percent) { ShowPercent(P, Percent); };
  Ui.ProcessEvents = [] { ProcessPendingEvents(); };
  Ui.StopRequested = [&P] { return P.StopRequested(); };
  Ui.SaveFileName = [&P](const QString& Proposed) -> std::optional<QString> {
    const QString Chosen = Dialogs().SaveFileNameAs(
        &P, Tr(N_("Отчет о реализации (*.crpt2);;Все файлы (*)")), Proposed);
    // A cancelled dialog gives no name, which ExportNotifications receives as nullopt.
    if (Chosen.isEmpty()) return std::nullopt;
    return SaveName(Chosen, QStringLiteral(".crpt2"));
  };
  // Only a Saved result reports success; any other result shows no message here.
  if (ExportNotifications(Driver(), Request, Ui) == TExportResult::Saved)
    Dialogs().ShowMessage(&P, Tr(N_("Архив ФН")), Tr(N_("Файл успешно сохранен")));
}

}  // namespace

TPageSpec FNArchiveSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNArchive");
  Spec.Caption = N_("Архив ФН");
  Spec.Controls = {
      SpinField("seFirstDocumentNumber", N_("Номер первого ФД:"), 1, 1, 2147483647)
          .InGroup(N_("Выгрузка архива ФН (для ЦРПТ)")),
      SpinField("seLastDocumentNumber", N_("Номер последнего ФД:"), 1, 1, 2147483647),
      CheckField("chkIncludeMarkingOnly", N_("Включать только чеки с тегом 1162")),
      DigitsField("edtFirstNotification", N_("Номер первого увед.:"), QStringLiteral("1"))
          .InGroup(N_("Отчет о реализации маркированного товара (ФФД 1.2)")),
      DigitsField("edtNotificationCount", N_("Кол-во уведомлений:"), QStringLiteral("1")),
      CheckField("chkDownloadAll", N_("Выгрузить все уведомления")),
      ProgressField("pbProgress", N_("Прогресс:")).InGroup(N_("Ход выгрузки")),
      OutputField("edtPercent", N_("Выполнено:"))};
  Spec.Buttons = {
      Button("btnReadLastDoc", N_("Прочитать номер последнего ФД"))
          .Does({Call(DRIVER_NAME("FNGetStatus"))})
          .Reads({{"seLastDocumentNumber", DRIVER_NAME("DocumentNumber"), TConv::Int}}),
      Button("btnReadFNArchive", N_("Прочитать и сохранить архив ФН в файл..."))
          .StoppableBy(QStringLiteral("btnStop"))
          .Running(ExportArchive),
      Button("btnFNBeginReadNotifications", N_("Запросить кол-во уведомлений"))
          .Does({Call(DRIVER_NAME("FNBeginReadNotifications"))})
          .Reads({{"edtFirstNotification", DRIVER_NAME("NotificationNumber"), TConv::Text},
                  {"edtNotificationCount", DRIVER_NAME("NotificationCount"), TConv::Text}}),
      Button("btnExportNotifications", N_("Выгрузить уведомления в файл..."))
          .StoppableBy(QStringLiteral("btnStop"))
          .Running(ExportNotificationFile),
      StopButton("btnStop", N_("Прервать"))};
  // "Выгрузить все уведомления" takes no number nor count.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    const bool All = P.Checked(QStringLiteral("chkDownloadAll"));
    P.SetControlEnabled(QStringLiteral("edtFirstNotification"), !All);
    P.SetControlEnabled(QStringLiteral("edtNotificationCount"), !All);
  };
  return Spec;
}

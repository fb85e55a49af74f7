#include "tesselbench/fn/fmuFNArchive.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnArchive.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

void ShowPercent(TEnginePage& P, int Percent) {
  P.SetText(QStringLiteral("edtPercent"), QString::number(Percent) + QStringLiteral("%"));
}

void ExportArchive(TEnginePage& P) {
  Check(Driver()->FNGetStatus());
  CheckFNHasDocuments(Driver()->DocumentNumber());
  const qint64 First = P.IntValue(QStringLiteral("seFirstDocumentNumber"));
  const qint64 Last = P.IntValue(QStringLiteral("seLastDocumentNumber"));
  QString Filter;
  const QString Chosen = Dialogs().SaveFileNameWithFilter(
      &P, ArchiveFilter(), ArchiveFileName(Driver()->SerialNumber(), First, Last), Filter);
  if (Chosen.isEmpty()) return;
  CheckDocumentRange(First, Last);
  // The kind follows the filter the user chose.
  const int Kind = ArchiveKindOfFilter(Filter);
  const QString Name = WithExtension(Chosen, ArchiveExtension(Kind));

  P.SetProgress(QStringLiteral("pbProgress"), 0, static_cast<int>(Last - First));
  ShowPercent(P, 0);
  Check(Driver()->ResetECR());
  Check(Driver()->FNBeginReadArchive());
  for (qint64 N = First; N <= Last; ++N) {
    if (P.StopRequested()) return;  // nothing is saved
    Driver()->SetDocumentNumber(static_cast<int>(N));
    Check(Driver()->FNReadArchiveItem());
    P.SetProgress(QStringLiteral("pbProgress"), static_cast<int>(N - First + 1));
    ShowPercent(P, ProgressPercent(N - First + 1, Last - First + 1));
    ProcessPendingEvents();
  }
  Driver()->SetFileName(Name);
  Driver()->SetFNArchiveType(Kind);
  Driver()->SetMarkingOnly(P.Checked(QStringLiteral("chkIncludeMarkingOnly")));
  Check(Driver()->FNSaveArchive());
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
      ProgressField("pbProgress", N_("Прогресс:")),
      OutputField("edtPercent", N_("Выполнено:"))};
  Spec.Buttons = {
      Button("btnReadLastDoc", N_("Прочитать номер последнего ФД"))
          .Does({Call(DRIVER_NAME("FNGetStatus"))})
          .Reads({{"seLastDocumentNumber", DRIVER_NAME("DocumentNumber"), TConv::Int}}),
      Button("btnReadFNArchive", N_("Прочитать и сохранить архив ФН в файл..."))
          .StoppableBy(QStringLiteral("btnStop"))
          .Running(ExportArchive),
      StopButton("btnStop", N_("Прервать"))};
  return Spec;
}

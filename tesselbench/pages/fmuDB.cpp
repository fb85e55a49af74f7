/*
 * Builds the "БД чеков" page from a declarative spec. The inputs go into the driver's
 * SerialNumber, DBFilePath and DocumentNumber properties, a button calls DBFindDocument or
 * DBPrintDocument, and the results are read back into output fields. Both buttons first empty the
 * five output fields, so a failed search shows no figures from an earlier document.
 * DatabaseFileInputs and DatabaseNote are defined outside the anonymous namespace so that the
 * shift page can share the two file inputs and their note.
 */
#include "tesselbench/pages/fmuDB.h"

#include <QDateTime>
#include <QLocale>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Marked with N_ for translation and shown under the inputs by DatabaseNote.
const char* const kDBNote =
    N_("*Поле \"ЗН ФН\" можно оставить пустым, тогда номер считается из подключенной кассы "
       "автоматически. Поле \"Путь к файлам БД также можно оставить пустым, тогда он считается из "
       "настройки драйвера \"Доп. параметры - БД чеков\"");

// Steps joins the lists in order: serial number and path first, then the document number, all set
// before the driver call that follows them.
std::vector<TStep> DatabaseInputs() {
  return Steps({DatabaseFileInputs(),
                {Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int)}});
}

// The document's date and time in the system's format.
void ShowDateTime(TEnginePage& Page) {
  // Both parts come from driver properties filled by the preceding call. They are joined into one
  // QDateTime so the system's short format prints them as one value.
  const QDateTime When(Driver()->Date(), Driver()->Time());
  Page.SetText(QStringLiteral("edtDateTime"), QLocale::system().toString(When, QLocale::ShortFormat));
}

TPageSpec DBSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmDB");
  Spec.Caption = N_("БД чеков");
  Spec.Controls = {
      EditField({.Name = "edtSerialNumber", .Caption = N_("ЗН ФН*:")}),
      EditField({.Name = "edtDBFilePath", .Caption = N_("Путь к файлам БД*:")}),
      SpinField({.Name = "edtDocumentNumber", .Caption = N_("Номер ФД:"), .Default = 0}),
      DatabaseNote(),
      OutputField("edtFiscalSign", N_("ФП документа:")),
      OutputField("edtDateTime", N_("Дата и время ФД:")),
      OutputField("edtSessionNumber", N_("Номер смены:")),
      OutputField("edtSumm", N_("Сумма чека:")),
      MemoField("memText", N_("Текст документа:")).Live()};
  // Must list the same output fields as Controls. A field left out here would keep its old text
  // after a failed search.
  const std::vector<QString> Outputs = {"edtFiscalSign", "edtDateTime", "edtSessionNumber",
                                        "edtSumm", "memText"};
  // Outputs is captured by value, so the step stays usable after DBSpec has returned.
  const auto Clear = Do([Outputs](TEnginePage& Page) {
    for (const QString& Name : Outputs) Page.SetText(Name, QString());
  });
  // For the search, Reads copies text and integer properties through the engine's conversions. The
  // date and the sum need the system locale, so the Running handler writes them.
  Spec.Buttons = {
      Button("btnFindDocument", N_("Найти документ"))
          .Does(Steps({{Clear}, DatabaseInputs(), {Call(DRIVER_NAME("DBFindDocument"))}}))
          .Reads({{"edtFiscalSign", DRIVER_NAME("FiscalSignAsString"), TConv::Text},
                  {"edtSessionNumber", DRIVER_NAME("SessionNumber"), TConv::Int},
                  {"memText", DRIVER_NAME("StringForPrinting"), TConv::Text}})
          .Running([](TEnginePage& Page) {
            ShowDateTime(Page);
            // Summ1 is turned into a double and formatted with the system locale's number format.
            Page.SetText(QStringLiteral("edtSumm"),
                         QLocale::system().toString(Driver()->Summ1().ToDouble()));
          }),
      Button("btnPrintDocument", N_("Найти и распечатать документ"))
          .Does(Steps({{Clear}, DatabaseInputs(), {Call(DRIVER_NAME("DBPrintDocument"))}}))
          .Reads({{"edtFiscalSign", DRIVER_NAME("FiscalSignAsString"), TConv::Text}})
          .Running(ShowDateTime)};
  return Spec;
}

}  // namespace

// Shared with the shift page, which has fields of the same names.
std::vector<TStep> DatabaseFileInputs() {
  return {Set(DRIVER_NAME("SerialNumber"), "edtSerialNumber", TConv::Text),
          Set(DRIVER_NAME("DBFilePath"), "edtDBFilePath", TConv::Text)};
}

TControlSpec DatabaseNote() {
  return NoteField({.Name = "lblNote", .Text = kDBNote});
}

TfmDB::TfmDB(QWidget* Parent) : TEnginePage(DBSpec(), Parent) {}

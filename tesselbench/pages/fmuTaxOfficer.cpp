/*
 * Builds the "НИ" page as a spec of fields and buttons; each button runs its steps in order
 * (confirmations, driver properties set from fields, one driver method call) and then reads listed
 * driver properties back into fields. Every button here goes through ConfirmNIStep(true) before
 * its driver call, and the fiscalization button first asks ConfirmFiscalizationStep as well. The
 * fiscalization helpers defined after the anonymous namespace take control names as arguments, so
 * another page can build the same buttons over its own fields.
 */
#include "tesselbench/pages/fmuTaxOfficer.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/TaxOfficer.h"
#include "tesselbench/pages/fmuTaxOfficer2.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Translates a message id at run time with _ and turns the UTF-8 result into a QString; N_ only
// marks ids, so captions passed through here get translated when the text is built.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// A number field's text, refused when it holds anything but digits.
QVariant DigitsOf(TEnginePage& Page, const QString& Control, const char* Name) {
  const QString Text = Page.Text(Control);
  // QChar::isDigit accepts any Unicode decimal digit, not only ASCII 0–9. An empty text has no
  // characters, so it passes and is sent as an empty value. For "12a" the loop throws at 'a', and
  // the message names the field by its translated Name.
  for (const QChar Ch : Text) {
    if (!Ch.isDigit()) {
      throw EUserError(Tr("Поле \"%1\" должно содержать только цифры").arg(Tr(Name)));
    }
  }
  return Text;
}

// Read back after each range button's driver call, so the four range fields end up showing the
// driver's values rather than only what was typed.
std::vector<TOutput> RangeOutputs() {
  return {{"edtFirstSession", DRIVER_NAME("FirstSessionNumber"), TConv::Int},
          {"edtLastSession", DRIVER_NAME("LastSessionNumber"), TConv::Int},
          {"edtFirstDate", DRIVER_NAME("FirstSessionDate"), TConv::Date},
          {"edtLastDate", DRIVER_NAME("LastSessionDate"), TConv::Date}};
}

// ReportType gets a bool, not the index: index 1 ("длинный") sends true, and index 0 ("короткий")
// sends false.
TStep ReportTypeStep() {
  return SetFrom(DRIVER_NAME("ReportType"), [](TEnginePage& Page) -> QVariant {
    return Page.Index(QStringLiteral("cbReportType")) == 1;
  });
}

TPageSpec TaxOfficerSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTaxOfficer");
  Spec.Caption = N_("НИ");
  // Registration number is limited to 0–255 and sessions to 0–9999. InNewColumn on cbReportType
  // starts the report fields in a second column.
  Spec.Controls = {
      DigitsField("edtNewPassword", N_("Новый пароль НИ:")),
      DigitsField("edtRNM", N_("РНМ:")),
      DigitsField("edtINN", N_("ИНН:")),
      SpinField({.Name = "edtRegistrationNumber", .Caption = N_("Номер фискализации:"),
                 .Default = 1, .Min = 0, .Max = 255}),
      OutputField("edtFreeRegistration", N_("Количество оставшихся фискализаций:")),
      OutputField("edtSessionNumber", N_("Номер смены перед фискализацией:")),
      OutputField("edtFiscalizationDate", N_("Дата фискализации:")),
      ComboField({.Name = "cbReportType", .Caption = N_("Тип отчета:"),
                  .Items = {N_("короткий"), N_("длинный")}})
          .InNewColumn(),
      SpinField({.Name = "edtFirstSession", .Caption = N_("Начальная смена:"), .Default = 1,
                 .Min = 0, .Max = 9999}),
      SpinField({.Name = "edtLastSession", .Caption = N_("Конечная смена:"), .Default = 1,
                 .Min = 0, .Max = 9999}),
      DateField("edtFirstDate", N_("Начальная дата:")),
      DateField("edtLastDate", N_("Конечная дата:")),
  };
  // In the fiscalization button the two confirmations come first, so a refusal throws before the
  // password, RNM or INN is checked or set. The Fiscalization call runs only after every input
  // step has succeeded.
  Spec.Buttons = {
      FiscalizationButton("btnFiscalization", N_("Фискализация"),
                          Steps({{ConfirmFiscalizationStep(), ConfirmNIStep(true)},
                                 FiscalizationInputs("edtNewPassword", "edtRNM", N_("РНМ"),
                                                     "edtINN", N_("ИНН")),
                                 {Call(DRIVER_NAME("Fiscalization"))}})),
      FiscalizationParamsButton(N_("Параметры фискализации"), {ConfirmNIStep(true)}),
      Button("btnGetRange", N_("Получить диапазон дат и смен"))
          .Does({ConfirmNIStep(true), Call(DRIVER_NAME("GetRangeDatesAndSessions"))})
          .Reads(RangeOutputs()),
      Button("btnReportDates", N_("Отчёт по диапазону дат"))
          .Does({ConfirmNIStep(true), ReportTypeStep(),
                 Set(DRIVER_NAME("FirstSessionDate"), "edtFirstDate", TConv::Date),
                 Set(DRIVER_NAME("LastSessionDate"), "edtLastDate", TConv::Date),
                 Call(DRIVER_NAME("FiscalReportForDatesRange"))})
          .Reads(RangeOutputs()),
      Button("btnReportSessions", N_("Отчёт по диапазону смен"))
          .Does({ConfirmNIStep(true), ReportTypeStep(),
                 Set(DRIVER_NAME("FirstSessionNumber"), "edtFirstSession", TConv::Int),
                 Set(DRIVER_NAME("LastSessionNumber"), "edtLastSession", TConv::Int),
                 Call(DRIVER_NAME("FiscalReportForSessionRange"))})
          .Reads(RangeOutputs()),
      Button("btnInterruptReport", N_("Прервать полный отчёт"))
          .Does({ConfirmNIStep(true), Call(DRIVER_NAME("InterruptFullReport"))}),
      Button("btnOperationalReport", N_("Оперативный отчет НИ"))
          .Does({ConfirmNIStep(true), Call(DRIVER_NAME("PrintOperationalTaxReport"))}),
  };
  return Spec;
}

}  // namespace

TStep ConfirmFiscalizationStep() {
  return Do([](TEnginePage& Page) {
    const TConfirmation C =
        ConfirmFiscalization(Driver().Instance(), [&Page](const QString& Title, const QString& Text) {
          return Dialogs().Ask(&Page, Title, Text);
        });
    // Any outcome other than Refused or Failed falls through, and the button's next step runs.
    if (C.Outcome == TConfirmOutcome::Refused) throw EAbort();
    if (C.Outcome == TConfirmOutcome::Failed) throw EUserError(C.FailureText());
  });
}

std::vector<TStep> FiscalizationInputs(const QString& Password, const QString& Rnm,
                                       const char* RnmName, const QString& Inn,
                                       const char* InnName) {
  // The steps run in this order: password length check, NewPasswordTI, RNM, INN. The digits checks
  // run only when their step runs, so a bad INN stops the button after RNM has already been set on
  // the driver. RnmName and InnName are kept as raw pointers inside the lambdas and must outlive
  // the steps; the N_ literals used by callers are static.
  return {CheckLength(Password, Tr(N_("Новый пароль НИ"))),
          Set(DRIVER_NAME("NewPasswordTI"), Password, TConv::Int),
          SetFrom(DRIVER_NAME("RNM"),
                  [Rnm, RnmName](TEnginePage& Page) { return DigitsOf(Page, Rnm, RnmName); }),
          SetFrom(DRIVER_NAME("INN"),
                  [Inn, InnName](TEnginePage& Page) { return DigitsOf(Page, Inn, InnName); })};
}

void ShowFiscalizationInputs(TEnginePage& Page, const QString& Password, const QString& Rnm,
                             const QString& Inn) {
  // Writes straight into the controls without an engine conversion. The password is shown as the
  // driver's number, so an unset password appears as its numeric value.
  Page.SetText(Password, QString::number(Driver()->NewPasswordTI()));
  Page.SetText(Rnm, TextOrNotSet(Driver()->RNM()));
  Page.SetText(Inn, TextOrNotSet(Driver()->INN()));
}

TfmTaxOfficer::TfmTaxOfficer(QWidget* Parent) : TEnginePage(TaxOfficerSpec(), Parent) {}

TButtonSpec FiscalizationButton(QString Name, const char* Caption, std::vector<TStep> Steps) {
  // After a success all four fields, edtRegistrationNumber included, show the driver's values, so
  // the typed registration number is replaced by the one the driver holds.
  return Button(std::move(Name), Caption)
      .Does(std::move(Steps))
      .Reads({{"edtRegistrationNumber", DRIVER_NAME("RegistrationNumber"), TConv::Int},
              {"edtFreeRegistration", DRIVER_NAME("FreeRegistration"), TConv::Int},
              {"edtSessionNumber", DRIVER_NAME("SessionNumber"), TConv::Int},
              {"edtFiscalizationDate", DRIVER_NAME("Date"), TConv::Date}})
      .ClearingOnFailure({"edtFreeRegistration", "edtSessionNumber", "edtFiscalizationDate"});
}

TButtonSpec FiscalizationParamsButton(const char* Caption, std::vector<TStep> Before) {
  // Before is taken by value and appended to, so the caller's steps run first. From
  // {ConfirmNIStep(true)} the button gets three steps: confirm, set RegistrationNumber from the
  // spin, then call GetFiscalizationParameters.
  Before.push_back(Set(DRIVER_NAME("RegistrationNumber"), "edtRegistrationNumber", TConv::Int));
  Before.push_back(Call(DRIVER_NAME("GetFiscalizationParameters")));
  return Button(QStringLiteral("btnFiscalizationParams"), Caption)
      .Does(std::move(Before))
      .Reads({{"edtSessionNumber", DRIVER_NAME("SessionNumber"), TConv::Int},
              {"edtFiscalizationDate", DRIVER_NAME("Date"), TConv::Date}})
      .Running([](TEnginePage& Page) {
        // The control names are fixed here, so any page using this button must have fields named
        // edtNewPassword, edtRNM and edtINN.
        ShowFiscalizationInputs(Page, "edtNewPassword", "edtRNM", "edtINN");
      })
      .ClearingOnFailure({"edtSessionNumber", "edtFiscalizationDate"});
}

/*
 * Defines ConfirmNIStep, which the "НИ" page also uses, and builds the "НИ 2" page. Each of the
 * three buttons confirms with ConfirmNIStep(false), copies a session range, a date range or an
 * activation number from the fields to the driver, calls one driver method and reads the results
 * into the output column. Every button empties the same seven outputs on failure.
 */
#include "tesselbench/pages/fmuTaxOfficer2.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/TaxOfficer.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

// TestLock is passed to ConfirmNI unchanged: this page's buttons pass false and the "НИ" page
// passes true. Refused becomes EAbort and Failed becomes EUserError; any other outcome lets the
// button go on.
TStep ConfirmNIStep(bool TestLock) {
  return Do([TestLock](TEnginePage& Page) {
    const TConfirmation C =
        ConfirmNI(Driver().Instance(), [&Page](const QString& Title, const QString& Text) {
          return Dialogs().Ask(&Page, Title, Text);
        }, TestLock);
    if (C.Outcome == TConfirmOutcome::Refused) throw EAbort();
    if (C.Outcome == TConfirmOutcome::Failed) throw EUserError(C.FailureText());
  });
}

namespace {

// The full output column, cleared by each button on failure, including fields that button does not
// read. For example, a failed activation read also empties the four sums, so no earlier button's
// value is left looking current.
const std::vector<QString> kOutputs = {"edtDate",  "edtSessionNumber", "edtSumm1", "edtSumm2",
                                       "edtSumm3", "edtSumm4",         "edtEKLZNumber"};

// This is separate from the range list of the "НИ" page because each sits in its own anonymous
// namespace; this one adds the four sums as amounts. edtDate, edtSessionNumber and edtEKLZNumber
// are not in it; only the activation button reads those three.
std::vector<TOutput> RangeOutputs() {
  return {{"edtFirstSession", DRIVER_NAME("FirstSessionNumber"), TConv::Int},
          {"edtLastSession", DRIVER_NAME("LastSessionNumber"), TConv::Int},
          {"edtFirstDate", DRIVER_NAME("FirstSessionDate"), TConv::Date},
          {"edtLastDate", DRIVER_NAME("LastSessionDate"), TConv::Date},
          {"edtSumm1", DRIVER_NAME("Summ1"), TConv::Amount},
          {"edtSumm2", DRIVER_NAME("Summ2"), TConv::Amount},
          {"edtSumm3", DRIVER_NAME("Summ3"), TConv::Amount},
          {"edtSumm4", DRIVER_NAME("Summ4"), TConv::Amount}};
}

TPageSpec TaxOfficer2Spec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmTaxOfficer2");
  Spec.Caption = N_("НИ 2");
  Spec.Controls = {SpinField({.Name = "edtFirstSession", .Caption = N_("Начальная смена:"), .Default = 1}),
                   SpinField({.Name = "edtLastSession", .Caption = N_("Конечная смена:"), .Default = 1}),
                   DateField("edtFirstDate", N_("Начальная дата:")),
                   DateField("edtLastDate", N_("Конечная дата:")),
                   SpinField({.Name = "edtActivation", .Caption = N_("№ активизации:"), .Default = 1}),
                   OutputField("edtDate", N_("Дата:")).InNewColumn(),
                   OutputField("edtSessionNumber", N_("Номер смены:")),
                   OutputField("edtSumm1", N_("Продажа:")),
                   OutputField("edtSumm2", N_("Покупка:")),
                   OutputField("edtSumm3", N_("Возврат продаж:")),
                   OutputField("edtSumm4", N_("Возврат покупок:")),
                   OutputField("edtEKLZNumber", N_("Регистр. номер:"))};
  // The activation button writes edtActivation into the driver's RegistrationNumber property
  // before calling ReadEKLZActivizationParams.
  Spec.Buttons = {
      Button("btnShortReportSessions", N_("Запрос короткого отчета по диапазону смен"))
          .Does({ConfirmNIStep(false),
                 Set(DRIVER_NAME("FirstSessionNumber"), "edtFirstSession", TConv::Int),
                 Set(DRIVER_NAME("LastSessionNumber"), "edtLastSession", TConv::Int),
                 Call(DRIVER_NAME("GetShortReportInSessionRange"))})
          .Reads(RangeOutputs())
          .ClearingOnFailure(kOutputs),
      Button("btnShortReportDates", N_("Запрос короткого отчета по диапазону дат"))
          .Does({ConfirmNIStep(false),
                 Set(DRIVER_NAME("FirstSessionDate"), "edtFirstDate", TConv::Date),
                 Set(DRIVER_NAME("LastSessionDate"), "edtLastDate", TConv::Date),
                 Call(DRIVER_NAME("GetShortReportInDatesRange"))})
          .Reads(RangeOutputs())
          .ClearingOnFailure(kOutputs),
      Button("btnActivationParams", N_("Чтение параметров активизации ЭКЛЗ"))
          .Does({ConfirmNIStep(false),
                 Set(DRIVER_NAME("RegistrationNumber"), "edtActivation", TConv::Int),
                 Call(DRIVER_NAME("ReadEKLZActivizationParams"))})
          .Reads({{"edtDate", DRIVER_NAME("Date"), TConv::Date},
                  {"edtSessionNumber", DRIVER_NAME("SessionNumber"), TConv::Int},
                  {"edtEKLZNumber", DRIVER_NAME("EKLZNumber"), TConv::Text}})
          .ClearingOnFailure(kOutputs)};
  return Spec;
}

}  // namespace

TfmTaxOfficer2::TfmTaxOfficer2(QWidget* Parent) : TEnginePage(TaxOfficer2Spec(), Parent) {}

/*
 * Builds the Belarus СКНО page: registration input fields, output fields and the memo memOutput.
 * The registration button sends the inputs, calls Fiscalization and reads three counters back.
 * Each of the other four buttons calls one driver request, after which its handler empties the
 * memo and writes lines built from the driver properties the request filled. On failure these four
 * buttons empty the session-number field.
 */
#include "tesselbench/pages/fmuSKNO.h"

#include <QLocale>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/TaxOfficer.h"
#include "tesselbench/pages/fmuTaxOfficer.h"
#include "tesselbench/shell/CodeTables.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kMemo = QStringLiteral("memOutput");

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The output after a successful request: emptied, then the request's lines.
TReportText& FreshOutput(TEnginePage& Page) {
  // Clearing inside the success handler means the memo keeps its previous content when the request
  // fails.
  TReportText& Out = Page.ReportOf(kMemo);
  Out.Clear();
  return Out;
}

// The СКНО status block of the status report.
void AddStatus(TEnginePage& Page, TReportText& Out) {
  // Each bit of SKNOStatus is rendered through the page's report context, using the bit names from
  // SKNOStatusBits.
  Out.AddLines({BitLines(N_("Статус СКНО:"), DRIVER_NAME("SKNOStatus"), SKNOStatusBits())},
               Page.ReportContext());
}

// Puts the driver's current fiscalization values back into the three input fields and shows the
// session number as a decimal number.
void ShowInputs(TEnginePage& Page) {
  ShowFiscalizationInputs(Page, "edtNewPassword", "edtRNM", "edtINN");
  Page.SetText(QStringLiteral("edtSessionNumber"), QString::number(Driver()->SessionNumber()));
}

TPageSpec SKNOSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmSKNO");
  Spec.Caption = N_("Беларусь (СКНО)");
  Spec.Controls = {
      DigitsField("edtRNM", N_("РН:")),
      DigitsField("edtINN", N_("УНП:")),
      DigitsField("edtNewPassword", N_("Зав. номер СКНО:")),
      SpinField({.Name = "edtRegistrationNumber", .Caption = N_("Номер перерегистрации:"),
                 .Default = 1, .Min = 0, .Max = 255}),
      OutputField("edtFreeRegistration", N_("Кол-во оставшихся перерегистраций:")),
      OutputField("edtSessionNumber", N_("Номер смены перед перерегистрацией:")),
      ReportField(kMemo).Named(N_("Ответ СКНО")).InNewColumn(),
  };
  // Used by the four request buttons; the registration button also empties the
  // remaining-registrations field.
  const std::vector<QString> Shift = {"edtSessionNumber"};
  // Only the registration button reads results through Reads; the others write their results from
  // their handlers.
  Spec.Buttons = {
      Button("btnRegistration", N_("Регистрация"))
          .Does(Steps({FiscalizationInputs("edtNewPassword", "edtRNM", N_("РН"), "edtINN",
                                           N_("УНП")),
                       {Call(DRIVER_NAME("Fiscalization"))}}))
          .Reads({{"edtRegistrationNumber", DRIVER_NAME("RegistrationNumber"), TConv::Int},
                  {"edtFreeRegistration", DRIVER_NAME("FreeRegistration"), TConv::Int},
                  {"edtSessionNumber", DRIVER_NAME("SessionNumber"), TConv::Int}})
          .ClearingOnFailure({"edtFreeRegistration", "edtSessionNumber"}),
      Button("btnRegistrationParams", N_("Параметры перерегистрации"))
          .Does({Set(DRIVER_NAME("RegistrationNumber"), "edtRegistrationNumber", TConv::Int),
                 Call(DRIVER_NAME("GetFiscalizationParameters"))})
          .Running([](TEnginePage& Page) {
            // The input fields are filled first, so the form shows the parameters of the
            // re-registration number that was sent.
            ShowInputs(Page);
            TReportText& Out = FreshOutput(Page);
            Out.Add(Tr("Дата перерегистрации:") + QLatin1Char(' ') +
                    QLocale::system().toString(Driver()->Date(), QLocale::ShortFormat));
            Out.Add(Tr("Модель КСА:") + QLatin1Char(' ') + Driver()->KSAInfo());
          })
          .ClearingOnFailure(Shift),
      Button("btnStatus", N_("Запрос статуса СКНО"))
          .Does({Call(DRIVER_NAME("GetEKLZCode1Report"))})
          .Running([](TEnginePage& Page) {
            TReportText& Out = FreshOutput(Page);
            // The error code is printed in hex with at least one digit and lowercase letters; for
            // example, an error of 26 prints as "1ah".
            Out.Add(Tr("Ошибка СКНО") +
                    QStringLiteral(": %1h").arg(Driver()->SKNOError(), 1, 16, QLatin1Char('0')));
            AddStatus(Page, Out);
          })
          .ClearingOnFailure(Shift),
      Button("btnDateTime", N_("Запрос даты и времени СКНО"))
          .Does({Call(DRIVER_NAME("GetEKLZCode2Report"))})
          .Running([](TEnginePage& Page) {
            ShowInputs(Page);
            TReportText& Out = FreshOutput(Page);
            const QLocale Locale = QLocale::system();
            Out.Add(Tr("Дата и время СКНО:") + QLatin1Char(' ') +
                    Locale.toString(Driver()->Date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                    Locale.toString(Driver()->Time(), QLocale::ShortFormat));
            AddStatus(Page, Out);
          })
          .ClearingOnFailure(Shift),
      // The identifier's bytes as they are, never through a code page.
      Button("btnIdentifier", N_("Запрос уникального идент."))
          .Does({Call(DRIVER_NAME("GetEKLZCode3Report"))})
          .Running([](TEnginePage& Page) {
            // Why is filled only when the identifier cannot be rendered as hex.
            QString Why;
            const QString Hex = SKNOIdentifierHex(Driver()->SKNOIdentifier(), &Why);
            // The throw comes before FreshOutput, so on this error the memo keeps its previous
            // content.
            if (!Why.isEmpty()) throw EUserError(Why);
            TReportText& Out = FreshOutput(Page);
            Out.Add(Tr("Уникальный идентификатор СКНО:") + QLatin1Char(' ') + Hex);
            AddStatus(Page, Out);
          })
          .ClearingOnFailure(Shift),
  };
  return Spec;
}

}  // namespace

TfmSKNO::TfmSKNO(QWidget* Parent) : TEnginePage(SKNOSpec(), Parent) {}

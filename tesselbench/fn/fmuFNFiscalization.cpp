/*
 * Builds the specification of the FN fiscalization page and the handlers behind its buttons. The
 * page's check boxes are read into three bit masks (tax systems, work modes and extended work
 * modes). These masks are shown after every control change and are also the values written to the
 * driver. The registration and re-registration buttons clear the FN memo and run BuildReport,
 * which checks the fields, sets the driver's registration properties and device tables, and then
 * issues the report command. The result queries are step lists run by the page engine; they report
 * the FN's stored registration and copy the INN and registration number back into the page's
 * fields.
 */
#include "tesselbench/fn/fmuFNFiscalization.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/FnPage.h"
#include "tesselbench/fn/fmuReasonCodes.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Looks the source text up through _ and decodes the result as UTF-8, so every caption and report
// label here goes through one translation path.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// Gives the driver instance that the hand-written handlers call directly. Properties set through
// it are read by the command called after them, so each handler sets its inputs before the
// command.
IDriver& D() {
  return Driver().Instance();
}

// Both TaxMask and Controls loop over this array, so the boxes on the page and the bits in the
// mask always match. Example: with boxes 0 and 5 checked, the mask is 1 | 32 = 33.
constexpr int kTaxBoxes[] = {0, 1, 2, 4, 5};  // no box for bit 3

// The control names are built from the bit number: TaxBox(4) is "chbTax4". Controls creates the
// boxes under these names and the mask functions look them up by the same names.
QString TaxBox(int Bit) {
  return QStringLiteral("chbTax%1").arg(Bit);
}
QString WorkModeBox(int Bit) {
  return QStringLiteral("chbWorkMode%1").arg(Bit);
}
QString WorkModeExBox(int Bit) {
  return QStringLiteral("chkWorkModeEx%1").arg(Bit);
}

int TaxMask(const TEnginePage& P) {
  int Mask = 0;
  // Each checked box ORs in its own bit. An unchecked box adds 0, so the order of the loop does
  // not matter.
  for (int Bit : kTaxBoxes) Mask |= P.Checked(TaxBox(Bit)) ? 1 << Bit : 0;
  return Mask;
}
int WorkModeMask(const TEnginePage& P) {
  int Mask = 0;
  // Looks at eight boxes, bits 0 to 7, so the work-mode mask stays within 0..255.
  for (int Bit = 0; Bit < 8; ++Bit) Mask |= P.Checked(WorkModeBox(Bit)) ? 1 << Bit : 0;
  return Mask;
}
int WorkModeExMask(const TEnginePage& P) {
  int Mask = 0;
  for (int Bit = 0; Bit < 8; ++Bit) Mask |= P.Checked(WorkModeExBox(Bit)) ? 1 << Bit : 0;
  return Mask;
}

// The question about the marking-code checking service when a box that
// needs it is checked; false when the user cancels. A failed query (other
// than the firmware's 51 and 55) ends the handler with its code.
bool OsuAnswered(TEnginePage& P) {
  // When neither mask calls for the service, the device is not queried and the handler goes on.
  if (!NeedsOsu(WorkModeMask(P), WorkModeExMask(P))) return true;
  const int Code = D().FNGetOSUSupportStatus();
  // The support status is read only after the query returned 0. On any other code, 0 is passed and
  // OsuQuestionOf decides from the code alone.
  const TOsuQuestion Question = OsuQuestionOf(Code, Code == 0 ? D().FNOSUSupportStatus() : 0);
  if (Question == TOsuQuestion::Failed) Check(Code);
  if (Question == TOsuQuestion::None) return true;
  // OK returns true and Cancel returns false. The callers stop on false before any driver property
  // is set or any table is written.
  return Dialogs().AskWarningOkCancel(&P, Tr(N_("Внимание")), OsuQuestionText(Question));
}

// The registration or re-registration report with the page's data.
// Written by hand around the engine: the tables it writes depend on the
// model (parameter 75, the FN table, table 17's version), a kind the engine
// lacks (a table write addressed by a model parameter).
void BuildReport(TEnginePage& P, bool Reregistration) {
  // Every field is checked before the device is asked anything, so that a
  // bad field leaves nothing half-written.
  const QString Inn = P.Text(QStringLiteral("edtINN"));
  // The expected INN length comes from the type combo's index, the same index that sets the edit's
  // maximum length in OnControlsChanged.
  CheckInnLength(Inn, P.Index(QStringLiteral("cbINNType")));
  // The reason codes are parsed here even on models that never receive them, so a badly typed
  // value stops every registration.
  const std::uint32_t ReasonsEx = ParseReasonCodeEx(P.Text(QStringLiteral("edtReasonCodeEx")));
  // The question comes after the field checks but before the first write, so cancelling leaves the
  // device's tables untouched.
  if (!OsuAnswered(P)) return;

  // The memo was just cleared by the button's handler, so the report holds only this run.
  TReportText& R = P.ReportOf(kFnMemo);
  R.Add(Reregistration ? Tr(N_("Сформировать отчет о перерегистрации"))
                       : Tr(N_("Сформировать отчет о регистрации ККТ")));
  R.AddSeparator();

  // The combo's index starts at 0 and the reason code starts at 1: "1. Замена ФН" at index 0 is
  // sent as 1. The plain registration report sends no reason code.
  if (Reregistration) D().SetRegistrationReasonCode(P.Index(QStringLiteral("cbReasonCode")) + 1);
  D().SetINN(Inn);
  D().SetKKTRegistrationNumber(P.Text(QStringLiteral("edtKKTRegistrationNumber")).trimmed());
  D().SetTaxType(TaxMask(P));
  D().SetWorkMode(WorkModeMask(P));
  // Bit 2 is the same box that enables edtAutomatNumber in OnControlsChanged. The automat number
  // is written to row 1, field 1 of the named table only when that box is checked.
  if (WorkModeMask(P) & 0x04) {
    // The automat's number goes into the table the model names (parameter 75).
    const int Table = Driver().ReadIntParam(75);
    D().SetTableNumber(Table);
    D().SetRowNumber(1);
    D().SetFieldNumber(1);
    D().SetValueOfFieldString(P.Text(QStringLiteral("edtAutomatNumber")));
    // A failed write ends the handler here, before the report command is issued.
    Check(D().WriteTable());
  }
  // On type-2 models neither the extended work mode nor the reason codes are written. On other
  // models field 21 gets the extended mask, and field 22 gets the reasons only when table 17's
  // value (row 1, field 17) is above 2.
  if (!Driver().IsModelType2()) {
    const int FsTable = Driver().FSTableNumber();
    Driver().WriteTableInt(FsTable, 1, WorkModeExMask(P), 21);
    if (Driver().ReadTableInt(17, 1, 17) > 2) {
      // Unsigned 32 bits, bit 31 included: through the 64-bit field value.
      D().SetTableNumber(FsTable);
      D().SetRowNumber(1);
      D().SetFieldNumber(22);
      D().SetValueOfFieldInteger(static_cast<qint64>(ReasonsEx));
      Check(D().WriteTable());
    }
  }
  int Code = 0;
  {
    // The object lives only inside the braces, so what it does to the driver with 10000 covers
    // only the report command. It ends before the result is checked.
    const TTimeoutRaise Raise(D(), 10000);
    Code = Reregistration ? D().FNBuildReregistrationReport() : D().FNBuildRegistrationReport();
  }
  // Checked outside the scope, so on failure the handler ends with the command's own code and adds
  // no result lines.
  Check(Code);
  // The document number and fiscal sign are read from the driver after a successful build.
  R.AddValue(Tr(N_("Номер ФД")), QString::number(D().DocumentNumber()));
  R.AddValue(Tr(N_("Фискальный признак")), QString::number(D().FiscalSign()));
}

// The registration data the FN keeps, and the INN and number copied back
// into their fields.
std::vector<TStep> FiscalizationResult(bool ByNumber) {
  std::vector<TStep> Steps;
  // By number, the field's text is converted to an int and set as RegistrationNumber before the
  // call, so a non-number stops the steps before the device is asked.
  if (ByNumber) {
    Steps = {Set(DRIVER_NAME("RegistrationNumber"), "edtRegistrationNumber", TConv::Int),
             Call(DRIVER_NAME("FNGetFiscalizationResultByNumber"))};
  } else {
    Steps = {Call(DRIVER_NAME("FNGetFiscalizationResult"))};
  }
  // The report lines are read from the driver's properties as the preceding call left them. Tax,
  // work mode, extended mode and reason code lines are spliced in between the fixed lines.
  Steps.push_back(Report(
      kFnMemo,
      Lines({{Title(ByNumber ? N_("Запрос итогов фискализации ФН по номеру")
                             : N_("Запрос итогов фискализации ФН")),
              Separator(), Value(N_("ИНН"), DRIVER_NAME("INN")),
              Value(N_("ИНН ОФД"), DRIVER_NAME("INNOFD")),
              Value(N_("Рег. номер ККТ"), DRIVER_NAME("KKTRegistrationNumber"))},
             TaxLines(),
             WorkModeLines(),
             WorkModeExLines(7),
             {FnDateLine(N_("Дата")),
              Value(N_("Время"), DRIVER_NAME("Time")).Via([](const QVariant& V) {
                // Only the time of day is shown. The date comes from FnDateLine.
                return V.toTime().toString(QStringLiteral("hh:mm:ss"));
              }),
              NumberNameLine(N_("Код причины перерегистрации"), DRIVER_NAME("RegistrationReasonCode"),
                             ReasonCodeToStr)},
             ReasonCodeExLines(),
             {Value(N_("Номер ФД"), DRIVER_NAME("DocumentNumber")),
              Value(N_("Фискальный признак"), DRIVER_NAME("FiscalSign"))}})));
  // Runs after the report, so a later re-registration starts from the INN and number the FN holds.
  // Both are trimmed as they are copied.
  Steps.push_back(Do([](TEnginePage& P) {
    P.SetText(QStringLiteral("edtINN"), D().INN().trimmed());
    P.SetText(QStringLiteral("edtKKTRegistrationNumber"), D().KKTRegistrationNumber().trimmed());
  }));
  return Steps;
}

void ChooseReasons(TEnginePage& P) {
  // The field's current text is parsed first, so the dialog opens with the codes already typed.
  const std::uint32_t Code = ParseReasonCodeEx(P.Text(QStringLiteral("edtReasonCodeEx")));
  TfmReasonCodes Dialog(&P);
  Dialog.SetCode(Code);
  Dialogs().ShowModal(&Dialog);
  // On cancel the field keeps its text. On accept the chosen code is written back as a decimal
  // number.
  if (Dialog.result() == QDialog::Accepted)
    P.SetText(QStringLiteral("edtReasonCodeEx"), QString::number(Dialog.GetCode()));
}

// The order of the vector is the order on the page. InNewColumn starts the tax, work mode and
// extended mode column groups.
std::vector<TControlSpec> Controls() {
  std::vector<TControlSpec> C = {
      EditField("edtINN", N_("ИНН:"), QStringLiteral("123456789012")).Limit(12),
      ComboField("cbINNType", N_("Тип ИНН:"), {N_("ИП (12 цифр)"), N_("ЮР. лицо (10 цифр)")}),
      EditField("edtKKTRegistrationNumber", N_("Рег. номер ККТ:")),
      ComboField("cbReportTypeInt", N_("Тип отчета:"),
                 {N_("Отчет о регистрации ККТ"),
                  N_("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                  N_("Отчет об изменении параметров регистрации ККТ без замены ФН")}),
      ComboField("cbReasonCode", N_("Код причины перерегистрации:"),
                 {N_("1. Замена ФН"), N_("2. Замена ОФД"), N_("3. Изменение реквизитов"),
                  N_("4. Изменение настроек ККТ")},
                 {}, 1),
      EditField("edtReasonCodeEx", N_("Коды причин изменения сведений о ККТ:"), QStringLiteral("0")),
      DigitsField("edtRegistrationNumber", N_("Номер регистрации:"), QStringLiteral("1")),
      DigitsField("edtTagNumber", N_("Номер тега:"), QStringLiteral("0")),
      OutputField("edtTaxType", N_("Система налогообложения:")).InNewColumn()};
  for (int Bit : kTaxBoxes) {
    // Bit 5 gets the fixed label "ПСН". The other bits are indexed into TaxTypeBits by bit number,
    // so that table needs entries at 0, 1, 2 and 4.
    const char* Text = Bit == 5 ? N_("ПСН") : TaxTypeBits()[static_cast<size_t>(Bit)].Text;
    C.push_back(CheckField(TaxBox(Bit), Text));
  }
  C.push_back(OutputField("edtWorkMode", N_("Режим работы:")));
  // The work-mode and extended-mode boxes come from the bit tables, and their names follow B.Bit.
  // The masks look at bits 0..7 by name, whatever those tables hold.
  for (const TBitText& B : WorkModeBits()) C.push_back(CheckField(WorkModeBox(B.Bit), B.Text));
  C.push_back(EditField("edtAutomatNumber", N_("Номер автомата:")));
  C.push_back(OutputField("edtWorkModeEx", N_("Расширенные признаки работы ККТ:")).InNewColumn());
  for (const TBitText& B : WorkModeExBits()) C.push_back(CheckField(WorkModeExBox(B.Bit), B.Text));
  C.push_back(FnReportField());
  return C;
}

}  // namespace

TPageSpec FNFiscalizationSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNFiscalization");
  Spec.Caption = N_("Фискализация ФН");
  Spec.Controls = Controls();
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 3;
  // Nine buttons laid out in three columns below the controls.
  Spec.Buttons = {
      Button("btnFNBeginFiscalization", N_("Начать отчет о регистрации ККТ"))
          .Running([](TEnginePage& P) {
            P.ReportOf(kFnMemo).Clear();
            // The begin button asks the same marking-service question as BuildReport. The report
            // type is sent as the combo's index, 0 to 2.
            if (!OsuAnswered(P)) return;
            D().SetReportTypeInt(P.Index(QStringLiteral("cbReportTypeInt")));
            // Only begins the report. The report itself is formed by one of the next two buttons.
            Check(D().FNBeginRegistrationReport());
          }),
      Button("btnFNFiscalization", N_("Сформировать отчет о регистрации ККТ"))
          .Running([](TEnginePage& P) {
            P.ReportOf(kFnMemo).Clear();
            BuildReport(P, false);
          }),
      Button("btnFNBuildReregistrationReport", N_("Сформ. отчет о перерегистрации ККТ"))
          .Running([](TEnginePage& P) {
            P.ReportOf(kFnMemo).Clear();
            BuildReport(P, true);
          }),
      ReportButton("btnFNGetFiscalizationResult", N_("Запрос итогов фискализации"),
                   FiscalizationResult(false)),
      ReportButton("btnFNGetFiscalizationResultByNumber", N_("Запрос итогов фискализ. по номеру"),
                   FiscalizationResult(true)),
      Button("btnReadRegistrationDoc", N_("Запрос документа о регистрации"))
          .Does({ClearReport(kFnMemo), SetConst(DRIVER_NAME("RequestDocumentType"), 1),
                 SetConst(DRIVER_NAME("ShowTagNumber"), true),
                 Set(DRIVER_NAME("RegistrationNumber"), "edtRegistrationNumber", TConv::Int),
                 CallUnchecked(DRIVER_NAME("FNGetDocumentAsString"))})
          .Running([](TEnginePage& P) { P.ReportOf(kFnMemo).Add(D().StringForPrinting()); }),
      Button("btnReadRegistrationTag", N_("Запрос тега документа о регистрации"))
          .Does({ClearReport(kFnMemo), Set(DRIVER_NAME("TagNumber"), "edtTagNumber", TConv::Int),
                 Set(DRIVER_NAME("RegistrationNumber"), "edtRegistrationNumber", TConv::Int),
                 CallUnchecked(DRIVER_NAME("FNRequestRegistrationTLV"))})
          .Running([](TEnginePage& P) {
            // The TLV bytes the last call left in the driver, shown as hex text in the memo.
            P.ReportOf(kFnMemo).Add(BytesToHexText(D().TLVData()));
          }),
      Button("btnReasonCodes", N_("...")).WithoutProtocol().Beside("edtReasonCodeEx").Running(ChooseReasons)};
  // The masks follow the boxes; the INN takes as many characters as its
  // type; the automat's number only in the automatic mode.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    // The masks are shown in decimal. Tax boxes 0 and 2 checked show "5".
    P.SetText(QStringLiteral("edtTaxType"), QString::number(TaxMask(P)));
    P.SetText(QStringLiteral("edtWorkMode"), QString::number(WorkModeMask(P)));
    P.SetText(QStringLiteral("edtWorkModeEx"), QString::number(WorkModeExMask(P)));
    // The INN edit's limit follows the selected type, in place of the 12 set in Controls. It is
    // skipped if the control is not a QLineEdit.
    if (auto* Inn = qobject_cast<QLineEdit*>(P.Control(QStringLiteral("edtINN"))))
      Inn->setMaxLength(InnLengthOfType(P.Index(QStringLiteral("cbINNType"))));
    // The automat number is editable only with work-mode bit 2 checked, the bit BuildReport tests
    // with 0x04.
    P.SetControlEnabled(QStringLiteral("edtAutomatNumber"), P.Checked(WorkModeBox(2)));
  };
  return Spec;
}

TfmFNFiscalization::TfmFNFiscalization(QWidget* Parent)
    : TEnginePage(FNFiscalizationSpec(), Parent) {
  // The button's caption is "...", so it is given the field's full caption as its accessible name.
  if (QPushButton* B = Button(QStringLiteral("btnReasonCodes")))
    B->setAccessibleName(QString::fromUtf8(_("Коды причин изменения сведений о ККТ")));
}

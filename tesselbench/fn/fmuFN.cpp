/*
 * Declares the FN status page as a TPageSpec: two number fields, the FN memo, and buttons whose
 * steps run in the listed order: driver properties set from fields, driver methods called, then
 * report lines read from driver properties and added to the memo. Report lines come from builder
 * functions, and conditions choose among them by the found document's type or by whether an
 * unchecked call succeeded. The key-update button instead sends a raw command and reports a line
 * from its answer.
 */
#include "tesselbench/fn/fmuFN.h"

#include <algorithm>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/RawAnswer.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/FnPage.h"
#include "tesselbench/shell/CodeTables.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

// Looks up the message id's translation and reads it as UTF-8.
QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

// The number typed in edtDocumentNumber, converted to an integer; both the find and the QR buttons
// run this before their driver call, so the call gets the number typed.
TStep SetDocumentNumber() {
  return Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int);
}

// Date, document number and fiscal sign: the first lines of every found document, whatever its
// type.
std::vector<TReportLine> DocumentHeader() {
  return {FnDateTimeLine(N_("Дата")), Value(N_("Номер ФД"), DRIVER_NAME("DocumentNumber")),
          Value(N_("Фискальный признак"), DRIVER_NAME("FiscalSign"))};
}

// Taxpayer numbers, registration number, tax and work-mode lines; shown for document type 1, and
// with the reason codes for type 11.
std::vector<TReportLine> RegistrationLines() {
  return Lines({{Value(N_("ИНН"), DRIVER_NAME("INN")), Value(N_("ИНН ОФД"), DRIVER_NAME("INNOFD")),
                 Value(N_("Рег. номер ККТ"), DRIVER_NAME("KKTRegistrationNumber"))},
                TaxLines(),
                WorkModeLines(),
                WorkModeExLines(3)});
}

// Builds a condition true when the DocumentType property, read when the report is made after the
// call, is one of Types; for {2, 5}, type 5 passes and type 3 does not. The list is moved into the
// lambda, so each condition owns its copy.
std::function<bool(const TReportContext&)> DocumentTypeIn(std::vector<int> Types) {
  return [Types = std::move(Types)](const TReportContext& C) {
    // A missing or non-numeric property gives 0 through toInt, which is in no list.
    const int Type = C.Property(DRIVER_NAME("DocumentType")).toInt();
    return std::find(Types.begin(), Types.end(), Type) != Types.end();
  };
}

// The lines of the document FNFindDocument found, by its type.
std::vector<TReportLine> DocumentBlock() {
  // The type sets are disjoint, so at most one block follows the header; a type in none of them,
  // such as 7, shows the header alone.
  return Lines({
      DocumentHeader(),
      OnlyIf(DocumentTypeIn({1}), RegistrationLines()),
      OnlyIf(DocumentTypeIn({2, 5}), {Value(N_("Номер смены"), DRIVER_NAME("SessionNumber"))}),
      OnlyIf(DocumentTypeIn({3, 4, 31}),
             {Value(N_("Тип операции"), DRIVER_NAME("OperationType")),
              Value(N_("Сумма операции"), DRIVER_NAME("Summ1")).Via([](const QVariant& V) {
                // Summ1 as a TMoney: its integer units divided by TMoney::kScale in double and
                // formatted in fixed notation with two decimals, so finer units are rounded in the
                // text.
                return QString::number(
                    static_cast<double>(V.value<TMoney>().Units()) / TMoney::kScale, 'f', 2);
              })}),
      OnlyIf(DocumentTypeIn({6}), {Value(N_("ИНН"), DRIVER_NAME("INN")),
                                   Value(N_("Рег. номер ККТ"), DRIVER_NAME("KKTRegistrationNumber"))}),
      OnlyIf(DocumentTypeIn({11}),
             Lines({RegistrationLines(),
                    {Value(N_("Код причины перерегистрации"), DRIVER_NAME("RegistrationReasonCode"))},
                    ReasonCodeExLines()})),
      OnlyIf(DocumentTypeIn({21}),
             {Value(N_("Кол-во неподтвержд. документов"), DRIVER_NAME("DocumentCount")),
              FnDateTimeLine(N_("Дата 1-го неподтвержд. документа"), DRIVER_NAME("Date2"),
                             DRIVER_NAME("Time2"))}),
  });
}

std::vector<TReportLine> StatusLines() {
  // The life-phase state appears twice: once as the whole mask, then bit by bit with the texts of
  // FNLifeStateBits.
  return {Separator(),
          MaskLine(N_("Состояние фазы жизни"), DRIVER_NAME("FNLifeState")),
          Separator(),
          FlagLines(DRIVER_NAME("FNLifeState"), FNLifeStateBits()),
          Separator(),
          CodeNameLine(N_("Текущий документ"), DRIVER_NAME("FNCurrentDocument"),
                       FNStatusDocumentTypeToStr),
          CodeNameLine(N_("Данные документа"), DRIVER_NAME("FNDocumentData"), FNDocumentDataText),
          CodeNameLine(N_("Состояние смены"), DRIVER_NAME("FNSessionState"), FNSessionStateText),
          MaskLine(N_("Флаги предупреждения"), DRIVER_NAME("FNWarningFlags")),
          FnDateTimeLine(N_("Дата и время ФН")),
          Value(N_("Номер ФН"), DRIVER_NAME("SerialNumber")),
          Value(N_("Номер последнего ФД"), DRIVER_NAME("DocumentNumber"))};
}

// Closing the fiscal mode cannot be undone: asked first, Cancel preselected.
void AskCloseFiscalMode(TEnginePage& P) {
  // AskWarningOkCancel returning false, as on Cancel, throws EAbort; the step stands first on its
  // button so the question comes before the FNCloseFiscalMode call.
  if (!Dialogs().AskWarningOkCancel(
          &P, Tr(N_("Закрытие фискального режима?")),
          TrLines(N_("Вы уверены, что хотите произвести закрытие фискального режима?\r\nДанное "
                     "действие необратимо."))))
    throw EAbort();
}

// 1200 with the unit "Кб" gives "1200 Кб", the unit translated; the value is shown as a whole
// number, whatever its type.
QString WithUnit(const QVariant& V, const char* Unit) {
  return QString::number(V.toLongLong()) + QStringLiteral(" ") + Tr(Unit);
}

std::vector<TReportLine> FreeMemoryLines() {
  // The button calls the driver unchecked, so these lines are kept only when CallSucceeded holds
  // for that call.
  return OnlyIf(
      CallSucceeded(),
      {Value(N_("Ресурс данных 5 летнего хранения"), DRIVER_NAME("FN5YearResource"))
           .Via([](const QVariant& V) { return WithUnit(V, N_("документов")); }),
       Value(N_("Ресурс данных 30 дневного хранения"), DRIVER_NAME("FN30DayResource"))
           .Via([](const QVariant& V) { return WithUnit(V, N_("Кб")); }),
       Value(N_("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
             DRIVER_NAME("FNMarkingFillPercentage"))
           .Via([](const QVariant& V) { return QString::number(V.toInt()) + QStringLiteral(" %"); })
           .If([](const TReportContext& C) {
             // A negative percentage hides this line, so it needs both this condition and the
             // call's success.
             return C.Property(DRIVER_NAME("FNMarkingFillPercentage")).toInt() >= 0;
           })});
}

// The key update is a raw command: its answer's line, when it has one.
void UpdateOkpKeys(TEnginePage& P) {
  QByteArray Answer;
  // Answer receives the device's raw reply; RawAnswerPayload is applied to it before the result
  // text is built.
  Check(Driver().SendCommand(KeyUpdateCommand(), Answer));
  const QString Line = KeyUpdateResultText(RawAnswerPayload(Answer));
  // An empty result line adds nothing to the memo.
  if (!Line.isEmpty()) P.ReportOf(kFnMemo).Add(Line);
}

}  // namespace

// Each call builds a fresh spec; the lambdas in it capture nothing.
TPageSpec FNSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFN");
  Spec.Caption = N_("Состояние ФН");
  // Both number fields start at "0".
  Spec.Controls = {DigitsField("edtRequestType", N_("Тип запроса:"), QStringLiteral("0")),
                   DigitsField("edtDocumentNumber", N_("Номер документа:"), QStringLiteral("0")),
                   FnReportField()};
  Spec.ButtonColumns = 2;
  // Within a button, Set steps come before the Call that needs them, as with RequestType for
  // FNResetState, and a Report follows its Call so it shows the properties that call left. Opening
  // the shift calls GetShortECRStatus after OpenSession, and its key-update lines are read after
  // both calls; closing the shift runs PrintReportWithCleaning. Unchecked calls either report
  // nothing, as FNCountersSync, or guard their lines with CallSucceeded. The key update has the
  // single Do step, and the save button comes last.
  Spec.Buttons = {
      ReportButton("btnFNGetStatus", N_("Запрос статуса ФН"),
                   {Call(DRIVER_NAME("FNGetStatus")), Report(kFnMemo, StatusLines())}),
      ReportButton("btnFNGetSerial", N_("Запрос номера ФН"),
                   {Call(DRIVER_NAME("FNGetSerial")),
                    Report(kFnMemo, {Value(N_("Номер ФН"), DRIVER_NAME("SerialNumber"))})}),
      ReportButton("btnFNGetExpirationTime", N_("Запрос срока действ. ФН"),
                   {Call(DRIVER_NAME("FNGetExpirationTime")),
                    Report(kFnMemo, {FnDateLine(N_("Срок действия ФН")),
                                     Value(N_("Кол-во оставшихся отчетов о перерегистрации"),
                                           DRIVER_NAME("FreeRegistration")),
                                     Value(N_("Выполнено отчетов о перерегистрации"),
                                           DRIVER_NAME("RegistrationNumber"))})}),
      ReportButton("btnFNGetVersion", N_("Запрос версии ФН"),
                   {Call(DRIVER_NAME("FNGetVersion")),
                    Report(kFnMemo, {Value(N_("Версия ПО ФН"), DRIVER_NAME("FNSoftVersion")),
                                     CodeNameLine(N_("Тип ПО ФН"), DRIVER_NAME("FNSoftType"),
                                                  FNSoftTypeText)})}),
      ReportButton("btnFNResetState", N_("Сбросить состояние ФН"),
                   {Set(DRIVER_NAME("RequestType"), "edtRequestType", TConv::Int),
                    Call(DRIVER_NAME("FNResetState"))}),
      ReportButton("btnFNCancelDocument", N_("Отменить документ в ФН"),
                   {Call(DRIVER_NAME("FNCancelDocument"))}),
      ReportButton("btnFNFindDocument", N_("Найти фиск. документ"),
                   {SetDocumentNumber(), Call(DRIVER_NAME("FNFindDocument")),
                    Report(kFnMemo,
                           Lines({{NumberNameLine(N_("Тип фиск. документа"),
                                                  DRIVER_NAME("DocumentType"),
                                                  FNFindDocumentTypeToStr),
                                   BoolLine(N_("Получена ли квитанция из ОФД"),
                                            DRIVER_NAME("OFDTicketReceived"))},
                                  DocumentBlock()}))}),
      ReportButton("btnFNReadFiscalBarcode", N_("Прочитать QR чека"),
                   {SetDocumentNumber(), Call(DRIVER_NAME("FNReadFiscalBarcode")),
                    Report(kFnMemo, {RawLine([](const TReportContext& C) {
                             // The BarCode property's text is the whole line.
                             return C.Property(DRIVER_NAME("BarCode")).toString();
                           })})}),
      ReportButton("btnFNOpenSession", N_("Открыть смену в ФН"),
                   {Call(DRIVER_NAME("OpenSession")), Call(DRIVER_NAME("GetShortECRStatus")),
                    Report(kFnMemo, {Title(N_("Состояние обновления ключей:")),
                                     RawLine([](const TReportContext& C) {
                                       // Result code and status of the key update are read as
                                       // integers and made into one line.
                                       return FNUpdateKeysLine(
                                           C.Property(DRIVER_NAME("UpdateKeysResultCode")).toInt(),
                                           C.Property(DRIVER_NAME("UpdateKeysStatus")).toInt());
                                     })})}),
      ReportButton("btnFNBeginOpenSessioin", N_("Начать откр. смены в ФН"),
                   {Call(DRIVER_NAME("FNBeginOpenSession"))}),
      ReportButton("btnFNBeginCloseSession", N_("Начать закр. смены в ФН"),
                   {Call(DRIVER_NAME("FNBeginCloseSession"))}),
      ReportButton("btnFNCloseSession", N_("Закрыть смену в ФН"),
                   {Call(DRIVER_NAME("PrintReportWithCleaning"))}),
      ReportButton("btnFNGetCurrentSessionParams", N_("Параметры текущей смены"),
                   {Call(DRIVER_NAME("FNGetCurrentSessionParams")),
                    Report(kFnMemo, {Value(N_("Номер смены"), DRIVER_NAME("SessionNumber")),
                                     CodeNameLine(N_("Состояние смены"),
                                                  DRIVER_NAME("FNSessionState"), FNSessionStateText),
                                     Value(N_("Номер чека"), DRIVER_NAME("ReceiptNumber"))})}),
      ReportButton("btnFNBeginCloseFiscalMode", N_("Начать закр. фиск. режима"),
                   {Call(DRIVER_NAME("FNBeginCloseFiscalMode"))}),
      ReportButton("btnFNCloseFiscalMode", N_("Закрыть фиск. режим"),
                   {Do(AskCloseFiscalMode), Call(DRIVER_NAME("FNCloseFiscalMode")),
                    Report(kFnMemo, {Value(N_("Номер ФД"), DRIVER_NAME("DocumentNumber")),
                                     Value(N_("Фискальный признак"), DRIVER_NAME("FiscalSign"))})}),
      ReportButton("btnBeginCalculationStateReport", N_("Начать отчет о сост. расчетов"),
                   {Call(DRIVER_NAME("FNBeginCalculationStateReport"))}),
      ReportButton("btnBuildCalculationStateReport", N_("Сформ. отчет о сост. расчетов"),
                   {Call(DRIVER_NAME("FNBuildCalculationStateReport")),
                    Report(kFnMemo, {Value(N_("Номер ФД"), DRIVER_NAME("DocumentNumber")),
                                     Value(N_("Фискальный признак"), DRIVER_NAME("FiscalSign")),
                                     Value(N_("Кол-во неподтвержденных документов"),
                                           DRIVER_NAME("DocumentCount")),
                                     FnDateTimeLine(N_("Дата первого неподтвержденного документа"))})}),
      ReportButton("btnFNCountersSync", N_("Синхр регистры со счетч. ФН"),
                   {CallUnchecked(DRIVER_NAME("FNCountersSync"))}),
      ReportButton("btnFNGetFreeMemoryResource", N_("Запр. ресурса своб. памяти ФН"),
                   {CallUnchecked(DRIVER_NAME("FNGetFreeMemoryResource")),
                    Report(kFnMemo, FreeMemoryLines())}),
      ReportButton("btnFNGetImplementation", N_("Запрос исполнения ФН"),
                   {CallUnchecked(DRIVER_NAME("FNGetImplementation")),
                    Report(kFnMemo, {Value(N_("Исполнение ФН:"), DRIVER_NAME("FNImplementation"))
                                         .If(CallSucceeded())})}),
      ReportButton("btnFNGetDocumentSize", N_("Запрос размера док-та в ФН"),
                   {CallUnchecked(DRIVER_NAME("FNGetDocumentSize")),
                    Report(kFnMemo,
                           OnlyIf(CallSucceeded(),
                                  {Value(N_("Размер текущего документа для ОФД, байт"),
                                         DRIVER_NAME("DocumentSize")),
                                   Value(N_("Размер текущего уведомления о реализации маркированных "
                                            "товаров для ОИСМ, байт"),
                                         DRIVER_NAME("NotificationSize"))}))}),
      ReportButton("btnFNGetOSUSupportStatus", N_("Запрос статуса поддержки ОСУ"),
                   {CallUnchecked(DRIVER_NAME("FNGetOSUSupportStatus")),
                    Report(kFnMemo, {NumberNameLine(N_("Статус поддержки ОСУ:"),
                                                    DRIVER_NAME("FNOSUSupportStatus"), OsuSupportText)
                                         .If(CallSucceeded())})}),
      ReportButton("btnFNUpdateOKPKeys", N_("Обновление ключей ОКП"), {Do(UpdateOkpKeys)}),
      SaveReportButton()};
  return Spec;
}

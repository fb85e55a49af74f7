#include "tesselbench/fn/fmuFN.h"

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

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

IDriver& D() {
  return Driver().Instance();
}

void SetDocumentNumber(TEnginePage& P) {
  D().SetDocumentNumber(
      P.Input(QStringLiteral("edtDocumentNumber"), TConv::Int, Tr(N_("Номер документа:"))).toInt());
}

void AddDocumentHeader(TReport& R) {
  R.AddLine(Tr(N_("Дата")), FnDateTimeText(D().Date(), D().Time()));
  R.AddLine(Tr(N_("Номер ФД")), D().DocumentNumber());
  R.AddLine(Tr(N_("Фискальный признак")), D().FiscalSign());
}

void AddRegistrationLines(TReport& R) {
  R.AddLine(Tr(N_("ИНН")), D().INN());
  R.AddLine(Tr(N_("ИНН ОФД")), D().INNOFD());
  R.AddLine(Tr(N_("Рег. номер ККТ")), D().KKTRegistrationNumber());
  AddTaxBlock(R, D());
  AddWorkModeBlock(R, D());
  AddWorkModeExBlock(R, D(), 3);
}

// The lines of the document FNFindDocument found, by its type.
void AddDocumentBlock(TReport& R) {
  AddDocumentHeader(R);
  switch (D().DocumentType()) {
    case 1:
      AddRegistrationLines(R);
      break;
    case 2:
    case 5:
      R.AddLine(Tr(N_("Номер смены")), D().SessionNumber());
      break;
    case 3:
    case 4:
    case 31:
      R.AddLine(Tr(N_("Тип операции")), D().OperationType());
      R.AddLine(Tr(N_("Сумма операции")),
                QString::number(static_cast<double>(D().Summ1().Units()) / TMoney::kScale, 'f', 2));
      break;
    case 6:
      R.AddLine(Tr(N_("ИНН")), D().INN());
      R.AddLine(Tr(N_("Рег. номер ККТ")), D().KKTRegistrationNumber());
      break;
    case 11:
      AddRegistrationLines(R);
      R.AddLine(Tr(N_("Код причины перерегистрации")), D().RegistrationReasonCode());
      AddReasonCodeExBlock(R, D());
      break;
    case 21:
      R.AddLine(Tr(N_("Кол-во неподтвержд. документов")), D().DocumentCount());
      R.AddLine(Tr(N_("Дата 1-го неподтвержд. документа")), FnDateTimeText(D().Date2(), D().Time2()));
      break;
    default:
      break;
  }
}

void StatusReport(TEnginePage&, TReport& R) {
  Check(D().FNGetStatus());
  R.AddSeparator();
  R.AddLine(Tr(N_("Состояние фазы жизни")), MaskText(D().FNLifeState()));
  R.AddSeparator();
  R.AddBits(FNLifeStateBits(), static_cast<std::uint32_t>(D().FNLifeState()));
  R.AddSeparator();
  R.AddLine(Tr(N_("Текущий документ")),
            CodeWithName(D().FNCurrentDocument(), FNStatusDocumentTypeToStr(D().FNCurrentDocument())));
  R.AddLine(Tr(N_("Данные документа")),
            CodeWithName(D().FNDocumentData(), FNDocumentDataText(D().FNDocumentData())));
  R.AddLine(Tr(N_("Состояние смены")),
            CodeWithName(D().FNSessionState(), FNSessionStateText(D().FNSessionState())));
  R.AddLine(Tr(N_("Флаги предупреждения")), MaskText(D().FNWarningFlags()));
  R.AddLine(Tr(N_("Дата и время ФН")), FnDateTimeText(D().Date(), D().Time()));
  R.AddLine(Tr(N_("Номер ФН")), D().SerialNumber());
  R.AddLine(Tr(N_("Номер последнего ФД")), D().DocumentNumber());
}

void FindDocument(TEnginePage& P, TReport& R) {
  SetDocumentNumber(P);
  Check(D().FNFindDocument());
  R.AddLine(Tr(N_("Тип фиск. документа")),
            QString::number(D().DocumentType()) + QStringLiteral(", ") +
                FNFindDocumentTypeToStr(D().DocumentType()));
  R.AddBool(Tr(N_("Получена ли квитанция из ОФД")), D().OFDTicketReceived());
  AddDocumentBlock(R);
}

void CloseFiscalMode(TEnginePage& P, TReport& R) {
  if (!Dialogs().AskWarningOkCancel(
          &P, Tr(N_("Закрытие фискального режима?")),
          TrLines(N_("Вы уверены, что хотите произвести закрытие фискального режима?\r\nДанное "
                     "действие необратимо."))))
    return;
  Check(D().FNCloseFiscalMode());
  R.AddLine(Tr(N_("Номер ФД")), D().DocumentNumber());
  R.AddLine(Tr(N_("Фискальный признак")), D().FiscalSign());
}

void FreeMemory(TEnginePage&, TReport& R) {
  D().FNGetFreeMemoryResource();
  if (D().ResultCode() != 0) return;
  R.AddLine(Tr(N_("Ресурс данных 5 летнего хранения")),
            QString::number(D().FN5YearResource()) + QStringLiteral(" ") + Tr(N_("документов")));
  R.AddLine(Tr(N_("Ресурс данных 30 дневного хранения")),
            QString::number(D().FN30DayResource()) + QStringLiteral(" ") + Tr(N_("Кб")));
  if (D().FNMarkingFillPercentage() >= 0) {
    R.AddLine(Tr(N_("Процент заполнения оласти хранения увед. о реализации маркир. товара")),
              QString::number(D().FNMarkingFillPercentage()) + QStringLiteral(" %"));
  }
}

void UpdateOkpKeys(TEnginePage&, TReport& R) {
  QByteArray Answer;
  Check(Driver().SendCommand(KeyUpdateCommand(), Answer));
  const QString Line = KeyUpdateResultText(RawAnswerPayload(Answer));
  if (!Line.isEmpty()) R.Add(Line);
}

std::vector<TStep> Cleared(std::vector<TStep> Steps) {
  Steps.insert(Steps.begin(), ClearReport(kFnMemo));
  return Steps;
}

}  // namespace

TPageSpec FNSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFN");
  Spec.Caption = N_("Состояние ФН");
  Spec.Controls = {DigitsField("edtRequestType", N_("Тип запроса:"), QStringLiteral("0")),
                   DigitsField("edtDocumentNumber", N_("Номер документа:"), QStringLiteral("0")),
                   FnReportField()};
  Spec.ButtonColumns = 2;
  Spec.Buttons = {
      ReportButton("btnFNGetStatus", N_("Запрос статуса ФН"), StatusReport),
      ReportButton("btnFNGetSerial", N_("Запрос номера ФН"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().FNGetSerial());
                     R.AddLine(Tr(N_("Номер ФН")), D().SerialNumber());
                   }),
      ReportButton("btnFNGetExpirationTime", N_("Запрос срока действ. ФН"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().FNGetExpirationTime());
                     R.AddLine(Tr(N_("Срок действия ФН")), FnDateText(D().Date()));
                     R.AddLine(Tr(N_("Кол-во оставшихся отчетов о перерегистрации")),
                               D().FreeRegistration());
                     R.AddLine(Tr(N_("Выполнено отчетов о перерегистрации")),
                               D().RegistrationNumber());
                   }),
      ReportButton("btnFNGetVersion", N_("Запрос версии ФН"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().FNGetVersion());
                     R.AddLine(Tr(N_("Версия ПО ФН")), D().FNSoftVersion());
                     R.AddLine(Tr(N_("Тип ПО ФН")),
                               CodeWithName(D().FNSoftType(), FNSoftTypeText(D().FNSoftType())));
                   }),
      Button("btnFNResetState", N_("Сбросить состояние ФН"))
          .Does(Cleared({Set(DRIVER_NAME("RequestType"), "edtRequestType", TConv::Int),
                         Call(DRIVER_NAME("FNResetState"))})),
      Button("btnFNCancelDocument", N_("Отменить документ в ФН"))
          .Does(Cleared({Call(DRIVER_NAME("FNCancelDocument"))})),
      ReportButton("btnFNFindDocument", N_("Найти фиск. документ"), FindDocument),
      Button("btnFNReadFiscalBarcode", N_("Прочитать QR чека")).Running([](TEnginePage& P) {
        P.ReportOf(kFnMemo).Clear();
        SetDocumentNumber(P);
        Check(D().FNReadFiscalBarcode());
        P.ReportOf(kFnMemo).Add(D().BarCode());
      }),
      ReportButton("btnFNOpenSession", N_("Открыть смену в ФН"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().OpenSession());
                     Check(D().GetShortECRStatus());
                     R.Add(Tr(N_("Состояние обновления ключей:")));
                     R.Add(FNUpdateKeysLine(D().UpdateKeysResultCode(), D().UpdateKeysStatus()));
                   }),
      Button("btnFNBeginOpenSessioin", N_("Начать откр. смены в ФН"))
          .Does(Cleared({Call(DRIVER_NAME("FNBeginOpenSession"))})),
      Button("btnFNBeginCloseSession", N_("Начать закр. смены в ФН"))
          .Does(Cleared({Call(DRIVER_NAME("FNBeginCloseSession"))})),
      Button("btnFNCloseSession", N_("Закрыть смену в ФН"))
          .Does(Cleared({Call(DRIVER_NAME("PrintReportWithCleaning"))})),
      ReportButton("btnFNGetCurrentSessionParams", N_("Параметры текущей смены"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().FNGetCurrentSessionParams());
                     R.AddLine(Tr(N_("Номер смены")), D().SessionNumber());
                     R.AddLine(Tr(N_("Состояние смены")),
                               CodeWithName(D().FNSessionState(),
                                            FNSessionStateText(D().FNSessionState())));
                     R.AddLine(Tr(N_("Номер чека")), D().ReceiptNumber());
                   }),
      Button("btnFNBeginCloseFiscalMode", N_("Начать закр. фиск. режима"))
          .Does(Cleared({Call(DRIVER_NAME("FNBeginCloseFiscalMode"))})),
      ReportButton("btnFNCloseFiscalMode", N_("Закрыть фиск. режим"), CloseFiscalMode),
      Button("btnBeginCalculationStateReport", N_("Начать отчет о сост. расчетов"))
          .Does(Cleared({Call(DRIVER_NAME("FNBeginCalculationStateReport"))})),
      ReportButton("btnBuildCalculationStateReport", N_("Сформ. отчет о сост. расчетов"),
                   [](TEnginePage&, TReport& R) {
                     Check(D().FNBuildCalculationStateReport());
                     R.AddLine(Tr(N_("Номер ФД")), D().DocumentNumber());
                     R.AddLine(Tr(N_("Фискальный признак")), D().FiscalSign());
                     R.AddLine(Tr(N_("Кол-во неподтвержденных документов")), D().DocumentCount());
                     R.AddLine(Tr(N_("Дата первого неподтвержденного документа")),
                               FnDateTimeText(D().Date(), D().Time()));
                   }),
      Button("btnFNCountersSync", N_("Синхр регистры со счетч. ФН"))
          .Does(Cleared({CallUnchecked(DRIVER_NAME("FNCountersSync"))})),
      ReportButton("btnFNGetFreeMemoryResource", N_("Запр. ресурса своб. памяти ФН"), FreeMemory),
      ReportButton("btnFNGetImplementation", N_("Запрос исполнения ФН"),
                   [](TEnginePage&, TReport& R) {
                     D().FNGetImplementation();
                     if (D().ResultCode() == 0)
                       R.AddLine(Tr(N_("Исполнение ФН:")), D().FNImplementation());
                   }),
      ReportButton("btnFNGetDocumentSize", N_("Запрос размера док-та в ФН"),
                   [](TEnginePage&, TReport& R) {
                     D().FNGetDocumentSize();
                     if (D().ResultCode() != 0) return;
                     R.AddLine(Tr(N_("Размер текущего документа для ОФД, байт")),
                               D().DocumentSize());
                     R.AddLine(Tr(N_("Размер текущего уведомления о реализации маркированных "
                                     "товаров для ОИСМ, байт")),
                               D().NotificationSize());
                   }),
      ReportButton("btnFNGetOSUSupportStatus", N_("Запрос статуса поддержки ОСУ"),
                   [](TEnginePage&, TReport& R) {
                     D().FNGetOSUSupportStatus();
                     if (D().ResultCode() != 0) return;
                     R.AddLine(Tr(N_("Статус поддержки ОСУ:")),
                               QString::number(D().FNOSUSupportStatus()) + QStringLiteral(", ") +
                                   OsuSupportText(D().FNOSUSupportStatus()));
                   }),
      ReportButton("btnFNUpdateOKPKeys", N_("Обновление ключей ОКП"), UpdateOkpKeys),
      SaveReportButton()};
  return Spec;
}

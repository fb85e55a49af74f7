#include "tesselbench/fn/fmuFNOFD.h"

#include "common/text/Hex.h"
#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnPage.h"
#include "tesselbench/fn/FnReport.h"
#include "tesselbench/fn/ServiceState.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

QString Tr(const char* Text) {
  return QString::fromUtf8(_(Text));
}

void ExchangeBlock(TReport& R) {
  IDriver& D = Driver().Instance();
  R.AddSeparator();
  R.AddLine(Tr(N_("Статус инф. обмена")),
            QStringLiteral("%1h").arg(D.InfoExchangeStatus(), 1, 16));
  R.AddSeparator();
  R.AddBits(InfoExchangeBits(), static_cast<std::uint32_t>(D.InfoExchangeStatus()));
  R.AddSeparator();
  R.AddBool(Tr(N_("Состояние чтения сообщения")), D.MessageState() != 0);
  R.AddLine(Tr(N_("Количество сообщений для ОФД")), D.MessageCount());
  R.AddLine(Tr(N_("Номер документа для ОФД первого в очереди")), D.DocumentNumber());
  R.AddLine(Tr(N_("Дата и время документа для ОФД первого в очереди")),
            FnDateTimeText(D.Date(), D.Time()));
}

QString Octets(int Table, int First) {
  QStringList Parts;
  for (int F = First; F < First + 4; ++F)
    Parts << QString::number(Driver().ReadTableInt(Table, 1, F));
  return Parts.join(QLatin1Char('.'));
}

void ExtendedBlock(TReport& R) {
  R.AddSeparator();
  R.Add(Tr(N_(" Лог обмена с ОФД")));
  R.AddSeparator();
  const bool Flag = Driver().ReadTableInt(20, 1, 6) != 0;
  R.Add(Tr(N_(" Код ответа ОФД: ")) + OfdErrorText(Flag, Driver().ReadTableInt(20, 1, 7)));
  for (int Field = 8; Field <= 17; ++Field) {
    const QString Line = Driver().ReadTableStr(20, 1, Field);
    if (!Line.isEmpty()) R.Add(Line);
  }
  R.AddSeparator();
  R.Add(Tr(N_(" Параметры обмена с ОФД")));
  R.AddSeparator();
  R.Add(Tr(N_(" ИНН ОФД    : ")) + Driver().ReadTableStr(18, 1, 12));
  R.Add(Tr(N_(" Сервер ОФД : ")) + Driver().ReadTableStr(19, 1, 1));
  R.Add(Tr(N_(" Порт ОФД   : ")) + QString::number(Driver().ReadTableInt(19, 1, 2)));
  R.Add(QString());
  R.Add(Driver().ReadTableInt(16, 1, 1) != 0 ? Tr(N_(" IP KKT     : Статический"))
                                             : Tr(N_(" IP KKT     : Динамический")));
  R.Add(Tr(N_(" IP ККТ     : ")) + Octets(16, 3));
  R.Add(QString());
  R.Add(Driver().ReadTableInt(16, 1, 19) != 0 ? Tr(N_(" Socks5 клиент: Включен"))
                                              : Tr(N_(" Socks5 клиент: Выключен")));
  R.Add(Tr(N_(" IP Socks5  : ")) + Octets(16, 20));
  R.Add(Tr(N_(" Порт Socks5: ")) + QString::number(Driver().ReadTableInt(16, 1, 24)));
  R.Add(QString());
  R.Add(Tr(N_(" Kestrel    : ")) + ServiceStateText(QueryService(QStringLiteral("Kestrel"))));
}

void NotificationBlock(TReport& R) {
  IDriver& D = Driver().Instance();
  R.Add(Tr(N_("Состояние передачи уведомлений   : ")) + QString::number(D.MessageState()) +
        QStringLiteral(", ") + NotificationStateText(D.MessageState()));
  R.Add(Tr(N_("Количество уведомлений в очереди : ")) + QString::number(D.MessageCount()));
  R.Add(Tr(N_("Номер текущего уведомления       : ")) + QString::number(D.MessageNumber()));
  if (D.Date().isValid() && QDateTime(D.Date(), D.Time()).toSecsSinceEpoch() > 0) {
    R.Add(Tr(N_("Дата и время текущего уведомления: ")) + FnDateTimeText(D.Date(), D.Time()));
  } else {
    R.Add(Tr(N_("Дата и время текущего уведомления: на все уведомления получена квитанция")));
  }
  R.Add(Tr(N_("Заполн. обл. хранения уведомлений  : ")) + QString::number(D.FreeMemorySize()) +
        QStringLiteral("%"));
}

}  // namespace

TPageSpec FNOFDSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNOFD");
  Spec.Caption = N_("ОФД");
  Spec.Controls = {DigitsField("edtDocumentNumber", N_("Номер ФД:"), QStringLiteral("1")),
                   FnReportField()};
  Spec.Buttons = {
      ReportButton("btnFNGetInfoExchangeStatus", N_("Получить статус инф. обмена"),
                   [](TEnginePage&, TReport& R) {
                     Check(Driver()->FNGetInfoExchangeStatus());
                     ExchangeBlock(R);
                   }),
      ReportButton("btnFNGetInfoExchangeStatusEx", N_("Получить статус инф. обмена (расш.)"),
                   [](TEnginePage&, TReport& R) {
                     Check(Driver()->FNGetInfoExchangeStatus());
                     ExchangeBlock(R);
                     if (!Driver().CapCashCore()) ExtendedBlock(R);
                   }),
      ReportButton("btnFNGetUnconfirmedDocCount", N_("Запрос кол-ва неподтвержденных ФД"),
                   [](TEnginePage&, TReport& R) {
                     Check(Driver()->FNGetUnconfirmedDocCount());
                     R.AddLine(Tr(N_("Кол-во неподтвержденных документов")),
                               Driver()->DocumentCount());
                   }),
      ReportButton("btnFNGetOFDTicketByDocNumber", N_("Получить квитанцию ОФД по номеру ФД"),
                   [](TEnginePage& P, TReport& R) {
                     Driver()->SetDocumentNumber(
                         P.Input(QStringLiteral("edtDocumentNumber"), TConv::Int,
                                 Tr(N_("Номер ФД:")))
                             .toInt());
                     Check(Driver()->FNGetOFDTicketByDocNumber());
                     R.AddSeparator();
                     R.Add(Tr(N_(" Квитанция")));
                     R.AddSeparator();
                     R.AddLine(Tr(N_("Дата и время")),
                               FnDateTimeText(Driver()->Date(), Driver()->Time()));
                     const QByteArray Sign = Driver()->FiscalSignOFD();
                     R.AddLine(Tr(N_("Фискальный признак ОФД")),
                               QString::fromStdString(varkon::HexSpaced(
                                   std::string_view(Sign.constData(), Sign.size()))));
                     R.AddLine(Tr(N_("Номер ФД")), Driver()->DocumentNumber());
                   }),
      Button("btnFNPrintOperatorConfirm", N_("Распечатать подтв. оператора по номеру ФД"))
          .Does({Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int),
                 Call(DRIVER_NAME("FNPrintOperatorConfirm"))}),
      Button("btnPrint", N_("Печать")).Does({Call(DRIVER_NAME("FinishDocument"))}),
      ReportButton("btnFNGetKMServerExchangeStatus", N_("Получить сост. передачи уведомлений"),
                   [](TEnginePage&, TReport& R) {
                     Check(Driver()->FNGetKMServerExchangeStatus());
                     NotificationBlock(R);
                   }),
      SaveReportButton()};
  return Spec;
}

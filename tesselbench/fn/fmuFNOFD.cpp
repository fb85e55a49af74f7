/*
 * Builds the ОФД page. Each button runs steps that call a driver command and render the driver's
 * properties into the FN memo. The extended exchange-status button appends, when CapCashCore() is
 * false, a block read straight from device tables 16, 18, 19 and 20. NotificationLines is also
 * exported as KMServerExchangeLines, which the КТ 2 page uses for its notification-state button.
 */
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

// The status is shown once as a hex value and once bit by bit through InfoExchangeBits. For
// example, 26 shows as "1ah".
std::vector<TReportLine> ExchangeLines() {
  return {Separator(),
          Value(N_("Статус инф. обмена"), DRIVER_NAME("InfoExchangeStatus"))
              .Via([](const QVariant& V) { return QStringLiteral("%1h").arg(V.toInt(), 1, 16); }),
          Separator(),
          FlagLines(DRIVER_NAME("InfoExchangeStatus"), InfoExchangeBits()),
          Separator(),
          ValueOf(N_("Состояние чтения сообщения"),
                  [](const TReportContext& C) -> QVariant {
                    // The message state is shown as a yes or no: any non-zero value counts as
                    // true.
                    return C.Property(DRIVER_NAME("MessageState")).toInt() != 0;
                  })
              .As(TFormat::Bool),
          Value(N_("Количество сообщений для ОФД"), DRIVER_NAME("MessageCount")),
          Value(N_("Номер документа для ОФД первого в очереди"), DRIVER_NAME("DocumentNumber")),
          FnDateTimeLine(N_("Дата и время документа для ОФД первого в очереди"))};
}

// Reads four consecutive int fields of row 1, starting at First, and joins them with dots. For
// example, First 3 reads fields 3 to 6 as "a.b.c.d".
QString Octets(int Table, int First) {
  QStringList Parts;
  for (int F = First; F < First + 4; ++F)
    Parts << QString::number(Driver().ReadTableInt(Table, 1, F));
  return Parts.join(QLatin1Char('.'));
}

// The exchange log and parameters, read from the device's tables as they
// are written.
void ExtendedBlock(TEnginePage& P) {
  TReportText& R = P.ReportOf(kFnMemo);
  R.AddSeparator();
  R.Add(Tr(N_(" Лог обмена с ОФД")));
  R.AddSeparator();
  // Field 6 is passed as a flag together with field 7's code. OfdErrorText turns the pair into the
  // response-code text.
  const bool Flag = Driver().ReadTableInt(20, 1, 6) != 0;
  R.Add(Tr(N_(" Код ответа ОФД: ")) + OfdErrorText(Flag, Driver().ReadTableInt(20, 1, 7)));
  // Fields 8 to 17 hold the log lines. Empty fields are skipped, so the block has no blank lines.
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
  // A non-zero field 1 of table 16 reads as static addressing; zero reads as dynamic.
  R.Add(Driver().ReadTableInt(16, 1, 1) != 0 ? Tr(N_(" IP KKT     : Статический"))
                                             : Tr(N_(" IP KKT     : Динамический")));
  R.Add(Tr(N_(" IP ККТ     : ")) + Octets(16, 3));
  R.Add(QString());
  R.Add(Driver().ReadTableInt(16, 1, 19) != 0 ? Tr(N_(" Socks5 клиент: Включен"))
                                              : Tr(N_(" Socks5 клиент: Выключен")));
  R.Add(Tr(N_(" IP Socks5  : ")) + Octets(16, 20));
  R.Add(Tr(N_(" Порт Socks5: ")) + QString::number(Driver().ReadTableInt(16, 1, 24)));
  R.Add(QString());
  // The service named in the code is queried on the local machine, and its state is shown as text.
  R.Add(Tr(N_(" Kestrel    : ")) + ServiceStateText(QueryService(QStringLiteral("Kestrel"))));
}

// "Label: value" lines whose labels carry their own alignment.
TReportLine LabelledLine(const char* Label, std::function<QString(const TReportContext&)> Value) {
  // The label is translated each time the line is rendered, and the value function is moved into
  // the closure.
  return RawLine([Label, Value = std::move(Value)](const TReportContext& C) {
    return Tr(Label) + Value(C);
  });
}

std::vector<TReportLine> NotificationLines() {
  // Makes a value function that reads a property as a long long and prints it in decimal.
  const auto Number = [](const char* Property) {
    return [Property](const TReportContext& C) {
      return QString::number(C.Property(Property).toLongLong());
    };
  };
  const auto Dated = [](const TReportContext& C) {
    const QDate Date = C.Property(DRIVER_NAME("Date")).toDate();
    const QTime Time = C.Property(DRIVER_NAME("Time")).toTime();
    // A date line is shown only for a valid date whose date-time lies after the epoch start.
    // Otherwise the title line saying all notifications have a receipt stands in its place.
    return Date.isValid() && QDateTime(Date, Time).toSecsSinceEpoch() > 0;
  };
  return {
      LabelledLine(N_("Состояние передачи уведомлений   : "),
                   [](const TReportContext& C) {
                     // Shows the state number and its text, for example "2, " followed by
                     // NotificationStateText(2).
                     const int State = C.Property(DRIVER_NAME("MessageState")).toInt();
                     return QString::number(State) + QStringLiteral(", ") +
                            NotificationStateText(State);
                   }),
      LabelledLine(N_("Количество уведомлений в очереди : "), Number(DRIVER_NAME("MessageCount"))),
      LabelledLine(N_("Номер текущего уведомления       : "), Number(DRIVER_NAME("MessageNumber"))),
      LabelledLine(N_("Дата и время текущего уведомления: "),
                   [](const TReportContext& C) {
                     return FnDateTimeText(C.Property(DRIVER_NAME("Date")).toDate(),
                                           C.Property(DRIVER_NAME("Time")).toTime());
                   })
          .If(Dated),
      Title(N_("Дата и время текущего уведомления: на все уведомления получена квитанция"))
          .If([Dated](const TReportContext& C) { return !Dated(C); }),
      LabelledLine(N_("Заполн. обл. хранения уведомлений  : "),
                   [](const TReportContext& C) {
                     // Prints FreeMemorySize followed by a percent sign.
                     return QString::number(C.Property(DRIVER_NAME("FreeMemorySize")).toLongLong()) +
                            QStringLiteral("%");
                   }),
  };
}

}  // namespace

std::vector<TReportLine> KMServerExchangeLines() {
  // Shares the notification-state lines with the КТ 2 page, so both pages render that state the
  // same way.
  return NotificationLines();
}

TPageSpec FNOFDSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNOFD");
  Spec.Caption = N_("ОФД");
  // The document number field starts at 1. It is read by both the ticket and the
  // operator-confirmation buttons.
  Spec.Controls = {DigitsField("edtDocumentNumber", N_("Номер ФД:"), QStringLiteral("1")),
                   FnReportField()};
  // The extended exchange status repeats the ordinary lines and then adds the table-read block
  // through ExtendedBlock.
  Spec.Buttons = {
      ReportButton("btnFNGetInfoExchangeStatus", N_("Получить статус инф. обмена"),
                   {Call(DRIVER_NAME("FNGetInfoExchangeStatus")), Report(kFnMemo, ExchangeLines())}),
      ReportButton("btnFNGetInfoExchangeStatusEx", N_("Получить статус инф. обмена (расш.)"),
                   {Call(DRIVER_NAME("FNGetInfoExchangeStatus")), Report(kFnMemo, ExchangeLines()),
                    When([](TEnginePage&) { return !Driver().CapCashCore(); },
                         {Do(ExtendedBlock)})}),
      ReportButton("btnFNGetUnconfirmedDocCount", N_("Запрос кол-ва неподтвержденных ФД"),
                   {Call(DRIVER_NAME("FNGetUnconfirmedDocCount")),
                    Report(kFnMemo, {Value(N_("Кол-во неподтвержденных документов"),
                                           DRIVER_NAME("DocumentCount"))})}),
      ReportButton(
          "btnFNGetOFDTicketByDocNumber", N_("Получить квитанцию ОФД по номеру ФД"),
          {Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int),
           Call(DRIVER_NAME("FNGetOFDTicketByDocNumber")),
           Report(kFnMemo, {Separator(), Title(N_(" Квитанция")), Separator(),
                            FnDateTimeLine(N_("Дата и время")),
                            Value(N_("Фискальный признак ОФД"), DRIVER_NAME("FiscalSignOFD"))
                                .Via([](const QVariant& V) {
                                  const QByteArray Sign = V.toByteArray();
                                  // The ОФД fiscal sign bytes are shown as spaced hex.
                                  return QString::fromStdString(varkon::HexSpaced(
                                      std::string_view(Sign.constData(), Sign.size())));
                                }),
                            Value(N_("Номер ФД"), DRIVER_NAME("DocumentNumber"))})}),
      Button("btnFNPrintOperatorConfirm", N_("Распечатать подтв. оператора по номеру ФД"))
          .Does({Set(DRIVER_NAME("DocumentNumber"), "edtDocumentNumber", TConv::Int),
                 Call(DRIVER_NAME("FNPrintOperatorConfirm"))}),
      Button("btnPrint", N_("Печать")).Does({Call(DRIVER_NAME("FinishDocument"))}),
      ReportButton("btnFNGetKMServerExchangeStatus", N_("Получить сост. передачи уведомлений"),
                   {Call(DRIVER_NAME("FNGetKMServerExchangeStatus")),
                    Report(kFnMemo, NotificationLines())}),
      SaveReportButton()};
  return Spec;
}
